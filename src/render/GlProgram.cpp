/*
 * Compiles the two shaders and links them into one program; on a failure it deletes the GL objects
 * made so far, puts the driver's log in `error` and returns 0.
 */
#include "render/GlProgram.h"

#include "render/GlHeaders.h"

namespace {

GLuint Compile(GLenum kind, const char* source, const char* what, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // A log longer than the array is cut to 1023 characters and a closing zero.
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("the ") + what + " shader does not compile: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

unsigned LinkGlProgram(const char* vertexSource, const char* fragmentSource, const char* what, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, what, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, what, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // An attached shader is only marked for deletion here and goes away with the program, so the
  // caller has a single object to delete.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("the ") + what + " shader does not link: " + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}
