// K_machineRecord: the 604 bytes whose digest is the machine id. Bytes 0-8
// identify the processor, 12-27 hold four of its feature words, 28-75 its
// brand text, and from byte 92 up to 256 UTF-16 units name this machine (from
// the system's machine id, which itself never leaves the record).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace K_machineRecord {

constexpr size_t Size = 604;
constexpr size_t IdentityOffset = 92;
constexpr size_t IdentityUnits = 256;

void fill(uint8_t record[Size]);
// The text that names this machine: the first line of /etc/machine-id, else
// of /var/lib/dbus/machine-id, else of an id made once and kept in the
// per-user folder; each behind a prefix of this program's own.
std::u16string identityText();
// The first of the files that holds a usable id, as text; empty for none.
std::string firstMachineId(const char* const* pathnames, size_t count);

}  // namespace K_machineRecord
