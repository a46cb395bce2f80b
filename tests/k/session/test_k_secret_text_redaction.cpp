// Secrets in free text (log lines, crash reports): the value after a secret
// key goes, in each of the forms a log holds; everything else stays as it
// was, byte for byte.
#include <catch.hpp>

#include "k/session/k_secret_redaction.h"
#include "test_support.h"

namespace {

std::string redacted(const std::u16string& text) { return u8(K_secretRedaction::redactedText(text)); }

}  // namespace

TEST_CASE("redactedText replaces the values of secret keys in every form", "[k_secret_redaction]") {
  struct Case {
    const char16_t* text;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"{loginTicket \"T-0001\" user \"ann\"}", "{loginTicket \"<redacted>\" user \"ann\"}"},
      {u"password=hunter2", "password=<redacted>"},
      {u"\"apiKey\": \"k-42\"", "\"apiKey\": \"<redacted>\""},
      {u"token: abc123", "token: <redacted>"},
      {u"Authorization: Bearer abc def\nnext line", "Authorization: <redacted>\nnext line"},
      {u"a=1&password=x&b=2", "a=1&password=<redacted>&b=2"},
      {u"{token: abc, user: ann}", "{token: <redacted>, user: ann}"},
      {u"user.password = 'pa ss' ok", "user.password = '<redacted>' ok"},
      {u"X-Api-Key:k9", "X-Api-Key:<redacted>"},
      {u"secret \"a\\\"b\" after", "secret \"<redacted>\" after"},
      {u"ticket \"unclosed\nnext", "ticket \"<redacted>\nnext"},
      {u"login_ticket=T1 password=P2", "login_ticket=<redacted> password=<redacted>"},
      // A key holding a secret word anywhere counts, as for value maps.
      {u"passwordless: yes\n", "passwordless: <redacted>\n"},
      // A word after blanks that looks like a secret, or after a key that is
      // no word of prose.
      {u"secret s3cr3t-1 given", "secret <redacted> given"},
      {u"auth_token abcdefgh\n", "auth_token <redacted>\n"},
      {u"[apiKey zyxwvut]", "[apiKey <redacted>]"},
      {u"password hunter2", "password <redacted>"},
      {u"secret dG9rZW4=", "secret <redacted>"},
      // A word that is a key and value of its own is read as one.
      {u"cookie-less session=sess-7 ok", "cookie-less session=<redacted> ok"},
      // The password's name in other languages, and as a phrase.
      {u"Passwort: geheim99", "Passwort: <redacted>"},
      {u"Kennwort=abc", "Kennwort=<redacted>"},
      {u"mot de passe=motdep1 ok", "mot de passe=<redacted> ok"},
      {u"Mot de  passe : \"x y\"", "Mot de  passe : \"<redacted>\""},
      // Inside a text printed inside another: escaped quotes.
      {u"[echo \"{[email \\\"u@x\\\"] [password \\\"pw 1\\\"]}\"]",
       "[echo \"{[email \\\"<redacted>\\\"] [password \\\"<redacted>\\\"]}\"]"},
      {u"body \"{\\\"password\\\": \\\"pw2\\\"}\"", "body \"{\\\"password\\\": \\\"<redacted>\\\"}\""},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text));
    CHECK(redacted(c.text) == c.expected);
  }
}

TEST_CASE("redactedText leaves text without secret values as it was", "[k_secret_redaction]") {
  const char16_t* const unchanged[] = {
      u"",
      u"crash_type: LAST_CHANCE_EXCEPTION\n/tmp/logs/crashlog.0123.txt:\n",
      u"user \"ann\" mode=fast",
      u"password is not logged",  // a key with no separator and no quoted value
      u"password=",               // nothing to replace
      u"password \"\"",
      u"tokens_issued 3",
      u"password reset failed for ann",  // prose after the key
      u"the email was sent",
      u"mot de passer",  // no phrase key
      u"passe=x",
      u"http://127.0.0.1:9/api1/getLoginTicket",
      u"é ünïcode=ok",
  };
  for (const char16_t* text : unchanged) {
    INFO(u8(text));
    std::u16string in(text);
    CHECK(K_secretRedaction::redactedText(in) == in);
  }
}

TEST_CASE("redactedText counts each secret once and keeps the text around it", "[k_secret_redaction]") {
  std::u16string log =
      u"[1] login {loginTicket \"T-0001\" user \"ann\"}\n[2] form password=hunter2 sent\n"
      u"[3] body {\"apiKey\": \"k-42\", \"n\": 1}\n";
  std::string out = redacted(log);
  CHECK(out.find("T-0001") == std::string::npos);
  CHECK(out.find("hunter2") == std::string::npos);
  CHECK(out.find("k-42") == std::string::npos);
  CHECK(out.find("ann") != std::string::npos);
  size_t count = 0;
  for (size_t at = out.find("<redacted>"); at != std::string::npos; at = out.find("<redacted>", at + 1)) ++count;
  CHECK(count == 3);
  CHECK(out ==
        "[1] login {loginTicket \"<redacted>\" user \"ann\"}\n[2] form password=<redacted> sent\n"
        "[3] body {\"apiKey\": \"<redacted>\", \"n\": 1}\n");
}
