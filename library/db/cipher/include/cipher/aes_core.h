// The AES core: plain functions over a key schedule, in the modes the
// library's ciphers use (ECB and CBC).  Every function returns 0 for
// success and 1 for failure.
//
// The block cipher and the modes are OpenSSL's EVP ciphers (padding off).
// EVP expands a key inside its own context, so a schedule holds the key
// itself and the round count that names its size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Crypt {

struct AesSchedule {
  uint8_t key[32];
  int32_t rounds;  // 10, 12 or 14 once a schedule has been made; 0 before
};

// A key length of 16, 24 or 32 is taken as bytes, 128, 192 or 256 as bits;
// any other length fails and leaves the schedule unusable.
int AesCore_encryptKey(const uint8_t* key, int keyLength, AesSchedule* schedule);
int AesCore_decryptKey(const uint8_t* key, int keyLength, AesSchedule* schedule);

// One 16-byte block; fails when the schedule was never made.
int AesCore_encryptBlock(const uint8_t* input, uint8_t* output, const AesSchedule* schedule);
int AesCore_decryptBlock(const uint8_t* input, uint8_t* output, const AesSchedule* schedule);

// Block by block; fail when length is not a multiple of 16.  Input and
// output may be the same buffer.
int AesCore_ecbEncrypt(const uint8_t* input, uint8_t* output, size_t length, const AesSchedule* schedule);
int AesCore_ecbDecrypt(const uint8_t* input, uint8_t* output, size_t length, const AesSchedule* schedule);

// CBC; fail when length is not a multiple of 16.  `vector` is updated to
// the last cipher-text block, so successive calls continue one chain.
int AesCore_cbcEncrypt(const uint8_t* input, uint8_t* output, size_t length, uint8_t vector[16],
                       const AesSchedule* schedule);
int AesCore_cbcDecrypt(const uint8_t* input, uint8_t* output, size_t length, uint8_t vector[16],
                       const AesSchedule* schedule);

}  // namespace Crypt
