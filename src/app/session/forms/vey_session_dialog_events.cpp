// The operation dialogs' input events: while the user types and clicks, the
// session keeps the linked fields of the dialog's document consistent (the
// module types of the chosen firing system, total angle and interval,
// duration and time interval, the wave's samples per cycle, the letters that
// can be made, an effect description's read-only analysis). Only the
// document changes; the operation runs later from the confirmed values.
//
// Which of two linked fields drives is decided by the field touched last:
// each touch stamps the field with the session's dialog interaction counter.
#include <cmath>
#include <string>

#include "app/addressing/vey_addresser.h"
#include "app/addressing/vey_firing_catalogue.h"
#include "app/addressing/vey_letter_patterns.h"
#include "app/session/forms/vey_session_forms.h"
#include "app/session/racks/vey_rack_form_values.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "k/dialog/k_dialog_window.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_nob.h"
#include "k/text/k_number_text.h"
#include "u/array/u_array.h"
#include "u/text/u_time_text.h"
#include "u/value/u_symbols.h"

namespace {

// Each input event enters through handleDialogEvent, which finds the document from the touched
// node and picks a handler by the dialog's symbol. The handlers look their fields up by class,
// read them through the small helpers here, work out the dependent values and write them back as
// attributes or span text. What lasts between events is the session's interaction counter and the
// stamps and values on the nodes. The angle and time handlers must advance the counter before they
// call secondDrives, or a new touch would not outrank the earlier ones.
double hundredths(double v) { return std::floor(v * 100 + 0.5) / 100; }

// The text of the node's value attribute (a symbol by its name), or null.
const char16_t* valueText(U_map* node, U_val* holder) {
  // The returned text can belong to the value in holder, so a caller keeps holder alive for as
  // long as it reads the pointer.
  if (!node || nodeAttribute(node, S::value.get(), holder) != Ok) return nullptr;
  if (holder->isSymbol()) return holder->getSymbolZ()->name_;
  return holder->stringOrArrayStringBuffer();
}

// A typed number: 0 for a missing node, a text that does not read, and one
// that reads as no finite number within the integer range, so that what the
// handler writes back stays finite and converts without overflow.
double typedNumber(U_map* node) {
  U_val holder;
  const char16_t* text = valueText(node, &holder);
  double v = 0;
  if (!text || K_string::readDoubleStrict(&v, text) != Ok) return 0;
  if (!std::isfinite(v) || std::fabs(v) > 2147483647.0) return 0;
  return v;
}

bool isChecked(U_map* node) { return node && nodeHasClass(node, S::checked.get()); }

// A field that is missing, unstamped or stamped with something other than an integer counts as 0,
// so it loses to a field with a positive stamp.
int32_t interactionCountOf(U_map* node) {
  U_val v;
  if (!node || nodeAttribute(node, S::tx_data_dash_interactionCount.get(), &v) != Ok || !v.isInt()) return 0;
  return v.getIntZ();
}

// Whole numbers without a fraction ("20", not "20.0").
U_val numberText(double v) { return U_val(false, U_string::newFormatNumber(v)); }

U_val secondsText(int64_t ms) { return U_val(false, U_string::newFormatMsAsSeconds(ms)); }

// The first choice of a choice list, or null.
U_array* firstChoice(const U_val& list) {
  return list.isArray() && list.getArrayZ()->length() > 0 ? list.getArrayZ()->arrayAtIndexZ(0) : nullptr;
}

// The node's options become the choices when they differ and there is one:
// the first one selected and shown. 1 when nothing changed.
int replaceChoices(U_evaluator* ev, K_domApi* dom, U_map* node, const U_val& list) {
  U_val current;
  nodeAttribute(node, S::options.get(), &current);
  U_array* first = firstChoice(list);
  // Equal lists must leave the node alone: writing them again would put the selection back to the
  // first choice on each event. An empty list is refused too, as there would be nothing to select.
  // In a choice, element 0 is the value and element 1 the label.
  if (!first || U_val::equalDeep(current, list)) return 1;
  dom->setAttribute(node, S::options.get(), list);
  dom->setAttribute(node, S::value.get(), first->valAtIndex(0));
  K_dialog::setSpanTextTranslated(ev, dom, node, first->valAtIndex(1));
  return Ok;
}

// Which of a pair of linked fields drives: the one the target is (stamped
// with the counter), else the only one there, else the one touched last.
bool secondDrives(K_domApi* dom, U_map* target, U_map* first, U_map* second, U_symbol* firstClass,
                  U_symbol* secondClass, int32_t counter) {
  // A touch settles the question at once and is remembered by its stamp. If the second field is
  // touched at counter 7 and some other control at 8, neither branch applies at 8, and the stamp 7
  // still lets the second field drive.
  if (target && nodeHasClass(target, secondClass)) {
    dom->setAttribute(target, S::tx_data_dash_interactionCount.get(), U_val(counter));
    return true;
  }
  if (target && nodeHasClass(target, firstClass)) {
    dom->setAttribute(target, S::tx_data_dash_interactionCount.get(), U_val(counter));
    return false;
  }
  if (!second) return false;
  if (!first) return true;
  // On a tie, as when neither field has been touched, the first field drives.
  return interactionCountOf(second) > interactionCountOf(first);
}

// Counts a leading surrogate and the unit after it as one. A letter, a surrogate pair and another
// letter are four units but give 3.
size_t codePointCount(const std::u16string& text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i, ++n)
    if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ++i;
  return n;
}

// The first count code points of the text.
std::u16string firstCodePoints(const std::u16string& text, size_t count) {
  // Steps over pairs exactly as codePointCount does, so a cut never splits a pair: for letter,
  // pair, letter and a count of 2, i stops at 3. A count beyond the end gives the whole text.
  size_t i = 0;
  for (size_t n = 0; n < count && i < text.size(); ++n, ++i)
    if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ++i;
  return text.substr(0, i);
}

// The text a read-only field shows.
const char16_t* shownText(K_domApi* dom, U_map* node, U_val* holder) {
  // The text comes from the data of the node's text node, not from its value attribute, which is
  // what valueText reads.
  U_map* text = node ? dom->findTextNode(node) : nullptr;
  if (!text) return nullptr;
  *holder = text->valAtKey(S::data.get());
  return holder->stringOrArrayStringBuffer();
}

}  // namespace

// [event dialog]: the event's deepest handler node and its document are the
// dialog's; answered true whatever happens. The rack and effect dialogs
// serve effect collections too, which have no show; the others read the
// show.
U_val Vey_sessionForms::handleDialogEvent(U_array* args) {
  const U_val handled(true);
  U_map* event = args ? args->mapAtIndexZ(0) : nullptr;
  U_symbol* dialog = args && args->length() > 1 ? args->symbolAtIndexZ(1) : nullptr;
  U_map* target = event ? event->mapAtKey(S::deepestHandlerNode.get()) : nullptr;
  K_nob* nob = target ? K_nob::of(target) : nullptr;
  K_domApi* dom = nob ? nob->dom_ : nullptr;
  // A document implies a nob, and a nob implies a target, so the handlers called below get both
  // non-null. An event without them is still answered as handled.
  if (!dom || !dialog) return handled;
  // The rack dialog's handler counts the interaction itself.
  if (dialog == S::kw_vdlRackDialog.get()) {
    s_.racks().handleRackDialogEvent(dom, event);
  } else if (dialog == S::kw_vdlEffectDialog.get()) {
    handleEffectDialogEvent(dom);
  } else if (!s_.show()) {
    return handled;
  } else if (dialog == S::kw_addressingDialog.get()) {
    handleAddressingDialogEvent(dom, target);
  } else if (dialog == S::kw_angleOperationDialog.get()) {
    handleAngleOperationDialogEvent(dom, target);
  } else if (dialog == S::kw_timeOperationDialog.get()) {
    handleTimeOperationDialogEvent(dom, target);
  }
  return handled;
}

// Acts only when the touched field is the controller choice and holds a symbol. The document is
// then treated as one of two forms: one with a list of module types, or one describing a custom
// module by its rail address template and time unit.
int Vey_sessionForms::handleAddressingDialogEvent(K_domApi* dom, U_map* target) {
  U_val chosen;
  if (!nodeHasClass(target, S::controllerType.get()) || nodeAttribute(target, S::value.get(), &chosen) != Ok ||
      !chosen.isSymbol())
    return Ok;
  U_symbol* controller = chosen.getSymbolZ();
  Vey_addresser* addresser = s_.app() ? s_.app()->addresser() : nullptr;
  if (!addresser) return Ok;
  if (U_map* modules = dom->findNodeWithClass(nullptr, S::moduleType.get())) {
    replaceChoices(s_.evaluator(), dom, modules, addresser->moduleTypeChoices(controller));
    // Leaving here means that a document with a module type list never has its template or time
    // unit touched.
    return Ok;
  }
  auto recorded = [&](U_map* node) {
    // The controller stamped on the node by an earlier event, or null. Comparing it with the
    // chosen one tells a real change from a repeated event, so a text the user has edited is not
    // replaced without a change of controller.
    U_val old;
    nodeAttribute(node, S::tx_data_dash_oldControllerType.get(), &old);
    return old.isSymbol() ? old.getSymbolZ() : nullptr;
  };
  if (U_map* rat = dom->findNodeWithClass(nullptr, S::customModuleRailAddressTemplate.get())) {
    U_symbol* old = recorded(rat);
    // Without a stamp the event only records the controller and keeps the template as it is. With
    // a different one, the new controller's template replaces the text. When the addresser gives
    // no template, both text and stamp stay, so the next event still compares with the last
    // controller stamped.
    const char16_t* text = old && old != controller ? addresser->railAddressTemplateOfController(controller) : nullptr;
    if (!old) {
      dom->setAttribute(rat, S::tx_data_dash_oldControllerType.get(), U_val(controller));
    } else if (text) {
      dom->setAttribute(rat, S::tx_data_dash_oldControllerType.get(), U_val(controller));
      dom->setAttribute(rat, S::value.get(), U_val::newText(text));
    }
  }
  if (U_map* unit = dom->findNodeWithClass(nullptr, S::timeUnit.get())) {
    U_symbol* old = recorded(unit);
    // The comparison below uses old, read before this write. Unlike the template's, this stamp
    // follows the controller even when no new choices can be offered.
    if (old != controller) dom->setAttribute(unit, S::tx_data_dash_oldControllerType.get(), U_val(controller));
    // Time units are offered only by an addresser that is also a firing catalogue; with another
    // kind the cast gives null and the present choices stay.
    auto* catalogue = dynamic_cast<Vey_firingCatalogue*>(addresser);
    if (old && old != controller && catalogue)
      replaceChoices(s_.evaluator(), dom, unit, catalogue->timeUnitChoices(controller));
  }
  return Ok;
}

int Vey_sessionForms::handleAngleOperationDialogEvent(K_domApi* dom, U_map* target) {
  // One more than any count this session has stamped so far, so the field touched now wins over
  // its partner.
  const int32_t counter = s_.dialogInteractionCount() + 1;
  s_.setDialogInteractionCount(counter);
  auto node = [&](const U_symbolConstant& cls) { return dom->findNodeWithClass(nullptr, cls.get()); };
  const bool grouping = isChecked(node(S::grouping));
  U_map* sidewaysNode = node(S::sideways);
  U_map* patternNode = node(S::anglePattern);
  U_val current;
  if (sidewaysNode && patternNode && nodeAttribute(patternNode, S::options.get(), &current) == Ok &&
      current.isArray()) {
    U_val list = Vey_sessionChoreography::anglePatternOptions(isChecked(sidewaysNode));
    U_array* oldFirst = firstChoice(current);
    const char16_t* oldLabel = oldFirst ? oldFirst->valAtIndex(1).stringOrArrayStringBuffer() : nullptr;
    const char16_t* newLabel = firstChoice(list)->valAtIndex(1).stringOrArrayStringBuffer();
    // The first label serves as the sign that the sideways setting has switched the list. The
    // characters are compared, not the pointers, since the two labels come from different lists.
    if (oldLabel && newLabel && std::u16string_view(oldLabel) != newLabel) {
      dom->setAttribute(patternNode, S::options.get(), list);
      U_val value;
      nodeAttribute(patternNode, S::value.get(), &value);
      for (uint32_t i = 0; i < list.getArrayZ()->length(); ++i) {
        U_array* choice = list.getArrayZ()->arrayAtIndexZ(i);
        // The chosen value is kept, unlike in replaceChoices; only its visible label is taken from
        // the new list.
        if (U_val::equalShallow(choice->valAtIndex(0), value))
          K_dialog::setSpanTextTranslated(s_.evaluator(), dom, patternNode, choice->valAtIndex(1));
      }
    }
  }

  U_map* totalNode = node(S::totalAngle);
  U_map* intervalNode = node(S::angleInterval);
  double total = typedNumber(totalNode), interval = typedNumber(intervalNode);
  int32_t n = 1;
  // If the samples cannot be counted, the fan is treated as a single one, which makes the
  // dependent angle 0.
  if (s_.choreography().fanSampleCount(&n, grouping) != Ok) n = 1;
  const bool intervalDrives =
      secondDrives(dom, target, totalNode, intervalNode, S::totalAngle.get(), S::angleInterval.get(), counter);
  if (n > 0) {
    if (intervalDrives) {
      // There is one gap fewer than there are samples: 5 samples at 15 degrees span 4 * 15 = 60.
      // The other way round, a total of 100 over 4 samples gives 33.33. One sample has no gap, so
      // the interval is set to 0 rather than divided by zero.
      total = (n - 1) * interval;
    } else {
      interval = n == 1 ? 0 : total / (n - 1);
      if (intervalNode) dom->setAttribute(intervalNode, S::value.get(), numberText(hundredths(interval)));
    }
    // The total is not rewritten while it is the touched field, so the text being typed is not
    // reformatted under the user. Rounding applies to the written text only; total itself keeps
    // its full precision for the wave interval below.
    if (totalNode && target != totalNode) dom->setAttribute(totalNode, S::value.get(), numberText(hundredths(total)));
  }

  if (U_map* cyclesNode = node(S::numCycles)) {
    const double c = typedNumber(cyclesNode);
    int32_t samples = 0, perCycle = 0;
    if (s_.choreography().fanSamplesPerCycle(&samples, &perCycle, int64_t(std::trunc(c)), grouping) == Ok) {
      // The samples that the cycles do not use up: 10 samples in 3 cycles of 3 leave 1. The typed
      // number of cycles may have a fraction, which can make this negative; the field then shows
      // 0. The product is taken in double so that it cannot overflow an integer.
      const double leftover = std::trunc(samples - double(perCycle) * c);
      K_dialog::setSpanTextOfClass(dom, S::totalSamples.get(), numberText(samples).stringOrArrayStringBuffer());
      K_dialog::setSpanTextOfClass(dom, S::samplesPerCycle.get(), numberText(perCycle).stringOrArrayStringBuffer());
      K_dialog::setSpanTextOfClass(dom, S::leftoverSamples.get(),
                                   numberText(leftover > 0 ? leftover : 0).stringOrArrayStringBuffer());
      U_val shown;
      U_val pattern;
      if (patternNode && nodeAttribute(patternNode, S::value.get(), &pattern) == Ok && pattern.isSymbol() &&
          pattern.getSymbolZ() == S::sineWave.get()) {
        U_array* variable = s_.app() ? s_.app()->newLocalized(u"||Variable") : nullptr;
        shown = variable ? U_val(false, variable) : U_val::newText(u"Variable");
      } else if (perCycle >= 1) {
        // Twice the total angle is spread over the samples of one cycle: a total of 60 with 8
        // samples per cycle gives 2 * 60 / 8 = 15. The branch needs at least one sample per cycle,
        // which keeps zero out of the division.
        shown = numberText(hundredths(2 * total / perCycle));
      } else {
        shown = U_val::newText(u"undefined");
      }
      K_dialog::setSpanTextOfClass(dom, S::waveAngleInterval.get(), shown.stringOrArrayStringBuffer());
    }
  }

  U_map* recognizedNode = node(S::recognized);
  // Only a touch of the letters or of the capitals box can change this result, so other events
  // skip the work.
  if (recognizedNode && target && (nodeHasClass(target, S::letters.get()) || nodeHasClass(target, S::allCaps.get()))) {
    U_val holder;
    const char16_t* letters = valueText(node(S::letters), &holder);
    U_val labels = U_val::newArray();
    // Called for the labels it fills in; the returned directions are not used and are released at
    // once.
    U_array* shots = Vey_functions::newLetterShotDirections(
        letters ? letters : u"", 20, 30, isChecked(node(S::allCaps)), false, false, labels.getArrayZ());
    if (shots) U_array::release(shots);
    std::u16string recognized;
    for (uint32_t i = 0; i < labels.getArrayZ()->length(); ++i)
      if (const char16_t* t = labels.getArrayZ()->valAtIndex(i).stringOrArrayStringBuffer()) recognized += t;
    const size_t required = codePointCount(recognized);
    if (U_map* requiredNode = node(S::required)) {
      K_dialog::setSpanTextOfClass(dom, S::required.get(), numberText(double(required)).stringOrArrayStringBuffer());
      U_val shown;
      double s = 0;
      const char16_t* selectedText = shownText(dom, node(S::selected), &shown);
      // The number selected is read back from the text the dialog shows. If it does not read as a
      // finite number, the error mark stays as it was and the letters are not shortened.
      if (selectedText && K_string::readDoubleStrict(&s, selectedText) == Ok && std::isfinite(s)) {
        if (s >= double(required)) dom->removeClass(requiredNode, S::k_error.get());
        else dom->addClass(requiredNode, S::k_error.get());
        // With 5 letters required and 3 selected, the field shows the first 3 while the required
        // count still says 5 and carries the error mark. A selected number of -1 leaves the
        // letters whole, and negative numbers never reach the conversion to size_t.
        if (s != -1 && s >= 0 && s < double(required)) recognized = firstCodePoints(recognized, size_t(s));
      }
    }
    K_dialog::setSpanTextOfClass(dom, S::recognized.get(), recognized.c_str());
  }
  return Ok;
}

int Vey_sessionForms::handleTimeOperationDialogEvent(K_domApi* dom, U_map* target) {
  const int32_t counter = s_.dialogInteractionCount() + 1;
  s_.setDialogInteractionCount(counter);
  auto node = [&](const U_symbolConstant& cls) { return dom->findNodeWithClass(nullptr, cls.get()); };
  const bool grouping = isChecked(node(S::grouping));
  U_val order;
  U_map* patternNode = node(S::pattern);
  const int code = patternNode && nodeAttribute(patternNode, S::value.get(), &order) == Ok && order.isSymbol()
                       ? Vey_sessionChoreography::firingOrderCode(order.getSymbolZ())
                       : 0;
  // Times are read in the show's own format; a missing field or a text that does not read counts
  // as 0 ms.
  auto readMs = [&](U_map* field) -> int64_t {
    U_val holder;
    const char16_t* text = valueText(field, &holder);
    int32_t ms = 0;
    if (!text || !s_.show() || s_.show()->settings().readTimeInShowFormat(text, &ms) != Ok) return 0;
    return ms;
  };
  U_map* durationNode = node(S::duration);
  U_map* intervalNode = node(S::timeInterval);
  int64_t duration = readMs(durationNode), interval = readMs(intervalNode);
  double count = 0;
  // This call supplies the number of events through count. A failure ends the handler before
  // secondDrives runs, so the touched field is then not stamped, although the session's counter
  // has already moved on.
  if (s_.timing().retimeSelectedEvents(11, U_val(), 0, &count, grouping, code, false) != Ok) return Ok;
  const int64_t n = int64_t(count);
  const bool intervalDrives =
      secondDrives(dom, target, durationNode, intervalNode, S::duration.get(), S::timeInterval.get(), counter);
  if (n <= 0) return Ok;
  if (intervalDrives) {
    duration = (n - 1) * interval;
  } else {
    // Rounded to the nearest millisecond: 10000 ms over 7 events is 10000 / 6, written as 1667.
    // The duration is not recomputed from the rounded interval, which would turn it into 10002.
    interval = n == 1 ? 0 : int64_t(std::floor(double(duration) / double(n - 1) + 0.5));
    if (intervalNode) dom->setAttribute(intervalNode, S::value.get(), secondsText(interval));
  }
  // As with the total angle, a duration being typed is left alone. When the interval drives, 5
  // events at 250 ms write 1000 ms here.
  if (durationNode && target != durationNode) dom->setAttribute(durationNode, S::value.get(), secondsText(duration));
  return Ok;
}

int Vey_sessionForms::handleEffectDialogEvent(K_domApi* dom) {
  U_map* descriptionNode = dom->findNodeWithClass(nullptr, S::description.get());
  if (!descriptionNode) return Ok;
  U_val holder;
  const char16_t* description = valueText(descriptionNode, &holder);
  Vey_sessionParts::PartDescriptionProperties read;
  // A blank description skips the reading and leaves the properties at their defaults.
  if (!Vey_rackForm::isBlank(description)) s_.parts().partPropertiesFromDescription(description, &read, true);
  const char16_t* components = read.partTypeAndComponents.stringOrArrayStringBuffer();
  // The fuller text with the components is preferred, and the plain part type stands in when that
  // text is missing or empty.
  const U_val& type = components && components[0] ? read.partTypeAndComponents : read.partType;
  // Pairs each class with the property shown under it. These classes must match the ones
  // effectCalculatorFormFields gives its read-only boxes; the prefire, for one, goes under the
  // class delay. The pointers refer into read, which outlives the loop.
  const struct {
    U_symbol* cls;
    const U_val* value;
  } shown[] = {
      {S::vdl.get(), &read.vdl},       {S::partType.get(), &type},          {S::numDevices.get(), &read.numDevices},
      {S::delay.get(), &read.prefire}, {S::duration.get(), &read.duration}, {S::size.get(), &read.size},
      {S::height.get(), &read.height}};
  for (const auto& field : shown) {
    const char16_t* text =
        field.value->isSymbol() ? field.value->getSymbolZ()->name_ : field.value->stringOrArrayStringBuffer();
    // A property without text is written as empty, so that nothing from an earlier description
    // stays on show.
    K_dialog::setSpanTextOfClass(dom, field.cls, text ? text : u"");
  }
  return Ok;
}
