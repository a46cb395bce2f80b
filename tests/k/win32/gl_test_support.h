// The master GL context's scenarios, shared by the tests on an X display
// (GLX) and those without one (EGL). The master context is made once per
// process, so each scenario runs in a child process of its own; the child's
// log lines and the facts it prints ("fact name=value") come back on its
// standard error, and the parent checks them.
#pragma once

#include <glad/gl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <catch.hpp>

#include "child_process.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_message_box.h"
#include "k/platform/k_platform_services.h"
#include "k/util/log_lines.h"
#include "u/base/u_unit_test.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

inline void printFact(const std::string& name, const std::string& value) {
  std::fprintf(stderr, "fact %s=%s\n", name.c_str(), value.c_str());
}

inline void printFact(const std::string& name, const char* value) { printFact(name, std::string(value)); }

inline void printFact(const std::string& name, bool value) { printFact(name, std::string(value ? "1" : "0")); }

// The value the child printed for the fact; "?" when it printed none.
inline std::string fact(const std::vector<std::string>& lines, const std::string& name) {
  std::string prefix = "fact " + name + "=";
  for (const std::string& line : lines)
    if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
  return "?";
}

inline void printGlInfo(const U_val& info) {
  U_map* map = info.getMapZ();
  for (U_symbol* key :
       {S::GL_VENDOR_.get(), S::GL_RENDERER_.get(), S::GL_VERSION_.get(), S::GL_SHADING_LANGUAGE_VERSION_.get()}) {
    const char16_t* text = map ? map->wcsAtKey(key) : nullptr;
    printFact(U_val(key).toStdString(), text ? U_val(text).toStdString() : std::string("?"));
  }
}

// "4.5 (Core Profile) Mesa ..." gives 45; 0 for a text without a version.
inline int glVersionNumber(const std::string& version) {
  int major = 0, minor = 0;
  if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) != 2) return 0;
  return major * 10 + minor;
}

// The lines of the child's log that start with one of the prefixes, in order.
inline std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines,
                                                  const std::vector<std::string>& prefixes) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    for (const std::string& prefix : prefixes)
      if (line.compare(0, prefix.size(), prefix) == 0) {
        out.push_back(line);
        break;
      }
  return out;
}

// The master context starts with the temporary context's lines and its own,
// and newGlInfo reads Mesa's software renderer at core 3.3 or later.
inline void checkMasterContextStart() {
  ChildResult run = runInChild([] {
    K_glContext master = getMasterGlContext();
    printFact("null", master.isNull());
    printGlInfo(newGlInfo());
    printFact("currentAfter", K_glContext::getCurrent(true).isNull() ? "none" : "some");
  });
  INFO(run.err);
  REQUIRE(run.status == 0);
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "null") == "0");
  CHECK(fact(lines, "GL_VENDOR_").find("Mesa") != std::string::npos);
  CHECK(fact(lines, "GL_RENDERER_").rfind("llvmpipe", 0) == 0);
  std::string version = fact(lines, "GL_VERSION_");
  CHECK(glVersionNumber(version) >= 32);
  CHECK(version.find("Core Profile") != std::string::npos);
  CHECK(fact(lines, "GL_SHADING_LANGUAGE_VERSION_") != "invalid");
  CHECK(fact(lines, "currentAfter") == "none");

  std::vector<std::string> start =
      linesStartingWith(lines, {"temporary context", "master context",
                                "GL_VENDOR: ", "GL_RENDERER: ", "GL_VERSION: ", "GL_SHADING_LANGUAGE_VERSION: "});
  const std::vector<std::string> expected = {"temporary context:",
                                             "GL_VENDOR: ",
                                             "GL_RENDERER: ",
                                             "GL_VERSION: ",
                                             "GL_SHADING_LANGUAGE_VERSION: ",
                                             "temporary context gladGLversion: major: ",
                                             "master context:",
                                             "GL_VENDOR: ",
                                             "GL_RENDERER: llvmpipe",
                                             "GL_VERSION: ",
                                             "GL_SHADING_LANGUAGE_VERSION: ",
                                             "master context gladGLversion: major: "};
  REQUIRE(start.size() == expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    INFO(i);
    CHECK(start[i].rfind(expected[i], 0) == 0);
  }
  int major = 0, minor = 0;
  CHECK(std::sscanf(start.back().c_str(), "master context gladGLversion: major: %d minor: %d", &major, &minor) == 2);
  CHECK(major * 10 + minor >= 32);
}

// The master context current in the child, for the scenarios below.
inline void makeMasterCurrent() {
  K_glContext master = getMasterGlContext();
  if (master.isNull()) {
    printFact("master", std::string("none"));
    std::_Exit(3);
  }
  master.makeCurrent();
}

// Where dying on GL errors is on, a GL error ends the process after its log:
// switched on, or by default while the test runners run.
inline void checkGlErrorIsFatal(bool switchedOn) {
  ChildResult run = runInChild([switchedOn] {
    makeMasterCurrent();
    if (switchedOn) setDieOnGlError(true);
    else U::runningTests = true;
    glEnable(0xFFFF);
    printFact("survived", true);
  });
  INFO(run.err);
  CHECK(run.aborted());
  std::vector<std::string> lines = logLineTexts(run.err);
  std::vector<std::string> error = linesStartingWith(lines, {"glEnable() gl error", "    GL_ARRAY_BUFFER", "DIE: "});
  const std::vector<std::string> expected = {"glEnable() gl error: 0x500 GL_INVALID_ENUM",
                                             "    GL_ARRAY_BUFFER 0 size -1 mapped -1",
                                             "DIE: glEnable() gl error: 0x500 GL_INVALID_ENUM"};
  CHECK(error == expected);
  CHECK(fact(lines, "survived") == "?");
}

inline double steppingClock() {
  static int calls = 0;
  return 0.08 * calls++;
}

// The shipped program: errors are logged and flagged, and it runs on. A
// bad glGetFloatv is silent; glUseProgram's errors set the renderer's flags;
// the diagnostic queries leave no error for the next call; slow calls log.
inline void checkGlErrorsWithoutDying() {
  ChildResult run = runInChild([] {
    makeMasterCurrent();
    setDieOnGlError(false);
    GLfloat value = 0;
    glGetFloatv(0xFFFF, &value);
    printFact("errorAfterGetFloatv", std::to_string(lastGlError()));
    printFact("anyErrorAfterGetFloatv", anyGlErrorSeen());
    glUseProgram(12345);
    printFact("lastUseProgram", lastGlUseProgramFailed());
    printFact("anyUseProgram", anyGlUseProgramFailed());
    glUseProgram(0);
    printFact("lastUseProgramAfterGood", lastGlUseProgramFailed());
    printFact("anyUseProgramAfterGood", anyGlUseProgramFailed());
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, 16, nullptr, GL_STATIC_DRAW);
    printFact("buffer", std::to_string(buffer));
    glEnable(0xFFFF);
    printFact("anyError", anyGlErrorSeen());
    glFlush();
    printFact("errorAfterNextCall", std::to_string(lastGlError()));
    setGlCallClock(steppingClock);
    glFlush();
    setGlCallClock(nullptr);
  });
  INFO(run.err);
  CHECK(run.status == 0);
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(countContaining(lines, "glGetFloatv") == 0);
  CHECK(fact(lines, "errorAfterGetFloatv") == "1280");
  CHECK(fact(lines, "anyErrorAfterGetFloatv") == "0");
  CHECK(countContaining(lines, "glUseProgram() gl error: 0x501 GL_INVALID_VALUE") == 1);
  CHECK(fact(lines, "lastUseProgram") == "1");
  CHECK(fact(lines, "anyUseProgram") == "1");
  CHECK(fact(lines, "lastUseProgramAfterGood") == "0");
  CHECK(fact(lines, "anyUseProgramAfterGood") == "1");
  std::string buffer = fact(lines, "buffer");
  CHECK(countContaining(lines, "glEnable() gl error: 0x500 GL_INVALID_ENUM") == 1);
  CHECK(countContaining(lines, "    GL_ARRAY_BUFFER " + buffer + " size 16 mapped 0") == 1);
  CHECK(fact(lines, "anyError") == "1");
  CHECK(fact(lines, "errorAfterNextCall") == "0");
  CHECK(countContaining(lines, "DIE:") == 0);
  CHECK(linesStartingWith(lines, {"slow GL call"}) == std::vector<std::string>{"slow GL call glFlush() took 80.0ms"});
}

// The bad-GPU message as the user is shown it.
inline const char* badGpuText() {
  return "Sorry, Corvel cannot render 3D graphics on this computer, because the GPU is not powerful enough.\n\nIf you "
         "know that you have a powerful GPU, try right-clicking on the Corvel 3D icon or the desktop background and "
         "you might have an option to run it with your more powerful GPU.\n\nPress OK to run without 3D graphics.";
}

// Without a core-context extension the start fails once, the user is asked
// once (OK runs on without 3D graphics), and there is no master context from
// then on.
inline void checkMissingCoreContextExtension(const std::string& flagName) {
  ChildResult run = runInChild([] {
    auto boxes = std::make_shared<K_scriptedMessageBoxes>();
    K_platformServices::installed().messageBoxes = boxes;
    hideCoreContextExtensionForTests(true);
    printFact("firstNull", getMasterGlContext().isNull());
    printFact("secondNull", getMasterGlContext().isNull());
    printGlInfo(newGlInfo());
    printFact("requests", std::to_string(boxes->requests().size()));
    for (const K_messageBoxRequest& request : boxes->requests()) {
      printFact("title", U_val(request.title.c_str()).toStdString());
      printFact("textIsTheMessage", U_val(request.text.c_str()).toStdString() == badGpuText());
      printFact("errorIcon", request.icon == K_messageBoxIcon::ErrorIcon);
      printFact("okCancel", request.buttons == K_messageBoxButtons::OkCancelButtons);
      printFact("owner", request.owner == nullptr ? "none" : "some");
    }
  });
  INFO(run.err);
  CHECK(run.status == 0);
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(linesStartingWith(lines, {"mark_gl_init_failure: "}) ==
        std::vector<std::string>{"mark_gl_init_failure: missing " + flagName});
  CHECK(countContaining(lines, "showBadGpuMessage() K_GL_INIT_FAILURE_REASON") == 1);
  CHECK(fact(lines, "requests") == "1");
  CHECK(fact(lines, "title") == "Corvel");
  CHECK(fact(lines, "textIsTheMessage") == "1");
  CHECK(fact(lines, "errorIcon") == "1");
  CHECK(fact(lines, "okCancel") == "1");
  CHECK(fact(lines, "owner") == "none");
  CHECK(fact(lines, "firstNull") == "1");
  CHECK(fact(lines, "secondNull") == "1");
  for (const char* key : {"GL_VENDOR_", "GL_RENDERER_", "GL_VERSION_", "GL_SHADING_LANGUAGE_VERSION_"})
    CHECK(fact(lines, key) == "invalid");
}

// Cancel in the bad-GPU message ends the process at once, with status 0.
inline void checkBadGpuCancelEndsTheProcess() {
  ChildResult run = runInChild([] {
    auto boxes = std::make_shared<K_scriptedMessageBoxes>();
    boxes->queueAnswer(K_messageBoxAnswer::CancelAnswer);
    K_platformServices::installed().messageBoxes = boxes;
    hideCoreContextExtensionForTests(true);
    getMasterGlContext();
    printFact("ranOn", true);
    std::_Exit(7);
  });
  INFO(run.err);
  CHECK(WIFEXITED(run.status));
  CHECK(WEXITSTATUS(run.status) == 0);
  CHECK(fact(logLineTexts(run.err), "ranOn") == "?");
}

// The audit is silent while GL and the renderer agree, and names a texture
// made behind the renderer's back.
inline void checkObjectAudit() {
  ChildResult run = runInChild([] {
    makeMasterCurrent();
    printFact("phase", std::string("empty"));
    auditGlObjects();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    printFact("phase", std::string("texture"));
    auditGlObjects();
  });
  INFO(run.err);
  CHECK(run.status == 0);
  std::vector<std::string> lines = logLineTexts(run.err);
  std::vector<std::string> audit = linesStartingWith(lines, {"fact phase=", "["});
  const std::vector<std::string> expected = {"fact phase=empty", "fact phase=texture",
                                             "[glIsTexture] DIFF ids_from_gl        [1]",
                                             "[glIsTexture] DIFF ids_from_smartptrs []"};
  CHECK(audit == expected);
}

// The platform services hand out stable records of the master context and
// of the context current now.
inline void checkContextServices() {
  ChildResult run = runInChild([] {
    K_platformServices services;
    installGlContextServices(services);
    printFact("currentBefore", services.currentGlContext() == nullptr);
    K_glContext* master = services.masterGlContext();
    printFact("master", master != nullptr);
    if (!master) return;
    services.makeGlContextCurrent(master);
    printFact("currentIsMaster", services.currentGlContext() == master);
    printFact("describe", master->describe());
    services.makeGlContextCurrent(nullptr);
    printFact("currentAfter", services.currentGlContext() == nullptr);
  });
  INFO(run.err);
  CHECK(run.status == 0);
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "currentBefore") == "1");
  CHECK(fact(lines, "master") == "1");
  CHECK(fact(lines, "currentIsMaster") == "1");
  CHECK(fact(lines, "describe").rfind("(K_glContext 0x", 0) == 0);
  CHECK(fact(lines, "currentAfter") == "1");
}
