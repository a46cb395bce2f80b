// What the layout map's tests share: records made in place, and reading the
// drawing list back.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/layout/vey_layout_gui.h"
#include "app/show/vey_represented_rows.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace layout_test {

inline U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Positions and events made in place, owned by the set.
struct Records {
  // Each record sits in its own heap allocation, so the raw pointers in the parallel lists and
  // those returned to a test stay valid as these vectors grow. The drawing calls take the raw
  // lists; the set must outlive them.
  std::vector<std::unique_ptr<Vey_representedPosition>> ownedPositions;
  std::vector<Vey_representedPosition*> positions;
  std::vector<std::unique_ptr<Vey_representedEvent>> ownedEvents;
  std::vector<Vey_representedEvent*> events;
  std::vector<std::unique_ptr<Vey_representedPlacedEquipment>> ownedItems;
  std::vector<Vey_representedPlacedEquipment*> items;

  // The point's height is left at 0. The row text is parsed into the record's row, and the
  // returned pointer lets a test change the record afterwards.
  Vey_representedPosition* position(const char16_t* name, double x, double z, double size = 3,
                                    const char16_t* rowText = u"{}") {
    ownedPositions.push_back(std::make_unique<Vey_representedPosition>());
    Vey_representedPosition* p = ownedPositions.back().get();
    p->point = {x, 0, z};
    p->size = size;
    p->name = U_val(sym(name));
    p->row = U::read(rowText);
    positions.push_back(p);
    return p;
  }
  void event(const char16_t* rowText) {
    ownedEvents.push_back(std::make_unique<Vey_representedEvent>());
    ownedEvents.back()->row = U::read(rowText);
    events.push_back(ownedEvents.back().get());
  }
  // Only the fields set here are filled in; a test that needs a selected or turned rack sets that
  // through the returned pointer.
  Vey_representedPlacedEquipment* item(const char16_t* position, double x, double z, double w, double d) {
    ownedItems.push_back(std::make_unique<Vey_representedPlacedEquipment>());
    Vey_representedPlacedEquipment* i = ownedItems.back().get();
    i->positionName = sym(position);
    i->groundX = x;
    i->groundZ = z;
    i->layout.width = w;
    i->layout.depth = d;
    items.push_back(i);
    return i;
  }
};

// The commands of the list (and of its groups) named so, in order.
inline std::vector<U_val> commandsNamed(const U_val& list, const char16_t* name) {
  std::vector<U_val> out;
  // What is not an array gives no commands, which also ends the recursion below quietly when a
  // group holds no list.
  if (!list.isArray()) return out;
  U_symbol* s = sym(name);
  for (uint32_t i = 0; i < list.length(); ++i) {
    U_val c = list[U_val(int(i))];
    if (!c.isArray() || c.length() == 0) continue;
    if (c[U_val(0)].toSymbol() == s) out.push_back(c);
    // A transform of five cells carries its group's commands in cell 4. They are added at the
    // place of the transform, so the result keeps drawing order, but their coordinates are still
    // the group's own.
    if (c[U_val(0)].toSymbol() == S::transform.get() && c.length() == 5) {
      for (const U_val& inner : commandsNamed(c[U_val(4)], name)) out.push_back(inner);
    }
  }
  return out;
}

inline double number(const U_val& command, int index) {
  double v = 0;
  command[U_val(index)].doublePermissive(&v);
  return v;
}

inline std::string textAt(const U_val& command, int index) { return command[U_val(index)].toStdString(); }

// Every text of the list's text commands, of both forms.
inline std::vector<std::string> texts(const U_val& list) {
  std::vector<std::string> out;
  for (const U_val& c : commandsNamed(list, u"text")) {
    // A string in cell 1 marks the line form. Otherwise the command holds triples of x, y and
    // text, so its texts are in cells 3, 6, 9 and so on.
    if (c[U_val(1)].getWcsPermissive() && !c[U_val(1)].isSymbol()) {
      out.push_back(textAt(c, 1));
      continue;
    }
    for (uint32_t i = 3; i < c.length(); i += 3) out.push_back(textAt(c, int(i)));
  }
  return out;
}

inline int32_t intAt(const U_val& command, int index) {
  int32_t v = 0;
  command[U_val(index)].intPermissive(&v);
  return v;
}

// The text colour in force at each line-form text command of the list.
inline std::vector<std::pair<std::string, uint32_t>> labelsWithColours(const U_val& list) {
  std::vector<std::pair<std::string, uint32_t>> out;
  // The colour is 0 until the first textColor command. Unlike commandsNamed, this walk stays on
  // the top level and does not enter groups.
  uint32_t colour = 0;
  for (uint32_t i = 0; i < list.length(); ++i) {
    U_val c = list[U_val(int(i))];
    const std::string name = c[U_val(0)].toStdString();
    if (name == "textColor") colour = uint32_t(intAt(c, 1));
    if (name == "text" && c[U_val(1)].getWcsPermissive() && !c[U_val(1)].isSymbol())
      out.push_back({textAt(c, 1), colour});
  }
  return out;
}

// The drawing has to be a map; its command list is under the kvg key.
inline U_val kvgOf(const U_val& drawing) { return drawing.getMapZ()->valAtKey(S::kvg.get()); }

}  // namespace layout_test
