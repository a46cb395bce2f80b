// The drawing-command helpers of the layout map.
#include "app/layout/vey_layout_commands.h"

#include <cmath>

#include "u/value/u_map.h"

namespace Vey_layoutCommands {

void add(const U_val& list, U_symbol* name, std::initializer_list<U_val> args) {
  U_val command = U_val::newArray({U_val(name)});
  for (const U_val& a : args) command.push(a);
  list.push(command);
}

U_val text(const std::u16string& units) { return U_val::newText(units.c_str(), int(units.size())); }

std::u16string cutAtWholeCharacter(const std::u16string& text, size_t maxUnits) {
  if (text.size() <= maxUnits) return text;
  // With maxUnits 4, three letters followed by a surrogate pair make five units; unit 3 is the
  // high half, so n drops to 3 and the whole pair is left out.
  size_t n = maxUnits;
  // A high surrogate at the cut would lose its partner.
  if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  return text.substr(0, n);
}

std::u16string cellText(U_map* row, U_symbol* key) {
  if (!row) return std::u16string();
  const U_val v = row->valAtKey(key);
  // Numbers are taken first so that they go through the ~p format; an undefined value skips the
  // text call below, and a null text becomes an empty string instead of reaching the string
  // constructor.
  if (v.isNumber()) {
    const U_val shown = U_val::newFormatted(u"~p", {v});
    const char16_t* t = shown.getWcsPermissive();
    return t ? std::u16string(t) : std::u16string();
  }
  const char16_t* t = v.isDefined() ? v.getWcsPermissive() : nullptr;
  return t ? std::u16string(t) : std::u16string();
}

}  // namespace Vey_layoutCommands
