// A table in a laid-out headless window, for the self-tests and unit tests
// of table input: the table's element in the document's body, cells of a
// fixed height, events sent through the window's input as a platform sends
// them (points are pixels at 72 dots per inch), and the table's events
// recorded in order.
#pragma once

#include <string>
#include <vector>

#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_null_platform.h"
#include "u/value/u_val.h"

class K_nullWindow;
class K_table;
class U_evaluator;

struct K_tableTestWindow : K_callbackHandlerApi {
  // Rows of the cells' height (points), the header included; the window is
  // width points wide and holds the table's element alone. The command
  // queue (borrowed) is the table's.
  K_tableTestWindow(const char16_t* tableTemplate, const char16_t* rows, double width, double rowHeight,
                    U_array* commandQueue = nullptr);
  ~K_tableTestWindow() override;
  K_tableTestWindow(const K_tableTestWindow&) = delete;
  K_tableTestWindow& operator=(const K_tableTestWindow&) = delete;

  // Refreshes the element and lays the document out again.
  void paint();
  void press(int32_t x, int32_t y, uint32_t modifiers = 0);
  void release(int32_t x, int32_t y, uint32_t modifiers = 0);
  void rightPress(int32_t x, int32_t y, uint32_t modifiers = 0);
  void move(int32_t x, int32_t y, uint32_t buttons = 0, uint32_t modifiers = 0);
  void key(int32_t code, uint32_t modifiers = 0);
  // Each event is followed by a paint, as a window that keeps up draws;
  // characterUnpainted types as quickly as a window that has not drawn yet.
  void character(int32_t code, uint32_t modifiers = 0);
  void characterUnpainted(int32_t code, uint32_t modifiers = 0);
  // The printed events received since the last call, in order.
  std::vector<std::string> takeEvents();

  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& event) override;

  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  K_nullWindow* window = nullptr;
  U_evaluator* evaluator = nullptr;
  K_table* table = nullptr;
  U_map* element = nullptr;
  U_array* flags = nullptr;
  int32_t assemblyCount = -1, scrollPos = 0;
  std::vector<std::string> events;
  // Runs inside each event the table sends (after it is recorded).
  void (*onEvent)(K_tableTestWindow* window, const U_val& event) = nullptr;
};
