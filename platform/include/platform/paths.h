// Path text helpers.  Paths are joined with "/"; every parser accepts both
// "/" and "\" because paths arrive in Windows form from settings, store
// replies and command lines.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumeno {

constexpr bool isPathSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// a + "/" + b, with no doubled separator at the seam; an empty side gives the other.
std::u16string joinPath(std::u16string_view a, std::u16string_view b);

// The text after the last separator (the whole text when there is none).
std::u16string_view lastPathSegment(std::u16string_view path);
// The text before the last separator, without it; empty when there is none.
std::u16string_view parentPath(std::u16string_view path);
// The extension after the last "." of the last segment, without the dot; empty when none.
std::u16string_view pathExtension(std::u16string_view path);

// UTF-16 path text in either form (from settings, store replies, books,
// manifests) to a native path ("\" becomes "/") and back.
std::filesystem::path toNativePath(std::u16string_view path);
std::u16string fromNativePath(const std::filesystem::path& path);
// A path naming a file or folder on this disk, given whole (a program's
// argument, a file dialog's answer) or in Windows form: the whole text when
// something of that name exists, as "\" is a character a name may hold
// here; else the text read with either separator (toNativePath).
std::filesystem::path diskPath(std::u16string_view path);
// A path's text read whole, "\" included: text made from a path already
// decided on disk (fromNativePath of a diskPath or companionPath), which
// must never be taken apart again.
std::filesystem::path wholePath(std::u16string_view path);
// A companion of a book (its place file, its own-format parts): `book`, the
// book's file as opened (diskPath, decided once for the book), with
// `suffix` added to its name, so it lies beside that very file whatever the
// name holds.
std::filesystem::path companionPath(const std::filesystem::path& book, std::u16string_view suffix);

// A file name taken from outside input is acceptable when it is not empty,
// ".", or "..", holds no separator and no control character, and is at most
// 200 bytes in UTF-8.
bool isSafeFileName(std::u16string_view name);

// The file name a URL names: its last path segment with the query and the
// fragment removed; nothing when that name is not safe.
std::optional<std::u16string> fileNameFromUrl(std::u16string_view url);

// Store numbers used in file names (book, serial, series and volume numbers)
// must be ASCII letters and digits only, and not empty.
bool isStoreNumber(std::u16string_view number);

// Finds `name` in `folder`: the exact name when it exists, else the first entry
// whose name equals it ignoring ASCII case.  Nothing when neither exists.
std::optional<std::filesystem::path> findFileIgnoringCase(const std::filesystem::path& folder,
                                                          std::u16string_view name);

}  // namespace lumeno
