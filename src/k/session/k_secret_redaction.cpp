// The secret-key table and the walk that replaces what it names.
#include "k/session/k_secret_redaction.h"

#include <string>

#include "u/base/u_base.h"

namespace {

// Words that mark a key as secret wherever they appear in it (loginTicket,
// user_email, accessToken, X-Api-Key ...), and the password's name in the
// languages a server's or a library's messages may come in (Passwort,
// mot de passe). Lower case, no separators.
const char* const kSecretWords[] = {
    "password", "passwd",        "passphrase", "email",      "ticket",     "token",      "apikey",
    "secret",   "authorization", "cookie",     "credential", "privatekey", "sessionkey", "signature",
    "passwort", "kennwort",      "motdepasse", "wachtwoord", "contrasena", "losenord",
};

// Names that are a secret's only as a whole key (after normalising).
const char* const kSecretParameters[] = {"pwd", "pass", "key", "accesskey", "auth", "session", "sid"};

constexpr int kMaxDepth = 64;

std::string normalisedKey(const char16_t* key) {
  std::string out;
  for (; key && *key; ++key) {
    char16_t c = *key;
    if (c == u'_' || c == u'-' || c == u' ') continue;
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    out += c < 0x80 ? char(c) : '?';
  }
  return out;
}

bool isSecretKeyValue(const U_val& key) {
  const char16_t* name = key.getWcsPermissive();
  return name && K_secretRedaction::isSecretKey(name);
}

U_val redactedAt(const U_val& value, int depth);

U_val redactedMap(U_map* map, int depth) {
  U_val copy = U_val::newMap();
  bool changed = false;
  for (U_mapIterator it = map->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    U_val entry = it.getValue();
    U_val replaced = isSecretKeyValue(key) ? U_val(K_secretRedaction::kRedacted) : redactedAt(entry, depth + 1);
    changed = changed || !U_val::equalShallow(replaced, entry);
    copy.setAtKey(key, replaced);
  }
  return changed ? copy : U_val(map);
}

U_val redactedArray(U_array* array, int depth) {
  if (array->kind() != U_array::KindValues) return U_val(array);
  U_val copy = U_val::newArray();
  bool changed = false;
  // A [key value] pair carries its secret in the second place.
  bool secretPair = array->length() == 2 && isSecretKeyValue(array->valAtIndex(0)) && array->valAtIndex(0).isSymbol();
  for (uint32_t i = 0; i < array->length(); ++i) {
    U_val element = array->valAtIndex(i);
    U_val replaced = (secretPair && i == 1) ? U_val(K_secretRedaction::kRedacted) : redactedAt(element, depth + 1);
    changed = changed || !U_val::equalShallow(replaced, element);
    copy.push(replaced);
  }
  return changed ? copy : U_val(array);
}

U_val redactedAt(const U_val& value, int depth) {
  if (!value.isMap() && !value.isArray()) return value;
  if (depth >= kMaxDepth) return U_val(K_secretRedaction::kRedacted);
  return value.isMap() ? redactedMap(value.getMapZ(), depth) : redactedArray(value.getArrayZ(), depth);
}

}  // namespace

const char16_t* const K_secretRedaction::kRedacted = u"<redacted>";

bool K_secretRedaction::isSecretKey(const char16_t* key) {
  std::string name = normalisedKey(key);
  for (const char* word : kSecretWords) {
    if (name.find(word) != std::string::npos) return true;
  }
  return false;
}

bool K_secretRedaction::isSecretParameter(const char16_t* key) {
  std::string name = normalisedKey(key);
  for (const char* word : kSecretParameters)
    if (name == word) return true;
  return isSecretKey(key);
}

U_val K_secretRedaction::redacted(const U_val& value) { return redactedAt(value, 0); }
