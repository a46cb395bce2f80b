// The script start-up of the application main.
#include "app/application/startup/vey_script_startup.h"

#include "app/core/vey_entry_builtins.h"
#include "app/core/vey_gui_services.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/files/k_file_text.h"
#include "k/files/k_file_val_provider.h"
#include "k/platform/k_event_bus.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The keys in the order the settings show them; the account's user name
// and password have no built-in value.
constexpr char16_t kDefaultStationPrefs[] =
    u"{[language en] [distanceUnitsMetric true] [moduleType cobra18r2] [username undefined] [password undefined] "
    u"[emToPoints 10]}";

constexpr double kEmToPointsWhenMissing = 5.0;

// The interface's message texts ("||" marks a text for translation).
struct MessageText {
  U_symbolConstant& name;
  const char16_t* text;
};
const MessageText kMessageTexts[] = {
    {S::pleaseCreateShow_, u"||Please create a show and try again."},
    {S::pleaseSelectEvents_,
     u"||Please select events in the show and try again.\nYou can select rows in the script window by clicking in "
     u"the row number column.\nYou can also select events by clicking on them in the timeline or design view."},
    {S::eventIsNotAGroup_, u"||Event is not a group."},
    {S::groupNamesCannotContain_, u"||Group names cannot contain special characters."},
    {S::pleaseSelectMultipleEvents_, u"||Please select multiple events in the show and try again."},
    {S::pleaseSelectOneOrMorePositions_, u"||Please select one or more positions and try again."},
};

// The characters group and position names may not hold; symbol arrays of
// restricted names refuse the at sign as well.
constexpr char16_t kBadRestrictedSymbolArrayCharacters[] = u" \"\\()<>#[],.'`{}|@";
constexpr char16_t kBadSymbolArrayCharacters[] = u" \"\\()<>#[],.'`{}|";
static_assert(sizeof kBadRestrictedSymbolArrayCharacters / sizeof(char16_t) == 18 + 1);
static_assert(sizeof kBadSymbolArrayCharacters / sizeof(char16_t) == 17 + 1);

// Whether the file's whole text is one value: a file saved half way, or
// with a value and something after it, is not evaluated.
bool readsAsOneValue(K_platformApi& platform, const char16_t* relative, U_val* reason) {
  char16_t* pathname = K_pathname::newAppRelativePathname(platform, relative);
  char16_t* text = pathname ? K_fileText::newTextFromFile(platform, pathname, 0) : nullptr;
  delete[] pathname;
  if (!text) {
    *reason = U_val(u"the file cannot be read");
    return false;
  }
  U_val value;
  bool trailing = false;
  int status = U::readStatus(text, &value, &trailing);
  delete[] text;
  if (status != Ok) {
    *reason = U_val(u"the file does not read as a value");
    return false;
  }
  if (trailing) {
    *reason = U_val(u"the file holds more than one value");
    return false;
  }
  return true;
}

void evaluateScriptFunctions(U_evaluator* evaluator, K_platformApi* platform) {
  // The line below, not the provider's, says that the file does not parse.
  U_val value = K_fileProviders::getFileProviderValue(*platform, Vey::kScriptFunctionsFile,
                                                      K_fileProviders::ParseFailures::readerTells);
  U_val reason;
  if (!readsAsOneValue(*platform, Vey::kScriptFunctionsFile, &reason) || value.isUndefined()) {
    if (reason.isUndefined()) reason = U_val(u"the file does not read as a value");
    U_LOG(u"apply_script_functions(): ~p not evaluated: ~p; the earlier definitions stay",
          U_val(Vey::kScriptFunctionsFile), reason);
    return;
  }
  U_val result;
  U_val error;
  evaluator->evaluateReportingError(&result, value, &error);
  if (error.isDefined())
    U_LOG(u"apply_script_functions(): evaluating ~p failed: ~p", U_val(Vey::kScriptFunctionsFile), error);
}

}  // namespace

U_val Vey::newDefaultStationPrefs() { return U::read(kDefaultStationPrefs); }

double Vey::emToPointsOf(const U_val& prefs) {
  double emToPoints = kEmToPointsWhenMissing;
  if (U_val::access(U_val(), prefs, U_val(S::emToPoints.get())).doublePermissive(&emToPoints) != Ok)
    return kEmToPointsWhenMissing;
  return emToPoints;
}

void Vey::apply_script_functions(U_evaluator* evaluator, K_platformApi* platform) {
  U_LOG(u"apply_script_functions() evt: ~p", U_val());
  if (!evaluator || !platform) return;
  evaluateScriptFunctions(evaluator, platform);
  std::shared_ptr<int32_t> subject = platform->fileChangeSubject(kScriptFunctionsFile);
  // The evaluator and the platform outlive the binding that keeps the
  // listener: both go only after the evaluator's environment is dropped.
  U_val registration =
      platform->eventBus()->listen(subject, S::change.get(), [evaluator, platform](const U_val& event) {
        U_LOG(u"apply_script_functions() evt: ~p", event);
        evaluateScriptFunctions(evaluator, platform);
      });
  evaluator->setVariable(S::apply_script_functions_listener.get(), registration, false);
}

int Vey::init_script_globals(U_evaluator* evaluator, K_platformApi* platform, bool guiMode,
                             Vey_guiServices** services) {
  installPlatformScriptFunctions(evaluator, platform);
  Vey_guiServices* made = new Vey_guiServices(evaluator, platform);
  if (services) *services = made;
  evaluator->setVariable(S::internalCorvelGuiServices.get(), U_val(static_cast<void*>(made)), false);
  U_array* queue = evaluator->lookupArray(S::commandQueue_.get());
  U_val prefs = newDefaultStationPrefs();
  evaluator->setVariable(S::stationPrefs_.get(), prefs, false);
  evaluator->setVariable(S::emToPoints_.get(), U_val(emToPointsOf(prefs)), false);
  if (guiMode && queue) queue->push(U::read(u"[progn [corvel]]"));
  for (const MessageText& m : kMessageTexts) evaluator->setVariable(m.name.get(), U_val(m.text), false);
  evaluator->setVariable(S::badRestrictedSymbolArrayCharacters_.get(), U_val(kBadRestrictedSymbolArrayCharacters),
                         false);
  evaluator->setVariable(S::badSymbolArrayCharacters_.get(), U_val(kBadSymbolArrayCharacters), false);
  Vey_entryBuiltins::defineAll(evaluator);
  apply_script_functions(evaluator, platform);
  return 0;
}
