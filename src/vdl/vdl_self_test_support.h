// What the parser's self-tests share: a case of a buffer rewrite (text in,
// capacity, status and text out) and its check, the parser of the shipped
// vocabulary, and token lists read from their text form. A failed check is
// logged with its label and counted; the test goes on with the next case.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "u/text/u_self_test_checks.h"

namespace Vdl_selfTest {

struct RewriteCase {
  const char16_t* text;
  size_t capacity;
  int status;
  const char16_t* expected;  // null: the text stays as it was
};

// Runs the rewrite on a copy of the case's text in a buffer of the case's
// capacity (at least the text's own length plus one: a smaller capacity is
// the rewrite's to refuse) and checks its status and text.
template <class Rewrite>
int checkRewrite(const RewriteCase& c, const char16_t* label, Rewrite rewrite) {
  std::u16string text(c.text);
  std::vector<char16_t> buffer(std::max(c.capacity, text.size() + 1), 0);
  std::copy(text.begin(), text.end(), buffer.begin());
  int failures = U_selfTest::expectInt(rewrite(buffer.data(), c.capacity), c.status, label);
  int mismatch = testWcscmp(buffer.data(), c.expected ? c.expected : c.text);
  if (mismatch) U_LOG(u"self-test check failed: ~p on ~p", U_val(label), U_val(c.text));
  return failures + mismatch;
}

}  // namespace Vdl_selfTest

#include <memory>

#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_parser.h"
#include "vdl/vdl_shipped_vocabulary.h"

namespace Vdl_selfTest {

// Runs the body with a fresh parser of the shipped vocabulary (loaded on the
// program's platform, vdl_shipped_vocabulary.h); the body answers its
// failure count. No vocabulary counts as a failure.
template <class Body>
int withShippedParser(Body body) {
  std::shared_ptr<const Vdl_vocabulary> vocabulary = Vdl_shippedVocabulary::get();
  int failures = U_selfTest::expect(vocabulary != nullptr, u"the shipped vocabulary");
  if (!vocabulary) return failures;
  Vdl_parser parser(vocabulary);
  return failures + body(parser);
}

// A value read from its text form, the symbol undefined standing for the
// undefined value inside lists (labels not yet given).
inline U_val valueOf(const char16_t* text) {
  U_val v = U::read(text);
  if (v.isArray() && !v.getArrayZ()->isString())
    for (uint32_t i = 0; i < v.length(); ++i)
      if (v[int(i)].isSymbol() && std::u16string(v[int(i)].getSymbolZ()->name_) == u"undefined")
        v.setAtIndex(i, U_val());
  return v;
}

// Launch definitions are built from shots prepared the way the parse entry
// leaves them: a shot part of the category and the tokens (read from text)
// with every key the builder reads, one launch description per random group
// 0, 1, ..., and piece parameters of the same category, caliber and height.
inline U_val newShotPartDesc(const char16_t* category, const char16_t* tokens, double caliber, double height,
                             int numLaunchDescs = 1) {
  U_val launchDescs = U_val::newArray();
  for (int i = 0; i < numLaunchDescs; ++i) launchDescs.push(U_val::newMap(S::random_group_id.get(), U_val(i)));
  // clang-format off
  return U_val::newMap({
      S::tokens.get(), valueOf(tokens),
      S::shot_category.get(), U_val(U::internSymbol(category)),
      S::num_instances.get(), U_val(1),
      S::tokens_duration.get(), U_val(),
      S::caliber.get(), U_val(caliber),
      S::height.get(), U_val(height),
      S::launchAngleOffset.get(), U_val(0.0),
      S::rotateShotAngleOffsetHack.get(), U_val(),
      S::primary_part_launch_speed_fraction.get(), U_val(),
      S::launch_descs.get(), launchDescs});
  // clang-format on
}

inline U_val newShotDesc(std::initializer_list<U_val> parts) {
  return U_val::newMap(S::shot_part_descs.get(), U_val::newArray(parts));
}

inline U_val newPieceParams(const char16_t* category, double caliber, double height, const U_val& duration = U_val()) {
  // clang-format off
  return U_val::newMap({
      S::shot_category.get(), U_val(U::internSymbol(category)),
      S::caliber.get(), U_val(caliber),
      S::prefire.get(), U_val(),
      S::duration.get(), duration,
      S::height.get(), U_val(height)});
  // clang-format on
}

// An operation on a list read from text, in place, against the expected text.
struct ListCase {
  const char16_t* list;
  const char16_t* expected;
};

template <class Operation>
int checkInPlace(const ListCase& c, Operation operation) {
  U_val list = valueOf(c.list);
  operation(list);
  return testStringified(list, c.expected);
}

}  // namespace Vdl_selfTest
