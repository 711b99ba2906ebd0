// data: URLs (RFC 2397): pictures written into a book's markup or into a
// drawing rather than stored as files of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumeno {

struct DataUrl {
  std::string mediaType;  // lower case, without parameters; may be empty
  std::string bytes;
};

// Whether `url` is a data: URL (the scheme in any letter case).
bool isDataUrl(std::u16string_view url);

// The media type and bytes of a data: URL, its data base64 ("…;base64,",
// white space ignored, padding optional) or percent-encoded; nullopt when
// it is not one, its data is damaged, or it holds more than `maxBytes`.
std::optional<DataUrl> decodeDataUrl(std::u16string_view url, size_t maxBytes);

// A base64 data: URL of `bytes` with the media type `mediaType`.
std::string dataUrlOf(std::string_view mediaType, std::span<const uint8_t> bytes);

}  // namespace lumeno
