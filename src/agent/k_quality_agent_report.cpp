// Building the report's text from the two logs.
#include "agent/k_quality_agent_report.h"

#include "k/platform/k_folders.h"
#include "k/platform/k_platform_api.h"
#include "k/session/k_secret_redaction.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"

namespace {

// True for the bytes 10xxxxxx that follow the first byte of a UTF-8 sequence: in E2 82 AC, for 82
// and AC.
bool isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// Puts a wrapped log back in time order: the text before the first zero byte is the newer, the
// text after the run of zeros the older. "new\0\0old\0" gives "oldnew"; with no zero, or nothing
// but zeros after the first, there is only one part to return.
std::string K_qualityAgentReport::ringOrdered(const std::string& bytes) {
  size_t firstZero = bytes.find('\0');
  if (firstZero == std::string::npos) return bytes;
  std::string newer = bytes.substr(0, firstZero);
  size_t olderStart = bytes.find_first_not_of('\0', firstZero);
  if (olderStart == std::string::npos) return newer;
  size_t olderEnd = bytes.find('\0', olderStart);
  return bytes.substr(olderStart, olderEnd == std::string::npos ? std::string::npos : olderEnd - olderStart) + newer;
}

// The result may be shorter than the limit, as the cut moves on to the next line. For
// "ab\ncdef\ngh" and limit 5 the cut falls at 5, inside "cdef", moves to 8 and leaves "gh", with
// leftOut 8.
std::string K_qualityAgentReport::newestBytes(const std::string& bytes, size_t limit, size_t* leftOut) {
  *leftOut = 0;
  if (bytes.size() <= limit) return bytes;
  size_t start = bytes.size() - limit;
  // A whole line is easier to read than its end, and a cut inside a line
  // could leave a key without the value it redacts.
  if (start > 0 && bytes[start - 1] != '\n') {
    size_t lineStart = bytes.find('\n', start);
    // A newline that is the very last byte does not count, since starting after it would leave
    // nothing. The cut then only moves past continuation bytes, so that no character is split.
    if (lineStart != std::string::npos && lineStart + 1 < bytes.size()) {
      start = lineStart + 1;
    } else {
      while (start < bytes.size() && isContinuationByte(static_cast<unsigned char>(bytes[start]))) ++start;
    }
  }
  *leftOut = start;
  return bytes.substr(start);
}

std::u16string K_qualityAgentReport::decodeUtf8(const std::string& bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t at = 0;
  while (at < bytes.size()) {
    char32_t codePoint = 0;
    size_t used = 0;
    // One bad byte gives one replacement character and reading resumes at the next byte, so
    // damaged text cannot fail the report. The test for used == 0 keeps the loop advancing.
    if (U_char::readUtf8CodePoint(data, at, bytes.size(), &codePoint, &used) != 0 || used == 0) {
      out += u'\uFFFD';
      ++at;
      continue;
    }
    char16_t units[2];
    size_t numUnits = 0;
    U_char::writeUtf16CodePoint(units, 2, codePoint, &numUnits);
    out.append(units, numUnits);
    at += used;
  }
  return out;
}

void K_qualityAgentReport::appendFileToReport(K_platformApi* platform, std::u16string* report, const char16_t* path,
                                              size_t keepBytes) {
  report->append(path);
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (platform->newReadBinaryFile(&bytes, &length, path) != 0) {
    report->append(u": (file not found)\n");
    return;
  }
  std::string content(reinterpret_cast<const char*>(bytes), length);
  delete[] bytes;
  report->append(u":\n");
  size_t leftOut = 0;
  // Reordering must come first: in a wrapped file the newest text stands at the start, and cutting
  // the raw bytes would drop it.
  std::string kept = newestBytes(ringOrdered(content), keepBytes, &leftOut);
  if (leftOut > 0) {
    std::string line = "(" + std::to_string(leftOut) + " bytes of older text left out)\n";
    report->append(U_string::fromUtf8String(line));
  }
  report->append(decodeUtf8(kept));
  report->append(u"\n");
}

std::u16string K_qualityAgentReport::collectCrashReportFiles(K_platformApi* platform, const char16_t* sessionId) {
  std::u16string files;
  U_val crashLog = K_folders::sessionLogPathname(u"crashlog", sessionId, u"txt");
  U_val sessionLog = K_folders::sessionLogPathname(u"log", sessionId, u"txt");
  // The crash log is written once, by the crash handler, and is small: it
  // comes whole.
  appendFileToReport(platform, &files, crashLog.getWcsPermissive(), std::string::npos);
  appendFileToReport(platform, &files, sessionLog.getWcsPermissive(), kSessionLogKeptBytes);
  return files;
}

std::u16string K_qualityAgentReport::reportText(K_platformApi* platform, const char16_t* crashType,
                                                const char16_t* sessionId) {
  std::u16string text = u"crash_type: ";
  text += crashType;
  text += u"\n";
  text += collectCrashReportFiles(platform, sessionId);
  // Redaction runs last, over the assembled text, so it covers the crash type, the paths and both
  // logs.
  return K_secretRedaction::redactedText(text);
}
