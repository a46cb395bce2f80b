// Turns the bytes a terminal sends in raw mode into key records of the kind
// the console line editor takes: UTF-8 characters, control keys and the
// escape sequences of the arrow keys.
#pragma once

#include <cstdint>
#include <vector>

struct K_linuxKeyRecord {
  static constexpr uint32_t kControl = 1;

  // Virtual key codes of the keys the editor tells apart.
  static constexpr uint16_t kEscape = 27;
  static constexpr uint16_t kLeft = 37;
  static constexpr uint16_t kUp = 38;
  static constexpr uint16_t kRight = 39;
  static constexpr uint16_t kDown = 40;

  bool keyDown = true;
  uint16_t repeatCount = 1;
  uint16_t virtualKey = 0;  // 'A'..'Z' for letters typed with control
  char16_t character = 0;
  uint32_t controlState = 0;
};

class K_linuxKeyDecoder {
 public:
  // Appends the records the byte completes, if any.
  void feed(uint8_t byte, std::vector<K_linuxKeyRecord>* out);
  // True while an escape byte waits for the rest of a sequence.
  bool escapePending() const { return state_ == State::Escape; }
  // No more bytes came after an escape: it was the Escape key itself.
  void flushEscape(std::vector<K_linuxKeyRecord>* out);

 private:
  enum class State { Ground, Escape, Sequence, Utf8 };
  void emitCodePoint(uint32_t codePoint, std::vector<K_linuxKeyRecord>* out);
  void finishSequence(uint8_t final, std::vector<K_linuxKeyRecord>* out);

  State state_ = State::Ground;
  uint32_t codePoint_ = 0;
  int utf8Left_ = 0;
  uint32_t utf8Minimum_ = 0;
};
