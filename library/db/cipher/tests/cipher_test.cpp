/*
 * Tests the cipher classes through the calls a user makes: getInstance with a transformation text,
 * init, any number of updates, then doFinal. Each message begins with its own init, which clears
 * held bytes and, for CBC, draws a new vector. The tests cover how texts are parsed, how lengths
 * grow with padding, what is held back between calls, and how failures are reported. The padding
 * rules are also checked on their own at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cipher/cipher.h"

namespace Crypt {
namespace {

// Key copies the bytes, so the local array may go out of scope.
FW::RefPtr<Key> testKey() {
  const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  return FW::RefPtr<Key>::adopt(new Key(bytes, 16));
}

// One row per way a text can be read: letter case, missing pieces, empty pieces, unknown names.
// The mode shows in whether getIV has a vector, the padding in the output size.
TEST(Cipher, TransformationTexts) {
  struct Case {
    std::u16string transformation;
    bool made;
    bool usesVector;           // CBC
    int32_t paddedLengthOf15;  // getOutputSize(15) when encrypting: 16 with padding, 15 without
  } cases[] = {
      {u"AES/ECB/PKCS7Padding", true, false, 16},
      {u"aes/cbc/pkcs5padding", true, true, 16},
      {u"AES", true, false, 16},
      {u"AES//CBC", true, true, 16},  // empty pieces are skipped
      {u"AES/CBC/NoPadding", true, true, 15},
      {u"AES/OFB/PKCS7Padding", true, false, 16},  // unknown modes fall back to ECB
      {u"DES/ECB/PKCS7Padding", false, false, 0},
      {u"", false, false, 0},
      {u"///", false, false, 0},
  };
  auto key = testKey();
  for (const auto& c : cases) {
    auto cipher = Cipher::getInstance(c.transformation);
    ASSERT_EQ(bool(cipher), c.made) << std::string(c.transformation.begin(), c.transformation.end());
    // Refused transformations end here, so their last two columns are not used.
    if (!cipher) continue;
    cipher->init(Cipher::ENCRYPT_MODE, key.get(), nullptr);
    uint8_t iv[16];
    EXPECT_EQ(cipher->getIV(iv, 16), c.usesVector ? 16 : -1);
    EXPECT_EQ(cipher->getOutputSize(15), c.paddedLengthOf15);
  }
}

// Padding adds at least one byte, so 16 bytes need a second block that is all padding, and even an
// empty message gives 16.
TEST(Cipher, PaddedLengths) {
  auto cipher = Cipher::getInstance(u"AES/ECB/PKCS7Padding");
  auto key = testKey();
  struct Case {
    int32_t plain;
    int32_t cipherText;
  } cases[] = {{0, 16}, {15, 16}, {16, 32}, {17, 32}};
  for (const auto& c : cases) {
    std::vector<uint8_t> input(size_t(c.plain), 0x41), output(64);
    cipher->init(Cipher::ENCRYPT_MODE, key.get(), nullptr);
    EXPECT_EQ(cipher->doFinal(input.data(), c.plain, output.data(), 64), c.cipherText) << c.plain;
  }
}

// A message cut into pieces must give the same bytes as one passed whole, in both directions.
TEST(Cipher, CarryBetweenUpdates) {
  auto key = testKey();
  auto cipher = Cipher::getInstance(u"AES/ECB/PKCS7Padding");
  std::vector<uint8_t> input(40, 0x5A), output(64);
  cipher->init(Cipher::ENCRYPT_MODE, key.get(), nullptr);
  EXPECT_EQ(cipher->update(input.data(), 20, output.data(), 64), 16);  // 4 held back
  EXPECT_EQ(cipher->getOutputSize(0), 16);                             // 4 + 12 padding
  // This overload takes no more input. The 4 held bytes and 12 of padding make the second block,
  // written after the first.
  EXPECT_EQ(cipher->doFinal(output.data() + 16, 48), 16);

  std::vector<uint8_t> whole(64);
  cipher->init(Cipher::ENCRYPT_MODE, key.get(), nullptr);
  ASSERT_EQ(cipher->doFinal(input.data(), 20, whole.data(), 64), 32);
  EXPECT_EQ(std::memcmp(output.data(), whole.data(), 32), 0);  // split or not, the same cipher text

  // Decrypting with padding keeps the last block back for doFinal.
  std::vector<uint8_t> plain(64);
  cipher->init(Cipher::DECRYPT_MODE, key.get(), nullptr);
  // 16 bytes less the block held back leave nothing to write yet, since this could be the last
  // block, the one with the padding.
  EXPECT_EQ(cipher->update(whole.data(), 16, plain.data(), 64), 0);
  // Now 32 bytes are known, so the first 16 can go out and the second block waits.
  EXPECT_EQ(cipher->update(whole.data() + 16, 16, plain.data(), 64), 16);
  // The held block decrypts to 4 bytes of text and 12 of padding. Only the 4 are written.
  EXPECT_EQ(cipher->doFinal(plain.data() + 16, 48), 4);
  EXPECT_EQ(std::vector<uint8_t>(plain.begin(), plain.begin() + 20), std::vector<uint8_t>(20, 0x5A));
}

TEST(Cipher, OutputSizeIsChecked) {
  auto key = testKey();
  auto cipher = Cipher::getInstance(u"AES/ECB/PKCS7Padding");
  std::vector<uint8_t> input(20, 1), output(64, 0xEE);
  cipher->init(Cipher::ENCRYPT_MODE, key.get(), nullptr);
  // 20 bytes pad to 32, so 31 is one byte short.
  EXPECT_EQ(cipher->doFinal(input.data(), 20, output.data(), 31), -1);
  EXPECT_EQ(output[0], 0xEE);  // nothing written
  cipher->init(Cipher::ENCRYPT_MODE, key.get(), nullptr);
  // One whole block is ready, but 8 bytes cannot take it. The size check counts the 16 bytes to be
  // written, not the 20 given.
  EXPECT_EQ(cipher->update(input.data(), 20, output.data(), 8), -1);
}

TEST(Cipher, CbcDrawsFreshVectorsAndDecryptsWithTheStoredOne) {
  auto key = testKey();
  auto cipher = Cipher::getInstance(u"AES/CBC/PKCS7Padding");
  const std::u16string text = u"회원 아이디 reader01";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // Lengths are in bytes, two for each char16_t: the 15 units here are 30 bytes, which pad to 32.
  const int32_t length = int32_t(text.size() * 2);
  std::vector<uint8_t> first(64), second(64);
  uint8_t firstIv[16], secondIv[16];
  cipher->init(Cipher::ENCRYPT_MODE, key.get(), nullptr);
  int32_t n = cipher->doFinal(bytes, length, first.data(), 64);
  cipher->getIV(firstIv, 16);
  // The same text under the same key must encrypt differently, because this init draws another
  // vector.
  cipher->init(Cipher::ENCRYPT_MODE, key.get(), nullptr);
  ASSERT_EQ(cipher->doFinal(bytes, length, second.data(), 64), n);
  cipher->getIV(secondIv, 16);
  EXPECT_NE(first, second);
  EXPECT_NE(std::memcmp(firstIv, secondIv, 16), 0);
  // A buffer one byte short gets 0 and nothing is copied, so firstIv stays valid for the loop
  // below.
  EXPECT_EQ(cipher->getIV(firstIv, 15), 0);

  // Each cipher text is decrypted with its own vector; a swapped one would spoil the first block.
  for (auto [data, iv] : {std::pair{&first, firstIv}, std::pair{&second, secondIv}}) {
    auto vectorParameter = FW::RefPtr<AlgorithmParameterSpec>::adopt(new IvParameterSpec(iv, 16));
    cipher->init(Cipher::DECRYPT_MODE, key.get(), vectorParameter.get());
    std::vector<uint8_t> plain(64);
    ASSERT_EQ(cipher->doFinal(data->data(), n, plain.data(), 64), length);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(plain.data()), text.size()), text);
  }
}

TEST(Cipher, InvalidPaddingAndPartialBlocks) {
  // 0 is no valid count, and 17 exceeds the block of 16. With 4 the count is valid, but one of the
  // four bytes it covers differs.
  struct Case {
    uint8_t lastByte;
    bool sameFill;
  } cases[] = {{0, true}, {17, true}, {4, false}};
  auto key = testKey();
  auto cipher = Cipher::getInstance(u"AES/ECB/PKCS7Padding");
  // The unpadded cipher encrypts exactly the 16 bytes given, so the test decides what stands where
  // the padding belongs.
  auto raw = Cipher::getInstance(u"AES/ECB/NoPadding");
  for (const auto& c : cases) {
    // Make cipher text whose plain text ends in the bad padding.
    uint8_t plain[16];
    std::memset(plain, c.lastByte, 16);
    // A count of 4 covers indexes 12 to 15, so the 9 at 13 breaks the run while the last byte
    // still looks right.
    if (!c.sameFill) plain[13] = 9;
    uint8_t sealed[16], output[16];
    raw->init(Cipher::ENCRYPT_MODE, key.get(), nullptr);
    ASSERT_EQ(raw->doFinal(plain, 16, sealed, 16), 16);
    cipher->init(Cipher::DECRYPT_MODE, key.get(), nullptr);
    std::memset(output, 0xEE, 16);
    EXPECT_EQ(cipher->doFinal(sealed, 16, output, 16), -1) << int(c.lastByte);
    // The decrypted block stays in doFinal's own buffer when the padding is bad.
    EXPECT_EQ(output[0], 0xEE);
  }
  uint8_t partial[20] = {}, output[32];
  cipher->init(Cipher::DECRYPT_MODE, key.get(), nullptr);
  // 20 bytes are not whole blocks, so the transform itself fails. That is reported as 0, unlike
  // the −1 for bad padding.
  EXPECT_EQ(cipher->doFinal(partial, 20, output, 32), 0);
}

TEST(Padding, Pkcs7Rules) {
  PKCS7Padding padding(16);
  EXPECT_EQ(padding.padLength(0), 16);
  EXPECT_EQ(padding.padLength(15), 1);
  EXPECT_EQ(padding.padLength(16), 16);
  // good is shorter than a block, which unpad accepts: it compares the count with the block size
  // and the length but does not ask for whole blocks.
  const uint8_t good[4] = {'a', 'b', 2, 2}, longer[2] = {3, 3};
  EXPECT_EQ(padding.unpad(good, 4), 2);
  EXPECT_EQ(padding.unpad(longer, 2), -1);  // count exceeds the length
  EXPECT_EQ(padding.unpad(nullptr, 4), 0);
  EXPECT_EQ(padding.unpad(good, 0), 0);
}

}  // namespace
}  // namespace Crypt
