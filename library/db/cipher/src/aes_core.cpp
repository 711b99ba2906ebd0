// The AES core over OpenSSL's block transform.  OpenSSL 3 marks its
// low-level AES functions deprecated in favour of EVP; the low-level form is
// kept because the schedule is part of the cipher's state, not a context
// object, and because blocks are chained here by hand.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "cipher/aes_core.h"

#include <openssl/aes.h>

#include <cstring>

namespace Corvel {
namespace {

static_assert(sizeof(AES_KEY) == sizeof(AesSchedule), "schedule must mirror OpenSSL's key layout");

// The schedule is copied into OpenSSL's own type once per call rather than
// aliased, which would break the strict-aliasing rule.
struct Key {
  explicit Key(const AesSchedule* schedule) { std::memcpy(&key, schedule, sizeof key); }
  const AES_KEY* get() const { return &key; }
  AES_KEY key;
};

int keyBits(int keyLength) {
  switch (keyLength) {
    case 16:
    case 128:
      return 128;
    case 24:
    case 192:
      return 192;
    case 32:
    case 256:
      return 256;
    default:
      return 0;
  }
}

bool usable(const AesSchedule* schedule) {
  return schedule && (schedule->rounds == 10 || schedule->rounds == 12 || schedule->rounds == 14);
}

int makeSchedule(const uint8_t* key, int keyLength, AesSchedule* schedule, bool forDecryption) {
  if (!schedule) return 1;
  schedule->rounds = 0;
  int bits = keyBits(keyLength);
  if (!key || bits == 0) return 1;
  AES_KEY made;
  int rc = forDecryption ? AES_set_decrypt_key(key, bits, &made) : AES_set_encrypt_key(key, bits, &made);
  if (rc != 0) return 1;
  std::memcpy(schedule, &made, sizeof made);
  return 0;
}

}  // namespace

int AesCore_encryptKey(const uint8_t* key, int keyLength, AesSchedule* schedule) {
  return makeSchedule(key, keyLength, schedule, false);
}
int AesCore_decryptKey(const uint8_t* key, int keyLength, AesSchedule* schedule) {
  return makeSchedule(key, keyLength, schedule, true);
}

int AesCore_encryptBlock(const uint8_t* input, uint8_t* output, const AesSchedule* schedule) {
  if (!usable(schedule)) return 1;
  AES_encrypt(input, output, Key(schedule).get());
  return 0;
}
int AesCore_decryptBlock(const uint8_t* input, uint8_t* output, const AesSchedule* schedule) {
  if (!usable(schedule)) return 1;
  AES_decrypt(input, output, Key(schedule).get());
  return 0;
}

int AesCore_ecbEncrypt(const uint8_t* input, uint8_t* output, size_t length, const AesSchedule* schedule) {
  if (length % 16 != 0 || !usable(schedule)) return 1;
  Key key(schedule);
  for (size_t i = 0; i < length; i += 16) AES_encrypt(input + i, output + i, key.get());
  return 0;
}
int AesCore_ecbDecrypt(const uint8_t* input, uint8_t* output, size_t length, const AesSchedule* schedule) {
  if (length % 16 != 0 || !usable(schedule)) return 1;
  Key key(schedule);
  for (size_t i = 0; i < length; i += 16) AES_decrypt(input + i, output + i, key.get());
  return 0;
}

int AesCore_cbcEncrypt(const uint8_t* input, uint8_t* output, size_t length, uint8_t vector[16],
                       const AesSchedule* schedule) {
  if (length % 16 != 0 || !usable(schedule)) return 1;
  Key key(schedule);
  for (size_t i = 0; i < length; i += 16) {
    for (int k = 0; k < 16; ++k) vector[k] ^= input[i + k];
    AES_encrypt(vector, vector, key.get());
    std::memcpy(output + i, vector, 16);
  }
  return 0;
}
int AesCore_cbcDecrypt(const uint8_t* input, uint8_t* output, size_t length, uint8_t vector[16],
                       const AesSchedule* schedule) {
  if (length % 16 != 0 || !usable(schedule)) return 1;
  Key key(schedule);
  uint8_t block[16], plain[16];
  for (size_t i = 0; i < length; i += 16) {
    std::memcpy(block, input + i, 16);  // input and output may overlap
    AES_decrypt(block, plain, key.get());
    for (int k = 0; k < 16; ++k) output[i + k] = plain[k] ^ vector[k];
    std::memcpy(vector, block, 16);
  }
  return 0;
}

}  // namespace Corvel
