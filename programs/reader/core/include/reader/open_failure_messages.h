// The reader's messages for a book that does not open, or opens without a
// part of it.  A failed open's box shows the text of the message that names
// its cause, with that message's number as its code.
#pragma once

#include <cstdint>

namespace Qorin {

// The book file is damaged: downloading it again may help.
inline constexpr int32_t kMessageDamagedBook = 8;
// The book file could not be read at all (a KPC book's archive).
inline constexpr int32_t kMessageUnreadableBook = 75;
// A part of the book's text could not be read; the rest shows.
inline constexpr int32_t kMessageUnreadableText = 12;
// A content file of an EPUB book is larger than the layout engine takes
// (kEpubReaderDocumentLimit): downloading it again cannot help.
inline constexpr int32_t kMessageEpubTooLarge = 76;
// An EPUB book lists more files than the memory its archive's directory may
// cost holds: downloading it again cannot help.
inline constexpr int32_t kMessageBookHasTooManyFiles = 98;
// A page picture of an image book did not come from the store's image
// server (unreachable, or the transfer broke off): opening the book again
// asks for the pages that failed.
inline constexpr int32_t kMessageImagePagesNotReceived = 82;
// The store's image server answered for a page, but with nothing that can
// be shown (a refusal such as 404 or 500, a web page, bytes that are no
// picture, a picture too large): the network is not the cause.
inline constexpr int32_t kMessageImagePagesNotShown = 84;

}  // namespace Qorin
