// Building, opening and placing dialog windows, and changing them in place.
#include "k/dialog/k_dialog_window.h"
#include "k/dialog/k_dialog_options.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "k/dialog/k_dialog_data.h"
#include "k/dialog/k_dialog_form.h"
#include "k/dialog/k_ui_context.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_kml.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/text/k_time_text.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"
#include "u/value/u_symbols.h"

namespace {

using K_dialogOptions::after;
using K_dialogOptions::numberAfter;

constexpr double kDefaultWidthPoints = 525;
constexpr double kDefaultHeightPoints = 326;

// A dialog's measures, in points, from its style sheet (body text of 10
// points): the content area's padding, a paragraph's gap below it, the
// content area's own height, and what the footnote and the button row
// under it take.
constexpr double kContentSidePadding = 36;
constexpr double kContentTopAndBottomPadding = 20;
constexpr double kParagraphGap = 6;
constexpr double kDefaultContentHeight = 270;
constexpr double kFootAndButtons = kDefaultHeightPoints - kDefaultContentHeight;
// A line of 10-point text and a character's advance on it, both on the
// generous side of the dialog face's: a box sized by them never cuts a
// word, where one a point too small would.
constexpr double kLineHeight = 12.5;
constexpr double kCharacterAdvance = 6;
constexpr double kMessageMinimumWidth = 260;
// A form row: a text box or a choice with its margins, generously.
constexpr double kFormRowHeight = 28;
// A dialog that grows stays within this share of the monitor's height.
constexpr double kMonitorShare = 0.95;

U_val fromTemplate(const char16_t* name, std::initializer_list<U_val> args) {
  U_array list(args);
  U_val out;
  U::readFormatArray(&out, K_dialog::dialogTemplate(name), list);
  return out;
}

bool has(const U_array* options, U_symbol* option) { return options && options->indexOf(U_val(option)) >= 0; }

const char16_t* textAfter(const U_array* options, U_symbol* option) {
  return K_string::scriptText(after(options, option));
}

U_val translated(U_evaluator* ev, const char16_t* text) { return U_val(K_dialog::localizeInContext(ev, text)); }

U_symbol* dialogKind(const U_array* options) {
  if (has(options, S::kw_success.get())) return S::k_success.get();
  if (has(options, S::kw_error.get())) return S::k_error.get();
  if (has(options, S::kw_warning.get())) return S::k_warning.get();
  if (has(options, S::kw_notification.get())) return S::k_notification.get();
  return S::k_userInput.get();
}

// Replaces the placeholder banana: in an asyncInputAction attribute by the
// action, elsewhere by the other value.
void fillPlaceholders(U_array* tree, const U_val& action, const U_val& other) {
  for (uint32_t i = 0; tree && i < tree->length(); ++i) {
    U_val element = tree->valAtIndex(i);
    if (element.isSymbol() && element.getSymbolZ() == S::banana.get()) {
      tree->setAtIndex(i, tree->symbolAtIndexZ(0) == S::asyncInputAction.get() ? action : other);
    } else if (element.isArray()) {
      fillPlaceholders(element.getArrayZ(), action, other);
    }
  }
}

// What a footnote link opens: only a text address; anything else would
// become code in the link's action, so it opens nothing.
U_val linkAction(const U_val& address) {
  return fromTemplate(u"linkAction", {K_string::scriptText(address) ? address : U_val()});
}

U_val footnoteElement(U_evaluator* ev, const U_array* options, const U_val& footnoteRow) {
  const char16_t* plain = textAfter(options, S::kw_footnote.get());
  const char16_t* link = plain ? nullptr : textAfter(options, S::kw_footnoteLink.get());
  const char16_t* text = plain  ? K_dialog::localizeInContext(ev, plain)
                         : link ? K_dialog::localizeInContext(ev, link)
                                : u" ";
  if (!text || !*text) text = u" ";
  const bool isLink = link != nullptr;
  const bool row = footnoteRow.isDefined();
  const char16_t* name =
      row ? (isLink ? u"footnoteRowLink" : u"footnoteRow") : (isLink ? u"footnoteLink" : u"footnote");
  U_val footnote = fromTemplate(name, {U_val(text)});
  if (!footnote.isArray()) return footnote;
  fillPlaceholders(footnote.getArrayZ(), linkAction(after(options, S::kw_footnoteLinkUrl.get())), footnoteRow);
  const char16_t* auxiliary = textAfter(options, S::kw_auxiliaryFootnoteLink.get());
  if (isLink && auxiliary) {
    U_val address = after(options, S::kw_auxiliaryFootnoteLinkUrl.get());
    const bool withAddress = K_string::scriptText(address) != nullptr;
    U_val second =
        fromTemplate(withAddress ? u"auxiliaryLink" : u"auxiliaryLinkWithoutAddress", {translated(ev, auxiliary)});
    if (withAddress) fillPlaceholders(second.getArrayZ(), linkAction(address), U_val());
    U_array* holder = footnote.getArrayZ();
    // With a footnote row the links sit in its right span, the last child.
    if (row) holder = holder->arrayAtIndexZ(holder->length() - 1);
    if (holder) {
      holder->push(U_val(u" | "));
      holder->push(second);
    }
  }
  return footnote;
}

U_val buttonRow(U_evaluator* ev, const U_array* options, bool noInput) {
  U_val labels = U_val::newArray();
  U_val given = after(options, S::kw_buttons.get());
  U_array* list = given.isArray() ? given.getArrayZ() : nullptr;
  if (list && list->length() > 0 && K_string::scriptText(list->valAtIndex(0))) {
    for (uint32_t i = 0; i < list->length(); ++i)
      if (const char16_t* label = K_string::scriptText(list->valAtIndex(i))) labels.push(translated(ev, label));
  } else {
    labels.push(translated(ev, u"||Enter"));
    labels.push(translated(ev, u"||Cancel"));
  }
  U_array* l = labels.getArrayZ();
  const uint32_t count = std::min<uint32_t>(3, l->length());
  if (noInput) {
    if (count == 1) return fromTemplate(u"noInputButtons1", {l->valAtIndex(0)});
    if (count == 2) return fromTemplate(u"noInputButtons2", {l->valAtIndex(0), l->valAtIndex(1)});
    return fromTemplate(u"noInputButtons3", {l->valAtIndex(0), l->valAtIndex(1), l->valAtIndex(2)});
  }
  U_val focus(has(options, S::kw_focusFirstButtonRowButton.get()));
  if (count == 1) return fromTemplate(u"inputButtons1", {focus, l->valAtIndex(0)});
  if (count == 2) return fromTemplate(u"inputButtons2", {focus, l->valAtIndex(0), l->valAtIndex(1)});
  return fromTemplate(u"inputButtons3", {focus, l->valAtIndex(0), l->valAtIndex(1), l->valAtIndex(2)});
}

// The live window a window value carries, or null.
K_windowApi* liveWindow(const U_val& windowValue) {
  if (!windowValue.isMap()) return nullptr;
  auto* window = static_cast<K_windowApi*>(U::apiFromObjectMap(windowValue.getMapZ(), S::windowApi.get()));
  return window && !window->closed() ? window : nullptr;
}

K_domApi* dialogDom(const U_val& windowValue) {
  K_windowApi* window = liveWindow(windowValue);
  return window ? K_windowApi::innermostDom(window) : nullptr;
}

// Puts a new text node in the first child's place.
int replaceFirstChildText(K_domApi* dom, U_map* parent, const U_val& text) {
  U_map* old = nodeFirstChild(parent);
  U_map* node = old ? dom->newTextNode(text) : nullptr;
  if (!node) return 1;
  int status = dom->replaceChild(parent, &old, node);
  K_domApi::releaseNode(&node);
  return status;
}

K_uiSoundPlayerApi* soundPlayer(U_evaluator* ev) {
  U_map* player = ev ? ev->lookupMap(S::uiSoundPlayer_.get()) : nullptr;
  return player ? static_cast<K_uiSoundPlayerApi*>(U::apiFromObjectMap(player, S::uiSoundPlayerApi.get())) : nullptr;
}

// The message's paragraphs, in characters.
std::vector<size_t> paragraphLengths(std::u16string_view text) {
  std::vector<size_t> paragraphs;
  for (size_t start = 0;;) {
    const size_t end = text.find(u'\n', start);
    paragraphs.push_back((end == std::u16string_view::npos ? text.size() : end) - start);
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return paragraphs;
}

// The paragraphs' height in points, wrapped at the measure.
double paragraphsHeight(const std::vector<size_t>& paragraphs, double measure) {
  double height = 0;
  for (size_t characters : paragraphs) {
    double lines = std::max(1.0, std::ceil(double(characters) * kCharacterAdvance / measure));
    // Breaks fall between words, never inside one: a wrapped paragraph may
    // take a line more than its characters fill.
    if (lines > 1) lines += 1;
    height += lines * kLineHeight + kParagraphGap;
  }
  return height;
}

// A dialog as large as what it holds, in points, where the default box
// would not fit it: a message box as large as its text (a line of it no
// wider than the default box), not the default box with one line at its
// top; a form whose rows pass the default content height as high as they
// need (the caller keeps it on the monitor, and the window scrolls what is
// left over). True, with the client size and the content area's height,
// for a dialog without a size of its own; rows counts the form's rows.
bool fittedDialog(U_evaluator* ev, const U_array* options, uint32_t rows, double* outWidth, double* outHeight,
                  double* outContentHeight) {
  for (U_symbol* sized : {S::kw_width.get(), S::kw_height.get(), S::kw_widthPoints.get(), S::kw_heightPoints.get()})
    if (has(options, sized)) return false;
  const char16_t* message = options->length() > 0 ? K_string::scriptText(options->valAtIndex(0)) : nullptr;
  if (!message || has(options, S::kw_progress.get())) return false;
  const std::vector<size_t> paragraphs = paragraphLengths(K_dialog::localizeInContext(ev, message));
  if (!has(options, S::kw_noInput.get())) {
    const double content = kContentTopAndBottomPadding +
                           paragraphsHeight(paragraphs, kDefaultWidthPoints - kContentSidePadding) +
                           rows * kFormRowHeight;
    if (content <= kDefaultContentHeight) return false;
    *outWidth = kDefaultWidthPoints;
    *outContentHeight = content;
    *outHeight = content + kFootAndButtons;
    return true;
  }
  const size_t longest = *std::max_element(paragraphs.begin(), paragraphs.end());
  const double width =
      std::clamp(double(longest) * kCharacterAdvance + kContentSidePadding, kMessageMinimumWidth, kDefaultWidthPoints);
  const double content = kContentTopAndBottomPadding + paragraphsHeight(paragraphs, width - kContentSidePadding);
  *outWidth = width;
  *outContentHeight = content;
  *outHeight = content + kFootAndButtons;
  return true;
}

// The layout monitor's height in points (0 when there is none).
double monitorHeightPoints(K_platformApi* platform, U_evaluator* ev) {
  U_val monitors(false, K_dialog::layoutMonitorRect(platform, ev, true));
  U_array* monitor = monitors.getArrayZ()->arrayAtIndexZ(0);
  double dpi = 96, screen = 0;
  if (platform && platform->screenDpi(&screen) == Ok && screen > 0) dpi = screen;
  return monitor ? monitor->doubleAtIndex(3) * 72 / dpi : 0;
}

}  // namespace

U_val K_dialog::newDialogKml(U_evaluator* ev, const U_array* options) {
  const char16_t* message = options && options->length() > 0 ? K_string::scriptText(options->valAtIndex(0)) : nullptr;
  if (!message) return U_val();
  U_symbol* kind = dialogKind(options);
  const bool noInput = has(options, S::kw_noInput.get());
  U_val content =
      fromTemplate(has(options, S::kw_smallTopMargin.get()) ? u"contentSmallTopMargin" : u"content", {U_val()});
  U_array* area = content.getArrayZ();
  // One paragraph per line of the translated message, from the default document.
  U_val defaultKml = newDefaultKml(localizeInContext(ev, message), false);
  U_array* body = defaultKml.isArray() ? defaultKml.getArrayZ()->arrayAtIndexZ(1) : nullptr;
  for (uint32_t i = 1; body && i < body->length(); ++i)
    if (body->arrayAtIndexZ(i)) area->push(body->valAtIndex(i));
  U_val footnoteRow;
  if (!noInput) {
    U_val handler = after(options, S::kw_eventNotificationHandler.get());
    U_val rows(false, newDialogFormKml(&footnoteRow, ev, options, handler,
                                       has(options, S::kw_focusFirstButtonRowButton.get())));
    for (uint32_t i = 0; i < rows.getArrayZ()->length(); ++i) area->push(rows.getArrayZ()->valAtIndex(i));
    if (rows.getArrayZ()->length() == 0) {
      const char16_t* value = textAfter(options, S::kw_value.get());
      // A plain text, which the template prints in quotes.
      U_val text(value ? value : u"");
      int units = value ? int(std::u16string_view(value).size()) : 0;
      area->push(fromTemplate(u"singleInput", {U_val(kind), U_val(units), text, text}));
      if (const char16_t* hint = textAfter(options, S::kw_hint.get()))
        area->push(fromTemplate(u"hint", {translated(ev, hint)}));
    }
  } else if (has(options, S::kw_progress.get())) {
    double fraction = 0;
    numberAfter(options, S::kw_progress.get(), &fraction);
    area->push(fromTemplate(u"progress", {U_val(fraction)}));
    area->push(fromTemplate(u"messageBig", {U_val()}));
    area->push(fromTemplate(u"messageSmall", {U_val()}));
  }
  U_val dialogBody = fromTemplate(u"body", {U_val(kind)});
  dialogBody.push(content);
  dialogBody.push(footnoteElement(ev, options, footnoteRow));
  dialogBody.push(buttonRow(ev, options, noInput));
  return U_val::newArray({U_val(S::kml.get()), dialogBody});
}

U_val K_dialog::newDialog(K_platformApi* platform, U_evaluator* ev, const U_array* options) {
  U_val kml = newDialogKml(ev, options);
  if (!platform || !kml.isArray()) return U_val(S::error.get());
  U_val args = U_val::newArray({kml, U_val(S::kw_doNotSetVisible.get()), U_val(S::kw_dialogKss.get())});
  const bool parent = has(options, S::kw_parent.get());
  if (parent) {
    args.push(U_val(S::kw_parent.get()));
    args.push(after(options, S::kw_parent.get()));
  }
  args.push(U_val(S::kw_escapeClosesWindow.get()));
  args.push(U_val(S::kw_tabFocusesFirstInputElement.get()));
  U_val windowValue = K_platformScript::displayFunction(*platform, args.getArrayZ());
  K_windowApi* window = liveWindow(windowValue);
  K_domApi* dom = window ? window->dom() : nullptr;
  // Dropping the value closes a window that came without its document.
  if (!dom) return U_val(S::error.get());
  window->setProperty(S::provenance.get(), U_val(S::applicationDialog.get()));
  if (has(options, S::kw_noAppliedButtonSounds.get()))
    windowValue.getMapZ()->setAtKey(U_val(S::noAppliedButtonSounds.get()), U_val(true));
  U_val player;
  ev->lookup(&player, S::uiSoundPlayer_.get());
  dom->setOwner(player);
  U_map* content = dom->findNodeWithClass(nullptr, U::internSymbol(u"k_content"));
  if (!content) content = dom->findNodeWithClass(nullptr, U::internSymbol(u"k_contentSmallTopMargin"));
  const char16_t* message = K_string::scriptText(options->valAtIndex(0));
  const uint32_t paragraphs = uint32_t(paragraphLengths(localizeInContext(ev, message)).size());
  const uint32_t children = content ? nodeNumChildren(content) : 0;
  const uint32_t rows = children > paragraphs ? children - paragraphs : 0;
  double fittedWidth = 0, fittedHeight = 0, contentHeight = 0;
  if (content && fittedDialog(ev, options, rows, &fittedWidth, &fittedHeight, &contentHeight)) {
    const double monitor = monitorHeightPoints(platform, ev);
    // A long form takes what the monitor allows: the estimate counts its
    // rows' nodes, not their laid-out height, and a form whose buttons lie
    // below the fold cannot be answered without first scrolling to them.
    if (monitor > 0)
      fittedHeight = contentHeight < kDefaultContentHeight ? std::min(fittedHeight, kMonitorShare * monitor)
                                                           : kMonitorShare * monitor;
    U_val sized(false, options->newClone());
    sized.push(U_val(S::kw_widthPoints.get()));
    sized.push(U_val(fittedWidth));
    sized.push(U_val(S::kw_heightPoints.get()));
    sized.push(U_val(fittedHeight));
    // The style sheet gives the content area the default box's height. A
    // message box's is its text's; a long form's is its rows' own, whatever
    // the estimate, so that none is cut off: the window scrolls what does
    // not fit.
    if (contentHeight < kDefaultContentHeight)
      dom->setStyleProperty(content, S::height.get(), U_val(contentHeight), false);
    else dom->setStyleProperty(content, S::heightShrinkToFit.get(), U_val(true), false);
    newDialogWindow(platform, ev, window, sized.getArrayZ());
  } else {
    newDialogWindow(platform, ev, window, options);
  }
  if (!parent) window->setTopmost(true);
  double rem = 1;
  if (numberAfter(options, S::kw_remAdjustment.get(), &rem)) window->setEmToPoints(window->emToPoints() * rem);
  window->setMinMaxBoxes(false);
  window->setVisible(true);
  U_val sound = after(options, S::kw_sound.get());
  U_symbol* opening = sound.isSymbol() ? sound.getSymbolZ()
                      : has(options, S::kw_error.get()) || has(options, S::kw_warning.get())
                          ? S::errorDialogOpen.get()
                          : S::nonErrorDialogOpen.get();
  dom->playUiSound(opening, U_val());
  return windowValue;
}

int K_dialog::newDialogWindow(K_platformApi* platform, U_evaluator* ev, K_windowApi* window, const U_array* options) {
  if (!window) return 1;
  U_array* handle = ev ? ev->lookupArray(S::translationTableHandle_.get()) : nullptr;
  if (U_symbol* language = translationHandleLanguage(handle)) window->setLanguage(language);
  if (const char16_t* title = textAfter(options, S::kw_title.get())) window->setTitle(localizeInContext(ev, title));
  U_val monitors(false, layoutMonitorRect(platform, ev, true));
  U_array* monitor = monitors.getArrayZ()->arrayAtIndexZ(0);
  if (!monitor) return Ok;
  const double mx = monitor->doubleAtIndex(0), my = monitor->doubleAtIndex(1);
  const double mw = monitor->doubleAtIndex(2), mh = monitor->doubleAtIndex(3);
  double dpi = 96;
  double screen = 0;
  if (platform && platform->screenDpi(&screen) == Ok && screen > 0) dpi = screen;
  double width = std::min(dpi * kDefaultWidthPoints / 72, 0.95 * mw);
  double height = std::min(dpi * kDefaultHeightPoints / 72, 0.95 * mh);
  numberAfter(options, S::kw_width.get(), &width);
  numberAfter(options, S::kw_height.get(), &height);
  double points = 0;
  if (numberAfter(options, S::kw_widthPoints.get(), &points)) width = points * dpi / 72;
  if (numberAfter(options, S::kw_heightPoints.get(), &points)) height = points * dpi / 72;
  // Never left of the monitor's own left edge: a monitor left of the main
  // one has negative coordinates.
  double x = std::max(mx + (mw - width) * 0.5, mx);
  double y = my + std::max((mh - height) * 0.5, 30.0);
  double givenX = 0, givenY = 0;
  if (numberAfter(options, S::kw_x.get(), &givenX) && numberAfter(options, S::kw_y.get(), &givenY)) {
    x = givenX;
    y = givenY;
  }
  window->setClientPos(glm::dvec2(x, y));
  window->setClientRect(glm::dvec2(width, height));
  return Ok;
}

int K_dialog::setProgressDialogFraction(U_evaluator*, const U_val& windowValue, double fraction) {
  K_domApi* dom = dialogDom(windowValue);
  U_map* bar = dom ? dom->findNodeWithClass(nullptr, S::k_progress.get()) : nullptr;
  U_map* filled = bar ? nodeFirstChild(bar) : nullptr;
  if (!filled) return 1;
  dom->setStyleProperty(filled, S::widthFraction.get(), U_val(fraction), true);
  dom->invalidate();
  return Ok;
}

int K_dialog::setProgressDialogMessages(U_evaluator* ev, const U_val& windowValue, const char16_t* big,
                                        const char16_t* small) {
  K_domApi* dom = dialogDom(windowValue);
  U_map* bigLine = dom ? dom->findNodeWithClass(nullptr, S::k_messageBig.get()) : nullptr;
  U_map* smallLine = dom ? dom->findNodeWithClass(nullptr, S::k_messageSmall.get()) : nullptr;
  if (!bigLine || !smallLine || !nodeFirstChild(bigLine) || !nodeFirstChild(smallLine)) return 1;
  const char16_t* bigText = big ? localizeInContext(ev, U::internString(big)) : u"";
  replaceFirstChildText(dom, bigLine, U_val::newText(bigText));
  replaceFirstChildText(dom, smallLine, U_val::newText(small ? small : u""));
  dom->invalidate();
  return Ok;
}

int K_dialog::dialogResult(U_evaluator*, const U_val& windowValue, U_val* out) {
  K_windowApi* window = windowValue.isMap()
                            ? static_cast<K_windowApi*>(U::apiFromObjectMap(windowValue.getMapZ(), S::windowApi.get()))
                            : nullptr;
  if (!window || !out) return 1;
  if (!window->closed()) {
    K_domApi* dom = K_windowApi::innermostDom(window);
    U_map* cancel = dom ? dom->findNodeWithClass(nullptr, S::k_cancel.get()) : nullptr;
    if (!cancel || !nodeHasClass(cancel, S::applied.get())) return 1;
  }
  *out = U_val(S::cancel.get());
  return Ok;
}

int K_dialog::setSpanTextTranslated(U_evaluator* ev, K_domApi* dom, U_map* element, const U_val& text) {
  const char16_t* phrase = K_string::scriptText(text);
  U_map* span = element ? nodeFirstChild(element) : nullptr;
  if (!dom || !phrase || !span || !nodeFirstChild(span)) return 1;
  return replaceFirstChildText(dom, span, U_val::newText(localizeInContext(ev, phrase)));
}

int K_dialog::setSpanTextOfClass(K_domApi* dom, U_symbol* cls, const char16_t* text) {
  U_map* element = dom ? dom->findNodeWithClass(nullptr, cls) : nullptr;
  U_map* span = element ? nodeFirstChild(element) : nullptr;
  if (!span || nodeTag(span) != S::span.get()) return 1;
  U_val value = U_val::newText(text ? text : u"");
  U_map* old = nodeFirstChild(span);
  if (old && nodeTag(old) == S::tx_hash_hash_text.get()) return replaceFirstChildText(dom, span, value);
  U_map* node = dom->newTextNode(value);
  int status = dom->appendChild(span, node);
  K_domApi::releaseNode(&node);
  return status;
}

int K_dialog::playUiSound(U_evaluator* ev, U_symbol* sound, const U_val& argument) {
  K_uiSoundPlayerApi* player = soundPlayer(ev);
  return player ? player->playUiSound(sound, argument) : 1;
}

int K_dialog::setUiSoundsDisabled(U_evaluator* ev, bool disabled) {
  K_uiSoundPlayerApi* player = soundPlayer(ev);
  return player ? player->setUiSoundsDisabled(disabled) : 1;
}

bool K_dialog::uiSoundsDisabled(U_evaluator* ev) {
  K_uiSoundPlayerApi* player = soundPlayer(ev);
  return player && player->uiSoundsDisabled();
}
