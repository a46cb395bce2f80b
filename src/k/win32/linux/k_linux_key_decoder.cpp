// Terminal bytes to key records.
#include "k/win32/linux/k_linux_key_decoder.h"

namespace {

// Bytes go one at a time into feed, whose state lasts between calls, so a character or sequence
// may be split over several reads. Plain and UTF-8 input leaves through emitCodePoint, arrow
// sequences through finishSequence. A lone escape byte yields nothing until another byte arrives
// or the caller runs flushEscape. Records are appended; the vector is not cleared.
K_linuxKeyRecord keyRecord(uint16_t virtualKey, char16_t character, uint32_t controlState) {
  K_linuxKeyRecord r;
  r.virtualKey = virtualKey;
  r.character = character;
  r.controlState = controlState;
  return r;
}

}  // namespace

void K_linuxKeyDecoder::emitCodePoint(uint32_t cp, std::vector<K_linuxKeyRecord>* out) {
  // Byte 3 (Ctrl+C) becomes virtual key 67, 'C', with character 3.
  if (cp < 0x20 && cp != 8 && cp != 9 && cp != 10 && cp != 13 && cp != 27) {
    // Control with a letter: the terminal sends the letter's code minus 64.
    out->push_back(keyRecord(static_cast<uint16_t>(cp + 64), static_cast<char16_t>(cp), K_linuxKeyRecord::kControl));
    return;
  }
  // ED A0 80 decodes to 0xD800 and passes feed's range test, so surrogates are caught here.
  if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
  if (cp < 0x10000) {
    out->push_back(keyRecord(0, static_cast<char16_t>(cp), 0));
    return;
  }
  // U+1F600 leaves 0xF600, sent as 0xD83D then 0xDE00.
  cp -= 0x10000;
  out->push_back(keyRecord(0, static_cast<char16_t>(0xD800 + (cp >> 10)), 0));
  out->push_back(keyRecord(0, static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), 0));
}

// Parameters are not kept: ESC [ 1 ; 5 C gives a plain Right.
void K_linuxKeyDecoder::finishSequence(uint8_t final, std::vector<K_linuxKeyRecord>* out) {
  state_ = State::Ground;
  switch (final) {
    case 'A': out->push_back(keyRecord(K_linuxKeyRecord::kUp, 0, 0)); break;
    case 'B': out->push_back(keyRecord(K_linuxKeyRecord::kDown, 0, 0)); break;
    case 'C': out->push_back(keyRecord(K_linuxKeyRecord::kRight, 0, 0)); break;
    case 'D': out->push_back(keyRecord(K_linuxKeyRecord::kLeft, 0, 0)); break;
    default: break;  // keys the editor does not use
  }
}

void K_linuxKeyDecoder::feed(uint8_t byte, std::vector<K_linuxKeyRecord>* out) {
  switch (state_) {
    case State::Escape:
      if (byte == '[' || byte == 'O') {
        state_ = State::Sequence;
        return;
      }
      // Escape then another key: both keys.
      state_ = State::Ground;
      out->push_back(keyRecord(K_linuxKeyRecord::kEscape, 27, 0));
      // The state is Ground by now, so this goes one level deep, and a second escape byte starts a
      // new wait.
      feed(byte, out);
      return;
    case State::Sequence:
      // Parameter and intermediate bytes until the final one.
      if (byte >= 0x40 && byte <= 0x7E) finishSequence(byte, out);
      else if (byte < 0x20 || byte > 0x3F) state_ = State::Ground;  // not a sequence after all
      return;
    case State::Utf8:
      if ((byte & 0xC0) == 0x80) {
        codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
        if (--utf8Left_ == 0) {
          state_ = State::Ground;
          // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80.
          bool valid = codePoint_ >= utf8Minimum_ && codePoint_ <= 0x10FFFF;
          emitCodePoint(valid ? codePoint_ : 0xFFFD, out);
        }
        return;
      }
      // A broken sequence stands for one replacement character.
      state_ = State::Ground;
      emitCodePoint(0xFFFD, out);
      // The byte that broke the sequence is decoded afresh, not lost.
      feed(byte, out);
      return;
    case State::Ground: break;
  }
  if (byte == 27) {
    state_ = State::Escape;
  } else if (byte < 0x80) {
    emitCodePoint(byte, out);
  } else if ((byte & 0xE0) == 0xC0) {
    state_ = State::Utf8, codePoint_ = byte & 0x1F, utf8Left_ = 1, utf8Minimum_ = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    state_ = State::Utf8, codePoint_ = byte & 0x0F, utf8Left_ = 2, utf8Minimum_ = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    state_ = State::Utf8, codePoint_ = byte & 0x07, utf8Left_ = 3, utf8Minimum_ = 0x10000;
  } else {
    emitCodePoint(0xFFFD, out);
  }
}

void K_linuxKeyDecoder::flushEscape(std::vector<K_linuxKeyRecord>* out) {
  // Does nothing in other states, so a half-received character survives.
  if (state_ != State::Escape) return;
  state_ = State::Ground;
  out->push_back(keyRecord(K_linuxKeyRecord::kEscape, 27, 0));
}
