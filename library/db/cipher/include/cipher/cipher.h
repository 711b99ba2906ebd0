// The block-cipher framework: a factory that turns a transformation text
// such as "AES/CBC/PKCS7Padding" into a cipher object, the key and
// parameter classes, PKCS #7 padding and AES in ECB and CBC.
//
// Every class is reference counted; a cipher is used by one thread at a
// time.  Each use starts with init(), which also empties any input held back
// from an earlier use.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "cipher/aes_core.h"
#include "db/ref_count.h"

namespace Crypt {

class Key : public FW::RefCounted<Key> {
 public:
  // Copies at most 1024 key bytes.
  Key(const uint8_t* bytes, int32_t length);
  const uint8_t* getBytes() const { return bytes_; }
  int32_t getLength() const { return length_; }

 private:
  uint8_t bytes_[1024] = {};
  int32_t length_ = 0;
};

class AlgorithmParameterSpec : public FW::RefCounted<AlgorithmParameterSpec> {
 public:
  explicit AlgorithmParameterSpec(int32_t kind) : kind_(kind) {}
  virtual int32_t getKind() const { return kind_; }

 private:
  int32_t kind_;
};

// Kind 1: an initialisation vector.
class IvParameterSpec : public AlgorithmParameterSpec {
 public:
  IvParameterSpec(const uint8_t* bytes, int32_t length);
  const uint8_t* getIV() const { return bytes_.data(); }
  int32_t getLength() const { return int32_t(bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
};

class Padding : public FW::RefCounted<Padding> {
 public:
  virtual void pad(uint8_t* buffer, int32_t count) = 0;
  // The unpadded length, 0 for no data, -1 when the padding is not valid.
  virtual int32_t unpad(const uint8_t* buffer, int32_t length) = 0;
  virtual int32_t padLength(int32_t length) = 0;
};

class PKCS7Padding : public Padding {
 public:
  explicit PKCS7Padding(int32_t blockSize) : blockSize_(blockSize) {}
  void pad(uint8_t* buffer, int32_t count) override;
  int32_t unpad(const uint8_t* buffer, int32_t length) override;
  int32_t padLength(int32_t length) override;

 private:
  int32_t blockSize_;
};

class Cipher : public FW::RefCounted<Cipher> {
 public:
  static constexpr int32_t DECRYPT_MODE = 1;
  static constexpr int32_t ENCRYPT_MODE = 2;

  // A cipher for the transformation (algorithm/mode/padding, case ignored;
  // the mode defaults to ECB and the padding to PKCS7Padding); empty when the
  // algorithm is not AES.
  static FW::RefPtr<Cipher> getInstance(std::u16string_view transformation);

  virtual void init(int32_t opmode, Key* key, AlgorithmParameterSpec* params);
  virtual int32_t getBlockSize() = 0;
  // The bytes the next doFinal may write for `inputLength` more input.
  virtual int32_t getOutputSize(int32_t inputLength) = 0;
  // Transforms the whole blocks available; returns the bytes written, or -1
  // (nothing written) when `outputSize` cannot hold them.
  virtual int32_t update(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t outputSize) = 0;
  // Transforms the rest with padding; returns the bytes written, -1 when the
  // padding of decrypted data is not valid or `outputSize` is too small,
  // 0 when decrypting input that is not a whole number of blocks.
  virtual int32_t doFinal(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t outputSize) = 0;
  virtual int32_t doFinal(uint8_t* output, int32_t outputSize) = 0;
  // Copies the vector drawn by the last init: 16, 0 when `length` is below
  // 16, -1 when the cipher uses no vector.
  virtual int32_t getIV(uint8_t* buffer, int32_t length) = 0;

 protected:
  FW::RefPtr<Key> key_;
  int32_t opmode_ = 0;
  FW::RefPtr<AlgorithmParameterSpec> params_;
};

class Aes : public Cipher {
 public:
  enum Chaining : int32_t { ECB = 0, CBC = 1 };
  // paddingKind 1 ("PKCS7Padding") and 2 ("PKCS5Padding") pad to 16 bytes; 0 does not pad.
  Aes(int32_t chaining, int32_t paddingKind);

  void init(int32_t opmode, Key* key, AlgorithmParameterSpec* params) override;
  int32_t getBlockSize() override { return 16; }
  int32_t getOutputSize(int32_t inputLength) override;
  int32_t update(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t outputSize) override;
  int32_t doFinal(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t outputSize) override;
  int32_t doFinal(uint8_t* output, int32_t outputSize) override { return doFinal(nullptr, 0, output, outputSize); }
  int32_t getIV(uint8_t* buffer, int32_t length) override;

 private:
  // Transforms whole blocks by opmode and chaining; false when the core refuses.
  bool transform(const uint8_t* input, uint8_t* output, size_t length);

  int32_t chaining_;
  FW::RefPtr<Padding> padding_;
  AesSchedule encryptSchedule_{};
  AesSchedule decryptSchedule_{};
  uint8_t iv_[16] = {};
  uint8_t chainState_[16] = {};
  bool ivRequired_;
  std::vector<uint8_t> carry_;  // input held back between calls (under 32 bytes)
  std::vector<uint8_t> scratch_;
};

}  // namespace Crypt
