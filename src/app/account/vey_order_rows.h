// The order chooser's rows: the orders of the list the web service sent,
// filtered by the text typed into the chooser, sorted by order id and cut to
// the window the chooser shows, below the header row of five titles. And the
// order chooser's row source: the order list with its generation and what
// the last build was made for, so that a repeated callback changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "u/value/u_val.h"

namespace Vey_orderRows {

// At most this many code units of the filter and of an order's joined values
// take part in filtering.
constexpr uint32_t kMaxFilterUnits = 2000;

// Appends the header row: "||Order ID", "||Customer", "||Order Date",
// "||Location", "||Status", each translated through the table when there is
// one.
void appendHeaderRow(U_array* rows, U_map* translationTable);
// The orders (maps) of the list that pass the filter and their orderId
// values, both in list order. An order passes a blank filter (only tabs,
// line feeds and spaces, or nothing), or one that occurs, lower-cased, in the
// display forms of its values joined by "##" and lower-cased. Orders without
// orderId never pass.
void filterOrders(const U_array* list, const char16_t* filter, U_val* orders, U_val* ids);
// The rows of five texts of the passing orders at sorted places scroll to
// scroll + rowCount - 2 (the header takes a line), sorted by the names of
// their orderId symbols code unit by code unit (anything but a symbol as the
// empty name), and the ids of all passing orders in that order; *counter
// ends at the number of passing orders. Nothing, and a counter of 0, when
// scroll + rowCount - 1 is 0 or less.
void formattedOrderRows(const U_array* list, int32_t scroll, int32_t rowCount, const char16_t* filter, int32_t* counter,
                        U_val* rows, U_val* ids);

}  // namespace Vey_orderRows

class Vey_orderChooserRows {
 public:
  // A new list (an array of order maps, or anything else for none): its
  // generation is 0.
  void setOrderList(const U_val& list);
  const U_val& orderList() const { return orderList_; }
  int32_t generation() const { return generation_; }

  // The chooser's testAndUpdateFormattedRows callback for its map: reads
  // generation, scrollPosY, rectY and customFilterString, and unless the
  // rows the chooser holds are up to date (the same open order chooser, the
  // same generation, window and filter), no show is open or there is no
  // list, writes formattedRows, assembledRowIds, generation and
  // numAssembledRows. openChooser names the open order chooser (null for
  // none): what is remembered belongs to it, and a new one starts afresh.
  void update(U_map* data, const void* openChooser, bool showOpen, U_map* translationTable);

 private:
  U_val orderList_;
  int32_t generation_ = 0;
  // What the last build was made for.
  const void* chooser_ = nullptr;
  int32_t scrollPos_ = 0;
  int32_t rowCount_ = 0;
  std::u16string filter_;
};
