// Where the update manifest comes from and how it is trusted: it is fetched
// over HTTPS from the configured update server together with its detached
// Ed25519 signature ("update.xml.sig" beside it), and only a manifest whose
// signature verifies with the configured public key is used.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "update/update_net_client.h"

namespace lumeno::update {

// Section "Updater" of "setinfo.ini": "Server" (the update server's host,
// with an optional port) and "PublicKey" (the signing key, base64 of its
// DER form or a PEM text).  Built-in defaults apply when they are missing.
struct UpdateServerSettings {
  std::u16string host;
  std::string publicKey;

  static UpdateServerSettings current();
  static UpdateServerSettings defaults();
};

struct FetchedManifest {
  std::u16string server;  // "https://" + host
  std::u16string text;
  // The client that fetched it, still connected, for files on that server.
  std::unique_ptr<UpdateNetClient> client;
};

inline constexpr std::u16string_view kManifestPath = u"/pc/update.xml";
inline constexpr std::u16string_view kSignaturePath = u"/pc/update.xml.sig";

// Nothing when the server cannot be reached over HTTPS, does not answer
// with a 2xx text reply, or the signature does not verify.
std::optional<FetchedManifest> fetchManifest(const UpdateServerSettings& settings);

// True when `signature` is the Ed25519 signature of `message` under `publicKey`
// (base64 DER or PEM).
bool verifyManifestSignature(std::string_view message, std::string_view signature, std::string_view publicKey);

}  // namespace lumeno::update
