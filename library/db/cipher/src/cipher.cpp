// The cipher classes; see cipher.h.
#include "cipher/cipher.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cipher/user_keys.h"
#include "platform/text.h"

namespace Crypt {

// Keeps its own copy of the bytes. A length below 0 counts as 0, and one beyond the array is cut
// to the array's size, so the copy below cannot overrun bytes_.
Key::Key(const uint8_t* bytes, int32_t length) {
  length_ = std::clamp<int32_t>(length, 0, int32_t(sizeof bytes_));
  if (bytes && length_ > 0) std::memcpy(bytes_, bytes, size_t(length_));
}

// The 1 is the kind that Aes::init checks before it casts a parameter to this class. A null
// pointer or a length below 1 leaves the vector empty.
IvParameterSpec::IvParameterSpec(const uint8_t* bytes, int32_t length) : AlgorithmParameterSpec(1) {
  if (bytes && length > 0) bytes_.assign(bytes, bytes + length);
}

// Each added byte holds the number of bytes added, so 12 bytes of padding are twelve times 0x0C.
// That is how unpad can tell the length from the last byte alone.
void PKCS7Padding::pad(uint8_t* buffer, int32_t count) {
  if (buffer && count > 0) std::memset(buffer, count, size_t(count));
}

// Returns the length without padding: 16 bytes ending in four 0x04 give 12. Empty input gives 0
// and malformed padding −1, which doFinal passes on as a failure.
int32_t PKCS7Padding::unpad(const uint8_t* buffer, int32_t length) {
  if (!buffer || length <= 0) return 0;
  uint8_t count = buffer[length - 1];
  // This check must come before the loop, which would otherwise start below index 0 when count
  // exceeds length.
  if (count == 0 || count > blockSize_ || count > length) return -1;
  for (int32_t i = length - count; i < length; ++i)
    if (buffer[i] != count) return -1;
  return length - count;
}

// The result runs from 1 to the block size for a length of 0 or more, never 0: 15 gives 1, and 16
// gives a whole further block of 16. So padded text always ends in a count byte.
int32_t PKCS7Padding::padLength(int32_t length) { return blockSize_ - (length % blockSize_); }

FW::RefPtr<Cipher> Cipher::getInstance(std::u16string_view transformation) {
  std::vector<std::u16string_view> pieces;
  size_t start = 0;
  // start may equal the size after a trailing slash; substr then gives an empty piece instead of
  // throwing.
  while (start <= transformation.size() && pieces.size() < 3) {
    size_t slash = transformation.find(u'/', start);
    std::u16string_view piece =
        transformation.substr(start, slash == std::u16string_view::npos ? std::u16string_view::npos : slash - start);
    if (!piece.empty()) pieces.push_back(piece);
    if (slash == std::u16string_view::npos) break;
    start = slash + 1;
  }
  if (pieces.empty() || !lumeno::equalsIgnoreCase(pieces[0], u"AES")) return {};
  std::u16string_view mode = pieces.size() > 1 ? pieces[1] : u"ECB";
  std::u16string_view padding = pieces.size() > 2 ? pieces[2] : u"PKCS7Padding";
  // Every mode text other than CBC selects ECB, while an unknown cipher name was already refused
  // above with a null pointer.
  int32_t chaining = lumeno::equalsIgnoreCase(mode, u"CBC") ? Aes::CBC : Aes::ECB;
  // 1 and 2 both lead to the same 16-byte PKCS7Padding in the constructor. 0 leaves padding_ null,
  // so lengths stay as they are.
  int32_t paddingKind = lumeno::equalsIgnoreCase(padding, u"PKCS7Padding")   ? 1
                        : lumeno::equalsIgnoreCase(padding, u"PKCS5Padding") ? 2
                                                                             : 0;
  return FW::RefPtr<Cipher>::adopt(new Aes(chaining, paddingKind));
}

void Cipher::init(int32_t opmode, Key* key, AlgorithmParameterSpec* params) {
  opmode_ = opmode;
  key_.reset(key);
  params_.reset(params);
}

Aes::Aes(int32_t chaining, int32_t paddingKind) : chaining_(chaining), ivRequired_(chaining == CBC) {
  if (paddingKind == 1 || paddingKind == 2) padding_ = FW::RefPtr<Padding>::adopt(new PKCS7Padding(16));
}

void Aes::init(int32_t opmode, Key* key, AlgorithmParameterSpec* params) {
  Cipher::init(opmode, key, params);
  if (ivRequired_) {
    // iv_ keeps the drawn vector for getIV, while chainState_ is the working copy that moves on
    // with each transformed block.
    fillRandom(iv_, sizeof iv_);
    std::memcpy(chainState_, iv_, sizeof chainState_);
  }
  // Bytes held back from an earlier message must not run into this one. Without a key both
  // schedules stay zeroed.
  carry_.clear();
  encryptSchedule_ = {};
  decryptSchedule_ = {};
  if (!key) return;
  if (opmode == ENCRYPT_MODE) {
    AesCore_encryptKey(key->getBytes(), key->getLength(), &encryptSchedule_);
  } else if (opmode == DECRYPT_MODE) {
    if (ivRequired_) {
      // A missing or short vector leaves the fresh random one, so the
      // result is garbage rather than a read past the parameter's bytes.
      auto* iv = params && params->getKind() == 1 ? static_cast<IvParameterSpec*>(params) : nullptr;
      if (iv && iv->getLength() >= 16) std::memcpy(chainState_, iv->getIV(), sizeof chainState_);
    }
    AesCore_decryptKey(key->getBytes(), key->getLength(), &decryptSchedule_);
  }
}

// Counts the bytes already held back: 4 held and 15 given make 19, which encrypts with padding to
// 32. When decrypting, the result is an upper bound, as the padding is still inside.
int32_t Aes::getOutputSize(int32_t inputLength) {
  int32_t total = int32_t(carry_.size()) + inputLength;
  if (padding_ && opmode_ == ENCRYPT_MODE) total += padding_->padLength(total);
  return total;
}

// In CBC mode the core updates chainState_, so successive calls continue one chain and must come
// in message order.
bool Aes::transform(const uint8_t* input, uint8_t* output, size_t length) {
  bool encrypt = opmode_ == ENCRYPT_MODE;
  const AesSchedule* schedule = encrypt ? &encryptSchedule_ : &decryptSchedule_;
  int rc;
  if (chaining_ == CBC)
    rc = encrypt ? AesCore_cbcEncrypt(input, output, length, chainState_, schedule)
                 : AesCore_cbcDecrypt(input, output, length, chainState_, schedule);
  else
    rc = encrypt ? AesCore_ecbEncrypt(input, output, length, schedule)
                 : AesCore_ecbDecrypt(input, output, length, schedule);
  return rc == 0;
}

int32_t Aes::update(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t outputSize) {
  if (inputLength < 0 || (inputLength > 0 && !input)) return -1;
  int32_t total = int32_t(carry_.size()) + inputLength;
  // Decrypting with padding keeps the last block back for doFinal.
  if (padding_ && opmode_ == DECRYPT_MODE) total -= 16;
  // Only whole blocks are processed. Decrypting 40 bytes with padding leaves 24 after the
  // hold-back, so 16 are written and 24 wait in carry_.
  int32_t whole = total > 0 ? total / 16 * 16 : 0;
  if (whole > 0) {
    // Checked before carry_ or the chain changes, so after this failure the caller can repeat the
    // call with a larger buffer.
    if (!output || outputSize < whole) return -1;
    scratch_.resize(std::max(scratch_.size(), size_t(whole)));
    // Held bytes come first to keep the message order. With 4 held and 20 new, 16 are processed: 4
    // from carry_ and 12 from the input, and the last 8 are held. While decrypting, carry_ can
    // hold more than is processed, hence the min.
    size_t fromCarry = std::min(carry_.size(), size_t(whole));
    std::copy_n(carry_.begin(), fromCarry, scratch_.begin());
    size_t fromInput = size_t(whole) - fromCarry;
    std::copy_n(input, fromInput, scratch_.begin() + ptrdiff_t(fromCarry));
    transform(scratch_.data(), output, size_t(whole));
    carry_.erase(carry_.begin(), carry_.begin() + ptrdiff_t(fromCarry));
    input += fromInput;
    inputLength -= int32_t(fromInput);
  }
  if (inputLength > 0) carry_.insert(carry_.end(), input, input + inputLength);
  return whole;
}

// Finishes the message from the held bytes plus this input. Call init before the next message: it
// empties carry_ and restarts the chain.
int32_t Aes::doFinal(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t outputSize) {
  if (inputLength < 0 || (inputLength > 0 && !input)) return -1;
  bool encrypt = opmode_ == ENCRYPT_MODE;
  int32_t total = int32_t(carry_.size()) + inputLength;
  int32_t padCount = padding_ ? padding_->padLength(total) : 0;
  std::vector<uint8_t> work(carry_);
  if (inputLength > 0) work.insert(work.end(), input, input + inputLength);

  if (encrypt) {
    if (padding_) {
      work.resize(size_t(total + padCount));
      padding_->pad(work.data() + total, padCount);
    }
    // Checking the size before the transform leaves the output untouched on failure. Without
    // padding, a length the core refuses gives 0 rather than −1.
    if (!output || outputSize < int32_t(work.size())) return -1;
    if (!transform(work.data(), output, work.size())) return 0;
    return int32_t(work.size());
  }

  // Decrypting into a private buffer keeps text with bad padding away from the caller, and the
  // output needs room only for the unpadded length.
  std::vector<uint8_t> plain(work.size());
  if (!transform(work.data(), plain.data(), work.size())) return 0;
  int32_t length = int32_t(plain.size());
  if (padding_) length = padding_->unpad(plain.data(), length);
  if (length < 0) return -1;
  if (length > 0 && (!output || outputSize < length)) return -1;
  std::copy_n(plain.begin(), length, output);
  return length;
}

// −1 means the mode uses no vector, 0 that the buffer is missing or too short.
int32_t Aes::getIV(uint8_t* buffer, int32_t length) {
  if (!ivRequired_) return -1;
  if (!buffer || length < 16) return 0;
  std::memcpy(buffer, iv_, sizeof iv_);
  return 16;
}

}  // namespace Crypt
