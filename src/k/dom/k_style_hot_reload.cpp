// Style sheets that reload when saved: a document's rules come from .kss files
// and rule arrays in order, then its head rules; each file's change event
// reloads them all. The registrations live in the root's
// data-applyHotReloadStyles, so replacing the root (or the attribute) ends
// the watching. A listener reaches its document only through the document's
// self token, and reloads only while the root still holds its
// registrations: a script that keeps the old root alive cannot make a dead
// or re-rooted document reload. A sheet that is there but does not read as
// rules (a half-saved or mistyped file) keeps the rules it last gave, with one
// log line per reload; a sheet that is gone gives none.
#include "k/dom/k_dom_api.h"
#include "k/dom/k_nob.h"
#include "k/files/k_file_val_provider.h"
#include "k/platform/k_event_bus.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

void fileRules(K_domApi* dom, const U_val& rules, int32_t* styleChangeCount) {
  if (!rules.isArray()) return;
  const U_array* list = rules.u_.array;
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_val rule = list->valAtIndex(i);
    if (rule.isArray()) dom->addStyleRule(rule.u_.array);
  }
  ++*styleChangeCount;
}

// The pathname of a text source (a wide text or a text array), else null.
const char16_t* sourcePath(const U_val& source) {
  bool isText = source.isWcs() || (source.isArray() && source.u_.array->isString());
  return isText ? source.getWcsPermissive() : nullptr;
}

// The rules each sheet of the document last gave, by its pathname; kept
// with the registrations on the root, so they go with the root.
U_map* lastGoodRules(U_map* root) {
  if (!root) return nullptr;
  U_symbol* key = U::internSymbol(u"data-lastGoodStyleRules");
  U_map* kept = root->mapAtKey(key);
  if (!kept) {
    root->setAtKey(key, U_val::newMap());
    kept = root->mapAtKey(key);
  }
  return kept;
}

// True when the sheet's file can be read, whatever it holds.
bool sheetIsThere(K_platformApi& platform, const char16_t* path) {
  char16_t* resolved = K_pathname::newAppRelativePathname(platform, path);
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  const bool there = resolved && platform.newReadBinaryFile(&bytes, &length, resolved) == Ok;
  delete[] bytes;
  delete[] resolved;
  return there;
}

// The rules of the sheet at the path: what its file reads as, or, when the
// file is there but reads as no rules, what it gave last time.
U_val sheetRules(K_platformApi& platform, U_map* kept, const char16_t* path, const U_val& source) {
  // These lines, not the provider's, say that a sheet does not parse.
  std::shared_ptr<U_valProvider> provider =
      K_fileProviders::getFileProvider(platform, path, K_fileProviders::ParseFailures::readerTells);
  U_val rules;
  provider->getValue(&rules);
  U_symbol* key = U::internSymbol(path);
  if (rules.isArray()) {
    if (kept) kept->setAtKey(key, rules);
    return rules;
  }
  U_val last = kept ? kept->valAtKey(key) : U_val();
  if (!last.isArray()) {
    if (kept) kept->setAtKey(key, U_val());
    // A provider that read its file stays clean; one that could not (the
    // sheet is missing, which it says itself) tries again on the next get.
    auto file = std::dynamic_pointer_cast<FileUvalProvider>(provider);
    if (file && !file->isDirty())
      U_LOG(u"apply_hotreload_rules(): ~p does not read as style rules; it adds none", source);
    return rules;
  }
  if (!sheetIsThere(platform, path)) {
    if (kept) kept->setAtKey(key, U_val());
    return rules;
  }
  U_LOG(u"apply_hotreload_rules(): ~p does not read as style rules; keeping its last good rules", source);
  return last;
}

}  // namespace

int K_domApi::reloadStyles(const U_val& sources, const U_val& event) {
  if (!U::runningTests) U_LOG(u"apply_hotreload_rules() evt: ~p", event);
  clearStyleRules(true);
  U_map* kept = lastGoodRules(root_);
  const U_array* list = sources.isArray() ? sources.u_.array : nullptr;
  for (uint32_t i = 0; list && i < list->length(); ++i) {
    U_val source = list->valAtIndex(i);
    if (const char16_t* path = sourcePath(source)) {
      // A missing or unreadable sheet adds nothing; it stays watched, so its
      // rules come as soon as it reads.
      if (platform_) fileRules(this, sheetRules(*platform_, kept, path, source), &styleChangeCount_);
    } else if (source.isArray()) {
      fileRules(this, source, &styleChangeCount_);
    } else {
      // Sources come from script arguments: a wrong kind is the caller's
      // mistake, not a reason to stop the program.
      U_LOG(u"apply_hotreload_rules(): skipping a style source that is neither a path nor rules: ~p", source);
    }
  }
  addStyleRulesFromKml(root_, false);
  return invalidate();
}

int K_domApi::applyHotReloadStyles(K_domApi* dom, const U_val& sources) {
  if (!dom) return 1;
  dom->reloadStyles(sources, U_val());
  K_platformApi* platform = dom->platform_;
  U_array* registrations = new U_array;
  if (!dom->selfToken_) dom->selfToken_ = std::make_shared<K_domApi*>(dom);
  std::weak_ptr<K_domApi*> token = dom->selfToken_;
  const U_array* list = sources.isArray() ? sources.u_.array : nullptr;
  for (uint32_t i = 0; platform && list && i < list->length(); ++i) {
    const char16_t* path = sourcePath(list->valAtIndex(i));
    if (!path) continue;
    // The provider's own listener must run first, so that the reload reads
    // the file's new value: the bus calls listeners in registration order.
    K_fileProviders::getFileProvider(*platform, path);
    auto listener = [token, sources, registrations](const U_val& event) {
      auto held = token.lock();
      K_domApi* target = held ? *held : nullptr;
      if (!target || !target->root_) return;
      U_array* current = target->root_->arrayAtKey(S::tx_data_dash_applyHotReloadStyles.get());
      if (current != registrations) return;
      target->reloadStyles(sources, event);
    };
    registrations->push(platform->eventBus()->listen(platform->fileChangeSubject(path), S::change.get(), listener));
  }
  U_val held(false, registrations);
  if (dom->root_) {
    dom->root_->setAtKey(S::tx_data_dash_applyHotReloadStyles.get(), held);
    ++dom->styleChangeCount_;
    dom->invalidateRenderer();
  }
  return Ok;
}
