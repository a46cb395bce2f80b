// Assertions and logging. Logging takes no lock: each call builds its own
// record and buffers, and standard error gets each line in one write.
#include "u/u_log.h"
#include "u/u_intern.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Raised by triggerAssert alone; a direct call to panic leaves it as it is.
int gTriggeredAsserts = 0;
U_logSink gSink;

// UTF-16 to UTF-8; units that do not form a code point are dropped.
std::string toUtf8(const char16_t* s, uint32_t n) {
  std::string out;
  out.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t c = static_cast<uint16_t>(s[i]);
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // extra step of i below keeps the low half from being read again.
        c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16_t>(s[i + 1]) - 0xDC00);
        ++i;
      } else {
        // Drops just the lone high unit; the unit after it is judged by itself in the next pass.
        continue;
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // For example, 0x1F600 becomes the bytes F0 9F 98 80.
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void appendAscii(U_array* out, const char* s) {
  // Room for 63 characters and the terminator; longer input is cut. The number buffer in
  // appendDisplay is 64 bytes, so its text fits.
  char16_t wide[64];
  size_t i = 0;
  for (; s[i] && i < 63; ++i) wide[i] = static_cast<unsigned char>(s[i]);
  wide[i] = 0;
  out->appendWcs(wide);
}

// Display form of one part: texts and symbols bare.
void appendDisplay(U_array* out, const U_val& v) {
  char buf[64];
  switch (v.tag()) {
    case U_val::TagInt: std::snprintf(buf, sizeof buf, "%d", v.u_.i); appendAscii(out, buf); break;
    case U_val::TagDouble: std::snprintf(buf, sizeof buf, "%.15g", v.u_.d); appendAscii(out, buf); break;
    case U_val::TagBool: appendAscii(out, v.u_.b ? "true" : "false"); break;
    case U_val::TagSymbol: out->appendWcs(v.u_.sym->name_); break;
    case U_val::TagWcs: out->appendWcs(v.u_.wcs ? v.u_.wcs : u"#<NULLSTRING>"); break;
    case U_val::TagArray: {
      // The call doubles as the test for text, being null for other kinds. It may also rearrange
      // the ring buffer to start at slot 0, so even logging can move an array's storage.
      const char16_t* text = v.u_.array->stringBuffer();
      if (text) {
        out->appendWcs(text);
      } else {
        appendAscii(out, "[");
        for (uint32_t i = 0; i < v.u_.array->length(); ++i) {
          if (i) appendAscii(out, " ");
          // An array of KindNone can have a length but no slots to read, so its elements are
          // written without elementAsValue.
          if (v.u_.array->kind() == U_array::KindNone) appendAscii(out, "undefined");
          else appendDisplay(out, v.u_.array->elementAsValue(i));
        }
        appendAscii(out, "]");
      }
      break;
    }
    case U_val::TagMap: appendAscii(out, "{...}"); break;
    case U_val::TagPointer: std::snprintf(buf, sizeof buf, "#<0x%llx>", (unsigned long long)(uintptr_t)v.u_.ptr); appendAscii(out, buf); break;
    case U_val::TagSharedPtr: appendAscii(out, "#<shared_ptr>"); break;
    default: appendAscii(out, "undefined"); break;
  }
}

}  // namespace

// Parts are joined with no separator, so "n=" and 3 give n=3, after whatever out already holds.
void U::appendLogText(U_array* out, const U_array& parts) {
  for (uint32_t i = 0; i < parts.length(); ++i) appendDisplay(out, const_cast<U_array&>(parts).elementAsValue(i));
}

// ---- Assertions ----------------------------------------------------------------

int U::numTriggeredAsserts() { return gTriggeredAsserts; }

void U::triggerAssert(const char* file, int line, const char16_t* message) {
  // Counted first because panic does not return.
  ++gTriggeredAsserts;
  U::panic(file, line, U_array{U_val(u"~p"), U_val(message)});
}

// Both lines are logged before the process can stop. If a debugger resumes after the trap, abort
// still follows.
void U::panic(const char* file, int line, const U_array& parts) {
  U::log(file, line, U_array{U_val(u"U_PANIC")});
  U::log(file, line, parts);
  U::breakIfDebugger();
  std::abort();
}

void U::breakIfDebugger() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return;
  char line[256];
  bool traced = false;
  while (std::fgets(line, sizeof line, f)) {
    // On Linux this field holds the tracing process's id, or 0 for none; atoi skips the tab after
    // the 10-character label.
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      traced = std::atoi(line + 10) != 0;
      break;
    }
  }
  std::fclose(f);
  // Without a debugger, SIGTRAP would by default end the process here, before panic reaches abort.
  if (traced) std::raise(SIGTRAP);
}

// ---- The clock -------------------------------------------------------------------

namespace {
// Negative until the first reading starts the clock.
int64_t gClockStartNs = -1;

int64_t monotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
}  // namespace

double U::nowMicroseconds() {
  // The first call sets the zero point, so times count from that call and not from process start.
  if (gClockStartNs < 0) gClockStartNs = monotonicNs();
  return double(monotonicNs() - gClockStartNs) / 1000.0;
}
double U::nowMilliseconds() { return U::nowMicroseconds() * 0.001; }
double U::nowSeconds() { return U::nowMicroseconds() * 1e-6; }
int U::currentThreadId() { return static_cast<int>(syscall(SYS_gettid)); }
// No live count of values is kept, so this reflects the growth of the two
// intern tables, whose slots are left out.
int U::numLiveValues() { return -static_cast<int>(U::numInternTableSlots()); }

// ---- Log lines ----------------------------------------------------------------------

U_logLine::U_logLine() : milliseconds_(static_cast<int64_t>(U::nowSeconds() * 1000.0)) {}

int U_logLine::formatPrefix(char* buf, size_t size) const {
  const char* file = file_ ? file_ : "";
  size_t len = std::strlen(file);
  // Keeps the end of a long path: the 26 characters of src/u/u_array_elements.cpp become
  // c/u/u_array_elements.cpp.
  if (len > 24) file += len - 24;
  uint32_t ms = static_cast<uint32_t>(milliseconds_);
  int n = std::snprintf(buf, size, "[%5d] %4u.%03u %*.*s[%5d]", threadId_, ms / 1000, ms % 1000, 24, 24, file, line_);
  if (n < 0) n = 0;
  // snprintf returns the length the full text would need. When the text was cut, the result is
  // lowered to what buf holds before its terminator, so size must be at least 1.
  if (size_t(n) >= size) n = int(size) - 1;
  return n;
}

void U_logLine::write() const {
  char prefix[128];
  int n = formatPrefix(prefix, sizeof prefix);
  const char* text = text_ ? text_ : "";
  // A sink gets the line in four calls and must join them itself; standard error gets the line as
  // well.
  if (gSink) {
    gSink(prefix, n);
    gSink(" ", 1);
    gSink(text, static_cast<int>(std::strlen(text)));
    gSink("\n", 1);
  }
  std::fprintf(stderr, "%s %s\n", prefix, text);
}

void U::log(const char* file, int line, const U_array& parts) {
  U_logLine record;
  record.file_ = file;
  record.line_ = line;
  record.threadId_ = U::currentThreadId();
  U_array text;
  // With no parts the text must still exist: its length of 1 counts the terminator, so the
  // length() - 1 below gives 0 and does not wrap.
  text.setEmptyString();
  U::appendLogText(&text, parts);
  std::string utf8 = toUtf8(text.stringBuffer(), text.length() - 1);
  // The record only borrows these characters, so utf8 has to stay alive and unchanged until write
  // returns.
  record.text_ = utf8.c_str();
  record.write();
}

void U::setLogSink(U_logSink sink) {
  // The old sink hears of its retirement before it is replaced. Passing an empty sink leaves
  // standard error alone.
  if (gSink) {
    static const char notice[] = "\nU::setLogSink() called, this sink is being retired\n";
    gSink(notice, static_cast<int>(sizeof notice - 1));
  }
  gSink = std::move(sink);
}

void U::writeConsole(const char16_t* text) {
  // The units are counted up to the terminator; a null text counts as 0 and writes nothing.
  std::string utf8 = toUtf8(text ? text : u"", [&] {
    uint32_t n = 0;
    if (text)
      while (text[n]) ++n;
    return n;
  }());
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  // Flushed so that text without a newline, such as a prompt, appears at once.
  std::fflush(stdout);
}
