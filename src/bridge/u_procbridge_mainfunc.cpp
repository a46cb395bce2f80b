// The bridge's run: command line, request, dispatch, answer. Every way out
// logs one line that ends in its exit code.
#include "bridge/u_procbridge_mainfunc.h"

#include <string>

#include "bridge/u_procbridge_args.h"
#include "bridge/u_procbridge_exchange.h"
#include "bridge/u_procbridge_operations.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

// [answer path, function, arguments] with a text, a symbol and an array.
bool isRequest(const U_val& request, std::u16string* answerPath) {
  // A text array also answers isArray, so isString is tested too; otherwise a text of three
  // characters would pass the length test. The length comes before the indexing. answerPath may be
  // filled even when a later test fails, so it counts only when the result is true.
  return request.isArray() && !request.getArrayZ()->isString() && request.length() == 3 &&
         U_procbridge::textArgument(request[0], answerPath) && request[1].isSymbol() && request[2].isArray() &&
         !request[2].getArrayZ()->isString();
}

}  // namespace

int U_procbridge::mainfunc(int argc, const char* const* argv) {
  U_LOG(u"u_procbridge_main mainfunc argc ~p", U_val(argc));
  for (int i = 0; i < argc; ++i) {
    // A null argv entry is logged as an empty text. This loop runs before the count is checked, so
    // the log shows the arguments of a wrong call too.
    std::u16string argument = U_string::fromUtf8String(argv[i] ? argv[i] : "");
    U_LOG(u"u_procbridge_main argv[~p] ~p", U_val(i), U_val(argument.c_str()));
  }
  if (argc != 2) {
    U_LOG(u"argc != 2, return 100");
    return ExitUsage;
  }
  std::string requestPath = argv[1];
  U_val request;
  if (int code = readRequest(requestPath, &request)) return code;

  std::u16string answerText;
  std::string answerPath;
  if (!isRequest(request, &answerText)) {
    U_LOG(u"input is not [output path, func_to_run, func_args], return 105");
    return ExitBadRequest;
  }
  if (!utf8Path(answerText, &answerPath)) {
    U_LOG(u"output path is not valid text, return 106");
    return ExitAnswerFile;
  }
  // The answer path is settled before the operation runs, so a bad one costs no database work. A
  // file that appears there in the meantime is still caught, because writeAnswer creates its file
  // as new.
  if (int code = checkAnswerPath(answerPath, requestPath)) return code;

  U_symbol* function = request[1].getSymbolZ();
  U_val args = request[2];
  U_val result;
  // Functions are told apart by symbol pointer, not by spelling, which relies on each name having
  // a single symbol object.
  if (function == S::newMdbTableCsv.get()) {
    if (newMdbTableCsv_impl(args, &result) != 0) {
      U_LOG(u"ERROR: newMdbTableCsv_impl failed, return 102");
      return ExitTableRead;
    }
  } else if (function == S::mdbInsertRows.get()) {
    if (mdbInsertRows_impl(args) != 0) {
      U_LOG(u"ERROR: mdbInsertRows_impl failed, return 103");
      return ExitInsertRows;
    }
    result = U_val(S::ok.get());
  } else {
    U_LOG(u"ERROR: unknown func_to_run ~p, return 104", request[1]);
    return ExitUnknownFunction;
  }

  U_LOG(u"processing complete, write output file");
  if (int code = writeAnswer(answerPath, result)) return code;
  U_LOG(u"all done, return 0");
  return ExitDone;
}
