// The column rules of imports, read once from their data file.
#include <string_view>

#include "app/partsimport/vey_import_analysis.h"

namespace Vey_partsImport {

namespace {

constexpr const char16_t* kImportColumnsText =
#include "app/partsimport/import_columns.inc"
    ;

std::u16string trimmed(std::u16string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == u' ' || text[begin] == u'\t' || text[begin] == u'\r')) ++begin;
  while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t' || text[end - 1] == u'\r')) --end;
  return std::u16string(text.substr(begin, end - begin));
}

std::vector<std::u16string> split(std::u16string_view text, char16_t mark) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(mark, start);
    parts.push_back(
        trimmed(text.substr(start, at == std::u16string_view::npos ? std::u16string_view::npos : at - start)));
    if (at == std::u16string_view::npos) return parts;
    start = at + 1;
  }
}

std::vector<int32_t> kindsOf(const std::u16string& text) {
  std::vector<int32_t> kinds;
  for (char16_t c : text)
    if (c >= u'1' && c <= u'3') kinds.push_back(c - u'0');
  return kinds;
}

std::vector<ImportColumnRule> readRules() {
  std::vector<ImportColumnRule> rules;
  for (const std::u16string& line : split(kImportColumnsText, u'\n')) {
    if (line.empty() || line[0] == u'#') continue;
    std::vector<std::u16string> fields = split(line, u'|');
    fields.resize(5);
    ImportColumnRule rule;
    rule.key = fields[0];
    rule.kinds = kindsOf(fields[1]);
    rule.templateName = fields[2];
    if (!fields[3].empty()) {
      for (std::u16string alias : split(fields[3], u';')) {
        const bool showOnly = alias.size() > 2 && alias.ends_with(u"@3");
        if (showOnly) alias.resize(alias.size() - 2);
        rule.aliases.push_back(alias);
        rule.showOnlyAliases.push_back(showOnly ? 1 : 0);
      }
    }
    rule.addedKinds = kindsOf(fields[4]);
    rules.push_back(std::move(rule));
  }
  return rules;
}

}  // namespace

const std::vector<ImportColumnRule>& importColumnRules() {
  static const std::vector<ImportColumnRule> rules = readRules();
  return rules;
}

}  // namespace Vey_partsImport
