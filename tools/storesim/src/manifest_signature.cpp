// Ed25519 signing through OpenSSL; see manifest_signature.h.
#include "storesim/manifest_signature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>

namespace lumeno::storesim {

// Reads a PEM private key from disk and makes a one-shot Ed25519 signature over the message with
// OpenSSL. Smart pointers close the file and free the OpenSSL objects on each return path, and a
// failure at any step gives nothing.
std::optional<std::string> signEd25519(const std::filesystem::path& privateKeyPem, std::string_view message) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(privateKeyPem.c_str(), "r"), std::fclose);
  if (!file) return std::nullopt;
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr),
                                                     EVP_PKEY_free);
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  std::string signature(64, '\0');
  size_t length = signature.size();
  // The digest argument stays null because Ed25519 hashes internally; OpenSSL refuses a named
  // digest here. The length goes in as the buffer's 64 bytes and comes back as the bytes written.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1)
    return std::nullopt;
  signature.resize(length);
  return signature;
}

}  // namespace lumeno::storesim
