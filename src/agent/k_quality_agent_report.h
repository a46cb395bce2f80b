// The crash report's text: the crash type, then the run's crash log and
// session log, each under its path. The logs are read as bytes and decoded
// as UTF-8 (a byte that does not decode becomes U+FFFD); the session log is
// a ring whose free space holds 0 bytes, and is put back in the order it was
// written; only its newest kSessionLogKeptBytes are kept. Values after secret
// keys are redacted in the whole text before it leaves this machine.
#pragma once

#include <cstddef>
#include <string>

class K_platformApi;

namespace K_qualityAgentReport {

// How much of the session log a report carries: its newest bytes.
constexpr size_t kSessionLogKeptBytes = 1 << 20;

// The ring's bytes in the order they were written: with no 0 byte, all of
// them; else the run of text after the first run of 0 bytes (up to the next
// 0 or the end), then the text before the first 0.
std::string ringOrdered(const std::string& bytes);
// The newest (last) bytes of the text, at most limit of them, starting at a
// line's start when a line feed lies in the part that would be kept, else
// at the start of a UTF-8 sequence; *leftOut says how many went before.
std::string newestBytes(const std::string& bytes, size_t limit, size_t* leftOut);
// UTF-8 bytes as UTF-16; each byte that starts no valid sequence becomes
// U+FFFD. 0 bytes are kept as 0 units.
std::u16string decodeUtf8(const std::string& bytes);

// Appends one file's part: the path and ": (file not found)\n" when the
// platform's whole-file reader cannot read it, else the path, ":\n", its
// ring-ordered text (the newest keepBytes of it, after a line telling how
// much was left out) and "\n".
void appendFileToReport(K_platformApi* platform, std::u16string* report, const char16_t* path, size_t keepBytes);
// The crash log's part, then the session log's, of the session's files in
// the logs folder ("crashlog.<id>.txt", "log.<id>.txt").
std::u16string collectCrashReportFiles(K_platformApi* platform, const char16_t* sessionId);
// "crash_type: <type>\n" and the collected files, redacted.
std::u16string reportText(K_platformApi* platform, const char16_t* crashType, const char16_t* sessionId);

}  // namespace K_qualityAgentReport
