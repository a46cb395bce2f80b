// The one-operation capability interfaces through which scripts reach a
// window (a script asks the window's object map for one by its symbol, such
// as frameRectApi). Each answers a script value: the symbols ok or error for
// a setter, a new array of two reals for a point or size, a symbol, a
// boolean, or undefined.
#pragma once

#include "u/value/u_val.h"

class K_invalidateApi {
 public:
  virtual U_val invalidateForScript() = 0;
  virtual ~K_invalidateApi() = default;
};

class K_setFrameRectApi {
 public:
  virtual U_val setFrameRectForScript(double width, double height) = 0;
  virtual ~K_setFrameRectApi() = default;
};

class K_setFramePosApi {
 public:
  virtual U_val setFramePosForScript(double x, double y) = 0;
  virtual ~K_setFramePosApi() = default;
};

class K_frameRectApi {
 public:
  virtual U_val frameRectForScript() = 0;
  virtual ~K_frameRectApi() = default;
};

class K_framePosApi {
 public:
  virtual U_val framePosForScript() = 0;
  virtual ~K_framePosApi() = default;
};

class K_setClientRectApi {
 public:
  virtual U_val setClientRectForScript(double width, double height) = 0;
  virtual ~K_setClientRectApi() = default;
};

class K_setClientPosApi {
 public:
  virtual U_val setClientPosForScript(double x, double y) = 0;
  virtual ~K_setClientPosApi() = default;
};

class K_clientRectApi {
 public:
  virtual U_val clientRectForScript() = 0;
  virtual ~K_clientRectApi() = default;
};

class K_setVisibleApi {
 public:
  virtual U_val setVisibleForScript(bool visible) = 0;
  virtual ~K_setVisibleApi() = default;
};

class K_gutsApi {
 public:
  // A diagnostic map of the window's native state, or undefined.
  virtual U_val gutsForScript() = 0;
  virtual ~K_gutsApi() = default;
};

class K_setLanguageApi {
 public:
  virtual U_val setLanguageForScript(U_symbol* language) = 0;
  virtual ~K_setLanguageApi() = default;
};

class K_languageApi {
 public:
  virtual U_val languageForScript() = 0;
  virtual ~K_languageApi() = default;
};

class K_setLoggingApi {
 public:
  virtual U_val setLoggingForScript(bool logging) = 0;
  virtual ~K_setLoggingApi() = default;
};

class K_loggingApi {
 public:
  virtual U_val loggingForScript() = 0;
  virtual ~K_loggingApi() = default;
};

class K_sizingApi {
 public:
  virtual U_val sizingForScript() = 0;
  virtual ~K_sizingApi() = default;
};

class K_setSizingApi {
 public:
  virtual U_val setSizingForScript(U_symbol* state) = 0;
  virtual ~K_setSizingApi() = default;
};

class K_visibleApi {
 public:
  virtual U_val visibleForScript() = 0;
  virtual ~K_visibleApi() = default;
};

class K_closedApi {
 public:
  virtual U_val closedForScript() = 0;
  virtual ~K_closedApi() = default;
};

class K_setClosedApi {
 public:
  virtual U_val setClosedForScript(bool closed) = 0;
  virtual ~K_setClosedApi() = default;
};
