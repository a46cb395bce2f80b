// The application main's own script built-ins, kept on a list of their own
// apart from the platform's table: three column formatters that receive
// their arguments as written (formatInsertButtonSpecial,
// formatQuoteArrayOfNumbers, formatQuoteSymbolLocalized), formatReference,
// and four sound commands that reach the application object through the
// map bound to corvel_ (playSound, setMasterSoundVolume, masterSoundVolume,
// makeGroupRecording), which answer error while there is no application.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class U_evaluator;
class Vey_tableCellHost;

// What the entry built-ins ask of the application object: the object
// carried by the map bound to corvel_ (of object type corvelApp) answers
// this interface to the query entryCommandsApi.
class Vey_entryCommandsApi {
 public:
  virtual U_val playSound(U_array* args) = 0;
  virtual U_val setMasterSoundVolume(U_array* args) = 0;
  virtual U_val masterSoundVolume(U_array* args) = 0;
  virtual U_val makeGroupRecording(U_array* args) = 0;
  // The icons and translations of table cells; may be null.
  virtual Vey_tableCellHost* tableCellHost() = 0;
  virtual ~Vey_entryCommandsApi() = default;
};

namespace Vey_entryBuiltins {

// One built-in: its name, its function, and whether its arguments are
// evaluated. The records link themselves at program load, in definition
// order.
struct EntryBuiltin {
  const char16_t* name;
  U_nativeFunction function;
  bool evalArgs;
  const EntryBuiltin* next = nullptr;
  EntryBuiltin(const char16_t* builtinName, U_nativeFunction builtinFunction, bool evaluatesArguments);
};
const EntryBuiltin* first();
// Binds every record in the evaluator's current environment.
void defineAll(U_evaluator* evaluator);

// The interface name the application object answers with its commands.
U_symbol* interfaceName();
// The application object behind corvel_, or null.
Vey_entryCommandsApi* application(U_evaluator* evaluator);

// The functions, for the records and the tests; each sets the evaluator's
// value.
void formatInsertButtonSpecial(U_array* args, const U_val& config, U_evaluator* ev);
void formatQuoteArrayOfNumbers(U_array* args, const U_val& config, U_evaluator* ev);
void formatQuoteSymbolLocalized(U_array* args, const U_val& config, U_evaluator* ev);
void formatReference(U_array* args, const U_val& config, U_evaluator* ev);
void playSound(U_array* args, const U_val& config, U_evaluator* ev);
void setMasterSoundVolume(U_array* args, const U_val& config, U_evaluator* ev);
void masterSoundVolume(U_array* args, const U_val& config, U_evaluator* ev);
void makeGroupRecording(U_array* args, const U_val& config, U_evaluator* ev);

}  // namespace Vey_entryBuiltins
