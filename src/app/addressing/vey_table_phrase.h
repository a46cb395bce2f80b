// The table phrase: the one line that says what a table shows and how the
// script is addressed. It holds a filter, then "//" and the clauses, each a
// name, "( ", its contents and " )": sort, editgroup, then the addressing
// clauses pin, slat, module and rck. The filter and the sort are the table's
// to read, the addressing clauses the addresser's; this file only takes a
// phrase apart and puts one together, so that what the filter bar writes,
// blueprints store and the addresser reads split the same way.
//
// Texts given as null or empty are absent. Every search is for the first
// occurrence, case-sensitive, and every split runs in time linear in the
// phrase's length, whatever the phrase holds.
#pragma once

#include "u/value/u_val.h"

// 0; *outContents (when asked for) a new text: the trimmed contents of the
// first clause of that name (an occurrence not touching an ASCII letter on
// either side), or the empty text when there is none or it has no ")". The
// contents start one character after the name, where "(" should be.
int extractPhraseClause(const char16_t* text, const char16_t* name, U_array** outContents);

// 0; each output asked for is a new text. The filter is trimmed when the
// phrase has clauses; the head is the phrase without its addressing clauses.
int splitFilterBarPhrase(const char16_t* phrase, U_array** outSort, U_array** outFilter, U_array** outEditGroup,
                         U_array** outPin, U_array** outSlat, U_array** outModule, U_array** outRck, U_array** outHead);
int splitFilterSortEditGroup(const char16_t* phrase, U_array** outSort, U_array** outFilter, U_array** outEditGroup);

// A new phrase of the parts: "F //sort( S ) editgroup( E )" without
// addressing clauses, "F // sort( S ) editgroup( E ) pin( P ) slat( L )
// module( M ) rck( R )" with them, "sort( S ) // pin( P )" without a filter,
// the filter alone (or the empty text) with nothing else.
U_array* newFilterBarPhrase(const char16_t* filter, const char16_t* sort, const char16_t* editGroup,
                            const char16_t* pin, const char16_t* slat, const char16_t* module, const char16_t* rck);

// A new phrase: the head (with " //" added when it has no "//") followed by
// each addressing clause given, two blanks before each ("F // sort( S )  pin(
// P )"); a copy of the head when no clause is given.
U_array* formatAddressingClauses(const char16_t* head, const char16_t* pin, const char16_t* slat,
                                 const char16_t* module, const char16_t* rck);
