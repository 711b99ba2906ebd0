// A signed update set made from a folder of program files: the manifest
// "update.xml" naming every file with its version (read from the file's
// version note), size and MD5 digest, the files themselves, and the
// detached Ed25519 signature "update.xml.sig" of the manifest.  What an
// update server serves below its "/pc/" folder, and what the store
// simulator's fixture holds.
#pragma once

#include <filesystem>
#include <string>

namespace lumeno::updateset {

// The source folder's subfolders, one per manifest element: "loader" (the
// launcher's own files), "lumeno" (the reader product) and "prepared" (the
// files installed before the product).  A missing subfolder gives an empty
// element.
inline constexpr const char* kGroupFolders[] = {"loader", "lumeno", "prepared"};

struct UpdateSetOptions {
  std::filesystem::path source;
  // Receives update.xml, update.xml.sig and files/<group>/<path>.
  std::filesystem::path out;
  // The address `out` is served at ("https://host/pc"); each set's base_url
  // is this followed by "/files/<group>".
  std::string baseUrl;
  // The notice page's address; no notice element when empty.
  std::string noticeUrl;
  // PEM file of the Ed25519 private key that signs the manifest.
  std::filesystem::path signingKey;
};

// Writes the set; empty on success, else what went wrong.  File paths must be
// made of letters, digits, ".", "_", "-" and "+" (they become URLs); every
// file is installed into the program folder under its own name.
std::string writeUpdateSet(const UpdateSetOptions& options);

}  // namespace lumeno::updateset
