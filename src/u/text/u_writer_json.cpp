// The JSON form of values: one line, no spaces, maps in insertion order.
// Values JSON has no word for are written as marker texts ("#JSON-...").
#include <charconv>
#include <cmath>
#include <vector>

#include "u/text/u_writer.h"

namespace {

class JsonWriter {
 public:
  JsonWriter(U_array* out, bool handles) : out_(out), handles_(handles) {}

  void print(const U_val& v) {
    switch (v.tag()) {
      case U_val::TagInt: return printInt(v.u_.i);
      case U_val::TagDouble: return printReal(v.u_.d);
      case U_val::TagBool: return ascii(v.u_.b ? "true" : "false");
      case U_val::TagSymbol: return printName(v.u_.sym ? v.u_.sym->name_ : nullptr);
      case U_val::TagWcs: return printName(v.u_.wcs);
      case U_val::TagMap: return printMap(v.u_.map);
      case U_val::TagArray: return printArray(v.u_.array);
      case U_val::TagPointer: return printMarker("#JSON-pointer-", v.u_.ptr);
      case U_val::TagSharedPtr: return printMarker("#JSON-sharedPtr-", v.u_.box->object.get());
      default: return ascii("\"#JSON-undefined\"");
    }
  }

 private:
  void ascii(const char* s) { U_writer::appendAsciiTo(out_, s); }

  // Every control character is escaped, so that the text stays one JSON
  // string: backspace and form feed by their short forms, the rest as the
  // text writer escapes them (\r, \n, \t, \u00XX).
  void quoted(const char16_t* s, size_t n) {
    ascii("\"");
    size_t plain = 0;
    for (size_t i = 0; i < n; ++i) {
      if (s[i] != u'\b' && s[i] != u'\f') continue;
      U_writer::appendEscapedTo(out_, s + plain, i - plain);
      ascii(s[i] == u'\b' ? "\\b" : "\\f");
      plain = i + 1;
    }
    U_writer::appendEscapedTo(out_, s + plain, n - plain);
    ascii("\"");
  }

  void printInt(int32_t i) {
    char buf[16];
    *std::to_chars(buf, buf + sizeof buf - 1, i).ptr = 0;
    ascii(buf);
  }

  // JSON has no NaN or infinities.
  void printReal(double d) {
    if (!std::isfinite(d)) return ascii("null");
    U_writer::appendRealTo(out_, d);
  }

  void printName(const char16_t* name) {
    if (!name) return ascii("#<NULLSTRING>");
    size_t n = 0;
    while (name[n]) ++n;
    quoted(name, n);
  }

  // prefix and the low 32 bits of the address in lower-case hexadecimal.
  void printMarker(const char* prefix, const void* p) {
    char buf[64];
    size_t n = std::strlen(prefix);
    std::memcpy(buf, prefix, n);
    auto bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    *std::to_chars(buf + n, buf + sizeof buf - 1, bits, 16).ptr = 0;
    ascii("\"");
    ascii(buf);
    ascii("\"");
  }

  // A value met again inside itself is written as a marker: JSON cannot refer
  // back, and printing it again would never end.
  // Deeper than the text writer's limit, a value is written as a marker too.
  bool enter(const void* identity) {
    if (path_.size() >= size_t(U_writer::kMaxNesting)) {
      ascii("\"#JSON-deep\"");
      return false;
    }
    for (const void* p : path_) {
      if (p == identity) {
        ascii("\"#JSON-cycle\"");
        return false;
      }
    }
    path_.push_back(identity);
    return true;
  }

  void printArray(U_array* a) {
    if (!a) return ascii("null");
    if (a->kind() == U_array::KindText) return quoted(a->stringBuffer(), a->length() - 1);
    if (!enter(a)) return;
    ascii("[");
    for (uint32_t i = 0; i < a->length(); ++i) {
      if (i > 0) ascii(",");
      if (a->kind() == U_array::KindValues) {
        print(a->valueSlots()[a->slotOf(i)]);
      } else {
        print(a->elementAsValue(i));
      }
    }
    ascii("]");
    path_.pop_back();
  }

  void printKey(const U_val& key) {
    if (key.isWcs() || key.isSymbol()) return print(key);
    U_array* text = U::newStringifiedText(key);
    quoted(text->stringBuffer(), text->length() - 1);
    U_array::release(text);
  }

  // "#JSON-namedMap-name-pointer" for a map that wraps a native object.
  bool printHandle(U_map* m) {
    const U_symbol* name = U_writer::handleName(m);
    if (!name) return false;
    U_array text;
    U_writer::appendAsciiTo(&text, "#JSON-namedMap-");
    size_t n = 0;
    while (name->name_[n]) ++n;
    U_writer::appendUnitsTo(&text, name->name_, n);
    char buf[16] = "-";
    auto bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(U_writer::handlePointer(m)));
    *std::to_chars(buf + 1, buf + sizeof buf - 1, bits, 16).ptr = 0;
    U_writer::appendAsciiTo(&text, buf);
    quoted(text.stringBuffer(), text.length() - 1);
    return true;
  }

  void printMap(U_map* m) {
    if (!m) return ascii("null");
    if (handles_ && printHandle(m)) return;
    if (!enter(m)) return;
    ascii("{");
    bool first = true;
    for (U_mapIterator it = m->begin(); !it.atEnd(); it.next()) {
      if (!first) ascii(",");
      first = false;
      printKey(it.getKey());
      ascii(":");
      print(it.getValue());
    }
    ascii("}");
    path_.pop_back();
  }

  U_array* out_;
  bool handles_;
  std::vector<const void*> path_;
};

}  // namespace

U_array* U::newJsonText(const U_val& v, int /*indent*/) {
  U_array* out = new U_array;
  out->setEmptyString();
  JsonWriter(out, U::printHandles()).print(v);
  return out;
}
