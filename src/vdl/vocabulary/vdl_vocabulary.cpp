// The vocabulary: construction, the settings read from SYSTEM_PROPERTIES, and
// the tables derived once from the term dictionary (compound terms, nominal
// colours, cake terms, system records, letter labels).
#include "vdl/vocabulary/vdl_vocabulary.h"

#include <algorithm>
#include <string>
#include <vector>

#include "k/files/k_app_folders.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "vdl/tokens/vdl_tokens.h"

namespace {

// Names are copied into buffers of this many units, cut one short of it.
constexpr size_t kNameCapacity = 100;

// A text shorter than the prefix stops at its closing zero, which differs from the prefix
// character there, so nothing is read past its end.
bool startsWith(const char16_t* text, const char16_t* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (*text != *prefix) return false;
  return true;
}

// The name cut to kNameCapacity - 1 units with every underscore a blank.
std::u16string blankedName(const char16_t* name) {
  std::u16string text(name);
  if (text.size() > kNameCapacity - 1) text.resize(kNameCapacity - 1);
  for (char16_t& c : text)
    if (c == u'_') c = u' ';
  return text;
}

// The display name of a term: blanks for underscores, plain ASCII.
U_symbol* displayName(U_symbol* term) {
  std::u16string blanked = blankedName(term->name_);
  char16_t sanitised[kNameCapacity];
  U_string::copyAsciiSanitised(sanitised, kNameCapacity, blanked.c_str());
  return U::internSymbol(sanitised);
}

// The presence of either key counts, whatever its value. A null map, as for a term the dictionary
// lacks, gives false.
bool hasColorProperty(U_map* properties) {
  return properties && (properties->containsKey(S::isTipColor.get()) || properties->containsKey(S::isTrailColor.get()));
}

}  // namespace

// The letter labels are made even without a dictionary; the rest is then skipped. The order of the
// steps matters: the system records come last because computeTokenListProperties is handed this
// vocabulary while it is still being built, and can see just what has been filled in so far.
// Whatever that function comes to need must be set before the final loop.
Vdl_vocabulary::Vdl_vocabulary(U_map* vdlProps) : letterLabels_(U_val::newArray()) {
  for (char16_t c = u'a'; c < u'a' + kNumLetterLabels; ++c)
    letterLabels_.getArrayZ()->pushSymbol(U::internSymbol(std::u16string(1, c).c_str()));
  if (!vdlProps) return;
  vdlProps_ = U_val(vdlProps);
  U_map* systemProperties = vdlProps->mapAtKey(S::SYSTEM_PROPERTIES.get());
  nominalColorTable_ = U_val(false, newNominalColorTable(vdlProps));
  cakeTermList_ = U_val(false, newCakeTermList(vdlProps));
  if (systemProperties) readSettings(systemProperties);
  compoundTermTable_ = U_val(false, newCompoundTermTable(nullptr, vdlProps, nullptr));
  expandCompoundTermTable(compoundTermTable_.getMapZ());
  if (systemProperties) readCurveTables(systemProperties);
  // The position in this list decides which record an index gives, so the order must agree with
  // the names the records are read by.
  U_symbol* systemTerms[NumSystemRecords] = {S::SYSTEM_default.get(),      S::SYSTEM_isShell.get(),
                                             S::SYSTEM_isFountain.get(),   S::SYSTEM_isInclusionBreak.get(),
                                             S::SYSTEM_isInducedTip.get(), S::SYSTEM_isCakeOrCandle.get()};
  for (int i = 0; i < NumSystemRecords; ++i)
    systemRecords_[i] = Vdl_tokens::computeTokenListProperties(*this, U_val::newArray({U_val(systemTerms[i])}));
}

Vdl_vocabulary::~Vdl_vocabulary() {
  // The derived tables go before the dictionary the settings borrow from.
  for (int i = NumSystemRecords - 1; i >= 0; --i) systemRecords_[i] = U_val();
  compoundTermTable_ = U_val();
  cakeTermList_ = U_val();
  nominalColorTable_ = U_val();
  letterLabels_ = U_val();
  vdlProps_ = U_val();
}

std::shared_ptr<const Vdl_vocabulary> Vdl_vocabulary::make(U_map* vdlProps) {
  return std::make_shared<const Vdl_vocabulary>(vdlProps);
}

// An index out of range takes the nearest label: -3 gives the first one, "a", and anything from
// kNumLetterLabels on gives the last.
U_symbol* Vdl_vocabulary::letterLabel(int index) const {
  return letterLabels_.getArrayZ()->symbolAtIndexZ(uint32_t(std::min(std::max(index, 0), kNumLetterLabels - 1)));
}

namespace {

// An array that is not a text: texts are arrays too, but never a list here.
void readList(U_map* properties, U_symbol* key, U_array** out) {
  // The member is written only on success, so a missing key or a text leaves its earlier value.
  // What is stored is a plain pointer to the dictionary's array, not a copy, so the dictionary has
  // to outlive it.
  U_array* found = nullptr;
  if (properties->getArrayAtKey(key, &found) == Ok && !found->isString()) *out = found;
}

}  // namespace

// The included list is expanded with these macros, each turning an entry into a read of the key
// into the member of the same name with an underscore added. Curve entries expand to nothing here
// and are left to readCurveTables, which includes the same list with the roles reversed. A new
// kind of entry needs a macro in both methods.
void Vdl_vocabulary::readSettings(U_map* p) {
#define VDL_INT_SETTING(name) p->intAtKeyPermissive(S::name.get(), &name##_);
#define VDL_REAL_SETTING(name) p->doubleAtKeyPermissive(S::name.get(), &name##_);
#define VDL_SYMBOL_SETTING(name) p->getSymbolAtKey(S::name.get(), &name##_);
#define VDL_LIST_SETTING(name) readList(p, S::name.get(), &name##_);
#define VDL_CURVE_SETTING(name)
#include "vdl/vocabulary/vdl_vocabulary_settings.inc"
#undef VDL_INT_SETTING
#undef VDL_REAL_SETTING
#undef VDL_SYMBOL_SETTING
#undef VDL_LIST_SETTING
#undef VDL_CURVE_SETTING
}

void Vdl_vocabulary::readCurveTables(U_map* p) {
#define VDL_INT_SETTING(name)
#define VDL_REAL_SETTING(name)
#define VDL_SYMBOL_SETTING(name)
#define VDL_LIST_SETTING(name)
#define VDL_CURVE_SETTING(name) readList(p, S::name.get(), &name##_);
#include "vdl/vocabulary/vdl_vocabulary_settings.inc"
#undef VDL_INT_SETTING
#undef VDL_REAL_SETTING
#undef VDL_SYMBOL_SETTING
#undef VDL_LIST_SETTING
#undef VDL_CURVE_SETTING
}

// ---- Compound terms ------------------------------------------------------------------

U_map* Vdl_vocabulary::newCompoundTermTable(K_platformApi* platform, U_map* vdlProps, const char16_t* path) {
  // Maps each first word to its tails, and each tail to its number of underscores, by which the
  // tails are ordered below. "red_tail_to_blue" goes under "red" as "tail_to_blue" with 2.
  U_val working = U_val::newMap();
  for (U_mapIterator it = vdlProps->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    if (!key.isSymbol()) continue;
    const char16_t* name = key.getSymbolZ()->name_;
    if (startsWith(name, u"SYSTEM_") || startsWith(name, u"test_")) continue;
    char16_t lower[kNameCapacity];
    if (U_string::toLowerCaseUnicode(lower, kNameCapacity, name) != Ok) {
      U_LOG(u"ERROR: Couldn't convert to lower case: ~p", U_val(name));
      continue;
    }
    if (!U_char::sameWcs(lower, name))
      U_LOG(u"ERROR: Apparently not fully in lower case: ~p != ~p; line = ~p", U_val(name), U_val(lower),
            it.getValue());
    std::u16string text(lower);
    size_t underscore = text.find(u'_');
    if (underscore == std::u16string::npos || underscore + 1 >= text.size()) continue;
    U_symbol* firstWord = U::internSymbol(text.substr(0, underscore).c_str());
    std::u16string tail = text.substr(underscore + 1);
    int32_t extraWords = 0;
    for (char16_t c : tail) extraWords += c == u'_';
    working.getOrSetAtKey(U_val(firstWord), U_val::newMap())
        .setAtKey(U_val(U::internSymbol(tail.c_str())), U_val(int(extraWords)));
  }
  U_map* result = new U_map;
  for (U_mapIterator it = working.getMapZ()->begin(); !it.atEnd(); it.next()) {
    U_map* tails = it.getValue().getMapZ();
    int32_t most = 0;
    for (U_mapIterator t = tails->begin(); !t.atEnd(); t.next()) most = std::max(most, t.getValue().getIntZ());
    U_val list = U_val::newArray();
    // One pass per underscore count lists the tails from short to long, and the reverse at the end
    // puts the longest first. A one-word tail stays a symbol, a longer one becomes a list of
    // words: "tail" and "tail_to_blue" end up as [[tail, to, blue], tail].
    for (int32_t count = 0; count <= most; ++count) {
      for (U_mapIterator t = tails->begin(); !t.atEnd(); t.next()) {
        if (t.getValue().getIntZ() != count) continue;
        U_symbol* tail = t.getKey().getSymbolZ();
        if (count == 0) {
          list.push(U_val(tail));
          continue;
        }
        U_val words = U_val::newArray();
        std::u16string rest(tail->name_);
        size_t start = 0;
        for (size_t end; (end = rest.find(u'_', start)) != std::u16string::npos; start = end + 1)
          words.push(U_val(U::internSymbol(rest.substr(start, end - start).c_str())));
        words.push(U_val(U::internSymbol(rest.substr(start).c_str())));
        list.push(words);
      }
    }
    list.getArrayZ()->reverse();
    result->setAtKey(it.getKey(), list);
  }
  // The file gets the table as built here, without the whole terms that expandCompoundTermTable
  // adds. The constructor passes null for both and writes nothing.
  if (platform && path) {
    U_val pathname = newByProductPathname(platform, path);
    // The print setting is not local to this call, so it is saved and put back whether or not the
    // encoding succeeds.
    bool pretty = U::printPretty();
    U::setPrintPretty(1);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    int status = U_string::newStandardEncodedTextFromVal(&bytes, &size, U_val(result));
    U::setPrintPretty(pretty ? 1 : 0);
    // The tests run from left to right, so nothing is written unless the encoding worked and a
    // path was found. A failure is logged and the table is returned all the same.
    if (status != Ok || !pathname.isDefined() ||
        platform->writeBinaryFile(bytes, uint32_t(size), pathname.getWcsPermissive()) != Ok)
      U_LOG(u"ERROR: Couldn't write file: ~p", pathname);
    delete[] bytes;
  }
  return result;
}

U_val Vdl_vocabulary::newByProductPathname(K_platformApi* platform, const char16_t* path) {
  // Files for people to read: a temp/ path goes to the per-user folder
  // (made when missing), since the program's own folder may be read-only.
  U_val pathname;
  if (startsWith(path, u"temp/")) {
    U_val temp;
    K_appFolders::newFolderPathname(*platform, &temp, S::appDataRoamingCorvel3d.get(), u"temp");
    if (temp.isDefined()) platform->makeDirectory(temp.getWcsPermissive());
    K_appFolders::newFolderPathname(*platform, &pathname, S::appDataRoamingCorvel3d.get(), path);
  } else {
    char16_t* resolved = K_pathname::newAppRelativePathname(*platform, path);
    pathname = U_val::newText(resolved);
    delete[] resolved;
  }
  return pathname;
}

// Puts the symbol of the whole term after each tail, so a list doubles: under "red", [[tail, to,
// blue], tail] becomes [[tail, to, blue], red_tail_to_blue, tail, red_tail]. Run it once per
// table, as a second run would take the whole terms for tails.
void Vdl_vocabulary::expandCompoundTermTable(U_map* table) {
  if (!table) return;
  for (U_mapIterator it = table->begin(); !it.atEnd(); it.next()) {
    U_val tails = it.getValue();
    if (!tails.isArray()) continue;
    U_symbol* firstWord = it.getKey().getSymbolZ();
    U_val expanded = U_val::newArray();
    for (uint32_t i = 0; i < tails.length(); ++i) {
      U_val tail = tails[int(i)];
      expanded.push(tail);
      expanded.push(U_val(compoundTermSymbol(firstWord, tail)));
    }
    it.setValue(expanded);
  }
}

// Joins again what newCompoundTermTable split. List elements that are no symbols are skipped, and
// a tail of any other kind gives the first word alone.
U_symbol* Vdl_vocabulary::compoundTermSymbol(U_symbol* firstWord, const U_val& tail) {
  std::u16string text(firstWord->name_);
  if (tail.isSymbol()) {
    text += u'_';
    text += tail.getSymbolZ()->name_;
  } else if (tail.isArray()) {
    U_array* words = tail.getArrayZ();
    for (uint32_t i = 0; i < words->length(); ++i) {
      U_symbol* word = words->symbolAtIndexZ(i);
      if (!word) continue;
      text += u'_';
      text += word->name_;
    }
  }
  return U::internSymbol(text.c_str());
}

// ---- Nominal colours and cake terms --------------------------------------------------

U_map* Vdl_vocabulary::newNominalColorTable(U_map* vdlProps) {
  // Starts with an English name and collects, per language, the names of terms that translate to
  // other. It is stored after the loop, so it replaces any names gathered under that key.
  U_val other = U_val::newMap(S::english.get(), U_val(S::Other.get()));
  U_map* result = new U_map;
  for (U_mapIterator it = vdlProps->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    U_val value = it.getValue();
    if (!key.isSymbol() || !value.isMap()) continue;
    U_symbol* term = key.getSymbolZ();
    U_map* properties = value.getMapZ();
    U_symbol* target = term;
    U_symbol* source = term;
    std::vector<U_symbol*> languages;
    bool best = false;
    // A term with a colour key names itself, in English because languages stays empty. A term
    // without one counts only as a language term, and then names the colour it translates to.
    if (!hasColorProperty(properties)) {
      U_val language = properties->valAtKey(S::language.get());
      if (language.isUndefined() || properties->containsKey(S::badNominalColorTranslation.get())) continue;
      if (language.isSymbol()) {
        languages.push_back(language.getSymbolZ());
      } else if (language.isArray()) {
        for (uint32_t i = 0; i < language.length(); ++i)
          if (U_symbol* l = language.getArrayZ()->symbolAtIndexZ(i)) languages.push_back(l);
      }
      best = properties->containsKey(S::bestNominalColorTranslation.get());
      U_val translation = properties->valAtKey(S::translation.get());
      U_symbol* translated = nullptr;
      // A translation into several terms names no single colour, so only a symbol or a list of
      // exactly one is used.
      if (translation.isSymbol()) {
        translated = translation.getSymbolZ();
      } else if (translation.isArray() && translation.length() == 1) {
        translated = translation.getArrayZ()->symbolAtIndexZ(0);
      }
      if (!translated) continue;
      if (translated == S::other.get()) {
        for (U_symbol* l : languages) other.setAtKey(U_val(l), U_val(displayName(term)));
        continue;
      }
      if (!hasColorProperty(vdlProps->mapAtKey(translated))) continue;
      target = translated;
    }
    if (languages.empty()) languages.push_back(S::english.get());
    U_map* names = result->mapAtKey(target);
    if (!names) {
      result->setAtKey(target, U_val::newMap());
      names = result->mapAtKey(target);
    }
    // The first name met for a language stays unless a later term is marked best; of two so
    // marked, the later wins.
    for (U_symbol* l : languages)
      if (!names->containsKey(l) || best) names->setAtKey(l, U_val(displayName(source)));
  }
  result->setAtKey(S::other.get(), other);
  return result;
}

// Here the value of impliesCake decides, not just its presence. The names get blanks for
// underscores and the usual cut, but are not reduced to ASCII as display names are.
U_array* Vdl_vocabulary::newCakeTermList(U_map* vdlProps) {
  U_array* list = new U_array;
  for (U_mapIterator it = vdlProps->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    U_val value = it.getValue();
    if (!key.isSymbol() || !value.isMap()) continue;
    if (!value.getMapZ()->boolAtKey(S::impliesCake.get())) continue;
    list->pushSymbol(U::internSymbol(blankedName(key.getSymbolZ()->name_).c_str()));
  }
  return list;
}
