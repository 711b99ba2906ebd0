// Streams a file through OpenSSL's MD5 to fill the size and digest texts
// that the needs-update test and the download check compare.
#include "update/file_digest.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

#include "platform/text.h"

namespace lumeno::update {

std::optional<FileSizeAndDigest> readSizeAndDigest(const std::filesystem::path& file) {
  std::error_code error;
  // Opening a folder as a stream can succeed on Linux, so anything but a regular file is turned
  // away first.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  bool ok = context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) == 1;
  std::vector<char> block(1 << 16);
  uint64_t total = 0;
  // The last read usually comes up short and sets eof and fail together, so its bytes are counted
  // and hashed before the loop ends. A file of exactly 65536 bytes takes a second read that gets 0
  // bytes.
  while (ok && in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    auto got = static_cast<size_t>(in.gcount());
    total += got;
    if (got > 0) ok = EVP_DigestUpdate(context.get(), block.data(), got) == 1;
  }
  // Stopping anywhere but at the end means a read or digest error. The size counted so far is
  // still returned, but `md5` stays empty, which sameContent() treats as no match.
  if (!in.eof()) ok = false;

  FileSizeAndDigest result;
  result.size = utf8ToUtf16(std::to_string(total));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (ok && EVP_DigestFinal_ex(context.get(), digest, &digestLength) == 1) {
    for (unsigned int i = 0; i < digestLength; ++i) result.md5 += u16format(u"%02x", static_cast<int>(digest[i]));
  }
  return result;
}

}  // namespace lumeno::update
