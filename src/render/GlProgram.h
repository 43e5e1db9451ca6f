// A GL program built from the source of a vertex and a fragment shader, for the world's and
// the UI's drawing alike.
#pragma once

#include <string>

// Needs a GL context current. 0 with `error` ("the `what` shader does not compile: ...")
// when either shader does not compile or the two do not link.
unsigned LinkGlProgram(const char* vertexSource, const char* fragmentSource, const char* what, std::string& error);
