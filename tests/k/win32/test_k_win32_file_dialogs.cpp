// The zenity dialogs' arithmetic: filter texts, the chosen name's filter and
// the default extension; and without a display every dialog is cancelled.
#include <catch.hpp>

#include <stdlib.h>

#include <string>

#include "k/win32/k_win32_file_dialogs.h"
#include "k/win32/linux/k_linux_display.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

TEST_CASE("Filter texts become description and pattern entries", "[fileDialogs]") {
  auto entries = K_zenityFileDialogs::filterEntries(u"Scripts\\*.txt;*.csv\\PDF files\\*.pdf\\\\");
  REQUIRE(entries.size() == 2);
  CHECK((entries[0].description == u"Scripts"));
  REQUIRE(entries[0].patterns.size() == 2);
  CHECK((entries[0].patterns[1] == u"*.csv"));
  CHECK((entries[1].patterns[0] == u"*.pdf"));
  CHECK(K_zenityFileDialogs::filterEntries(u"").empty());
  CHECK(K_zenityFileDialogs::filterEntries(u"Dangling\\").empty());
  CHECK(K_zenityFileDialogs::filterIndexOfName(entries, u"/a/b.PDF") == 1);
  CHECK(K_zenityFileDialogs::filterIndexOfName(entries, u"/a.pdf/b.csv") == 0);
  CHECK(K_zenityFileDialogs::filterIndexOfName(entries, u"/a/b.doc") == -1);
  // Catch-all entries, as the table exports offer them: the name's
  // extension picks the entry it names, a pattern of its own comes first,
  // a name no description names takes the first catch-all, and one without
  // a dot matches no entry (the caller keeps its own).
  auto exports = K_zenityFileDialogs::filterEntries(
      u"XLSX\\*.XLSX\\TXT (UTF8-BOM-CRLF)\\*.*\\TXT (ASCII-CR)\\*.*\\CSV (UTF8-BOM-CRLF)\\*.*\\CSV "
      u"(ASCII-CR)\\*.*\\\\");
  REQUIRE(exports.size() == 5);
  const struct {
    const char16_t* name;
    int index;
  } chosen[] = {
      {u"/d/table.csv", 3}, {u"/d/TABLE.CSV", 3}, {u"/d/table.txt", 1}, {u"/d/table.xlsx", 0},
      {u"/d/table.dat", 1}, {u"/d/table", -1},    {u"/d/csv", -1},
  };
  for (const auto& c : chosen) {
    INFO(U_string::toUtf8String(c.name));
    CHECK(K_zenityFileDialogs::filterIndexOfName(exports, c.name) == c.index);
  }
  CHECK((K_zenityFileDialogs::withDefaultExtension(u"/a.b/c", u"txt") == u"/a.b/c.txt"));
  CHECK((K_zenityFileDialogs::withDefaultExtension(u"/a/c.csv", u"txt") == u"/a/c.csv"));
  CHECK((K_zenityFileDialogs::withDefaultExtension(u"/a/c", u"") == u"/a/c"));
}

TEST_CASE("Without a display the dialogs answer cancelled and say so once", "[fileDialogs]") {
  unsetenv("DISPLAY");
  REQUIRE(K_linuxDisplay::shared() == nullptr);
  std::string log;
  U::setLogSink([&](const char* bytes, int count) { log.append(bytes, size_t(count)); });
  K_zenityFileDialogs dialogs;
  K_fileDialogRequest request;
  std::u16string chosen;
  int index = 5;
  CHECK(dialogs.chooseFile(request, &chosen, &index) == 1);
  request.save = true;
  CHECK(dialogs.chooseFile(request, &chosen, &index) == 1);
  U::setLogSink(nullptr);
  CHECK(chosen.empty());
  CHECK(index == 5);
  size_t first = log.find("file dialogs answer cancelled: no display");
  CHECK(first != std::string::npos);
  CHECK(log.find("file dialogs answer cancelled", first + 1) == std::string::npos);
}
