// Self-signed certificates made at test time with the OpenSSL API, so no key
// or certificate is ever stored in the repository.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "testing/loopback_server.h"

namespace lumeno::testing {
namespace {

template <auto Free>
struct Deleter {
  template <typename T>
  void operator()(T* object) const {
    Free(object);
  }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;

void require(bool condition) {
  if (!condition) std::abort();
}

void addExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Subject and issuer are the same certificate, as it signs itself.
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
  // X509_add_ext stores a copy, so the unique_ptr still frees its own; -1 appends at the end.
  require(extension && X509_add_ext(certificate, extension.get(), -1) == 1);
}

void writePem(const std::filesystem::path& path, auto write) {
  FILE* file = std::fopen(path.c_str(), "w");
  require(file && write(file) == 1);
  std::fclose(file);
}

}  // namespace

TestCertificate makeTestCertificate(const std::filesystem::path& folder, std::string_view name) {
  Key key(EVP_EC_gen("P-256"));
  require(key != nullptr);
  Certificate certificate(X509_new());
  // Versions count from zero: 2 means X.509 v3, which extensions need.
  X509_set_version(certificate.get(), 2);
  // Widening to long before adding 1 avoids int overflow and keeps the serial above zero.
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), long(std::rand()) + 1);
  // Starting an hour back tolerates a slightly slow clock.
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
  X509_set_pubkey(certificate.get(), key.get());
  // This pointer belongs to the certificate and must not be freed.
  X509_NAME* subject = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                             0);
  X509_set_issuer_name(certificate.get(), subject);
  addExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(certificate.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  addExtension(certificate.get(), NID_ext_key_usage, "serverAuth");
  // Success returns the signature's size, not 1.
  require(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0);

  TestCertificate files{folder / (std::string(name) + "-certificate.pem"), folder / (std::string(name) + "-key.pem")};
  writePem(files.certificateFile, [&](FILE* file) { return PEM_write_X509(file, certificate.get()); });
  writePem(files.privateKeyFile,
           [&](FILE* file) { return PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
  return files;
}

}  // namespace lumeno::testing
