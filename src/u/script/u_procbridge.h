// Running one function of the Access bridge program: the request goes to the
// bridge in a file, the bridge writes its answer to another, both in the
// readable text form as UTF-16LE with a terminating 0 unit.
//
// Where the bridge is: U_procbridgeOptions::bridgePath when set, else the
// environment variable CORVEL3D_PROCBRIDGE when set (tests and unusual
// installations point it at a program of their own), else procbridgeExePath.
#pragma once

#include <string>

#include "u/value/u_val.h"

struct U_procbridgeOptions {
  // The bridge program (UTF-8); empty: as described above.
  std::string bridgePath;
  // The folder for the request and answer files (UTF-8); empty: the per-user
  // temp/ folder.
  std::string tempFolder;
  // A bridge still running after this long is killed and the request fails.
  double timeoutSeconds = 300.0;
};

namespace U {

// The bridge's answer, or undefined when anything fails (each failure logs
// a line, except a request that cannot be written). Blocks until the bridge
// exits or its time runs out. Each call uses request and answer files of its
// own, removed afterwards; the answer file does not exist when the bridge
// starts, so an answer always comes from this request.
U_val runProcbridge(U_symbol* function, const U_val& argument, const U_procbridgeOptions& options = {});
// [answer path, function (undefined when null), argument].
U_val newProcbridgeRequest(const U_val& answerPath, U_symbol* function, const U_val& argument);
// The bridge's place for an executable in the folder: a folder with a path
// component "Debug" or "debug" gives ../../x86/Debug/procbridge, one with
// "Release" or "release" ../../x86/Release/procbridge, any other
// ../x86/procbridge (components are whole names: "Releases" is no match).
// Both separators are accepted in the folder path.
U_val procbridgeExePathFor(const char16_t* exeFolder);
// The file procbridge beside the running executable when there is one (the
// build puts it there), else procbridgeExePathFor the executable's folder.
U_val procbridgeExePath();

}  // namespace U

namespace U {

// The argument of the bridge function mdbInsertRows: [database path,
// statement, rows]. The rows text holds one SQL value tuple a line, such as
// ('HH:MM:SS.XX', 'Show', 32, NULL); each becomes an array of values (texts
// with '' read as one apostrophe, numbers, NULL as undefined), so that the
// bridge binds them as parameters where the statement has "%ls" and no
// text of a row is ever spliced into SQL. Empty lines are skipped. Undefined
// when a line is not such a tuple.
U_val newMdbInsertRowsArgument(const char16_t* databasePath, const char16_t* statement, const char16_t* rowsText);

}  // namespace U
