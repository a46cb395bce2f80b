// An application with real effect collections (and, through the factory
// table, real shows and sessions) for the collections' tests: the id
// counters start afresh, the platform reads the application folder's files,
// and helpers reach the part commands as scripts call them.
#pragma once

#include <catch.hpp>

#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/collections/vey_collections_install.h"
#include "app/collections/vey_effect_collection.h"
#include "app/collections/vey_parts_registry.h"
#include "app/core/vey_app_factories.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "app_windows_fixture.h"
#include "k/api/k_capability_apis.h"
#include "k/files/k_file.h"
#include "k/platform/k_folders.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace collectionsTest {

// The real collections in the factory table while the scope lasts, the id
// counters at their start values.
struct CollectionFactoryScope {
  CollectionFactoryScope() {
    Vey_effectCollections::install(Vey_appFactories::installed());
    Vey_effectCollection::setNextIdOfKind(Vey_auxParts::KindEffectsFile, Vey_auxParts::kFirstEffectsFileId);
    Vey_effectCollection::setNextIdOfKind(Vey_auxParts::KindNetworkInventory, Vey_auxParts::kFirstNetworkInventoryId);
  }
  ~CollectionFactoryScope() { Vey_appFactories::installed() = Vey_appFactories(); }
};

inline U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }
inline bool isOk(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::ok.get(); }
inline bool isError(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::error.get(); }

inline Vey_editSession* sessionOf(Vey_auxParts* collection) {
  return collection ? dynamic_cast<Vey_editSession*>(collection->editSession()) : nullptr;
}
inline Vey_editSession* sessionOf(Vey_editSessionApi* session) { return dynamic_cast<Vey_editSession*>(session); }

inline U_array* rowsOf(Vey_editSessionApi* session) { return session->table()->rowStore()->rows(); }

// A part row of the given number and description.
inline U_val part(const char16_t* number, const char16_t* description) {
  return U_val::newMap(
      {S::partNumber, U_val(sym(number)), S::description, U_val(sym(description)), S::partType, U_val(S::shell.get())});
}

// A headless platform that reads the application folder's files (the
// effect vocabulary, the generic effects).
class FilesPlatform : public appWindowsTest::WindowsPlatform {
 public:
  std::u16string folder = U_string::fromUtf8String(K_folders::applicationFolder());
  const char16_t* appDirectoryPath() override { return folder.c_str(); }
  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override {
    return K_platformApi::newReadBinaryFile(outBytes, outLength, pathname);
  }
};

// A windowless application on the files platform with a command queue.
struct FilesApp {
  FilesPlatform* platform = new FilesPlatform();
  U_evaluator ev;
  U_array* queue = new U_array();
  U_val scriptObject;
  Vey_app* app = nullptr;
  FilesApp() {
    ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform))), false);
    ev.setVariable(S::commandQueue_.get(), U_val(true, queue), false);
    U_val args = U::read(u"[noWindow]");
    scriptObject = Vey_app::createAndRegister(platform, &ev, args.getArrayZ());
    void* object = nullptr;
    if (scriptObject.isMap() &&
        U_map::getObjectPointerOfType(scriptObject.getMapZ(), S::corvelApp.get(), &object) == Ok)
      app = static_cast<Vey_app*>(object);
  }
  ~FilesApp() {
    ev.setVariable(S::corvel_.get(), U_val(), false);
    scriptObject = U_val();
    ev.setVariable(S::commandQueue_.get(), U_val(), false);
    U_array::release(queue);
    K_platformApi* p = platform;
    K_platformApi::releasePlatform(&p);
  }
  FilesApp(const FilesApp&) = delete;
  FilesApp& operator=(const FilesApp&) = delete;
  template <class Api>
  Api* api(const char16_t* name) {
    return static_cast<Api*>(app->queryInterface(U::internSymbol(name), app->scriptObjectMap(), app));
  }
};

// The application made with the real collections; the command queue the
// application queues into is the fixture's queue.
struct CollectionsFixture {
  CollectionFactoryScope factories;
  FilesApp base;
  Vey_app* app = base.app;
  Vey_partsRegistry* registry = base.app->collections()->partsRegistry();

  Vey_auxParts* generic() { return app->collections()->genericEffects(); }
  Vey_auxParts* mine() { return app->collections()->myEffects(); }
  Vey_auxParts* byId(int32_t id) { return registry->partsCollectionById(id); }

  int32_t newFile(bool select = true) {
    int32_t id = 0;
    REQUIRE(registry->newPartsCollection(select, &id, false, false) == Ok);
    return id;
  }
  int32_t newInventory(bool ownCompany, bool master) {
    int32_t id = 0;
    REQUIRE(registry->newPartsCollection(false, &id, true, true) == Ok);
    byId(id)->setInventoryFlags(ownCompany, master);
    return id;
  }
  // Adds (or updates) a part of the collection as the parts window does.
  void put(Vey_auxParts* collection, const char16_t* number, const char16_t* description) {
    U_val row = part(number, description);
    REQUIRE(sessionOf(collection)->addPart(row.getMapZ(), false, true) == Ok);
  }
  Vey_show* newShow() {
    U_val rest = U::read(u"[]");
    REQUIRE(base.api<K_newShowApi>(u"newShowApi")->newShowForScript(rest.getArrayZ()).isInt());
    return app->activeShow();
  }
  void putOwn(Vey_show* show, const char16_t* number, const char16_t* description) {
    U_val row = part(number, description);
    REQUIRE(show->parts().addToPerShowParts(row.getMapZ(), false, true) == Ok);
  }
  // The queued commands' verbs, and the queue emptied.
  std::vector<U_val> commands() {
    std::vector<U_val> out;
    for (uint32_t i = 0; i < base.queue->length(); ++i) out.push_back(base.queue->valAtIndex(i));
    return out;
  }
  void clearQueue() { base.queue->setLength(0); }
  static std::string verbOf(const U_val& command) {
    U_array* a = command.isArray() ? command.getArrayZ() : nullptr;
    return a && a->length() > 0 && a->valAtIndex(0).isSymbol() ? u8(a->symbolAtIndexZ(0)->name_) : "";
  }
  // Element i of the command, unquoted ([quote x] gives x).
  static U_val argOf(const U_val& command, uint32_t i) {
    U_val v = command.getArrayZ()->valAtIndex(i);
    if (v.isArray() && v.getArrayZ()->length() == 2 && v.getArrayZ()->valAtIndex(0).isSymbol() &&
        v.getArrayZ()->symbolAtIndexZ(0) == S::quote.get())
      return v.getArrayZ()->valAtIndex(1);
    return v;
  }

  // The part commands as scripts call them (the arguments after corvel_).
  U_val addPart(const char16_t* rest) {
    U_val args = U::read(rest);
    U_evaluator ev;
    base.api<K_addPartApi>(u"addPartApi")->addPartForScript(&ev, args.getArrayZ());
    U_val out;
    ev.getValue(&out);
    return out;
  }
  U_val addPart(const U_val& args) {
    U_evaluator ev;
    base.api<K_addPartApi>(u"addPartApi")->addPartForScript(&ev, args.getArrayZ());
    U_val out;
    ev.getValue(&out);
    return out;
  }
  U_val addToPerShowParts(const char16_t* rest) {
    U_val args = U::read(rest);
    return base.api<K_addToPerShowPartsApi>(u"addToPerShowPartsApi")->addToPerShowPartsForScript(args.getArrayZ());
  }
  U_val replacePart(const U_val& args) {
    return base.api<K_replacePartApi>(u"replacePartApi")->replacePartForScript(args.getArrayZ());
  }
  U_val selectParts(int32_t id) { return base.api<K_selectPartsApi>(u"selectPartsApi")->selectPartsForScript(id); }
  U_val chooserSelect(int32_t id) {
    return base.api<K_effectChooserSelectPartsApi>(u"effectChooserSelectPartsApi")
        ->effectChooserSelectPartsForScript(id);
  }
};

}  // namespace collectionsTest
