// OpenGL 1.1 headers for code above the platform seam; Windows' gl.h needs its own prelude first.
#pragma once
#ifdef _WIN32
#include <windows.h>  // Required for: WINGDIAPI, APIENTRY used by GL/gl.h
#endif
#include <GL/gl.h>  // Required for: OpenGL 1.1 immediate mode
