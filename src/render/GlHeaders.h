// OpenGL 3.3 core declarations. The GL library of the system exports every core entry point,
// so no loader is needed.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
