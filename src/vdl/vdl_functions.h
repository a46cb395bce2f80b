// Vdl_functions: free-standing text functions of the description normaliser
// that answer questions about a description (does it look Polish, does it
// speak of shapes, is this a firing-pattern code) and make in-place rewrites
// that need a word-by-word view of it. They take 0-terminated UTF-16 text (or
// a buffer and a count of units), never allocate a result and never write
// past the text they were given.
#pragma once

#include <cstddef>

namespace Vdl_functions {

// "c/" and a "/c" or "/w" that ends a word are written "w/", the form the
// normaliser later reads as the word "wi". The scan stops at the first "row"
// (any case) that starts the text or follows a blank: the row part is never
// touched. 0 when something changed, 1 when nothing did.
int convertCSlashAndSlashCAndSlashWToWSlash(char16_t* text);
// The first three units, lower-cased, are a firing-pattern code.
bool isFiringPatternCode(const char16_t* text);
// a to k, n to r and u: the letters that label a row's tubes (l, m, s, t and
// v to z read as words of their own).
bool isTubeLabelLetter(char16_t c);
// l, m, s, t, v, w, x and z in either case, and c and d unless
// cAndDAreLabels: letters that never label a part of a description.
bool isNotTubeLabelLetter(char16_t c, bool cAndDAreLabels);
// "v", "w", "z", and "x" unless excludeX: letters that standing alone can
// only name a shape. Upper case never counts.
bool isShapeOnlyLetter(char16_t c, bool excludeX);
// The text (case counting) holds one of a few letter groups typical of Polish.
bool mightBePolish(const char16_t* text);
// The lower-cased text holds a word that introduces a shape, where a lone
// letter may name the shape rather than be a word of its own.
bool mightContainSingletonLetterInShapePhrase(const char16_t* text);
// Over the first count units, read as tokens separated by blanks, tabs, line
// feeds and the separator units: an ASCII letter that is a token of its own,
// is not one of the exceptions, and does not follow a number (the nearest
// unit before it that is no separator is not a digit) becomes the
// replacement. 0 when at least one letter was replaced, else 1. Separators
// and exceptions may be null.
int replaceSingletonAsciiLettersNotFollowingDigits(char16_t* buffer, size_t count, char16_t replacement,
                                                   const char16_t* separators, const char16_t* exceptions);
// Over the first count units, tokens as above: where a one-letter token (an
// ASCII letter, no exception) is directly followed by the target unit and the
// target by the word (given in lower case, compared ASCII-caselessly, lying
// wholly within the count), the target becomes the replacement. 0 when at
// least one was replaced, else 1.
int replaceWcharBetweenSingleLetterNotFollowingDigitsAndCaseInsensitiveWord(char16_t* buffer, size_t count,
                                                                            char16_t target, char16_t replacement,
                                                                            const char16_t* separators,
                                                                            const char16_t* exceptions,
                                                                            const char16_t* word);

// Whether the first length units (units past it read as 0) form a row's
// tube labels in the compact row form: labels, optionally "/" and a
// firing-pattern code, a code and "/" and a number, or a number, optionally
// ending in "*" ("aaa", "aaa/fnt*", "aaa/fnt/2.5", "aaa/2.0"); or a delay
// number "/" labels ("2/aaa"); or delay and caliber ("2/2in/aaa",
// "2/2/aaa"). Labels are the letters of declaredLabels (may be null) and a
// up to the componentCount-th letter. A run of labels shorter than
// minimumRun is refused unless it ends in "*". True with *run the length of
// the label run, else false with *run -1.
bool scanRowDescriptionWord(const char16_t* text, size_t length, const char16_t* declaredLabels, int minimumRun,
                            int componentCount, int* run);

// Built-in self-tests (vdl_functions_self_tests.cpp).
int testConvertCSlashAndSlashCAndSlashWToWSlash();
int testMightContainSingletonLetterInShapePhrase();
int testReplaceSingletonAsciiLettersNotFollowingDigits();
int testReplaceWcharBetweenSingleLetterNotFollowingDigitsAndCaseInsensitiveWord();

}  // namespace Vdl_functions
