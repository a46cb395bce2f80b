// The show's table kinds and templates: counts and orders of the columns the
// data file gives, the template keys, the column defaults, and the stored
// columns that make the show tables text's header rows.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/show/vey_table_templates.h"
#include "show_doubles.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Turns a list's symbols into their names, in list order, so it can be compared with words() in
// one check. A null list gives an empty result, so a comparison with a non-empty expectation fails
// instead of crashing. The list is read and not released here; that stays with the caller.
std::vector<std::string> keyNames(U_array* keys) {
  std::vector<std::string> out;
  for (uint32_t i = 0; keys && i < keys->length(); ++i) out.push_back(nameOf(keys->symbolAtIndexZ(i)));
  return out;
}

// Splits at spaces and keeps no empty words: "a  b" gives a, then nothing at the second space
// because end equals at, then b. The expected lists further down can therefore be joined from
// several literals that end in a space.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    // Without this the last word would set at to npos + 1, which wraps to 0, and the loop would
    // start over for ever.
    if (end == std::string::npos) end = text.size();
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::string textAt(U_map* map, U_symbol* key) {
  const char16_t* text = map ? map->wcsAtKey(key) : nullptr;
  return text ? u8(text) : std::string("<none>");
}

}  // namespace

TEST_CASE("table kinds: names, rows keys and key properties", "[show][templates]") {
  struct Case {
    int kind;
    const char* name;
    const char* rowsKey;
    const char* selectionCountKey;
    const char* keyIndexMap;
    const char* keyProperty;
  };
  // clang-format off
  const Case cases[] = {
      {1, "script", "triggeredActions", "numSelectedTriggeredActions", "null", "null"},
      {2, "layout", "placedEquipment", "numSelectedPlacedEquipment", "racksMap", "rack"},
      {3, "positions", "positions", "numSelectedPositions", "positionsMap", "position"},
      {4, "models", "models", "numSelectedModels", "modelsMap", "modelRef"},
      {5, "songs", "songs", "numSelectedAudios", "audioMap", "songRef"},
      {6, "blueprints", "blueprints", "numSelectedBlueprints", "blueprintsMap", "blueprint"},
      {7, "perShowSettings", "perShowSettings", "numSelectedPerShowSettings", "perShowSettingsMap", "settingName"},
      {8, "camera", "camera", "numSelectedCameraKeyFrames", "null", "null"},
      {9, "parts", "perShowParts", "numSelectedPerShowParts", "partNumbers", "partNumber"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.name);
    Vey_tables::KindInfo info = Vey_tables::kindInfo(c.kind);
    CHECK(nameOf(info.tableName) == c.name);
    CHECK(nameOf(info.rowsKey) == c.rowsKey);
    CHECK(nameOf(info.selectionCountKey) == c.selectionCountKey);
    CHECK(nameOf(info.keyIndexMapKey) == c.keyIndexMap);
    CHECK(nameOf(info.keyProperty) == c.keyProperty);
    // Closes the circle: kind 1 gives the table name "script", and that name must lead back to 1.
    // A name shared by two kinds would fail here for one of them.
    CHECK(Vey_tables::sessionKindFromTableName(info.tableName) == c.kind);
  }
  // Names are matched with their case, so "Script" is no table. 0 lies outside the kinds 1 to 9
  // and is the answer for an unknown name and for null.
  CHECK(Vey_tables::sessionKindFromTableName(U::internSymbol(u"Script")) == 0);
  CHECK(Vey_tables::sessionKindFromTableName(nullptr) == 0);
}

TEST_CASE("templates: 171 columns in nine tables, keys in template order", "[show][templates]") {
  // Indexed by kind - 1, so the entry for kind 9 is counts[8]. When a template gains a column, its
  // count, the total of 171 and, if the column is stored, the key list in the last test change
  // together.
  const int counts[] = {46, 21, 15, 6, 12, 23, 3, 8, 37};
  int total = 0;
  for (int kind = 1; kind <= 9; ++kind) {
    INFO("kind " << kind);
    U_map* t = newTableTemplateForKind(kind);
    REQUIRE(t);
    std::vector<std::string> keys;
    for (U_mapIterator it = t->begin(); !it.atEnd(); it.next()) keys.push_back(nameOf(it.getKey().getSymbolZ()));
    // Kinds 1 and 2 carry an assemblyForm as their second key; the other seven have three keys.
    // The keys were gathered in the map's iteration order, so the right keys in another order fail
    // too.
    bool assembled = kind == 1 || kind == 2;
    CHECK(keys == (assembled ? words("initialSort assemblyForm extensionForm tableColumns")
                             : words("initialSort extensionForm tableColumns")));
    U_array* columns = t->arrayAtKey(S::tableColumns.get());
    REQUIRE(columns);
    CHECK(int(columns->length()) == counts[kind - 1]);
    total += int(columns->length());
    // Every column names its row key; the line number comes first.
    CHECK(Vey_tables::Column::fromMap(columns->mapAtIndexZ(0)).propertyKey == S::k_lineNumber.get());
    for (uint32_t i = 0; i < columns->length(); ++i)
      CHECK(Vey_tables::Column::fromMap(columns->mapAtIndexZ(i)).propertyKey);
    CHECK(t->valAtKey(S::initialSort.get()).isArray());
    CHECK(t->valAtKey(S::extensionForm.get()).isWcs());
    // newTableTemplateForKind hands over a map that its caller must release. The columns array was
    // reached through that map and must not be used past this point.
    U_map::release(t);
  }
  CHECK(total == 171);
  CHECK(newTableTemplateForKind(0) == nullptr);
  CHECK(newTableTemplateForKind(10) == nullptr);
}

TEST_CASE("templates: sorts and forms as the show's tables use them", "[show][templates]") {
  struct Case {
    int kind;
    const char* initialSort;
    const char* extensionStart;
  };
  const char* sortOnly = "[progn [sortMaps table_ sortProperties_ sortCompareFunctions_ sortReversals_]]";
  // clang-format off
  const Case cases[] = {
      {1, "[[eventTime sid] [false false]]", "[progn [extendTriggeredActions table_"},
      {2, "[[position sid] [false false]]", "[progn [extendRacks table_"},
      {3, "[[position sid] [false false]]", sortOnly},
      {4, "[[modelRef sid] [false false]]", sortOnly},
      {5, "[[songRef sid] [false false]]", sortOnly},
      {6, "[[type blueprint sid] [false false false]]", sortOnly},
      {7, "[[k_sortIndex sid] [false false]]", sortOnly},
      {8, "[[keyFrameTime sid] [false false]]", sortOnly},
      {9, "[[partNumber sid] [false false]]", "[progn [extendParts table_"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO("kind " << c.kind);
    U_map* t = newTableTemplateForKind(c.kind);
    // The expectation is parsed and compared by structure, so the spacing of the case text has no
    // effect.
    U_val expected = U::read(U_string::fromUtf8String(c.initialSort).c_str());
    CHECK(U_val::equalDeep(t->valAtKey(S::initialSort.get()), expected));
    std::string extension = textAt(t, S::extensionForm.get());
    CHECK(extension.compare(0, strlen(c.extensionStart), c.extensionStart) == 0);
    U_map::release(t);
  }
  U_map* layout = newTableTemplateForKind(2);
  // Here the whole text counts, down to the two spaces before perShowSettingsMap_, because the
  // comparison goes by character and nothing is parsed.
  CHECK(textAt(layout, S::extensionForm.get()) ==
        "[progn [extendRacks table_ intrinsicPropertiesPartsMap_ scriptBasisRows_ moduleTypeToIsHex_  "
        "perShowSettingsMap_][sortMaps table_ sortProperties_ sortCompareFunctions_ sortReversals_]]");
  CHECK(textAt(layout, S::assemblyForm.get()) ==
        "[consolidate table_ layoutConsolidationParms_ layoutConsolidationActions_ moduleTypeToIsHex_ "
        "perShowSettingsMap_ positionGroupInfo_]");
  U_map::release(layout);
}

TEST_CASE("templates: a copy is the caller's own", "[show][templates]") {
  U_map* first = newTableTemplateForKind(3);
  // Cuts the first copy's columns from 15 to 1. If the copies shared their column array, the
  // second template would report 1 below.
  first->arrayAtKey(S::tableColumns.get())->setLength(1);
  U_map* second = newTableTemplateForKind(3);
  CHECK(second->arrayAtKey(S::tableColumns.get())->length() == 15);
  U_map::release(first);
  U_map::release(second);
}

// The defaults are visible, width 100, editable and not a selector. A value of the wrong type
// counts as left out: visible 0, width 40.0, editable "no" and canBeSelector 1 change nothing,
// while false, 40 and true are taken.
TEST_CASE("columns: what a column map leaves out takes the table's default", "[show][templates]") {
  struct Case {
    const char16_t* map;
    bool visible;
    int width;
    bool editable;
    bool selector;
  };
  // clang-format off
  const Case cases[] = {
      {u"{[propertyKey a]}", true, 100, true, false},
      {u"{[propertyKey a] [visible 0] [width 40.0] [editable \"no\"]}", true, 100, true, false},
      {u"{[propertyKey a] [visible false] [width 40] [editable false] [canBeSelector true]}", false, 40, false, true},
      {u"{[propertyKey a] [visible true] [canBeSelector 1]}", true, 100, true, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.map));
    U_val map = U::read(c.map);
    Vey_tables::Column column = Vey_tables::Column::fromMap(map.getMapZ());
    CHECK(column.visible == c.visible);
    CHECK(column.width == c.width);
    CHECK(column.editable == c.editable);
    CHECK(column.canBeSelector == c.selector);
    // No case gives a name or a format function. The name then reads as empty text and the
    // function is a null pointer, which code using a column must expect.
    CHECK(u8(column.name) == "");
    CHECK(column.formatFuncName == nullptr);
  }
  // Columns identify by property key; titles repeat across tables.
  const U_array* parts = tableColumnsOfKind(9);
  // Index 1 is the first column after the line number. This lookup and the one at index 28 go by
  // position, so a column inserted ahead of them breaks the checks.
  Vey_tables::Column insert = Vey_tables::Column::fromMap(parts->mapAtIndexZ(1));
  CHECK(nameOf(insert.propertyKey) == "insertButton");
  CHECK(insert.isButtons);
  CHECK(nameOf(insert.filterTextFuncName) == "none");
  Vey_tables::Column random = Vey_tables::Column::fromMap(tableColumnsOfKind(1)->mapAtIndexZ(28));
  CHECK(nameOf(random.propertyKey) == "randomSeed");
  // A hidden column still has its title and read function, and randomSeed is also among the stored
  // keys of kind 1 below.
  CHECK_FALSE(random.visible);
  CHECK(u8(random.name) == "||Random");
  CHECK(nameOf(random.readFuncName) == "readInt");
}

// The stored columns are fewer than the template's: kind 3 stores 14 of its 15 and kind 1 stores
// 29 of its 46. Order counts as well as names, since the vectors are compared element by element.
TEST_CASE("stored columns: the header rows of the show tables text", "[show][templates]") {
  struct Case {
    int kind;
    const char* keys;
  };
  // clang-format off
  const Case cases[] = {
      {3, "position modelRef size coordinates angle moduleType universe section startModule dmxChannelBase "
          "addressingBlueprint positionNotes tags customPositionField"},
      {9, "insertButton partNumber quota qoh available description size internalDelay duration height numDevices "
          "color subtype vdl manufacturerPartNumber manufacturer partType stdPrice stdLocation lockoutDefault "
          "numTubes category customPartField rackType partNotes dmxPatch exNumber ceNumber unNumber stdCost "
          "safetyDistance fuseDelay"},
      {4, "modelRef modelName coordinates angle modelNotes"},
      {5, "songRef songName startTime duration cropStart cropEnd volume fadeInDuration fadeOutDuration "
          "outputChannel songNotes"},
      {6, "type blueprint filter sort consolidation format pageSize pageOrientation pageBreak pageTitle emToPoints "
          "paddingRem pinIncrementsOnChangeOf railSlatIncrementsOnChangeOf railModuleIncrementsOnChangeOf "
          "hiddenColumns columnWidths columnOrder labelMeasurements labelDesign blueprintNotes rackConstraints"},
      {7, "settingName settingValue"},
      {1, "externalDelay actionTime partNumber duration position pan tilt spin universe section moduleType "
          "railAddress pinAddress rack tube track lockout chainRef group numDevices randomSeed customScriptField scriptNotes "
          "chainDeviceVdl rackType addressFlags fullAddress pitch roll"},
      {8, "type name keyFrameTime cameraCoordinates lookAtCoordinates options cameraNotes"},
      {2, "position rack partNumber customRackField rackAngle coordinates rackNotes clusterRef"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO("kind " << c.kind);
    U_array* keys = newStoredColumnKeys(c.kind);
    CHECK(keyNames(keys) == words(c.keys));
    U_array::release(keys);
  }
  CHECK(newStoredColumnKeys(0) == nullptr);
}
