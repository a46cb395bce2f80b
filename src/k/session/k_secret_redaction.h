// Keeps secrets out of what the program stores or sends about itself: values
// under keys that name passwords, e-mail addresses, login tickets, tokens or
// keys are replaced before the value leaves.
#pragma once

#include "u/value/u_val.h"

namespace K_secretRedaction {

// What a secret becomes.
extern const char16_t* const kRedacted;
// True when the key names a secret: its name, lower-cased without '_', '-'
// and spaces, contains one of the words of the table.
bool isSecretKey(const char16_t* key);
// The value with the values under secret keys of its maps (and of its
// [key value] pairs) replaced by kRedacted, at any depth. Parts without
// secrets are shared, not copied; the value itself is never changed. Below a
// nesting depth of 64 everything counts as secret.
U_val redacted(const U_val& value);

}  // namespace K_secretRedaction
