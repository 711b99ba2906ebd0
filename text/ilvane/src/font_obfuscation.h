// Fonts a book obfuscates (META-INF/encryption.xml) made readable again, so
// embedded fonts of books made by common tools draw: the IDPF algorithm
// (the first 1040 bytes XORed with the SHA-1 of the unique identifier) and
// Adobe's (the first 1024 bytes XORed with the 16 bytes of its urn:uuid
// identifier).  Real encryption is left alone: such a font does not load.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ilvane {

struct ObfuscatedFonts {
  // The XOR key and how many leading bytes it covers, by package path.
  struct Key {
    std::vector<uint8_t> bytes;
    size_t length = 0;
  };
  std::map<std::u16string, Key> keys;
  // Fonts already made readable, by package path; kept for the reader's life.
  std::map<std::u16string, std::vector<uint8_t>> plain;
};

// Reads encryption.xml's text: every resource obfuscated with a known
// algorithm, keyed from the package's unique identifier or its first
// urn:uuid identifier.
ObfuscatedFonts readObfuscatedFonts(const std::u16string& encryption, const std::u16string& uniqueIdentifier,
                                    const std::u16string& uuidIdentifier);

// The readable bytes of `path` when it is obfuscated (kept in `fonts`), else
// null; `data` and `size` are its bytes as the book holds them.
const std::vector<uint8_t>* readableFont(ObfuscatedFonts& fonts, const std::u16string& path, const uint8_t* data,
                                         uint32_t size);

}  // namespace ilvane
