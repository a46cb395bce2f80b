// K_filterBarLayout: the selector tokens of a table window's filter bar. A
// selector is a value list of a column that can choose values
// ("position(all)", "position ( p1 p2 )"); each one in the filter text shows
// beside the filter input as a clickable token naming the column and the
// values chosen. A press on a token opens its menu, whose context type is
// the column key, "##" and the token's values text ("position##all").
//
// The layout object lives in the filter group of one window's document: it
// makes its token nodes there (in a span of class filterTokens after the
// filter input), lays them out in the width share it is given, and takes
// them out of the document when it goes. While no token shows it leaves the
// filter input's width alone. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "u/value/u_val.h"

class K_domApi;
class K_table;

class K_filterBarLayout {
 public:
  // The nodes are borrowed: the window's document keeps them; the script
  // object is the one whose handleDomEvent the tokens' presses reach.
  K_filterBarLayout(U_map* scriptObject, U_map* filterGroup, U_map* filterInput, int kind, K_domApi* dom);
  ~K_filterBarLayout();
  K_filterBarLayout(const K_filterBarLayout&) = delete;
  K_filterBarLayout& operator=(const K_filterBarLayout&) = delete;

  // Lays out the tokens ([[columnKey valuesText] ...]) in the share of the
  // filter group's width. The token whose menu is open (its context type;
  // null for none) carries the class beingChanged. A column is named by its
  // display name (displayNames parallel to columnKeys), else by its key.
  // Nodes change only where the tokens, names, open menu or share changed.
  int layout(double share, U_array* tokens, U_symbol* openContextType, U_array* columnKeys, U_array* displayNames);

  uint32_t numTokenNodes() const { return uint32_t(tokens_.size()); }
  // Borrowed; null past the end.
  U_map* tokenNode(uint32_t i) const;
  U_symbol* contextType(uint32_t i) const;
  // The context type of a token node; null for any other node.
  U_symbol* contextTypeOfNode(U_map* node) const;
  // The text a token shows ("Position: all").
  std::u16string tokenText(uint32_t i) const;
  int kind() const { return kind_; }

  // The selector tokens of a filter text, in the order of its terms: a new
  // array of [columnKey valuesText]; 1 (nothing made) when the table cannot
  // read the text.
  static int newSelectorTokens(U_array** out, K_table* table, const char16_t* filterText);
  // Key "##" values, interned.
  static U_symbol* tokenContextType(U_symbol* key, const char16_t* values);
  // Whether two token arrays hold the same keys and values in order.
  static bool sameTokens(const U_val& a, const U_val& b);

 private:
  struct Token {
    U_map* node = nullptr;  // owned reference
    U_symbol* contextType = nullptr;
    std::u16string text;
  };
  void clearTokens();
  void setWidth(U_map* node, double fraction);

  U_map* scriptObject_;
  U_map* filterGroup_;
  U_map* filterInput_;
  int kind_;
  K_domApi* dom_;
  U_map* container_ = nullptr;  // owned reference
  std::vector<Token> tokens_;
  U_symbol* openShown_ = nullptr;
  double shareShown_ = -1;
  // The input width this object set last (-1: it never set one).
  double inputWidthSet_ = -1;
};
