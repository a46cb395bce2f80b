// Laying out a parenthesised text (atoms, quoted texts, parentheses) into
// lines no wider than a given width, nested lists indented by a repeated
// indent text. Opening parentheses stay at line ends and closing ones stay
// with what they close.
//
// A token list is a value array of triples, one per token, laid one after the
// other: the token's start (a pointer into the text), its length in code
// units, and how many spaces follow it on the line.
#pragma once

#include "u/value/u_val.h"

namespace U_string {

// A new text array (count 1): the laid-out lines, separated by line feeds,
// without a final one. An indent takes min(maxIndentWidth, indentWidth x
// depth) columns of the line width. A null text lays out as the empty text.
U_array* prettyPrintLisp(const char16_t* text, int lineWidth, int maxIndentWidth, const char16_t* indentText,
                         int indentWidth);
// Appends to the (empty) token list the tokens from text on while their width
// with separating spaces is at most availableWidth; the token that passes it
// is still taken. Returns the position just after the last token taken.
const char16_t* tokenizeLispLine(U_array* tokens, const char16_t* text, int availableWidth);
// The sum over the tokens of length and space count.
int64_t lispTokensWidth(const U_array& tokens);
// Appends to the text the indent text level times, but no more often than
// keeps the indent within maxIndentWidth columns (one indent text counts
// indentWidth).
void appendIndent(U_array* text, int level, int maxIndentWidth, const char16_t* indentText, int indentWidth);
// Appends each token to the text, and one space after each token that has a
// space count, except after the last.
void appendLispTokens(U_array* text, const U_array& tokens);

}  // namespace U_string
