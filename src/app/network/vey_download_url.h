// A plain download of one address into one file, for the map images of the
// satellite ground. The answer is held in memory and written beside the
// target, then renamed over it, so a failed transfer (no answer, an HTTP
// error status, a stalled or oversized reply) leaves the previous file as it
// was. The address is logged with its key value replaced.
#pragma once

#include <cstddef>
#include <string>

class K_platformApi;

namespace Vey_download {

// The largest answer taken.
constexpr size_t kMaxDownloadBytes = size_t(32) << 20;

// Ok once the file holds the answer of a complete transfer with status 200;
// 1 otherwise, the file untouched (the reason logged).
int download_url(K_platformApi* platform, const std::u16string& address, const char16_t* pathname);

// The address with the value of its key query parameter written as
// "<redacted>", for logs.
std::u16string redactedAddress(const std::u16string& address);

// The text as UTF-8 with every byte but the unreserved ones (letters,
// digits, "-", ".", "_", "~") and those of alsoLiteral written as %XX.
std::string percentEncoded(const std::u16string& text, const char* alsoLiteral = "");

}  // namespace Vey_download
