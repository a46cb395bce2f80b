// Table markers of the clipboard text and the reading of marked lines back
// into one text per table. The scan works on the text in place and copies
// only the content of marked lines, so a clipboard of any size is read in
// one pass.
#include "app/clipboard/vey_clipboard_text.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/show/vey_show_tables_text.h"
#include "app/show/vey_table_templates.h"
#include "k/platform/k_platform_api.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"

namespace {

// Recognises the table markers at the head of clipboard lines and sorts what follows them into one
// text per table. Control runs from the outside in: readMarkedClipboard fetches the platform's
// text, readMarkedText cuts it into lines, and tableOfMarkedLine names the table of a line and
// where its content begins. The markers compared against are built once from the table names and
// shared by later calls, while tableMarkers goes the other way and supplies a table's two markers
// for writing.
struct Marker {
  U_symbol* table;
  std::u16string text;
};

// The markers in recognition order: each table's row marker before its
// header marker.
const std::vector<Marker>& markersInOrder() {
  // Built on the first call and kept for the life of the program, so the references handed out
  // stay valid.
  static const std::vector<Marker> markers = [] {
    constexpr int kOrder[] = {Vey_tables::KindScript, Vey_tables::KindPositions,  Vey_tables::KindModels,
                              Vey_tables::KindSongs,  Vey_tables::KindBlueprints, Vey_tables::KindPerShowSettings,
                              Vey_tables::KindParts,  Vey_tables::KindCamera,     Vey_tables::KindLayout};
    std::vector<Marker> out;
    for (int kind : kOrder) {
      U_symbol* table = Vey_tables::tableNameFromSessionKind(kind);
      std::u16string name(table->name_);
      out.push_back({table, u"##" + name + u"Row"});
      out.push_back({table, u"##" + name + u"Header"});
    }
    return out;
  }();
  return markers;
}

}  // namespace

namespace Vey_clipboardText {

int tableMarkers(U_symbol* table, U_val* outHeader, U_val* outRow) {
  int kind = table ? Vey_tables::sessionKindFromTableName(table) : 0;
  // Kinds count from 1, so the 0 given to a null table fails here too, before either output is
  // written.
  if (kind < 1 || kind > Vey_tables::kNumKinds) return 1;
  *outHeader = U_val(false, Vey_showTablesText::newMarker(kind, true));
  *outRow = U_val(false, Vey_showTablesText::newMarker(kind, false));
  return Ok;
}

int tableOfMarkedLine(const char16_t* line, size_t length, U_symbol** outTable, size_t* outContentStart) {
  // The length test comes first because the line is a slice of a larger text and may be shorter
  // than two characters.
  if (!line || length < 2 || line[0] != u'#' || line[1] != u'#') return 1;
  std::u16string_view view(line, length);
  for (const Marker& m : markersInOrder()) {
    if (!view.starts_with(m.text)) continue;
    size_t i = m.text.size();
    while (i < length && line[i] == u' ') ++i;
    // Only one separator is taken, so an empty first cell survives: "##scriptRow", tab, tab, "A"
    // yields content that starts at the second tab.
    if (i < length && (line[i] == u'\t' || line[i] == u',')) ++i;
    while (i < length && line[i] == u' ') ++i;
    *outTable = m.table;
    *outContentStart = i;
    return Ok;
  }
  return 1;
}

int readMarkedText(const char16_t* text, size_t length, U_array* outTexts, U_array* outTables) {
  if (!text || !outTexts || !outTables) return 1;
  struct Group {
    U_symbol* table;
    std::u16string text;
  };
  std::vector<Group> groups;
  size_t start = 0;
  while (start < length) {
    size_t end = start;
    while (end < length && text[end] != u'\n') ++end;
    size_t lineEnd = end;
    // The lineEnd > start test keeps an empty line from looking at the character before it.
    if (lineEnd > start && text[lineEnd - 1] == u'\r') --lineEnd;
    U_symbol* table = nullptr;
    size_t content = 0;
    // content counts from the start of the line, not of the text, hence start + content.
    if (tableOfMarkedLine(text + start, lineEnd - start, &table, &content) == Ok && start + content < lineEnd) {
      Group* group = nullptr;
      for (Group& g : groups)
        if (g.table == table) group = &g;
      if (!group) {
        groups.push_back({table, {}});
        // The pointer is used only within this round; a later push_back may move the groups, so
        // each line looks its group up afresh.
        group = &groups.back();
      } else {
        group->text.push_back(u'\n');
      }
      group->text.append(text + start + content, lineEnd - start - content);
    }
    start = end + 1;
  }
  if (groups.empty()) return 1;
  // Cleared only once a group is known to exist, so a failed read keeps the caller's arrays as
  // they were.
  outTexts->setLength(0);
  outTables->setLength(0);
  for (const Group& g : groups) {
    U_val t = U_val::newText(g.text.c_str(), static_cast<int>(g.text.size()));
    outTexts->push(t);
    outTables->pushSymbol(g.table);
  }
  return Ok;
}

int readMarkedClipboard(K_platformApi* platform, U_array* outTexts, U_array* outTables) {
  char16_t* text = platform ? platform->newClipboardWcs() : nullptr;
  if (!text) return 1;
  int status = readMarkedText(text, std::char_traits<char16_t>::length(text), outTexts, outTables);
  // The groups hold copies of the characters, so the clipboard buffer can go as soon as the
  // reading returns.
  delete[] text;
  return status;
}

}  // namespace Vey_clipboardText
