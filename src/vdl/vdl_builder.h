// Vdl_builder: loads the effect vocabulary through the platform and makes the
// parser that uses it. A vocabulary file that fails the checks of
// vdl_vocabulary_check.h, is larger than Vdl_vocabulary::kMaxFileBytes, or
// spells out more values than the read budget allows (u_read_budget.h), is
// refused with a logged "ERROR: app/vdl_props.txt <fault> (line <n>)" and
// the last vocabulary of that file that passed is used instead, so that a
// half-saved or mistyped file never stops a running program. When none ever
// passed (a broken file at the first start) the builder makes no parser: the
// program goes on without parsing effect descriptions, as every caller of
// parser() already does without one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "u/value/u_val.h"
#include "vdl/descriptions/vdl_descriptions.h"

class K_platformApi;
class Vdl_parser;
class Vdl_vocabulary;

class Vdl_builder {
 public:
  Vdl_builder() = default;
  ~Vdl_builder();
  Vdl_builder(const Vdl_builder&) = delete;
  Vdl_builder& operator=(const Vdl_builder&) = delete;

  // Keeps the platform (not owned), loads the vocabulary and makes the
  // parser. 0 with a parser; 1 when none was made (a null platform, or no
  // vocabulary that passed the checks).
  int init(K_platformApi* platform);
  // The vocabulary of the file, held by the value (see above); undefined
  // without a platform or without any vocabulary of the file that passed.
  U_val newVdlPropsMap();
  // The same for any reader of the vocabulary that makes no parser (the
  // renderer's curves), so that it sees what the parsers see: the file's
  // vocabulary when it passes, else the last one of it that passed, else
  // undefined; a fault is logged once per file contents, whoever reads it.
  static U_val newCheckedVdlPropsMap(K_platformApi* platform, const char16_t* pathname = u"app/vdl_props.txt");
  // A vocabulary of the dictionary (one reference kept) and a parser on it,
  // replacing any earlier; parsers handed out before keep theirs.
  int initFromVdlProps(U_map* vdlProps);
  // Empty before init, or when init made none.
  std::shared_ptr<Vdl_parser> parser() const { return parser_; }
  // The vocabulary of that parser, shared; empty with no parser.
  std::shared_ptr<const Vdl_vocabulary> vocabulary() const;

  // The readable effect text of a token list (not changed), written as the
  // record says (Vdl_descriptions::newEffectText); the empty text without a
  // parser.
  U_val newEffectTextFromTokens(const U_val& tokens, const Vdl_descriptions::EffectText& how);

  // The parser's nominal duration of a description (0 without a parser),
  // and the seconds a chain of the shots lasts.
  double nominalDurationOfDescription(double caliber, const U_val& description, const U_val& height);
  double chainDurationOfShots(int32_t numShots) const;

  // The application-relative (or absolute) file read instead of
  // app/vdl_props.txt; for tests of the loading.
  void setVdlPropsPathname(const char16_t* pathname) { pathname_ = pathname; }

 private:
  K_platformApi* platform_ = nullptr;
  std::shared_ptr<Vdl_parser> parser_;
  std::u16string pathname_ = u"app/vdl_props.txt";
};
