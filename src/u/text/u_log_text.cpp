// The text of a log line made of values, the value-logging entry points the
// U_LOG, U_PANIC and U_VERIFY macros of u_base.h call, and console output:
// everything of the log that prints values or converts text.
#include "u/text/u_log_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "u/base/u_log.h"
#include "u/text/u_format.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"

namespace {

int gTriggeredAsserts = 0;

}  // namespace

// A formatted call gives its text; otherwise every part in display form, one
// after another, each by a writer of its own.
U_array* U::newLogText(const U_array& parts) {
  U_array* text = nullptr;
  if (U::formatLogParts(parts, &text) == Ok) return text;
  text = new U_array;
  text->setEmptyString();
  for (uint32_t i = 0; i < parts.length(); ++i) {
    U_writer w(true, U::printAbbreviate(), U::printHandles(), U::printPretty());
    w.print(parts.elementAsValue(i));
    U_writer::appendUnitsTo(text, w.stringBuffer(), w.length() - 1);
  }
  return text;
}

// ---- Assertions ----------------------------------------------------------------

int U::numTriggeredAsserts() { return gTriggeredAsserts; }

void U::triggerAssert(const char* file, int line, const char16_t* message) {
  ++gTriggeredAsserts;
  U::panic(file, line, U_array{U_val(u"~p"), U_val(message)});
}

void U::panic(const char* file, int line, const U_array& parts) {
  U::log(file, line, U_array{U_val(u"U_PANIC")});
  U::log(file, line, parts);
  U::breakIfDebugger();
  std::abort();
}

// ---- Log lines and console output ---------------------------------------------------

void U::log(const char* file, int line, const U_array& parts) {
  U_logLine record;
  record.file_ = file;
  record.line_ = line;
  record.threadId_ = U::currentThreadId();
  U_array* text = U::newLogText(parts);
  std::string utf8 = U_string::toUtf8String(text->stringBuffer(), text->length() - 1);
  U_array::release(text);
  record.text_ = utf8.c_str();
  record.write();
}

void U::writeConsole(const char16_t* text) {
  std::string utf8 = U_string::toUtf8String(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

// No live count of values is kept, so this reflects the growth of the two
// intern tables, whose slots are left out.
int U::numLiveValues() { return -static_cast<int>(U::numInternTableSlots()); }
