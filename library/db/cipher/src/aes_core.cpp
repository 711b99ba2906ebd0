// The AES core over OpenSSL's EVP ciphers: each call runs one cipher
// context with padding off over whole blocks, so the chaining of CBC and the
// vector carried between calls are OpenSSL's, and padding stays with the
// cipher classes above, which own its rules.
#include "cipher/aes_core.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace Crypt {
namespace {

enum class Mode { Ecb, Cbc };

int keyBytes(int keyLength) {
  switch (keyLength) {
    case 16:
    case 128:
      return 16;
    case 24:
    case 192:
      return 24;
    case 32:
    case 256:
      return 32;
    default:
      return 0;
  }
}

bool usable(const AesSchedule* schedule) {
  return schedule && (schedule->rounds == 10 || schedule->rounds == 12 || schedule->rounds == 14);
}

// The six ciphers, fetched from OpenSSL's default provider once: a fetch
// per call would cost more than a column's whole transform.
const EVP_CIPHER* cipherOf(int32_t rounds, Mode mode) {
  static const struct Fetched {
    EVP_CIPHER* ciphers[3][2];
    Fetched() {
      const char* names[3][2] = {
          {"AES-128-ECB", "AES-128-CBC"}, {"AES-192-ECB", "AES-192-CBC"}, {"AES-256-ECB", "AES-256-CBC"}};
      for (int size = 0; size < 3; ++size)
        for (int chained = 0; chained < 2; ++chained)
          ciphers[size][chained] = EVP_CIPHER_fetch(nullptr, names[size][chained], nullptr);
    }
  } fetched;
  const int size = rounds == 10 ? 0 : rounds == 12 ? 1 : 2;
  return fetched.ciphers[size][mode == Mode::Cbc ? 1 : 0];
}

int makeSchedule(const uint8_t* key, int keyLength, AesSchedule* schedule) {
  if (!schedule) return 1;
  schedule->rounds = 0;
  const int bytes = keyBytes(keyLength);
  if (!key || bytes == 0) return 1;
  std::memset(schedule->key, 0, sizeof schedule->key);
  std::memcpy(schedule->key, key, size_t(bytes));
  schedule->rounds = bytes / 4 + 6;
  return 0;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Transforms whole blocks; input and output may be the same buffer.  With
// CBC, `vector` starts the chain and ends as the last cipher-text block.
int run(const uint8_t* input, uint8_t* output, size_t length, const AesSchedule* schedule, Mode mode, bool encrypt,
        uint8_t* vector) {
  if (length % 16 != 0 || !usable(schedule)) return 1;
  if (length == 0) return 0;
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  const EVP_CIPHER* cipher = cipherOf(schedule->rounds, mode);
  if (!cipher || !context ||
      EVP_CipherInit_ex(context.get(), cipher, nullptr, schedule->key, mode == Mode::Cbc ? vector : nullptr,
                        encrypt ? 1 : 0) != 1)
    return 1;
  EVP_CIPHER_CTX_set_padding(context.get(), 0);
  // Decrypting in place overwrites the last cipher-text block, which is the
  // next vector.
  uint8_t nextVector[16];
  if (mode == Mode::Cbc && !encrypt) std::memcpy(nextVector, input + length - 16, 16);
  for (size_t done = 0; done < length;) {
    const int piece = int(std::min<size_t>(length - done, size_t(INT_MAX) / 16 * 16));
    int written = 0;
    if (EVP_CipherUpdate(context.get(), output + done, &written, input + done, piece) != 1 || written != piece)
      return 1;
    done += size_t(piece);
  }
  if (mode == Mode::Cbc) std::memcpy(vector, encrypt ? output + length - 16 : nextVector, 16);
  return 0;
}

}  // namespace

int AesCore_encryptKey(const uint8_t* key, int keyLength, AesSchedule* schedule) {
  return makeSchedule(key, keyLength, schedule);
}
int AesCore_decryptKey(const uint8_t* key, int keyLength, AesSchedule* schedule) {
  return makeSchedule(key, keyLength, schedule);
}

int AesCore_encryptBlock(const uint8_t* input, uint8_t* output, const AesSchedule* schedule) {
  return run(input, output, 16, schedule, Mode::Ecb, true, nullptr);
}
int AesCore_decryptBlock(const uint8_t* input, uint8_t* output, const AesSchedule* schedule) {
  return run(input, output, 16, schedule, Mode::Ecb, false, nullptr);
}

int AesCore_ecbEncrypt(const uint8_t* input, uint8_t* output, size_t length, const AesSchedule* schedule) {
  return run(input, output, length, schedule, Mode::Ecb, true, nullptr);
}
int AesCore_ecbDecrypt(const uint8_t* input, uint8_t* output, size_t length, const AesSchedule* schedule) {
  return run(input, output, length, schedule, Mode::Ecb, false, nullptr);
}

int AesCore_cbcEncrypt(const uint8_t* input, uint8_t* output, size_t length, uint8_t vector[16],
                       const AesSchedule* schedule) {
  return run(input, output, length, schedule, Mode::Cbc, true, vector);
}
int AesCore_cbcDecrypt(const uint8_t* input, uint8_t* output, size_t length, uint8_t vector[16],
                       const AesSchedule* schedule) {
  return run(input, output, length, schedule, Mode::Cbc, false, vector);
}

}  // namespace Crypt
