// Rail and pin address templates: formatting rail and pin numbers under a
// template, reading typed addresses back, checking templates and splitting
// full address texts.
//
// Template bodies are read leniently (what follows a body's number is
// ignored, so "7 (2)" is a body of 7), but what a user typed is read one
// value per field: trailing text, fractions and values past the field's
// largest value fail, so that no typed address silently becomes another pin.
#include "app/addressing/vey_address_template.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "app/addressing/vey_show_arithmetic.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_char.h"
#include "u/value/u_symbols.h"

namespace Vey_functions {

namespace {

// The largest module whose last slat still fits in 32 bits: 42949671 * 100 + 99 is 4294967199,
// while the next module would reach 4294967299, past 4294967295. The readers test against it
// before a 32-bit product could wrap.
constexpr uint32_t kMaxModule = (UINT32_MAX - 99) / 100;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// ASCII letters alone count, which parsePart relies on when it folds case with one bit.
bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
int hexDigit(char16_t c) {
  if (isDigit(c)) return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}
// The terminating zero is not a blank, so the loop stops there at the latest. The text must not be
// null, which is why callers pass theirs through orEmpty or check it first.
const char16_t* skipBlanks(const char16_t* p) {
  while (isBlank(*p)) ++p;
  return p;
}
const char16_t* orEmpty(const char16_t* text) { return text ? text : u""; }

// One part number and where its reading stopped; whole is false for a
// decimal number with a fraction.
struct PartRead {
  uint32_t value = 0;
  // Stays false for hexadecimal digits A to F, which are read as numbers.
  bool letter = false;
  bool whole = true;
  // Points into the parsed text, so that text must outlive this struct.
  const char16_t* end = nullptr;
};

// The hex flag decides first, then the first character: a letter is a part of its own, a digit
// starts a decimal number. Blanks are not skipped, and *out is written on success alone, so
// callers keep their defaults after a failure.
int parsePart(const char16_t* text, bool hex, bool oneBased, PartRead* out) {
  PartRead r;
  uint64_t v = 0;
  if (hex) {
    const char16_t* p = text;
    while (hexDigit(*p) >= 0) {
      v = v * 16 + uint64_t(hexDigit(*p++));
      // Testing after every digit keeps v within 32 bits before the next multiplication, so a text
      // of any length cannot wrap the 64-bit sum.
      if (v > UINT32_MAX) return 1;
    }
    if (p == text) return 1;
    r.end = p;
  } else if (!isDigit(*text)) {
    if (!isLetter(*text)) return 1;
    r.letter = true;
    // Setting bit 0x20 gives the lower-case letter, so L and l are both 11. The branch returns
    // before the one-based step, which is why '#' does not shift letters.
    r.value = uint32_t((*text | 0x20) - u'a');
    r.end = text + 1;
    *out = r;
    return Ok;
  } else {
    const char16_t* end = nullptr;
    double x = U_char::fastWcstod(text, &end);
    // Written as !(x >= 0) so that NaN is refused too. The range has to be tested before the cast
    // below, since converting a double that does not fit the integer type is undefined.
    if (end == text || !(x >= 0) || x > double(UINT32_MAX)) return 1;
    double whole = std::floor(x);
    // The fraction is cut off but remembered: a template body may have one, while readAddressValue
    // refuses a typed "1.9".
    r.whole = whole == x;
    v = uint64_t(whole);
    r.end = end;
  }
  if (oneBased) {
    // One-based parts start at 1; taking one from an unsigned 0 would wrap to a huge number.
    if (v == 0) return 1;
    --v;
  }
  r.value = uint32_t(v);
  *out = r;
  return Ok;
}

// A template field: its marks and largest value.
struct TemplateField {
  bool hex = false;
  bool oneBased = false;
  bool letter = false;
  // The highest stored value, after the one-based step: 31 for "#32", 32 for "32", 11 for "L".
  uint32_t largest = 0;
};

// The field starting at text (blanks skipped, marks, then the body).
int readTemplateField(const char16_t* text, TemplateField* out) {
  const char16_t* p = skipBlanks(text);
  TemplateField f;
  // Marks may come in either order and together: "#$FF" sets both flags and gives a largest value
  // of 254.
  for (; *p == u'$' || *p == u'#'; ++p) (*p == u'$' ? f.hex : f.oneBased) = true;
  if (*p == 0 || *p == u'-') return 1;
  PartRead body;
  // A body of 0 under '#' fails here, so "#0" is no field at all. Where the body's number ended is
  // not looked at.
  if (parsePart(p, f.hex, f.oneBased, &body) != Ok) return 1;
  f.letter = body.letter;
  f.largest = body.value;
  *out = f;
  return Ok;
}

// One typed value under a field's marks: a whole number or one letter,
// followed by blanks only, or by the '-' of the next field when dashFollows.
// *outDash (when given) points at that '-'.
int readAddressValue(const char16_t* text, const TemplateField& field, bool dashFollows, uint32_t* out,
                     const char16_t** outDash) {
  PartRead r;
  // The value is not held against field.largest here: readPinNumber and the slat part of
  // readRailNumber do that themselves, while modules go without it.
  if (parsePart(text, field.hex, field.oneBased, &r) != Ok || !r.whole) return 1;
  const char16_t* p = skipBlanks(r.end);
  // With dashFollows a missing '-' passes as well; *outDash is then null, and the caller must
  // decide whether the next field was needed.
  if (*p == u'-' ? !dashFollows : *p != 0) return 1;
  if (outDash) *outDash = *p == u'-' ? p : nullptr;
  *out = r.value;
  return Ok;
}

// Null when there is no '-'; the pin functions then take the whole template as the pin field.
const char16_t* lastDash(const char16_t* text) {
  const char16_t* found = nullptr;
  for (const char16_t* p = text; *p; ++p)
    if (*p == u'-') found = p;
  return found;
}
int dashCount(const char16_t* text) {
  int n = 0;
  for (const char16_t* p = text; *p; ++p) n += *p == u'-';
  return n;
}

std::u16string numberText(int64_t value, bool hex, int minWidth) {
  std::u16string digits;
  uint64_t v = value < 0 ? uint64_t(-value) : uint64_t(value);
  // The loop runs once before its test, so that 0 prints as "0" and not as an empty text.
  do {
    digits.insert(digits.begin(), u"0123456789ABCDEF"[v % (hex ? 16 : 10)]);
    v /= hex ? 16 : 10;
  } while (v);
  while (int(digits.size()) < minWidth) digits.insert(digits.begin(), u'0');
  // Added after the padding, so the sign is not part of the width: -5 at width 2 gives "-05".
  if (value < 0) digits.insert(digits.begin(), u'-');
  return digits;
}
std::u16string letterText(int64_t value) {
  // Values outside 0 to 25 are drawn to the nearer end, so 30 prints as Z.
  return std::u16string(1, char16_t(u'A' + (value < 0 ? 0 : value > 25 ? 25 : value)));
}

// The text of one value under a template section (as scanTemplateSection
// gives it), with the width the body length selects.
std::u16string fieldText(int64_t value, const char16_t* text, bool hex, bool hash, int fieldStart, int width) {
  // The hex flag is tested first because a body such as "F" under '$' is a number, not a letter.
  // Letters ignore '#': stored 0 is A with or without it.
  if (!hex && !isDigit(text[fieldStart])) return letterText(value);
  return numberText(value + (hash ? 1 : 0), hex, width);
}

}  // namespace

int parseAddressPartNumber(const char16_t* text, bool hex, bool oneBased, uint32_t* outValue, bool* outLetter) {
  PartRead r;
  if (!text || parsePart(text, hex, oneBased, &r) != Ok) return 1;
  *outValue = r.value;
  if (outLetter) *outLetter = r.letter;
  return Ok;
}

// Returns the index of the '-' or terminating zero that ends the section, so the next field starts
// one past a '-'. All four outputs are overwritten on every call, and a section without a body
// gives a field start of -1 and a length of 0.
int scanTemplateSection(const char16_t* text, int start, bool* outHex, bool* outHash, int* outFieldStart,
                        int* outFieldLength) {
  bool hex = false, hash = false;
  int fieldStart = -1, length = 0;
  int i = start;
  for (; text[i] && text[i] != u'-'; ++i) {
    // Once the body has begun, every character up to the '-' adds to the length, which later
    // selects the padding.
    if (fieldStart >= 0) {
      ++length;
    } else if (text[i] == u'$') {
      hex = true;
    } else if (text[i] == u'#') {
      hash = true;
    } else {
      fieldStart = i;
      length = 1;
    }
  }
  *outHex = hex;
  *outHash = hash;
  *outFieldStart = fieldStart;
  *outFieldLength = length;
  return i;
}

std::u16string formatPinNumber(int32_t pin, const char16_t* templateText) {
  const char16_t* t = orEmpty(templateText);
  const char16_t* dash = lastDash(t);
  int start = dash ? int(dash - t) + 1 : 0;
  bool hex = false, hash = false;
  int fieldStart = -1, length = 0;
  scanTemplateSection(t, start, &hex, &hash, &fieldStart, &length);
  if (fieldStart < 0) return u"";
  // Pin 73 under "#9999-#32" gains one from '#' and prints as "74". The body's value is not
  // compared with the pin; its length alone matters here.
  return fieldText(pin, t, hex, hash, fieldStart, length == 1 ? 1 : 2);
}

std::u16string formatRailNumber(uint64_t rail, const char16_t* templateText) {
  const char16_t* t = orEmpty(templateText);
  if (!templateHasDash(t)) return u"";
  bool hex = false, hash = false;
  int fieldStart = -1, length = 0;
  int stop = scanTemplateSection(t, 0, &hex, &hash, &fieldStart, &length);
  if (fieldStart < 0) return u"";
  // The whole quotient is the module: 7300 / 100 is 73, printed as "74" under '#'. Bodies of one
  // and three characters pad to their own length, and other lengths, such as "9999", pad to two.
  std::u16string out = fieldText(rail / 100, t, hex, hash, fieldStart, length == 1 ? 1 : length == 3 ? 3 : 2);
  // A slat field only when another '-' follows the first.
  if (dashCount(t) >= 2) {
    // stop is the index of the first '-', which exists because templateHasDash held above.
    scanTemplateSection(t, stop + 1, &hex, &hash, &fieldStart, &length);
    // A slat section without a body adds nothing, not even the '-'.
    if (fieldStart >= 0) out += u'-' + fieldText(rail % 100, t, hex, hash, fieldStart, length == 1 ? 1 : 2);
  }
  return out;
}

int readPinNumber(const char16_t* text, const char16_t* templateText, int32_t* outPin) {
  const char16_t* t = orEmpty(templateText);
  const char16_t* dash = lastDash(t);
  TemplateField field;
  if (readTemplateField(dash ? dash + 1 : t, &field) != Ok) return 1;
  uint32_t value = 0;
  if (readAddressValue(orEmpty(text), field, false, &value, nullptr) != Ok) return 1;
  // The second test matters for fields such as "$FFFFFFFF", whose values can lie past int32_t and
  // would change in the cast below.
  if (value > field.largest || value > uint32_t(INT32_MAX)) return 1;
  *outPin = int32_t(value);
  return Ok;
}

// Splits the work by the template, not by the typed text: with two '-' in the template the text
// must give module and slat, with one it must give the module alone. "13-4" under "#99-#4-#12"
// becomes 12 * 100 + 3 = 1203.
int readRailNumber(const char16_t* text, const char16_t* templateText, uint32_t* outRail) {
  const char16_t* t = orEmpty(templateText);
  const char16_t* firstDash = std::char_traits<char16_t>::find(t, std::char_traits<char16_t>::length(t), u'-');
  if (!firstDash) return 1;
  const bool hasSlat = dashCount(t) >= 2;
  TemplateField moduleField;
  if (readTemplateField(t, &moduleField) != Ok) return 1;
  uint32_t module = 0;
  const char16_t* textDash = nullptr;
  // The module is held against kMaxModule and not against its field's largest value, so "1001"
  // under "#99-#32" reads as 100000.
  if (readAddressValue(orEmpty(text), moduleField, hasSlat, &module, &textDash) != Ok || module > kMaxModule) return 1;
  uint64_t rail = uint64_t(module) * 100;
  if (hasSlat) {
    TemplateField slatField;
    uint32_t slat = 0;
    // "13" under a slatted template leaves textDash null and fails here, instead of passing for
    // the module's first slat.
    if (!textDash || readTemplateField(firstDash + 1, &slatField) != Ok) return 1;
    // A slat past 99 would read as a slat of the next module (a template's
    // slat field may reach further, "#99-#128-#10"): refused like a value
    // past the field's largest.
    if (readAddressValue(textDash + 1, slatField, false, &slat, nullptr) != Ok || slat > slatField.largest ||
        slat >= kSlatsPerModule)
      return 1;
    rail += slat;
    if (rail > UINT32_MAX) return 1;
  }
  *outRail = uint32_t(rail);
  return Ok;
}

int readModuleRailNumber(const char16_t* text, const char16_t* templateText, uint32_t* outRail) {
  const char16_t* t = orEmpty(templateText);
  const char16_t* s = orEmpty(text);
  // The answer is the module's first rail number, "10" under "#999-L-#32" giving 9 * 100 = 900, so
  // a typed slat is refused instead of being dropped.
  if (dashCount(s) > 0 || !templateHasDash(t)) return 1;
  TemplateField moduleField;
  uint32_t module = 0;
  if (readTemplateField(t, &moduleField) != Ok) return 1;
  if (readAddressValue(s, moduleField, false, &module, nullptr) != Ok || module > kMaxModule) return 1;
  *outRail = module * 100;
  return Ok;
}

int railTemplateModuleInfo(const char16_t* text, Vey_templateFieldInfo* out) {
  TemplateField f;
  // The capacity is one more than the largest value, and UINT32_MAX + 1 would wrap to 0. "#99-#32"
  // gives 98 + 1 = 99 modules, "99-#32" gives 100.
  if (!text || readTemplateField(text, &f) != Ok || f.largest == UINT32_MAX) return 1;
  out->hex = f.hex;
  out->oneBased = f.oneBased;
  out->letter = f.letter;
  out->capacity = f.largest + 1;
  return Ok;
}

// Walks one to three fields, each with at most one mark and then a body. This is stricter than
// readTemplateField, which takes several marks and ignores what follows the body's number.
bool isValidRailAddressTemplate(const char16_t* templateText) {
  const char16_t* p = templateText;
  if (!p) return false;
  for (int field = 0; field < 3; ++field) {
    bool hexMark = false, anyMark = false;
    enum { None, Letter, Hex, Decimal } body = None;
    for (;; ++p) {
      const char16_t c = *p;
      // The text may end after any field that has a body, so "32" alone is valid.
      if (c == 0) return body != None;
      if (c == u'-') {
        // The pin field may not be followed by another; a '-' needs text
        // after it (a template ending in '-' has no pin field to read).
        if (body == None || field == 2 || p[1] == 0) return false;
        // The break skips the loop's own ++p, so the '-' has to be stepped over here.
        ++p;
        break;
      }
      if (body == None) {
        if (c == u'$' || c == u'#') {
          if (anyMark) return false;
          anyMark = true;
          hexMark = c == u'$';
        } else if (isLetter(c)) {
          // '#' cannot stand before a letter, and '$' needs a hexadecimal digit: "#L" and "$G"
          // both fail.
          if (anyMark && !hexMark) return false;
          if (hexMark && hexDigit(c) < 0) return false;
          // '$' makes the field hexadecimal whatever its first character.
          body = hexMark ? Hex : Letter;
        } else if (isDigit(c)) {
          body = hexMark ? Hex : Decimal;
        }
      } else if (body == Letter || (body == Hex && hexDigit(c) < 0) || (body == Decimal && !isDigit(c))) {
        // A letter body is one character long, so "LL" ends here; number bodies may go on with
        // digits of their own kind.
        return false;
      }
    }
  }
  return false;
}

bool templateHasDash(const char16_t* templateText) { return templateText && dashCount(templateText) > 0; }
bool templateHasSlatPart(const char16_t* templateText) { return templateText && dashCount(templateText) == 2; }
// A null or empty template counts as one field.
int templateFieldCount(const char16_t* templateText) { return 1 + dashCount(orEmpty(templateText)); }

// Appends to both texts and does not clear them, so callers start with empty ones. A blank text is
// Ok and appends nothing.
int railAndPinAddressFromFullAddress(const char16_t* text, std::u16string* rail, std::u16string* pin) {
  const char16_t* start = skipBlanks(orEmpty(text));
  if (*start == 0) return Ok;
  const char16_t* end = start + std::char_traits<char16_t>::length(start);
  while (end > start && isBlank(end[-1])) --end;
  const char16_t* dash = nullptr;
  for (const char16_t* p = start; p < end; ++p)
    if (*p == u'-') dash = p;
  if (dash) {
    const char16_t* pinStart = skipBlanks(dash + 1);
    // Skipping blanks can run past end, through trailing blanks to the terminator, hence >= and
    // not ==. The test comes before the first append, so a failed split leaves both texts as they
    // were.
    if (pinStart >= end) return 1;
    const char16_t* railEnd = dash;
    while (railEnd > start && isBlank(railEnd[-1])) --railEnd;
    rail->append(start, railEnd);
    pin->append(pinStart, end);
    return Ok;
  }
  // end lies past start, because *start is not blank, so there is a last character to take as the
  // pin: "100" gives "10" and "0", and "0" gives an empty rail.
  rail->append(start, end - 1);
  pin->push_back(end[-1]);
  return Ok;
}

void splitAddressTextWithHexMarks(const char16_t* text, bool firstHex, bool secondHex, std::u16string* first,
                                  std::u16string* second) {
  // The outputs are cleared before text is read, so text must not point into either of them.
  first->clear();
  second->clear();
  const char16_t* s = orEmpty(text);
  if (*skipBlanks(s) == 0) return;
  std::u16string all(s);
  // Splits at the first '-', unlike railAndPinAddressFromFullAddress: "1-2-3" gives "1" and "2-3".
  // Without a '-', dash is npos and the first part takes the whole text.
  size_t dash = all.find(u'-');
  *first = (firstHex ? u"$" : u"") + all.substr(0, dash);
  if (dash != std::u16string::npos) *second = (secondHex ? u"$" : u"") + all.substr(dash + 1);
}

std::u16string addressTextWithHexMark(const char16_t* text, bool hex) {
  const char16_t* s = orEmpty(text);
  // A blank text stays empty instead of becoming a lone "$".
  if (*skipBlanks(s) == 0) return u"";
  return (hex ? u"$" : u"") + std::u16string(s);
}

Vey_hexParts hexPartsOfTemplate(const char16_t* templateText) {
  std::u16string t(orEmpty(templateText));
  Vey_hexParts h;
  size_t d1 = t.find(u'-');
  if (d1 == std::u16string::npos) {
    // With no '-' the whole template is the pin field, as in readPinNumber.
    h.pin = t.find(u'$') != std::u16string::npos;
    return h;
  }
  size_t dollar = t.find(u'$');
  // Looking at the first '$' is enough: if it lies past the first '-', none stands in the module
  // field.
  h.module = dollar != std::u16string::npos && dollar < d1;
  size_t d2 = t.find(u'-', d1 + 1);
  if (d2 != std::u16string::npos) {
    size_t inSlat = t.find(u'$', d1 + 1);
    h.slat = inSlat != std::u16string::npos && inSlat < d2;
    h.pin = t.find(u'$', d2 + 1) != std::u16string::npos;
  } else {
    h.pin = t.find(u'$', d1 + 1) != std::u16string::npos;
  }
  return h;
}

// ---- Script built-ins -----------------------------------------------------------

const char16_t* templateOfEnvironment(U_evaluator* ev, U_val* holder) {
  // Falls back to the default template without an evaluator, when the lookup fails, or when the
  // value found has no text. The holder receives the looked-up value, so keep it alive while the
  // returned text is in use.
  if (ev && ev->lookupInto(holder, S::railAddressTemplate.get()) == Ok && (holder->isArray() || holder->isWcs()))
    if (const char16_t* t = holder->getWcsPermissive()) return t;
  return kDefaultRailAddressTemplate;
}

namespace {

U_val textValue(const std::u16string& text) { return U_val(false, U_array::newStringFromWcs(text.c_str())); }

// The number a reader gives for the first of exactly two arguments under the
// environment's template: an integer, undefined when it does not read (or
// lies past the integer range), the symbol error for another count.
template <class T>
U_val readUnderEnvironmentTemplate(U_array* args, U_evaluator* ev,
                                   int (*reader)(const char16_t*, const char16_t*, T*)) {
  // The second argument must be present but is not looked at here.
  if (!args || args->length() != 2) return U_val(S::error.get());
  U_val text = args->valAtIndex(0);
  if (!text.isArray() && !text.isWcs()) return U_val();
  T number = 0;
  U_val holder;
  // Rail numbers can pass INT32_MAX, 2147483647: module 21474837 gives 2147483700, which answers
  // undefined instead of turning negative in the cast below.
  if (reader(text.getWcsPermissive(), templateOfEnvironment(ev, &holder), &number) != Ok ||
      uint64_t(number) > uint64_t(INT32_MAX))
    return U_val();
  return U_val(int32_t(number));
}

}  // namespace

U_val readPinAddressBuiltin(U_array* args, U_evaluator* ev) {
  return readUnderEnvironmentTemplate(args, ev, &readPinNumber);
}

U_val readRailAddressBuiltin(U_array* args, U_evaluator* ev) {
  return readUnderEnvironmentTemplate(args, ev, &readRailNumber);
}

U_val readOptionalFullAddressBuiltin(U_array* args, U_evaluator* ev) {
  if (!args || args->length() != 2) return U_val(S::error.get());
  U_val text = args->valAtIndex(0);
  U_val option = args->valAtIndex(1);
  // Chosen once, so that the failures below answer alike: the error symbol when the option asks
  // for it, otherwise an empty string.
  U_val failure = option.isSymbol() && option.getSymbolZ() == S::kw_errorIfInvalid.get()
                      ? U_val(S::error.get())
                      : U_val(false, U_array::newEmptyString());
  if (!text.isArray() && !text.isWcs()) return failure;
  const char16_t* s = text.getWcsPermissive();
  // A text that spells "error" is handled as a failed value, not split into rail "erro" and pin
  // "r".
  if (!s || std::u16string_view(s) == u"error") return failure;
  // The lookup only tests whether the row is there. Without it the answer is an empty string, even
  // when the option asks for an error.
  if (!ev || !ev->lookupMap(S::editableAndUserTextHeterogeneousRow_.get()))
    return U_val(false, U_array::newEmptyString());
  std::u16string rail, pin;
  if (railAndPinAddressFromFullAddress(s, &rail, &pin) != Ok) return failure;
  // Names and values are matched by position, rail first and pin second, so both arrays must keep
  // the same order. A blank text gets this far too and gives two empty values.
  U_val attributes = U_val::newArray({U_val(S::railAddress.get()), U_val(S::pinAddress.get())});
  U_val values = U_val::newArray({textValue(rail), textValue(pin)});
  return U_val::newMap({U_val(S::indirectAttribute.get()), attributes, U_val(S::indirectValue.get()), values});
}

}  // namespace Vey_functions
