// The owner of a chooser, for the choosers' tests: it answers the chooser's
// commands from a table of effect rows (name, colour, size), filters them by
// the chooser's customFilterString through the table's filter phrase, and
// formats only the rows from scrollPosY on, as many as rectY says fit. It
// records every command it gets (a copy of the map as it came) and answers
// the selector and hover commands from fields a test sets.
#pragma once

#include <string>
#include <vector>

#include "k/platform/k_callback_handler_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

class ChooserOwnerDouble : public U_objectApi, public K_callbackHandlerApi {
 public:
  static constexpr const char16_t* kColours[] = {u"red", u"green", u"blue", u"gold", u"white"};

  K_table* table = new K_table();
  // Every command, as a copy of the map the chooser sent.
  std::vector<U_val> commands;
  // The ids chooseRow brought, in order.
  std::vector<U_val> chosen;
  // Answers: the collection selector's text (none while undefined), the
  // entries merged into the customSelectorInfo map, and the preview's state.
  U_val collectionText;
  U_val selectorInfo;
  bool hoverWindowOpen = false;
  bool pointerOverPreview = false;
  std::vector<U_val> triggered;
  int closes = 0;
  int32_t generation = 0;
  // The colour cells as KML elements, and answers that are no arrays.
  bool colourAsKml = false;
  bool answerNoArrays = false;
  // The columns' keys answered beside the rows (none while undefined).
  U_val columnKeys;
  // The map the chooser's :rowSource holds.
  U_val map = U_val::newObjectMap(U::internSymbol(u"chooserOwnerDouble"), this, this);

  // Rows "Shell 001" ... with the colours in turn and sizes 2 to 6.
  explicit ChooserOwnerDouble(int rows = 200) {
    U_val tableTemplate =
        U::read(u"{[tableColumns [{[propertyKey name]} {[propertyKey colour]} {[propertyKey size]}]]}");
    table->setTableTemplate(tableTemplate.getMapZ());
    U_val list = U_val::newArray();
    for (int i = 0; i < rows; ++i) {
      char16_t name[32];
      std::u16string text = u"Shell " + std::u16string(i + 1 < 10 ? u"00" : i + 1 < 100 ? u"0" : u"");
      for (char c : std::to_string(i + 1)) text += char16_t(c);
      std::copy(text.begin(), text.end(), name);
      name[text.size()] = 0;
      list.getArrayZ()->push(
          U_val::newMap({U_val(S::name.get()), U_val::newText(name), U_val(U::internSymbol(u"colour")),
                         U_val(kColours[i % 5]), U_val(U::internSymbol(u"size")), U_val(2 + i % 5)}));
    }
    table->rowStore()->addRows(nullptr, list.getArrayZ());
  }
  ~ChooserOwnerDouble() override {
    // The map may outlive the double in a chooser that is still open; it
    // then carries nothing.
    if (map.isMap()) U_map::setObjectPointer(map.getMapZ(), nullptr);
    table->release();
  }
  ChooserOwnerDouble(const ChooserOwnerDouble&) = delete;
  ChooserOwnerDouble& operator=(const ChooserOwnerDouble&) = delete;

  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == S::callbackHandlerApi.get() ? static_cast<K_callbackHandlerApi*>(this) : nullptr;
  }

  // The commands of that name, oldest first.
  std::vector<U_map*> sent(U_symbol* command) const {
    std::vector<U_map*> out;
    for (const U_val& c : commands)
      if (c.getMapZ()->symbolAtKey(S::command.get()) == command) out.push_back(c.getMapZ());
    return out;
  }
  U_map* last(U_symbol* command) const {
    auto all = sent(command);
    return all.empty() ? nullptr : all.back();
  }
  // The sids of the rows the table shows now.
  U_val rowIds() {
    U_val ids = U_val::newArray();
    U_array* rows = table->assembledRows();
    for (uint32_t i = 0; rows && i < rows->length(); ++i)
      ids.getArrayZ()->push(rows->mapAtIndexZ(i)->valAtKey(S::sid.get()));
    return ids;
  }

  int handleCallback(U_val* out, int32_t, U_symbol* kind, const U_val& argument) override {
    if (out) *out = U_val();
    if (kind != S::chooser.get() || !argument.isMap()) return Ok;
    U_map* m = argument.getMapZ();
    commands.push_back(argument.clone(-1));
    U_symbol* command = m->symbolAtKey(S::command.get());
    if (command == S::testAndUpdateFormattedRows.get()) {
      formatRows(m);
    } else if (command == S::chooseRow.get()) {
      chosen.push_back(m->valAtKey(S::assembledRowId.get()));
    } else if (command == S::collectionSelectorInfo.get()) {
      if (collectionText.isDefined()) m->setAtKey(S::collectionSelectorText.get(), collectionText);
    } else if (command == S::customSelectorInfo.get()) {
      U_map* answers = selectorInfo.isMap() ? selectorInfo.getMapZ() : nullptr;
      for (U_symbol* key :
           {S::beingChangedContextMenuType.get(), S::extractablesRowFilter.get(),
            S::orderedReferenceablePropertyKeys.get(), S::orderedReferenceablePropertyCustomSelectorTexts.get()})
        if (answers && answers->containsKey(U_val(key))) m->setAtKey(key, answers->valAtKey(key));
    } else if (command == S::testHoverWindow.get()) {
      m->setAtKey(S::hoverWindowOpen.get(), U_val(hoverWindowOpen));
      m->setAtKey(S::screenPosOverHoverWindow.get(), U_val(pointerOverPreview));
    } else if (command == S::triggerHoverWindow.get()) {
      hoverWindowOpen = true;
      triggered.push_back(m->valAtKey(S::assembledRowId.get()));
    } else if (command == S::closeHoverWindow.get()) {
      hoverWindowOpen = false;
      ++closes;
    }
    return Ok;
  }

 private:
  std::u16string lastFilter_;

  void formatRows(U_map* m) {
    if (columnKeys.isDefined()) m->setAtKey(U::internSymbol(u"formattedColumnKeys"), columnKeys);
    const char16_t* filter = m->wcsAtKey(S::customFilterString.get());
    std::u16string phrase = filter ? filter : u"";
    if (phrase != lastFilter_) {
      lastFilter_ = phrase;
      table->setFilterPhrase(phrase.c_str());
      ++generation;
    }
    int32_t position = 0, fit = 0;
    m->intAtKeyPermissive(S::scrollPosY.get(), &position);
    m->intAtKeyPermissive(S::rectY.get(), &fit);
    U_array* rows = table->assembledRows();
    const int32_t n = rows ? int32_t(rows->length()) : 0;
    U_val formatted = U_val::newArray({U::read(u"[\"Name\" \"Colour\" \"Size\"]")});
    for (int32_t i = position; i >= 0 && i < n && i < position + fit - 1; ++i) {
      U_map* row = rows->mapAtIndexZ(uint32_t(i));
      U_val colour = row->valAtKey(U::internSymbol(u"colour"));
      if (colourAsKml) colour = U_val::newArray({U_val(S::td.get()), U::read(u"[class {[swatch true]}]"), colour});
      formatted.getArrayZ()->push(
          U_val::newArray({row->valAtKey(S::name.get()), colour, row->valAtKey(U::internSymbol(u"size"))}));
    }
    if (answerNoArrays) {
      m->setAtKey(S::formattedRows.get(), U_val(5));
      m->setAtKey(S::assembledRowIds.get(), U_val(u"none"));
      return;
    }
    m->setAtKey(S::formattedRows.get(), formatted);
    m->setAtKey(S::assembledRowIds.get(), rowIds());
    m->setAtKey(S::numAssembledRows.get(), U_val(int(n)));
    m->setAtKey(S::generation.get(), U_val(int(generation)));
  }
};
