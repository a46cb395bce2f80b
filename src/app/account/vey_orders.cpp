// The order requests and the order list of a reply.
#include "app/account/vey_orders.h"

#include "k/platform/k_platform_api.h"
#include "k/session/k_http_request.h"
#include "k/session/k_http_transfer.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val_build.h"

namespace {

// Longer than any request can last: each of its attempts ends within the
// transfer's total limit.
double requestWaitSeconds() {
  // The wait grows with the configured limits instead of being a fixed time. With a total of 30
  // seconds and 10 to connect it is 5 * 40 + 5 = 205 seconds.
  const K_http::Limits& limits = K_http::limits();
  return 5.0 * double(limits.totalSeconds + limits.connectSeconds) + 5.0;
}

}  // namespace

U_val Vey_orders::orderInfosBody(const U_val& authToken, const U_val& email) {
  return U::jsonified(U_val::newMap({U_val(S::auth_token.get()), authToken, U_val(S::email.get()), email}), 0);
}

U_val Vey_orders::updateOrderBody(const U_val& authToken, const U_val& email, const U_val& orderId, const U_val& rows) {
  // The rows become JSON text before they enter the map, so the outer pass quotes that text as a
  // string. Rows of [1] are sent as "csvData":"[1]", not as a nested array.
  return U::jsonified(U_val::newMap({U_val(S::auth_token.get()), authToken, U_val(S::email.get()), email,
                                     U_val(S::orderId.get()), orderId, U_val(S::csvData.get()), U::jsonified(rows, 0)}),
                      0);
}

Result2 Vey_orders::awaitRequest(K_platformApi* platform, const char16_t* path, const U_val& body) {
  U_val request = U_val::newMap({U_val(S::corvel_api_url.get()), U_val::newText(path), U_val(S::postdata.get()), body});
  std::shared_ptr<U_task> task = K_httpRequest::createHttpRequest(request);
  std::function<void(int)> sleep;
  // Without a platform the function object stays empty and is handed on that way. The lambda keeps
  // the bare pointer, so the platform must live until waitForTask returns.
  if (platform) sleep = [platform](int milliseconds) { platform->sleep(milliseconds); };
  return U::waitForTask(task, requestWaitSeconds(), sleep);
}

Result2 Vey_orders::getOrderInfos(K_platformApi* platform, const U_val& authToken, const U_val& email) {
  return awaitRequest(platform, kOrderInfosPath, orderInfosBody(authToken, email));
}

Result2 Vey_orders::updateOrder(K_platformApi* platform, const U_val& authToken, const U_val& email,
                                const U_val& orderId, const U_val& rows) {
  return awaitRequest(platform, kUpdateOrderPath, updateOrderBody(authToken, email, orderId, rows));
}

Result2 Vey_orders::orderListOfReply(const U_val& reply, U_symbol* entry, U_val* list) {
  // A reply that is not a map gives an undefined value here and so ends in the same error as a
  // missing entry.
  U_val orders = reply.isMap() ? reply.getMapZ()->valAtKey(entry) : U_val();
  // The list is written on both paths, so a caller can walk it without looking at the result
  // first.
  if (orders.isArray()) {
    *list = orders;
    return Result2::Ok(orders);
  }
  *list = U_val::newArray();
  return Result2::Err(U_val::newMap(S::errorMessageBig.get(), U_val::newText(u"||The server sent no orders.")));
}
