// See font_obfuscation.h.
#include "font_obfuscation.h"

#include <openssl/evp.h>

#include <algorithm>

#include "package.h"
#include "platform/text.h"
#include "xml_names.h"
#include "xml_text.h"

namespace ilvane {
namespace {

using lumeno::XmlNode;

constexpr std::u16string_view kIdpfAlgorithm = u"http://www.idpf.org/2008/embedding";
constexpr std::u16string_view kAdobeAlgorithm = u"http://ns.adobe.com/pdf/enc#RC";
constexpr XmlVocabulary kEncryption{u"http://www.w3.org/2001/04/xmlenc#", u"enc"};

std::vector<uint8_t> idpfKey(const std::u16string& identifier) {
  std::u16string kept;
  for (char16_t c : identifier)
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') kept += c;
  const std::string bytes = lumeno::utf16ToUtf8(kept);
  std::vector<uint8_t> digest(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha1(), nullptr)) return {};
  // Trimmed to the digest's real length because readableFont repeats the key by its size: leftover
  // zero bytes would leave font bytes unchanged.
  digest.resize(length);
  return digest;
}

std::vector<uint8_t> adobeKey(const std::u16string& identifier) {
  std::u16string_view hex = identifier;
  // The prefix must go first: the "d" in "uuid" is itself a hex digit and would shift every pair
  // after it.
  if (lumeno::startsWithIgnoreCase(hex, u"urn:uuid:")) hex.remove_prefix(9);
  std::vector<uint8_t> key;
  int high = -1;
  for (char16_t c : hex) {
    const int digit = lumeno::hexDigitValue(c);
    // Hyphens and other separators are skipped without breaking a half-read pair.
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      // For "1f", high is 1 and digit 15, giving 1 << 4 | 15 = 31.
      key.push_back(uint8_t(high << 4 | digit));
      high = -1;
    }
  }
  if (key.size() != 16) return {};
  return key;
}

}  // namespace

ObfuscatedFonts readObfuscatedFonts(const std::u16string& encryption, const std::u16string& uniqueIdentifier,
                                    const std::u16string& uuidIdentifier) {
  ObfuscatedFonts fonts;
  XmlNode root = parseDocumentElement(encryption, kContainer, u"encryption");
  int32_t position = 0;
  for (XmlNode data = findElement(root, kEncryption, u"EncryptedData", &position); !data.isEmpty();
       data = findElement(root, kEncryption, u"EncryptedData", &position)) {
    const std::u16string algorithm = attributeText(findElement(data, kEncryption, u"EncryptionMethod"), u"Algorithm");
    const std::u16string uri = attributeText(
        findElement(findElement(data, kEncryption, u"CipherData"), kEncryption, u"CipherReference"), u"URI");
    std::optional<std::u16string> path = decodeHref(uri);
    if (!path || path->empty()) continue;
    ObfuscatedFonts::Key key;
    if (algorithm == kIdpfAlgorithm) {
      key = {idpfKey(uniqueIdentifier), 1040};
    } else if (algorithm == kAdobeAlgorithm) {
      key = {adobeKey(uuidIdentifier), 1024};
    } else {
      continue;
    }
    // Keeping empty keys out also protects readableFont, which takes a remainder by the key's
    // size.
    if (!key.bytes.empty()) fonts.keys[resolvePackagePath(u"", *path)] = std::move(key);
  }
  return fonts;
}

const std::vector<uint8_t>* readableFont(ObfuscatedFonts& fonts, const std::u16string& path, const uint8_t* data,
                                         uint32_t size) {
  auto key = fonts.keys.find(path);
  if (key == fonts.keys.end() || !data) return nullptr;
  // Only the first call copies and decodes; XORing the stored copy again would undo it. Map
  // entries stay put as others are added, so returned pointers remain valid.
  auto [plain, added] = fonts.plain.try_emplace(path, data, data + size);
  if (added) {
    const std::vector<uint8_t>& bytes = key->second.bytes;
    // A font shorter than the covered length is XORed only to its end: 600 bytes give 600, not
    // 1040.
    const size_t covered = std::min<size_t>(key->second.length, plain->second.size());
    for (size_t i = 0; i < covered; ++i) plain->second[i] ^= bytes[i % bytes.size()];
  }
  return &plain->second;
}

}  // namespace ilvane
