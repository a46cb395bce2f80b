// :triggerChooser: the account's orders fetched for the order chooser, and
// the chooser opened over the list the context asks for. The request is
// waited for on the user-interface thread, so the wait is bounded and serves
// the windows' messages meanwhile; a failed or late request is shown to the
// user and answered as its error map.
#include "app/account/vey_orders.h"
#include "app/appcommand/vey_app_commands.h"
#include "k/platform/k_platform_api.h"
#include "k/session/k_http_request.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The context symbol anywhere in the arguments: chooseOrderForQuotas before
// chooseOrderToUpdate; null for neither.
U_symbol* chooserContext(U_array* args) {
  bool forQuotas = false, toUpdate = false;
  for (uint32_t i = 0; args && i < args->length(); ++i) {
    U_val v = args->valAtIndex(i);
    if (!v.isSymbol()) continue;
    forQuotas = forQuotas || v.getSymbolZ() == S::chooseOrderForQuotas.get();
    toUpdate = toUpdate || v.getSymbolZ() == S::chooseOrderToUpdate.get();
  }
  if (forQuotas) return S::chooseOrderForQuotas.get();
  return toUpdate ? S::chooseOrderToUpdate.get() : nullptr;
}

// What the user is told of a failed request: the service's own big
// message when it sent one.
const char16_t* failureText(const U_val& error) {
  if (error.isSymbol() && error.getSymbolZ() == U::internSymbol(u"timeout"))
    return u"||The order service did not answer in time. Please try again later.";
  U_val big = error.isMap() ? error.getMapZ()->valAtKey(S::errorMessageBig.get()) : U_val();
  const char16_t* text = big.isDefined() ? big.getWcsPermissive() : nullptr;
  return text && text[0] ? text : u"||The orders could not be fetched.";
}

}  // namespace

Result2 Vey_appCommands::fetchOrderInfos() {
  K_platformApi* platform = host_->platform();
  U_val request = U_val::newMap({U_val(S::corvel_api_url.get()), U_val::newText(Vey_orders::kOrderInfosPath),
                                 U_val(S::postdata.get()),
                                 Vey_orders::orderInfosBody(host_->currentAuthToken(), host_->currentUsername())});
  std::shared_ptr<U_task> task = K_httpRequest::createHttpRequest(request);
  std::function<void(int)> serveWindows;
  if (platform) serveWindows = [platform](int milliseconds) { platform->waitForMessages(milliseconds); };
  return U::waitForTask(task, orderRequestSeconds_, serveWindows);
}

U_val Vey_appCommands::triggerChooser(U_array* args) {
  U_symbol* context = chooserContext(args);
  if (!context) return Result2::Ok(U_val()).toVal();
  const bool forQuotas = context == S::chooseOrderForQuotas.get();
  U_LOG(forQuotas ? u"choose order for quotas!" : u"choose order for update!");
  Result2 reply = fetchOrderInfos();
  if (!reply.isOk()) {
    U_val map = reply.toVal();
    U_LOG(u"chooser result: ~p", map);
    host_->showMessage(failureText(reply.errValue()));
    return map;
  }
  // A reply without the list opens the chooser empty.
  U_val list;
  Vey_orders::orderListOfReply(reply.okValue(), forQuotas ? S::forQuotas.get() : S::toUpdate.get(), &list);
  host_->setOrderList(list);
  host_->openChooser(context, U_val::newText(u""));
  return Result2::Ok(U_val()).toVal();
}
