// Built-in self-tests of position group names and the existing-group test.
// Both work on plain row values: no show is needed.
#include <string>

#include "app/show/vey_show.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"

namespace {

// Returns 0 for success, so a chain of calls joined by || stops at the first failure and yields 1,
// and only that failure is logged.
int expect(bool holds, const char16_t* what) {
  if (holds) return 0;
  U_LOG(u"position group self-test: ~p fails", what);
  return 1;
}

// The groups map of the names (each to an empty member array).
U_val groupsOf(std::initializer_list<const char16_t*> names) {
  // The member arrays can stay empty because newPositionGroupName only asks whether the map
  // contains a key.
  U_val groups = U_val::newMap();
  for (const char16_t* name : names) groups.getMapZ()->setAtKey(U::internSymbol(name), U_val::newArray());
  return groups;
}

bool newNameIs(const char16_t* rowsText, const U_val& groups, const char16_t* expected) {
  U_val rows = U::read(rowsText);
  U_val name = Vey_show::newPositionGroupName(rows.isArray() ? rows.getArrayZ() : nullptr, groups.getMapZ());
  // The text pointer is tested before a string is built from it, so a result without text counts
  // as a mismatch and is logged.
  bool same = name.stringOrArrayStringBuffer() && std::u16string(name.stringOrArrayStringBuffer()) == expected;
  if (!same) U_LOG(u"position group self-test: the new name is ~s", name);
  return same;
}

// The two texts are read separately, so a candidate and its counterpart among all rows are
// different objects. The test thus covers the matching by position text.
bool formsGroup(const char16_t* candidatesText, const char16_t* allText) {
  U_val candidates = U::read(candidatesText);
  U_val all = U::read(allText);
  return Vey_show::positionsFormExistingGroup(candidates.getArrayZ(), all.getArrayZ());
}

}  // namespace

int Vey_show::testNewPositionGroupName() {
  char16_t name[kGroupNameCapacity];
  std::u16string longName(149, u'p');  // names of 150 characters
  std::u16string longRows = u"[{[position #<\"a" + longName + u"\">]} {[position #<\"b" + longName + u"\">]}]";
  // The second case lists its rows out of order: sorted, "pos-01" precedes "pos02", the stem "pos"
  // is shared and "02" remains. As @2x-pos-01-02 and its "a" form are taken, "b" results. The
  // third case counts three rows but names only the first two. In the fourth, @error is taken
  // already, so the suffix has to appear after it.
  return expect(newNameIs(u"[]", groupsOf({u"@pos-01-02"}), u"@0x"), u"no rows give @0x") ||
         expect(newNameIs(u"[{[position pos02]} {[position #<\"pos-01\">]}]",
                          groupsOf({u"@2x-pos-01-02", u"@2x-pos-01-02a"}), u"@2x-pos-01-02b"),
                u"a shared stem keeps the digits, and the suffix moves past taken names") ||
         expect(newNameIs(u"[{[position #<\"pos-02\">]} {[position #<\"foo-01\">]} {[position zoo]}]", groupsOf({}),
                          u"@3x-foo-01-pos-02"),
                u"different stems keep the second name whole") ||
         expect(newNameIs(longRows.c_str(), groupsOf({u"@error"}), u"@errora"),
                u"a name too long to normalise becomes @error with the suffix") ||
         expect(
             positionGroupNameText(name, kGroupNameCapacity, u"Front Row") == 0 && std::u16string(name) == u"@frontrow",
             u"Front Row normalises to @frontrow") ||
         expect(positionGroupNameText(name, kGroupNameCapacity, u" (.,) ") == 1, u"a name of removed characters fails");
}

int Vey_show::testPositionGroupExists() {
  // In the first case t1 counts 1 of 2 candidates and zoo brings t2 from 2 to 0, so no tag
  // qualifies. In the second, t2xxx is another symbol than t2, which keeps its 2. In the third
  // both tags start at 2 and zoo removes t2 alone. The last case covers the early return for an
  // empty candidate array.
  return expect(!formsGroup(u"[{[position #<\"pos-02\">] [tags [t1 t2]]} {[position #<\"foo-01\">] [tags [t2]]}]",
                            u"[{[position #<\"pos-02\">] [tags [t1 t2]]} {[position #<\"foo-01\">] [tags [t2]]} "
                            u"{[position zoo] [tags [t2]]}]"),
                u"a tag another position carries makes no group") ||
         expect(formsGroup(u"[{[position #<\"pos-02\">] [tags [t1 t2]]} {[position #<\"foo-01\">] [tags [t2]]}]",
                           u"[{[position #<\"pos-02\">] [tags [t1 t2]]} {[position #<\"foo-01\">] [tags [t2]]} "
                           u"{[position zoo] [tags [t2xxx]]}]"),
                u"t2 held by the candidates alone is a group") ||
         expect(formsGroup(u"[{[position #<\"pos-02\">] [tags [t1 t2]]} {[position #<\"foo-01\">] [tags [t2 t1]]}]",
                           u"[{[position #<\"pos-02\">] [tags [t1 t2]]} {[position #<\"foo-01\">] [tags [t2 t1]]} "
                           u"{[position zoo] [tags [t2]]}]"),
                u"t1 is the group when zoo spoils t2") ||
         expect(!formsGroup(u"[]", u"[{[position zoo] [tags [t2]]}]"), u"no candidates form no group");
}

U_REGISTER_SELF_TEST(Vey_show, testNewPositionGroupName);
U_REGISTER_SELF_TEST(Vey_show, testPositionGroupExists);
