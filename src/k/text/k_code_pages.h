// Wide text in the byte encodings that firing systems and other programs
// expect, by the encoding names scripts and exporters use: "##utf8",
// "##codePage936", "##codePage950", "##codePage932", "##codePage1251",
// "##codePage1250", "##codePage1254", "##codePage1252" and
// "##platformDefault" (the console's code page 437). The desktop platform's
// newMultiByteText answers through this.
#pragma once

namespace K_codePages {

// The system's name of the character set of an encoding name (compared
// exactly), or null for a name not in the table.
const char* charsetOfEncodingName(const char16_t* encodingName);

// A new 0-terminated byte text (delete[]) of the first length units of the
// text in the named encoding; null for no text, no or an unknown name, or a
// negative length; a length of 0 gives the empty byte text. A character the
// encoding lacks becomes "?", and a call that replaced any logs how many.
char* newMultiByteText(const char16_t* text, int length, const char16_t* encodingName);

}  // namespace K_codePages
