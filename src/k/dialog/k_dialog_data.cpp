// Reading the compiled-in data files of the dialogs.
#include "k/dialog/k_dialog_data.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "u/value/u_intern.h"
#include "u/value/u_symbol.h"

namespace {

// The include expands inside the initializer, so the .inc file may hold only char16_t string
// literals; the semicolon after it ends the declaration.
const char16_t kTemplatesText[] =
#include "k/dialog/dialog_templates.inc"
    ;
const char16_t kFileKindsText[] =
#include "k/dialog/file_kinds.inc"
    ;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The lines that are neither empty nor comments, trimmed at their ends.
std::vector<std::u16string_view> dataLines(std::u16string_view text) {
  // The returned views point into the text passed in, so that text must outlive them; both callers
  // pass static arrays.
  std::vector<std::u16string_view> lines;
  while (!text.empty()) {
    // Without a closing newline end is npos, so the line takes all that is left and the text
    // becomes empty, which ends the loop.
    size_t end = text.find(u'\n');
    std::u16string_view line = text.substr(0, end);
    text = end == std::u16string_view::npos ? std::u16string_view() : text.substr(end + 1);
    while (!line.empty() && (isBlank(line.front()))) line.remove_prefix(1);
    while (!line.empty() && (isBlank(line.back()) || line.back() == u'\r')) line.remove_suffix(1);
    // The test runs after trimming, so an indented comment is dropped too, while "//" further
    // along a data line stays.
    if (!line.empty() && !line.starts_with(u"//")) lines.push_back(line);
  }
  return lines;
}

// The first word of the line; the line keeps what follows it, blanks dropped.
std::u16string_view firstWord(std::u16string_view* line) {
  size_t end = 0;
  while (end < line->size() && !isBlank((*line)[end])) ++end;
  std::u16string_view word = line->substr(0, end);
  // Moving the caller's view on lets repeated calls take successive words: "a  b c" gives "a" and
  // leaves "b c".
  line->remove_prefix(end);
  while (!line->empty() && isBlank(line->front())) line->remove_prefix(1);
  return word;
}

const char16_t* interned(std::u16string_view text) { return U::internString(std::u16string(text).c_str()); }

const std::unordered_map<std::u16string, const char16_t*>& templates() {
  // Built once, on the first call, and never freed, so references into the table hold until the
  // program ends.
  static const auto* table = [] {
    auto* read = new std::unordered_map<std::u16string, const char16_t*>();
    for (std::u16string_view line : dataLines(kTemplatesText)) {
      // firstWord must run before interned(line), which takes what is left as the template. A
      // repeated name keeps its last template.
      std::u16string name(firstWord(&line));
      (*read)[name] = interned(line);
    }
    return read;
  }();
  return *table;
}

}  // namespace

const char16_t* K_dialog::dialogTemplate(const char16_t* name) {
  auto found = templates().find(name ? name : u"");
  return found == templates().end() ? u"" : found->second;
}

bool K_dialog::hasDialogTemplate(const char16_t* name) { return templates().count(name ? name : u"") != 0; }

const std::vector<K_dialog::FileKind>& K_dialog::fileKinds() {
  static const auto* kinds = [] {
    auto* read = new std::vector<FileKind>();
    for (std::u16string_view line : dataLines(kFileKindsText)) {
      // The calls must follow the column order: keyword, save flag, then the rest as the filter.
      // "k yes a b" gives the filter "a b"; any second word but "yes" means false.
      U_symbol* keyword = U::internSymbol(std::u16string(firstWord(&line)).c_str());
      bool save = firstWord(&line) == u"yes";
      read->push_back({keyword, save, interned(line)});
    }
    return read;
  }();
  return *kinds;
}
