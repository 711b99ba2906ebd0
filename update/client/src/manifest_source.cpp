// Fetching and checking the signed manifest; see manifest_source.h.
#include "update/manifest_source.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "runenv/program_folder.h"

namespace lumeno::update {

namespace {

constexpr std::u16string_view kDefaultHost = u"update.lumeno.co.kr";
// The release signing key (public half). Its private half is kept by whoever
// signs releases, never in the source tree; the test key beside the store
// simulator is public knowledge, so tests and test installations name it
// in the settings ("PublicKey") instead of relying on this default.
constexpr std::string_view kDefaultPublicKey = "MCowBQYDK2VwAyEAcfuhuOhm0OYRmclFqznJdYc5/kVt7VzLAICyxvZgewc=";
// Far above any real manifest; a larger reply is not read into memory.
constexpr size_t kManifestLimit = 8 * 1024 * 1024;
constexpr size_t kSignatureLimit = 1024;

using KeyPointer = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

KeyPointer readPublicKey(std::string_view text) {
  std::string pem(text);
  if (pem.find("-----BEGIN") == std::string::npos) {
    pem = "-----BEGIN PUBLIC KEY-----\n" + pem + "\n-----END PUBLIC KEY-----\n";
  }
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  if (!bio) return {nullptr, EVP_PKEY_free};
  return {PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free};
}

}  // namespace

UpdateServerSettings UpdateServerSettings::defaults() {
  return {std::u16string(kDefaultHost), std::string(kDefaultPublicKey)};
}

UpdateServerSettings UpdateServerSettings::current() {
  UpdateServerSettings settings = defaults();
  ProgramFolder folders;
  if (folders.GetSettingsFile().empty()) return settings;
  auto file = toNativePath(folders.GetSettingsFile());
  settings.host = getPrivateProfileString(u"Updater", u"Server", settings.host, file);
  settings.publicKey = utf16ToUtf8(getPrivateProfileString(u"Updater", u"PublicKey", utf8ToUtf16(settings.publicKey), file));
  return settings;
}

bool verifyManifestSignature(std::string_view message, std::string_view signature, std::string_view publicKey) {
  KeyPointer key = readPublicKey(publicKey);
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  return context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

std::optional<FetchedManifest> fetchManifest(const UpdateServerSettings& settings) {
  // The host is a host name; a setting that names a scheme other than
  // https is refused rather than fetched in the clear.
  std::u16string server = settings.host;
  if (server.find(u"://") == std::u16string::npos) server = u"https://" + server;
  if (!startsWithIgnoreCase(server, u"https://")) return std::nullopt;
  while (!server.empty() && server.back() == u'/') server.pop_back();

  FetchedManifest fetched;
  fetched.server = server;
  fetched.client = std::make_unique<UpdateNetClient>(server + std::u16string(kManifestPath));
  if (!fetched.client->isSecure() || !fetched.client->connect() ||
      fetched.client->responseType() != UpdateNetResponseType::Text)
    return std::nullopt;
  std::string manifestBytes;
  if (!fetched.client->readResponseBytes(manifestBytes, kManifestLimit)) return std::nullopt;
  fetched.text = fetched.client->responseText();

  std::string signature;
  if (!fetched.client->request(kSignaturePath) || !fetched.client->readResponseBytes(signature, kSignatureLimit))
    return std::nullopt;
  if (!verifyManifestSignature(manifestBytes, signature, settings.publicKey)) return std::nullopt;
  if (fetched.text.empty()) return std::nullopt;
  return fetched;
}

}  // namespace lumeno::update
