// Keeps secrets out of what the program stores or sends about itself: values
// under keys that name passwords, e-mail addresses, login tickets, tokens or
// keys are replaced before the value leaves.
#pragma once

#include <string>

#include "u/value/u_val.h"

namespace K_secretRedaction {

// What a secret becomes.
extern const char16_t* const kRedacted;
// True when the key names a secret: its name, lower-cased without '_', '-'
// and spaces, contains one of the words of the table.
bool isSecretKey(const char16_t* key);
// True for a secret key, and for the short names that forms, query strings
// and connection strings give secrets under (pwd, pass, key, access_key,
// auth, session, sid) when they are the whole key: inside other names those
// words are too common (keyboard, passive, inside) to mean a secret.
bool isSecretParameter(const char16_t* key);
// The value with the values under secret keys of its maps (and of its
// [key value] pairs) replaced by kRedacted, at any depth. Parts without
// secrets are shared, not copied; the value itself is never changed. Below a
// nesting depth of 64 everything counts as secret.
U_val redacted(const U_val& value);
// The text (log lines, reports) with the value after each secret key
// replaced by kRedacted, in the forms key "v", key: v, key=v, "key": "v"
// (single quotes as well, blanks around ':' and '='), the same in escaped
// quotes (key \"v\", a text printed inside another), key v when the word v
// looks like a secret (four characters or more with a digit or a sign, or
// after a key that is no word of prose: auth_token, apiKey) and the
// URL-encoded key%3Dv; after '=' (encoded or not) the short names of
// isSecretParameter count too. A key may be a phrase (mot de passe). A quoted value keeps its quotes and ends at its
// closing quote (a backslash escapes one) or the end of the line; an unquoted one after "=" ends at white space or one
// of & , ; ) ] } ' " (after "%3D" also at "%26"), after ":" at the end of the line or one of , ; ) ] }. A key is a word
// of letters, digits, '_' and '-', or such a word in double quotes. Also replaced, wherever they stand: the user-info
// of an address (scheme://user:pass@host), the body of a PEM private key (between its BEGIN ... PRIVATE KEY and END
// lines) and access key ids of the AWS form (AKIA or ASIA and 16 upper-case letters or digits).
std::u16string redactedText(const std::u16string& text);

}  // namespace K_secretRedaction
