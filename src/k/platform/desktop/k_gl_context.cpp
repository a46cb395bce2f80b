// The GL context's own text; everything that reaches the window system is
// the desktop platform's (k/win32/k_gl_context.cpp).
#include "k/platform/desktop/k_gl_context.h"

#include <cstdio>

std::string K_glContext::describe() const {
  char text[96];
  std::snprintf(text, sizeof text, "(K_glContext %p :hdc_ %p)", native_ctx_, reinterpret_cast<void*>(hdc_));
  return text;
}
