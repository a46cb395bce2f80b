// The dialog handler that keeps a module-type choice in line with the
// chosen controller (the properties and custom-sort dialogs).
#include "app/show/vey_show.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_nob.h"
#include "u/base/u_log.h"
#include "u/value/u_symbols.h"

namespace {

// The text of a symbol or text value, or null.
const char16_t* displayTextOf(const U_val& v) {
  if (v.isSymbol()) return v.getSymbolZ()->name_;
  return v.isArray() || v.isWcs() ? v.stringOrArrayStringBuffer() : nullptr;
}

}  // namespace

// ---- Module choices of a dialog
// -----------------------------------------------------------

U_val Vey_show::handleDomEventOptionalArgs(U_array* args) {
  // Every exit returns true, whether or not the module node changed, so the result does not tell
  // the caller if an update took place.
  U_map* event = args ? args->mapAtIndexZ(0) : nullptr;
  U_symbol* keyword = args && args->length() > 1 ? args->symbolAtIndexZ(1) : nullptr;
  bool properties = keyword == S::kw_editPropertiesDialogEventNotificationHandler.get();
  bool customSort = keyword == S::kw_customSortDialogEventNotificationHandler.get();
  U_map* handler = event ? event->mapAtKey(S::deepestHandlerNode.get()) : nullptr;
  K_nob* nob = handler ? K_nob::of(handler) : nullptr;
  K_domApi* dom = nob ? nob->dom_ : nullptr;
  // Both dialogs share this path. An event whose handler node lacks the controllerType class
  // leaves the module choice alone.
  if ((!properties && !customSort) || !dom || !nodeHasClass(handler, S::controllerType.get())) return U_val(true);
  U_val controllerValue;
  nodeAttribute(handler, S::value.get(), &controllerValue);
  U_symbol* controller = controllerValue.isSymbol() ? controllerValue.getSymbolZ() : nullptr;
  if (!controller) return U_val(true);
  // An undefined or empty controller stops the properties dialog here, while custom sort goes on
  // and asks for the choices of that symbol too.
  if (properties && (controller == S::undefined.get() || controller == S::tx_empty.get())) return U_val(true);
  U_map* moduleNode = dom->findNodeWithClass(nullptr, S::moduleType.get());
  U_val options;
  if (!moduleNode || nodeAttribute(moduleNode, S::options.get(), &options) != Ok || !options.isArray())
    return U_val(true);

  U_val choices = app_->addresser()->moduleTypeChoices(controller);
  if (!choices.isArray()) choices = U_val::newArray();
  // These two rows must be in place before the comparison below, because options stored by an
  // earlier pass contain them.
  if (properties) {
    choices.getArrayZ()->push(U_val::newArray({U_val(S::tx_empty.get()), U_val::newText(u"||<Use Default>")}));
    choices.getArrayZ()->push(U_val::newArray({U_val(S::undefined.get()), U_val::newText(S::undefined.get()->name_)}));
  }
  // Equal choices end the work here, which keeps the module value already picked.
  if (U_val::equalDeep(choices, options)) return U_val(true);
  dom->setAttribute(moduleNode, S::options.get(), choices);
  if (properties) U_LOG(u"Updating module options");
  U_val current;
  bool hadValue = nodeAttribute(moduleNode, S::value.get(), &current) == Ok && current.isSymbol();
  U_array* first = choices.getArrayZ()->arrayAtIndexZ(0);
  // Custom sort takes the first choice even if the module had no value; properties replaces only
  // an existing symbol value. Of a first pair [a, b], a becomes the value and b the displayed
  // text.
  if ((hadValue || customSort) && first) {
    if (properties) U_LOG(u"Updating module value");
    dom->setAttribute(moduleNode, S::value.get(), first->valAtIndex(0));
    const char16_t* display = first->length() > 1 ? displayTextOf(first->valAtIndex(1)) : nullptr;
    U_map* textNode = display && display[0] ? dom->findTextNode(moduleNode) : nullptr;
    if (textNode) {
      U_array* translated = app_->newLocalized(display);
      // This writes straight into the node's map and not through setAttribute, so the dom is told
      // separately.
      textNode->setAtKey(S::data.get(), U_val(false, translated));
      dom->invalidateNode(textNode);
    }
  }
  return U_val(true);
}
