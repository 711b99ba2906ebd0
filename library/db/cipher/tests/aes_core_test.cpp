/*
 * Checks the AES block functions against published known answers, then checks what they refuse.
 * Each test turns hex text into bytes, makes separate schedules for encrypting and decrypting, and
 * compares both directions. The CBC test also follows the chaining vector, which the functions
 * update in the caller's buffer, so it has to be set again before a new message starts. Return
 * codes are 0 for success and 1 for a refusal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cipher/aes_core.h"

namespace Crypt {
namespace {

// Two digits make one byte, and an odd last digit is dropped. Text that does not start with a hex
// digit makes std::stoi throw, which fails the test.
std::vector<uint8_t> hex(std::string_view text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    bytes.push_back(uint8_t(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
  return bytes;
}

// One plain block is run under keys of 16, 24 and 32 bytes, so each AES key size is covered.
TEST(AesCore, Fips197KnownAnswers) {
  struct Case {
    const char* key;
    const char* cipherText;
  } cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
  };
  const auto plain = hex("00112233445566778899aabbccddeeff");
  for (const auto& c : cases) {
    auto key = hex(c.key);
    AesSchedule encrypt{}, decrypt{};
    ASSERT_EQ(AesCore_encryptKey(key.data(), int(key.size()), &encrypt), 0);
    // The encrypting call above passes the same length in bytes, so the pair covers both units: 16
    // and 128 name the same key size.
    ASSERT_EQ(AesCore_decryptKey(key.data(), int(key.size()) * 8, &decrypt), 0);  // length in bits
    uint8_t out[16], back[16];
    ASSERT_EQ(AesCore_encryptBlock(plain.data(), out, &encrypt), 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16), hex(c.cipherText)) << c.key;
    ASSERT_EQ(AesCore_decryptBlock(out, back, &decrypt), 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 16), plain);
  }
}

// The key is 16 bytes and the plain text 64, which is four blocks. Both mode tests share them.
const char* kSp800Key = "2b7e151628aed2a6abf7158809cf4f3c";
const char* kSp800Plain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

TEST(AesCore, Sp800_38aEcb) {
  auto key = hex(kSp800Key);
  auto plain = hex(kSp800Plain);
  AesSchedule encrypt{}, decrypt{};
  AesCore_encryptKey(key.data(), 16, &encrypt);
  AesCore_decryptKey(key.data(), 16, &decrypt);
  std::vector<uint8_t> out(plain.size());
  ASSERT_EQ(AesCore_ecbEncrypt(plain.data(), out.data(), out.size(), &encrypt), 0);
  EXPECT_EQ(out, hex("3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
                     "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"));
  // Source and target are the same buffer, so the function must not need a cipher block after
  // writing its plain text over it.
  ASSERT_EQ(AesCore_ecbDecrypt(out.data(), out.data(), out.size(), &decrypt), 0);  // in place
  EXPECT_EQ(out, plain);
}

// Splitting a message at a block boundary must not change the result, as Aes::update relies on
// this between calls.
TEST(AesCore, Sp800_38aCbcAcrossCalls) {
  auto key = hex(kSp800Key);
  auto plain = hex(kSp800Plain);
  const auto expected =
      hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
          "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
  AesSchedule encrypt{}, decrypt{};
  AesCore_encryptKey(key.data(), 16, &encrypt);
  AesCore_decryptKey(key.data(), 16, &decrypt);
  auto vector = hex("000102030405060708090a0b0c0d0e0f");
  std::vector<uint8_t> out(plain.size());
  // Two calls continue one chain.
  ASSERT_EQ(AesCore_cbcEncrypt(plain.data(), out.data(), 32, vector.data(), &encrypt), 0);
  // vector now holds the last cipher block of the first call. Starting again from the original
  // vector would make the third block wrong.
  ASSERT_EQ(AesCore_cbcEncrypt(plain.data() + 32, out.data() + 32, 32, vector.data(), &encrypt), 0);
  EXPECT_EQ(out, expected);
  // Encrypting has moved the vector on, so decrypting needs the starting value again.
  vector = hex("000102030405060708090a0b0c0d0e0f");
  ASSERT_EQ(AesCore_cbcDecrypt(out.data(), out.data(), out.size(), vector.data(), &decrypt), 0);
  EXPECT_EQ(out, plain);
  // Decrypting in place over two calls: the chain goes on from the cipher
  // text the first call overwrote.
  out = expected;
  vector = hex("000102030405060708090a0b0c0d0e0f");
  ASSERT_EQ(AesCore_cbcDecrypt(out.data(), out.data(), 16, vector.data(), &decrypt), 0);
  // After one block the vector must equal the first cipher block, although out now holds plain
  // text there. The function therefore has to save it before writing.
  EXPECT_EQ(vector, std::vector<uint8_t>(expected.begin(), expected.begin() + 16));
  ASSERT_EQ(AesCore_cbcDecrypt(out.data() + 16, out.data() + 16, 48, vector.data(), &decrypt), 0);
  EXPECT_EQ(out, plain);
}

// A refusal is a return code of 1, which Aes::transform turns into false.
TEST(AesCore, RefusesBadLengthsAndUnmadeSchedules) {
  uint8_t key[16] = {}, data[32] = {}, vector[16] = {};
  AesSchedule schedule{};
  EXPECT_EQ(AesCore_encryptKey(key, 15, &schedule), 1);
  EXPECT_EQ(AesCore_encryptBlock(data, data, &schedule), 1);  // never made
  // With a valid schedule in place, the refusals below can only come from the lengths 17 and 31.
  ASSERT_EQ(AesCore_encryptKey(key, 16, &schedule), 0);
  EXPECT_EQ(AesCore_ecbEncrypt(data, data, 17, &schedule), 1);
  EXPECT_EQ(AesCore_cbcEncrypt(data, data, 31, vector, &schedule), 1);
  // Zero blocks is valid work, not an error.
  EXPECT_EQ(AesCore_ecbEncrypt(data, data, 0, &schedule), 0);
}

}  // namespace
}  // namespace Crypt
