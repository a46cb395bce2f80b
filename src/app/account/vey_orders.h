// The two order requests of the maker's web service, /api1/getOrderInfos and
// /api1/updateOrder: JSON bodies carrying the account's e-mail and token,
// posted through the program's request task and awaited at once on the
// calling thread. The wait is bounded: the transfer's limits end a silent
// server's request with the network error map. And the order list a chooser
// takes from a getOrderInfos reply.
#pragma once

#include "u/script/u_task.h"
#include "u/value/u_val.h"

class K_platformApi;

namespace Vey_orders {

constexpr const char16_t* kOrderInfosPath = u"/api1/getOrderInfos";
constexpr const char16_t* kUpdateOrderPath = u"/api1/updateOrder";

// {"auth_token": ..., "email": ...} as JSON text.
U_val orderInfosBody(const U_val& authToken, const U_val& email);
// {"auth_token", "email", "orderId", "csvData"} as JSON text, csvData the
// JSON text of the rows (a string inside the object).
U_val updateOrderBody(const U_val& authToken, const U_val& email, const U_val& orderId, const U_val& rows);

// Posts the JSON text to the service path and waits for the request task:
// up to 1000 steps at a time, sleeping 10 ms through the platform between.
// Ok with the reply read as a value, or Err with the request's error map.
Result2 awaitRequest(K_platformApi* platform, const char16_t* path, const U_val& body);
Result2 getOrderInfos(K_platformApi* platform, const U_val& authToken, const U_val& email);
Result2 updateOrder(K_platformApi* platform, const U_val& authToken, const U_val& email, const U_val& orderId,
                    const U_val& rows);

// The order list under the entry (forQuotas or toUpdate) of the reply:
// Ok with it when it is an array; otherwise *list becomes an empty array and
// the answer is Err {errorMessageBig "||The server sent no orders."}.
Result2 orderListOfReply(const U_val& reply, U_symbol* entry, U_val* list);

}  // namespace Vey_orders
