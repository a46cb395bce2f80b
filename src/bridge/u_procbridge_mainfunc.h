// The bridge's program logic: one request read from the file named on the
// command line, one operation, one answer file written beside the request.
// The exit code tells the launcher what happened; only 0 comes with an answer.
#pragma once

namespace U_procbridge {

enum ExitCode : int {
  ExitDone = 0,
  ExitUsage = 100,
  ExitRequestFile = 101,
  ExitTableRead = 102,
  ExitInsertRows = 103,
  ExitUnknownFunction = 104,
  ExitBadRequest = 105,
  ExitAnswerFile = 106,
};

// argv[1] is the request file's path; the arguments are UTF-8 (they reach the
// file system as given and the log as UTF-16). Returns the exit code.
int mainfunc(int argc, const char* const* argv);

}  // namespace U_procbridge
