// The part commands scripts reach through the application object: adding a
// part from a form or a typed description, copying parts into the active
// show's own parts, picking the part under the cursor and replacing the part
// of the selected events. Several undo steps of one command become one.
#include <string>

#include "app/collections/vey_effect_collection.h"
#include "app/collections/vey_parts_registry.h"
#include "app/session/forms/vey_session_forms.h"
#include "app/session/parts/vey_session_parts.h"
#include "app/session/racks/vey_rack_form_descriptions.h"
#include "app/session/racks/vey_session_racks.h"
#include "app/session/selection/vey_session_selection.h"
#include "app/session/vey_session_face.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_neighbours.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The commands answer scripts with the symbols ok and error, not with the numeric status used
// internally.
U_val okOrError(bool ok) { return U_val(ok ? S::ok.get() : S::error.get()); }

// Options may stand anywhere among the arguments and are matched by symbol identity. A null
// argument list has none.
bool hasOption(U_array* args, U_symbol* option) {
  for (uint32_t i = 0; args && i < args->length(); ++i)
    if (args->valAtIndex(i).isSymbol() && args->symbolAtIndexZ(i) == option) return true;
  return false;
}

// The value after the option, undefined when it is missing or last.
U_val optionValue(U_array* args, U_symbol* option) {
  // The first occurrence counts. For [1 kw_formValues rows] the result is rows; the bound i + 1
  // keeps an option in last place from reading past the end.
  for (uint32_t i = 0; args && i + 1 < args->length(); ++i)
    if (args->valAtIndex(i).isSymbol() && args->symbolAtIndexZ(i) == option) return args->valAtIndex(i + 1);
  return U_val();
}

// The value of the form row whose first element is the key.
U_val formValue(U_array* rows, U_symbol* key) {
  // Form rows look like [key value]. Elements that are not arrays, or do not begin with a symbol,
  // are passed over. A row with only its key gives undefined, the same as no row at all;
  // formHasRow tells the two apart.
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_array* row = rows->valAtIndex(i).isArray() ? rows->arrayAtIndexZ(i) : nullptr;
    if (row && row->length() > 0 && row->valAtIndex(0).isSymbol() && row->symbolAtIndexZ(0) == key)
      return row->length() > 1 ? row->valAtIndex(1) : U_val();
  }
  return U_val();
}

bool formHasRow(U_array* rows, U_symbol* key) {
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_array* row = rows->valAtIndex(i).isArray() ? rows->arrayAtIndexZ(i) : nullptr;
    if (row && row->length() > 0 && row->valAtIndex(0).isSymbol() && row->symbolAtIndexZ(0) == key) return true;
  }
  return false;
}

// Null and empty texts are blank. Only space, tab and newline count as white space here.
bool isBlank(const char16_t* text) {
  for (const char16_t* p = text; p && *p; ++p)
    if (*p != u' ' && *p != u'\t' && *p != u'\n') return false;
  return true;
}

// A new map holding only those of the keys the part has.
U_val cutDown(const U_val& part, std::initializer_list<const U_symbolConstant*> keys) {
  // Goes by whether the key is present, so a key holding an undefined value is carried over. A
  // part that is not a map gives an empty map.
  U_val out = U_val::newMap();
  U_map* from = part.isMap() ? part.getMapZ() : nullptr;
  for (const U_symbolConstant* key : keys)
    if (from && from->containsKey(U_val(key->get()))) out.getMapZ()->setAtKey(key->get(), from->valAtKey(key->get()));
  return out;
}

// The rack structure text of a rack form: the description the form's
// fields compose, which the rack creation form writes into its
// description row.
U_val defaultRackStructureFields(U_array* formRows) {
  U_val description = formValue(formRows, S::description.get());
  const char16_t* text = description.stringOrArrayStringBuffer();
  return U_val::newText(text ? text : u"");
}

// One function for the whole program, not one per registry. It is never null, because
// setRackStructureFields puts the default back for null, so addPart calls it without a check.
Vey_partsRegistry::RackStructureFields gRackStructureFields = defaultRackStructureFields;

// A new rack part named by the symbol: the description's written (or
// counted) tubes and its size, and the rest of it as the part's vdl. A blank
// description leaves the count and size undefined.
U_val newRackPartFromDescription(const char16_t* text, U_symbol* name) {
  // The vdl key is present in each part made here, as an empty symbol when nothing is left of the
  // description, while numTubes and size are set only when they are known.
  U_val part = U_val::newMap();
  if (name) part.getMapZ()->setAtKey(S::description.get(), U_val(name));
  part.getMapZ()->setAtKey(S::partType.get(), U_val(S::rack.get()));
  U_symbol* rest = nullptr;
  U_val numTubes, size;
  // The blank test comes first, so the parser is not run on a blank text. After a failure all
  // three results are reset, since the parser may have filled some of them before giving up.
  if (isBlank(text) ||
      Vey_rackFormDescriptions::numTubesAndSizeFromRackDescription(text, &rest, &numTubes, &size) != Ok)
    rest = nullptr, numTubes = U_val(), size = U_val();
  part.getMapZ()->setAtKey(S::vdl.get(), U_val(rest ? rest : U::internSymbol(u"")));
  if (numTubes.isDefined()) part.getMapZ()->setAtKey(S::numTubes.get(), numTubes);
  if (size.isDefined()) part.getMapZ()->setAtKey(S::size.get(), size);
  return part;
}

// The set must exist; a missing number map simply adds nothing. Entries with a falsy value are not
// in use and are skipped.
void addTruthyKeys(U_map* set, U_map* numbers) {
  if (!numbers) return;
  for (U_mapIterator it = numbers->begin(); !it.atEnd(); it.next())
    if (it.getValue().isTruthy()) set->setAtKey(it.getKey(), U_val(true));
}

// Every part number a collection holds, and those of the show's own parts.
void addPartNumbersInUse(U_map* set, const std::vector<Vey_auxParts*>& collections, Vey_show* show) {
  // Effect collections add their own numbers, other kinds are read through partNumberMap(), and
  // null entries are ignored. Both ways count only numbers with a truthy row.
  for (Vey_auxParts* collection : collections) {
    if (auto* effects = dynamic_cast<Vey_effectCollection*>(collection)) effects->addPartNumbersTo(set);
    else if (collection) addTruthyKeys(set, collection->partNumberMap());
  }
  if (show) addTruthyKeys(set, show->tables().partNumbersMap());
}

}  // namespace

// ---- The effect and rack creation forms ----------------------------------------------------

int Vey_partsRegistry::partFormFields(U_val* out, bool rack, bool edit) {
  // The form is built for the active collection's session; without one the result is 1 and out is
  // not written.
  const int32_t active = app_->activePartsCollectionId();
  Vey_sessionFace* session = dynamic_cast<Vey_sessionFace*>(partsSessionById(active));
  if (!session) return 1;
  // This value keeps the set alive during the form call, as sources holds only a plain pointer to
  // the map. The set spans all collections and the active show, not just the active collection.
  U_val inUse = U_val::newMap();
  addPartNumbersInUse(inUse.getMapZ(), allCollections(), app_->activeShow());
  Vey_effectFormSources sources;
  sources.partNumbersInUse = inUse.getMapZ();
  sources.partsTable = session->table();
  sources.collectionOptions = partsCollectionOptions(false);
  return rack ? session->racks().rackCreationFormFields(out, edit, sources)
              : session->forms().effectCalculatorFormFields(out, edit, sources);
}

// Null brings back the default.
void Vey_partsRegistry::setRackStructureFields(RackStructureFields function) {
  gRackStructureFields = function ? function : defaultRackStructureFields;
}

// ---- addPart -----------------------------------------------------------------------------

void Vey_partsRegistry::addPart(U_evaluator* evaluator, U_array* args) {
  // 1. Count, edit and the decimal mark.
  int32_t count = args && args->length() > 0 && args->valAtIndex(0).isInt() ? args->valAtIndex(0).getIntZ() : 1;
  // The count is read only from the first argument and is 1 when that is not an integer; options
  // are found in any position.
  const bool edit = hasOption(args, S::kw_edit.get());
  const bool comma = app_->decimalMarkIsComma();
  // May be null. The part then comes out undefined and is turned into an empty map further down.
  Vey_rackFunctions* functions = app_->rackFunctions();
  U_val part;
  // 0 means that the form named no collection.
  int32_t formTarget = 0;
  // 2. The form's rows.
  U_val form = optionValue(args, S::kw_formValues.get());
  if (form.isArray()) {
    U_array* rows = form.getArrayZ();
    // The two forms are told apart by their rows: only one with a numRows row is treated as a rack
    // form.
    const bool rack = formHasRow(rows, S::numRows.get());
    if (!rack) {
      U_val description = formValue(rows, S::description.get());
      const char16_t* text = description.stringOrArrayStringBuffer();
      if (!text) text = u"";
      // Stored before the part is made, so the next form opens with this description even when no
      // template can be made from it.
      host_->storePerUserSetting(S::defaultCreateEffectFormDescription.get(), U_val::newText(text));
      part = functions ? functions->newPartTemplateFromInputDescription(text, comma) : U_val();
    } else {
      U_val structure = gRackStructureFields(rows);
      const char16_t* text = structure.stringOrArrayStringBuffer();
      if (!text) text = u"";
      host_->storePerUserSetting(S::defaultCreateRackFormDescription.get(), U_val::newText(text));
      U_array* rackName = app_->newLocalized(u"||Rack");
      // The name is interned from the array's buffer, so the array may only be released
      // afterwards.
      U_symbol* name = U::internSymbol(rackName && rackName->stringBuffer() ? rackName->stringBuffer() : u"||Rack");
      if (rackName) U_array::release(rackName);
      part = newRackPartFromDescription(text, name);
    }
    // The steps below write into the part, so from here on it has to be a map.
    if (!part.isMap()) part = U_val::newMap();
    U_val target = formValue(rows, S::collection.get());
    int32_t id = 0;
    if (target.intPermissive(&id) == Ok) formTarget = id;
    U_val number = formValue(rows, S::partNumber.get());
    const char16_t* numberText = number.isSymbol() ? number.getSymbolZ()->name_ : number.stringOrArrayStringBuffer();
    // A blank number leaves whatever number the template brought along.
    if (numberText && !isBlank(numberText)) part.getMapZ()->setAtKey(S::partNumber.get(), U::internSymbol(numberText));
    // An edit keeps only the keys listed. For a rack this drops the description
    // newRackPartFromDescription has just set, for instance, while the number taken from the form
    // survives because it is already in the part.
    if (edit)
      part = rack ? cutDown(part, {&S::partNumber, &S::vdl, &S::size, &S::partType, &S::numTubes})
                  : cutDown(part, {&S::partNumber, &S::vdl, &S::size, &S::partType, &S::height, &S::duration,
                                   &S::internalDelay, &S::numDevices});
  }
  // 3. A typed description replaces the form's part.
  U_val input = optionValue(args, S::kw_inputDescription.get());
  // When another option follows kw_inputDescription directly, optionValue returns that option's
  // symbol; it is not taken for a description. The collection chosen in the form still applies to
  // a typed part.
  if (const char16_t* text = input.isSymbol() ? nullptr : input.stringOrArrayStringBuffer()) {
    part = functions ? functions->newPartTemplateFromInputDescription(text, comma) : U_val();
    if (!part.isMap()) part = U_val::newMap();
    // With any count other than 1 the number is blanked; the key stays, holding an undefined
    // value.
    if (count != 1) part.getMapZ()->setAtKey(S::partNumber.get(), U_val());
  }
  // 4. The target collection.
  int32_t target = formTarget != 0 ? formTarget : app_->activePartsCollectionId();
  if (target == 0) target = Vey_auxParts::kMyEffectsId;
  U_val result = addPartToTarget(evaluator, target, part, count);
  // Undefined means that addPartToTarget has already set the evaluator's value itself, after
  // telling the user that there is no show.
  if (result.isDefined()) evaluator->setValue(result);
}

// The part is either a map, which is added as it is, or undefined, which adds count default parts;
// count plays no role for a map. The result is ok, error, or undefined when there is no show.
U_val Vey_partsRegistry::addPartToTarget(U_evaluator* evaluator, int32_t target, const U_val& part, int32_t count) {
  int status = 1;
  if (target == Vey_auxParts::kPerShowEffectsId) {
    // 5. The active show's own parts.
    Vey_show* show = app_->activeShow();
    if (!show) {
      host_->showMessageBox(evaluator, u"||Please create a show and try again.");
      evaluator->setValue(U_val());
      return U_val();
    }
    // The target becomes the active collection before the add, so the new part appears in the
    // collection on view. The same is done for collections below.
    if (app_->activePartsCollectionId() != Vey_auxParts::kPerShowEffectsId)
      selectParts(Vey_auxParts::kPerShowEffectsId);
    if (part.isMap()) {
      status = show->parts().addToPerShowParts(part.getMapZ(), false, false);
    } else {
      auto* own = dynamic_cast<Vey_sessionFace*>(show->tables().session(Vey_tables::KindParts));
      status = own ? own->parts().addDefaultParts(count) : 1;
    }
  } else {
    // 6. A collection.
    Vey_auxParts* collection = partsCollectionById(target);
    Vey_sessionFace* session = sessionOf(collection);
    if (!collection || !session) return U_val(S::error.get());
    if (collection->collectionId() != app_->activePartsCollectionId()) selectParts(collection->collectionId());
    status = part.isMap() ? session->addPart(part.getMapZ(), false, false) : session->parts().addDefaultParts(count);
  }
  // 7. The parts window comes forward after a successful add.
  if (status != Ok) return U_val(S::error.get());
  host_->bringPartsWindowForward();
  return U_val(S::ok.get());
}

// ---- addToPerShowParts ---------------------------------------------------------------------

U_val Vey_partsRegistry::addToPerShowParts(U_array* args) {
  // Needs a show with a parts session. After that the result is ok even if each number was
  // skipped, so a caller that needs the row must look it up, as replacePart does.
  Vey_show* show = app_->activeShow();
  Vey_editSessionApi* own = show ? show->tables().session(Vey_tables::KindParts) : nullptr;
  if (!show || !own) return U_val(S::error.get());
  const bool fill = hasOption(args, S::kw_fillMissingSuggestedFields.get());
  U_val first = args && args->length() > 0 ? args->valAtIndex(0) : U_val();
  U_val numbers;
  // Takes a list or a single number. An empty single number is an error, whereas empty entries
  // within a list are passed over.
  if (first.isArray()) {
    numbers = first;
  } else {
    if (!first.isSymbol() || first.getSymbolZ() == S::tx_empty.get() || first.getSymbolZ()->name_[0] == 0)
      return U_val(S::error.get());
    numbers = U_val::newArray({first});
  }
  K_rowStoreApi* store = own->rowStore();
  // The difference to the count after the loop tells how many steps this command made: 7 before
  // and 10 after means the last 3 are joined into one.
  const int before = store->numUndoSteps();
  U_array* list = numbers.getArrayZ();
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_val element = list->valAtIndex(i);
    U_symbol* number = element.isSymbol() ? element.getSymbolZ() : nullptr;
    if (!number || number == S::tx_empty.get() || number->name_[0] == 0) continue;
    // Fetched again in each round, so the test sees the show's parts as they are after the earlier
    // additions. A number the show already has is not added again.
    U_map* ownParts = show->tables().partNumbersMap();
    if (ownParts && ownParts->containsKey(U_val(number))) continue;
    U_map* row = nullptr;
    int32_t id = 0;
    // A number that no lookup finds still becomes a part, with nothing but its part number.
    U_val part = lookupPart(number, &row, &id) == Ok ? U_val(row) : U_val::newMap(S::partNumber.get(), U_val(number));
    show->parts().addToPerShowParts(part.getMapZ(), fill, false);
  }
  const int added = store->numUndoSteps() - before;
  // A single step needs no joining, and the test also keeps zero or a negative difference away
  // from the unsigned conversion.
  if (added > 1) store->combineUndoSteps(uint32_t(added));
  return U_val(S::ok.get());
}

// ---- bestSelectedOrBoxedPart -----------------------------------------------------------------

U_val Vey_partsRegistry::bestSelectedOrBoxedPart() {
  // Gives a part only while the parts table has a window of its own.
  if (!app_->isWindowTypeDetached(S::parts.get())) return U_val();
  auto* session = dynamic_cast<Vey_sessionFace*>(partsSessionById(app_->activePartsCollectionId()));
  if (!session) return U_val();
  U_map* row = nullptr;
  // A selected row wins over the boxed one. Either must succeed and also yield a row; otherwise
  // the result is undefined.
  if (session->selection().firstSelectedPlainRow(&row) == Ok && row) return U_val(row);
  if (session->selection().boxedRow(&row) == Ok && row) return U_val(row);
  return U_val();
}

// ---- replacePart ---------------------------------------------------------------------------

U_val Vey_partsRegistry::replacePart(U_array* args) {
  // The script table's session does the replacing, so a show with such a session is required for
  // all options, including the chooser.
  Vey_show* show = app_->activeShow();
  auto* script = show ? dynamic_cast<Vey_sessionFace*>(show->tables().session(Vey_tables::KindScript)) : nullptr;
  if (!show || !script) return U_val(S::error.get());
  const bool doNotSetPosition = hasOption(args, S::kw_doNotSetPosition.get());
  const bool selectPart = hasOption(args, S::kw_selectPart.get());
  const bool selectAllUsing = hasOption(args, S::kw_selectAllEventsUsingPart.get());
  // The chooser replaces the part once a row is chosen; it opens with the
  // filter the show's effect chooser was last given.
  if (hasOption(args, S::kw_chooseEffectForEvent.get())) {
    U_val filter = show->partsFacetFilter().chooserFilterText;
    // The chooser always gets a text, empty when the show has no filter yet.
    if (!filter.getWcsPermissive()) filter = U_val::newText(u"");
    return okOrError(host_->openEffectChooser(S::chooseEffectForEvent.get(), filter) == Ok);
  }
  U_val first = args && args->length() > 0 ? args->valAtIndex(0) : U_val();
  // On success this answers with the number of events, not with ok, so scripts can report it.
  // Nothing is replaced in this mode.
  auto selectUsing = [&](U_symbol* number) {
    if (!number) return U_val(S::error.get());
    int32_t count = 0;
    if (script->selection().selectAllEventsUsingPart(number, &count, true) != Ok) return U_val(S::error.get());
    return U_val(count);
  };
  auto replaceWith = [&](U_map* row) {
    int status = script->parts().replacePart(row, doNotSetPosition);
    // The window comes forward whether or not the replacement worked.
    host_->bringAppWindowForward();
    return okOrError(status == Ok);
  };
  if (first.isMap()) {
    // The caller supplies the row itself, so no collection is searched.
    U_map* row = first.getMapZ();
    if (selectAllUsing) return selectUsing(row->symbolAtKey(S::partNumber.get()));
    if (selectPart) {
      U_val sid = row->valAtKey(S::sid.get());
      // -1 stands for a row without an integer sid.
      selectActivePartsRowBySid(sid.isInt() ? sid.getIntZ() : -1);
    }
    return replaceWith(row);
  }
  if (!first.isSymbol()) return U_val(S::error.get());
  U_symbol* number = first.getSymbolZ();
  if (selectAllUsing) return selectUsing(number);
  U_map* row = nullptr;
  int source = 0;
  if (show->parts().lookupPartNumber(number, &row, &source) == Ok && row) {
    if (selectPart) {
      // source is the collection the row was found in. It has to become active first, because the
      // selection by sid works on the active collection's rows.
      selectParts(source);
      U_val sid = row->valAtKey(S::sid.get());
      selectActivePartsRowBySid(sid.isInt() ? sid.getIntZ() : -1);
    }
    return replaceWith(row);
  }
  // A part no collection holds joins the show's own parts first; both
  // changes are one undo step.
  K_rowStoreApi* store = script->table()->rowStore();
  // Taken before the part is added, so the difference at the end covers both changes: one step for
  // the add and one for the replacement make 2, which become one.
  const int before = store->numUndoSteps();
  U_val single = U_val::newArray({U_val(number)});
  U_val added = addToPerShowParts(single.getArrayZ());
  // Read after the add, so that it can contain the new row.
  U_map* own = show->tables().partNumbersMap();
  U_map* ownRow = own ? own->mapAtKey(number) : nullptr;
  // The row is checked as well as the answer, because addToPerShowParts says ok even when it added
  // nothing.
  if (!added.isSymbol() || added.getSymbolZ() != S::ok.get() || !ownRow) return U_val(S::error.get());
  int status = script->parts().replacePart(ownRow, true);
  const int steps = store->numUndoSteps() - before;
  if (steps > 1) store->combineUndoSteps(uint32_t(steps));
  return okOrError(status == Ok);
}

// ---- The effect of the selected event ------------------------------------------------------

int Vey_partsRegistry::selectEffectReferencedByScriptEvent(std::u16string* outText, bool nameOnly) {
  // With nameOnly this only reports where the selected event's part comes from; otherwise it
  // selects the part there and shows it. A missing show, selection, number or part gives 1 before
  // anything is changed.
  Vey_show* show = app_->activeShow();
  auto* script = show ? dynamic_cast<Vey_sessionFace*>(show->tables().session(Vey_tables::KindScript)) : nullptr;
  U_map* shown = script ? script->selection().firstSelectedRow() : nullptr;
  // The selected row is one the table shows; the part number is read from the original row behind
  // it.
  U_map* event = shown ? K_rowStoreApi::firstSelectedOriginalRow(shown) : nullptr;
  U_symbol* number = event ? event->symbolAtKey(S::partNumber.get()) : nullptr;
  U_map* row = nullptr;
  int source = 0;
  if (!number || show->parts().lookupPartNumber(number, &row, &source) != Ok || !row) return 1;
  if (nameOnly) {
    if (!outText) return Ok;
    if (source == app_->activePartsCollectionId()) {
      // An empty text tells the caller that the part is in the collection already on view.
      outText->clear();
    } else if (source == Vey_auxParts::kPerShowEffectsId) {
      *outText = u"Per-show effects";
    } else {
      char16_t buffer[1000];
      // title() can leave the buffer untouched, and the collection may not be found; the text is
      // then empty.
      buffer[0] = 0;
      if (Vey_auxParts* collection = partsCollectionById(source)) collection->title(buffer, 1000, false);
      *outText = buffer;
    }
    return Ok;
  }
  Vey_editSessionApi* session = partsSessionById(source);
  if (session && session->table()) {
    // Clearing the old selection and selecting the row form one table change. The scope ends
    // before selectParts switches collections.
    K_tableChangeScope scope(session->table());
    session->unselectAll();
    session->table()->rowStore()->setRowSelected(row, true);
  }
  selectParts(source);
  host_->bringPartsWindowForward();
  // Scrolling comes last, once the collection is active and its window is in front.
  if (auto* parts = dynamic_cast<Vey_sessionFace*>(session)) parts->selection().scrollToFirstSelectedRow();
  return Ok;
}
