// What the parser's self-tests share: a case of a buffer rewrite (text in,
// capacity, status and text out) and its check. A failed check is logged
// with its label and counted; the test goes on with the next case.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "u/base/u_self_test_checks.h"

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
