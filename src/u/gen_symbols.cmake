# Turns the vocabulary file (data/symbols.txt) into an X-macro list that
# u_symbols.h and u_symbols.cpp expand into the constants of namespace S.
# Run at build time as: cmake -DINPUT=<symbols.txt> -DOUTPUT=<list.inc> -P gen_symbols.cmake
#
# Each name becomes one line
#   U_SYMBOL(group, Kind, identifier, u"name")
# and each group header one line U_SYMBOL_GROUP(group, Kind, "label").
#
# The identifier of a constant:
#   plain name    the name itself, so code reads S::activeShowId. A name that is
#                 a C++ keyword or alternative token, or that the C, POSIX, X11
#                 or OpenGL headers declare at global scope or define as a macro
#                 (read, index, time, round, ...), plus main, min and max, takes
#                 the prefix n_ (S::n_delete, S::n_read): such a name would not
#                 compile, or would become ambiguous next to the global one as
#                 soon as a file says "using namespace S".
#   keyword       kw_ and the word after the colon (:forShow -> S::kw_forShow).
#   UI text       ui_ and the text after the two bars, mangled (below);
#                 the bare "||" is S::ui_bars.
#   other text    tx_ and the text, mangled; the empty name is S::tx_empty.
#   second constant of a name listed twice in a row: the first one's
#                 identifier with _2 appended (S::n_div and S::n_div_2).
# Mangling keeps letters and digits as they are (so case stays distinct: "||Firing
# System" and "||Firing system" give two identifiers), turns spaces into _, and
# spells each punctuation mark as a word between underscores ("||Blueprint-" is
# ui_Blueprint_dash, "<=" is tx_lt_eq); runs of _ then shrink to one and a
# trailing _ goes. Mangling is readable rather than reversible, so this script
# checks that no two names end with the same identifier and stops the build
# naming both if they would.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED INPUT OR NOT DEFINED OUTPUT)
  message(FATAL_ERROR "gen_symbols.cmake needs -DINPUT=... and -DOUTPUT=...")
endif()

# Words a plain name may not use bare (see above).
set(reserved_words
  # C++ keywords and alternative tokens
  alignas alignof and and_eq asm auto bitand bitor bool break case catch char
  char8_t char16_t char32_t class compl concept const consteval constexpr
  constinit const_cast continue co_await co_return co_yield decltype default
  delete do double dynamic_cast else enum explicit export extern false float for
  friend goto if inline int long mutable namespace new noexcept not not_eq
  nullptr operator or or_eq private protected public register reinterpret_cast
  requires return short signed sizeof static static_assert static_cast struct
  switch template this thread_local throw true try typedef typeid typename union
  unsigned using virtual void volatile wchar_t while xor xor_eq
  # declared or defined by the C, POSIX, X11 and OpenGL headers
  abs close div floor group index link pipe read round sleep time
  errno stdin stdout stderr assert NULL EOF linux unix None True False Bool
  Status Success
  # the program entry and the usual min/max macros of other platforms
  main min max)

# Words for punctuation in mangled texts; each pair is: character, word.
set(punctuation_words
  "!" bang "\"" quote "#" hash "$" dollar "%" percent "&" amp "'" apos
  "(" lparen ")" rparen "*" star "+" plus "," comma "-" dash "." dot "/" slash
  ":" colon "<" lt "=" eq ">" gt "?" query "@" at "^" caret "`" backtick
  "{" lbrace "|" bar "}" rbrace "~" tilde)

# ';', '[', ']' and '\' would upset CMake's list handling, so they travel through
# the script as control characters that cannot occur in the file.
string(ASCII 1 semi_mark)
string(ASCII 2 lbracket_mark)
string(ASCII 3 rbracket_mark)
string(ASCII 4 backslash_mark)

file(READ "${INPUT}" text)
foreach(mark IN ITEMS "${semi_mark}" "${lbracket_mark}" "${rbracket_mark}" "${backslash_mark}" "\t")
  string(FIND "${text}" "${mark}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${INPUT}: control characters are not allowed in names")
  endif()
endforeach()
string(REPLACE ";" "${semi_mark}" text "${text}")
string(REPLACE "[" "${lbracket_mark}" text "${text}")
string(REPLACE "]" "${rbracket_mark}" text "${text}")
string(REPLACE "\\" "${backslash_mark}" text "${text}")
string(REPLACE "\r" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

# The name's text as the body of a C++ u"..." literal.
function(cxx_literal name out)
  string(REPLACE "${backslash_mark}" "\\\\" name "${name}")
  string(REPLACE "\"" "\\\"" name "${name}")
  string(REPLACE "${semi_mark}" ";" name "${name}")
  string(REPLACE "${lbracket_mark}" "[" name "${name}")
  string(REPLACE "${rbracket_mark}" "]" name "${name}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# The readable identifier form of a text (see above); empty for an empty text.
function(mangle name out)
  list(LENGTH punctuation_words count)
  math(EXPR last "${count} - 2")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET punctuation_words ${i} mark)
    list(GET punctuation_words ${j} word)
    string(REPLACE "${mark}" "_${word}_" name "${name}")
  endforeach()
  string(REPLACE "${semi_mark}" "_semi_" name "${name}")
  string(REPLACE "${lbracket_mark}" "_lbracket_" name "${name}")
  string(REPLACE "${rbracket_mark}" "_rbracket_" name "${name}")
  string(REPLACE "${backslash_mark}" "_backslash_" name "${name}")
  string(REPLACE " " "_" name "${name}")
  string(REGEX REPLACE "__+" "_" name "${name}")
  string(REGEX REPLACE "^_" "" name "${name}")
  string(REGEX REPLACE "_$" "" name "${name}")
  if(NOT name MATCHES "^[A-Za-z0-9_]*$")
    message(FATAL_ERROR "${INPUT}: no identifier form for a character of \"${name}\"; "
                        "give it a word in gen_symbols.cmake")
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# The identifier of the one constant of `name` in a group of `kind`.
function(identifier kind name out)
  if(kind STREQUAL "plain")
    if(NOT name MATCHES "^[A-Za-z][A-Za-z0-9_]*$" OR name MATCHES "__")
      message(FATAL_ERROR "${INPUT}: \"${name}\" is not a plain name (a letter, then letters, "
                          "digits and single underscores)")
    endif()
    if(name IN_LIST reserved_words)
      set(id "n_${name}")
    else()
      set(id "${name}")
    endif()
  elseif(kind STREQUAL "keyword")
    if(NOT name MATCHES "^:[A-Za-z0-9][A-Za-z0-9_]*$" OR name MATCHES "__")
      message(FATAL_ERROR "${INPUT}: \"${name}\" is not a keyword (a colon and a word)")
    endif()
    string(SUBSTRING "${name}" 1 -1 word)
    set(id "kw_${word}")
  elseif(kind STREQUAL "ui")
    if(NOT name MATCHES "^\\|\\|")
      message(FATAL_ERROR "${INPUT}: UI text \"${name}\" does not begin with ||")
    endif()
    string(SUBSTRING "${name}" 2 -1 rest)
    mangle("${rest}" body)
    if(body STREQUAL "")
      set(body "bars")
    endif()
    set(id "ui_${body}")
  else()
    mangle("${name}" body)
    if(body STREQUAL "")
      set(body "empty")
    endif()
    set(id "tx_${body}")
  endif()
  set(${out} "${id}" PARENT_SCOPE)
endfunction()

set(kind_enumerators_plain Plain)
set(kind_enumerators_keyword Keyword)
set(kind_enumerators_ui Ui)
set(kind_enumerators_other Other)

set(out "// Generated by gen_symbols.cmake from data/symbols.txt: edit that file, not this one.\n")
set(group -1)
set(kind "")
set(previous_name "")
set(previous_id "")
set(previous_was_double FALSE)
set(line_number 0)
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^#: (([a-z]+).*)$")
    set(kind "${CMAKE_MATCH_2}")
    if(NOT DEFINED kind_enumerators_${kind})
      message(FATAL_ERROR "${INPUT}:${line_number}: unknown group kind \"${kind}\"")
    endif()
    math(EXPR group "${group} + 1")
    cxx_literal("${CMAKE_MATCH_1}" label)
    string(APPEND out "U_SYMBOL_GROUP(${group}, ${kind_enumerators_${kind}}, \"${label}\")\n")
    set(previous_name "")
    set(previous_id "")
    continue()
  endif()
  if(line MATCHES "^#")
    if(NOT line MATCHES "^#( |$)")
      message(FATAL_ERROR "${INPUT}:${line_number}: a name beginning with # goes between backticks")
    endif()
    continue()
  endif()
  if(line MATCHES "^`")
    if(NOT line MATCHES "^`(.*)`$")
      message(FATAL_ERROR "${INPUT}:${line_number}: a name begun with a backtick must end with one")
    endif()
    set(name "${CMAKE_MATCH_1}")
  else()
    if(line MATCHES "^ " OR line MATCHES " $")
      message(FATAL_ERROR "${INPUT}:${line_number}: a name with leading or trailing spaces goes between backticks")
    endif()
    set(name "${line}")
  endif()
  if(group EQUAL -1)
    message(FATAL_ERROR "${INPUT}:${line_number}: a name before the first group header")
  endif()

  if(name STREQUAL previous_name AND NOT previous_id STREQUAL "")
    if(previous_was_double)
      message(FATAL_ERROR "${INPUT}:${line_number}: a name may have at most two constants")
    endif()
    set(id "${previous_id}_2")
    set(previous_was_double TRUE)
  else()
    identifier("${kind}" "${name}" id)
    set(previous_was_double FALSE)
  endif()
  if(DEFINED owner_of_${id})
    message(FATAL_ERROR "${INPUT}:${line_number}: \"${name}\" and \"${owner_of_${id}}\" "
                        "would both be S::${id}")
  endif()
  set(owner_of_${id} "${name}")
  set(previous_name "${name}")
  set(previous_id "${id}")
  cxx_literal("${name}" literal)
  string(APPEND out "U_SYMBOL(${group}, ${kind_enumerators_${kind}}, ${id}, u\"${literal}\")\n")
endforeach()

# Rewrite only on change, so that editing a comment of the data file does not
# recompile everything that includes the list.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL out)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${out}")
