// Message tags over OpenSSL's HMAC; see message_tag.h.
#include "cipher/message_tag.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace Crypt {
namespace {

// SHA-256 writes 32 bytes, so MessageTag must have room for that many.
MessageTag hmac(const uint8_t* key, size_t keySize, const uint8_t* data, size_t size) {
  MessageTag tag{};
  unsigned int length = 0;
  HMAC(EVP_sha256(), key, int(keySize), data, size, tag.data(), &length);
  return tag;
}

}  // namespace

// The first HMAC turns the key and the purpose into a key for that purpose alone, so the same data
// gets a different tag under another purpose.
MessageTag messageTag(const KeyBytes& key, std::string_view purpose, const uint8_t* data, size_t size) {
  const MessageTag tagKey =
      hmac(key.data(), key.size(), reinterpret_cast<const uint8_t*>(purpose.data()), purpose.size());
  return hmac(tagKey.data(), tagKey.size(), data, size);
}

bool tagMatches(const KeyBytes& key, std::string_view purpose, const uint8_t* data, size_t size, const uint8_t* tag) {
  const MessageTag expected = messageTag(key, purpose, data, size);
  // CRYPTO_memcmp takes the same time wherever the first difference lies, which memcmp does not
  // promise. tag must point to at least expected.size() readable bytes.
  return CRYPTO_memcmp(expected.data(), tag, expected.size()) == 0;
}

}  // namespace Crypt
