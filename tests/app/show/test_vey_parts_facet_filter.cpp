// The parts facet filter a show builds from its parts table: the phrase of
// the facet columns' all-choices terms, and every column's choices under it.
#include <catch.hpp>

#include <string>
#include <vector>

#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// A value that is no array gives an empty result, just like an empty array, so a test that cares
// about the difference must check isArray itself. An element that is no text array gives "?".
std::vector<std::string> texts(const U_val& array) {
  std::vector<std::string> out;
  U_array* a = array.getArrayZ();
  for (uint32_t i = 0; a && i < a->length(); ++i) {
    U_array* text = a->arrayAtIndexZ(i);
    out.push_back(text ? u8(text->stringBuffer()) : std::string("?"));
  }
  return out;
}

std::vector<std::string> symbolNames(const U_val& array) {
  std::vector<std::string> out;
  U_array* a = array.getArrayZ();
  for (uint32_t i = 0; a && i < a->length(); ++i) out.push_back(nameOf(a->symbolAtIndexZ(i)));
  return out;
}

RecordingSession* partsSession(ShowFixture& f) { return f.app.session(Vey_tables::KindParts); }

// The parts template without the columns of the keys.
U_map* newPartsTemplateWithout(const std::vector<std::string>& keys) {
  // The caller gets a reference of its own and has to release the map.
  U_map* t = newTableTemplateForKind(Vey_tables::KindParts);
  U_array* columns = t->arrayAtKey(S::tableColumns.get());
  // Running from the last column down keeps the indices still to be visited valid after a removal.
  // With no columns the loop does not start.
  for (uint32_t i = columns->length(); i-- > 0;) {
    // The key is copied into a string before the removal, so the comparison does not depend on the
    // column map still existing. The keys passed in must be distinct, since each match removes
    // whatever is at i.
    std::string key = nameOf(Vey_tables::Column::fromMap(columns->mapAtIndexZ(i)).propertyKey);
    for (const std::string& k : keys)
      if (k == key) columns->removeAtIndex(i);
  }
  return t;
}

}  // namespace

TEST_CASE("parts facet filter of a new show", "[show][facets]") {
  // The log is not cleared after this line on purpose: the show builds the filter while it is
  // being constructed, and the requests checked below come from there.
  ShowFixture f;
  const Vey_partsFacetFilter& filter = f.show->partsFacetFilter();
  CHECK(filter.mode == 0);
  CHECK(filter.generation == -1);
  // The order of the terms is fixed and is not the order of the table's columns; the phrase of
  // every request below repeats it.
  const std::vector<std::string> phrase = {"size(all)", "color(all)", "subtype(all)", "manufacturer(all)",
                                           "category(all)"};
  CHECK(texts(filter.phrase) == phrase);
  // The column keys are a copy of the parts table's, one choice list each.
  U_val keys(false, partsSession(f)->table()->newColumnKeysCopy());
  CHECK(symbolNames(filter.columnKeys) == symbolNames(keys));
  CHECK(filter.columnKeys.getArrayZ() != keys.getArrayZ());
  REQUIRE(filter.choiceLists.isArray());
  // One list for each of the 37 columns, so an index into the keys is also an index into the
  // lists.
  CHECK(filter.choiceLists.getArrayZ()->length() == 37);
  // Every column's choices were computed from the whole phrase.
  std::vector<std::string> requests = f.app.log.withPrefix("choiceList ");
  REQUIRE(requests.size() == 37);
  CHECK(requests[0] == "choiceList k_lineNumber [size(all) color(all) subtype(all) manufacturer(all) category(all)]");
  // The size column's own request still contains size(all): no column's term is left out of the
  // phrase for its own choices.
  CHECK(requests[8] == "choiceList size [size(all) color(all) subtype(all) manufacturer(all) category(all)]");
}

TEST_CASE("parts facet filter: facets the table lacks, choices, and columns without choices", "[show][facets]") {
  struct Case {
    std::vector<std::string> removedColumns;
    std::vector<std::string> failingColumns;
    std::vector<std::string> phrase;
    std::vector<std::string> colorChoices;  // empty when there is no color column
  };
  // Removing color and manufacturer takes two terms out and leaves the other three in order;
  // removing all five facets leaves an empty phrase. In the last case color has no choices to
  // give, yet its term stays and its list becomes the single entry (default).
  const Case cases[] = {
      {{}, {}, {"size(all)", "color(all)", "subtype(all)", "manufacturer(all)", "category(all)"}, {"red", "blue"}},
      {{"color", "manufacturer"}, {}, {"size(all)", "subtype(all)", "category(all)"}, {}},
      {{"size", "color", "subtype", "manufacturer", "category"}, {}, {}, {}},
      {{}, {"color"}, {"size(all)", "color(all)", "subtype(all)", "manufacturer(all)", "category(all)"}, {"(default)"}},
  };
  for (const Case& c : cases) {
    // Each case needs a new show because the template and the failing columns are changed on its
    // session.
    ShowFixture f;
    REQUIRE(f.addRows(
                Vey_tables::KindParts,
                u"[{[partNumber p1] [color red]} {[partNumber p2] [color blue]} {[partNumber p3] [color red]}]") == Ok);
    RecordingSession* session = partsSession(f);
    U_map* t = newPartsTemplateWithout(c.removedColumns);
    // The cast holds because this fixture, made without RealSessions, has recording tables.
    static_cast<RecordingTable*>(session->table())->setTemplateColumns(t);
    U::releaseMap(&t);
    session->failingChoiceColumns = c.failingColumns;
    // The show's own filter was built before the columns were changed, so a separate one is built
    // from the session as it is now.
    Vey_partsFacetFilter filter;
    filter.build(session);
    INFO("case with phrase of " << c.phrase.size() << " terms");
    CHECK(texts(filter.phrase) == c.phrase);
    std::vector<std::string> keys = symbolNames(filter.columnKeys);
    // The cases give 37, 35, 32 and 37 columns.
    CHECK(keys.size() == 37 - c.removedColumns.size());
    REQUIRE(filter.choiceLists.getArrayZ()->length() == keys.size());
    std::vector<std::string> color;
    // The color list is found by the position of its key, which relies on keys and lists running
    // in parallel. Without a color column the result stays empty, as the case expects.
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == "color") color = texts(filter.choiceLists.getArrayZ()->valAtIndex(uint32_t(i)));
    // The three rows hold red, blue and red, and the choices are red and blue: a repeated value is
    // offered once.
    CHECK(color == c.colorChoices);
  }
}

TEST_CASE("parts facet filter over a table without filter phrases", "[show][facets]") {
  ShowFixture f{ShowFixture::RealSessions{}};
  Vey_partsFacetFilter filter;
  filter.build(f.show->tables().session(Vey_tables::KindPositions));
  CHECK(texts(filter.phrase).empty());
  U_array* lists = filter.choiceLists.getArrayZ();
  // Having no phrase does not mean having no lists: each of the 15 columns still gets one, though
  // empty, so that lookups by column index keep working.
  REQUIRE(lists->length() == 15);
  for (uint32_t i = 0; i < lists->length(); ++i) CHECK(lists->arrayAtIndexZ(i)->length() == 0);
}
