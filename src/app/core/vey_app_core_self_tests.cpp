// The icon name rule's built-in self-test. It carries the application
// object's name: the rule is the application's, and the object takes it over.
#include <string>

#include "app/core/vey_app_core.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_intern.h"

namespace {

int expectName(U_symbol* name, const char16_t* expected, const char16_t* what) {
  if (name && std::u16string(name->name_) == expected) return 0;
  U_LOG(u"icon name self-test: ~p: expected ~p, was ~p", U_val(what), U_val(expected), name ? U_val(name) : U_val());
  return 1;
}

bool isLowerHex(const std::u16string& s) {
  for (char16_t c : s)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

}  // namespace

int Vey_appCore::testIconFilenameRec() {
  int failures = 0;
  failures += testWcscmp(filenameSafeText(u"ABC123abc_ -,?*").c_str(), u"abc123abc___,~~");
  U_symbol* peony = U::internSymbol(u"3\" 1.2s Red Peony");
  failures += expectName(iconCacheFilename(peony, 0.076, 1.7, 99, 2.8, -1),
                         u"temp/icon_cache/076_28_17_099/3~_1.2s_red_peony.png", u"sizes and times");
  failures += expectName(iconCacheFilename(peony, -1, -1, -1, -1, 10),
                         u"temp/icon_cache/000_00_00_000_10/3~_1.2s_red_peony.png", u"unknowns and a variant");

  // A long description: the pathname keeps its first 56 characters and
  // ends in the digest of the whole pathname (worked out independently).
  std::u16string words;
  while (words.size() < 143) words += u"Gold Willow to Blue Peony with Crackling Mines ";
  std::u16string longDescription = words.substr(0, 143) + u" banana";
  U_symbol* hashed = iconCacheFilename(U::internSymbol(longDescription.c_str()), 0.076, 1.7, 99, 2.8, -1);
  std::u16string name = hashed ? hashed->name_ : u"";
  failures += testInt(int64_t(longDescription.size()), 150, u"the long description's length");
  failures += testInt(int64_t(name.size()), 56 + 40 + 4, u"the hashed name's length");
  failures += testCheck(name.substr(0, 56) == u"temp/icon_cache/076_28_17_099/gold_willow_to_blue_peony_",
                        u"the hashed name keeps the pathname's first 56 characters");
  failures += testCheck(name.size() == 100 && isLowerHex(name.substr(56, 40)), u"40 lower-case hexadecimal digits");
  failures += testCheck(name.size() == 100 && name.substr(56) == u"ac4ffeff103d53612086d9c8afdcfb19ed5f63f6.png",
                        u"the digest of the whole pathname's UTF-16LE bytes");
  failures += testCheck(name.find(u"banana") == std::u16string::npos, u"the cut-off word is gone");

  std::u16string tooLong(5001, u'a');
  failures += testCheck(filenameSafeText(tooLong.c_str()).empty(), u"5001 characters have no safe name");
  failures += expectName(iconCacheFilename(U::internSymbol(tooLong.c_str()), 0.076, 1.7, 99, 2.8, -1), u"",
                         u"5001 characters have no icon name");
  return failures;
}

static U_unitTest registration_Vey_app_testIconFilenameRec(u"Vey_app::testIconFilenameRec()",
                                                           &Vey_appCore::testIconFilenameRec);
