// How plain book files (plain-text books, XML document files, style files)
// are decoded: the store's tools wrote UTF-8, UTF-16 little-endian after a
// byte-order mark, or the system code page (CP949).
#pragma once

#include <istream>
#include <string>
#include <string_view>

namespace Qorin {

// Whether the file reads as UTF-8: a file of at most 2 bytes never does; a
// UTF-8 byte-order mark always does; otherwise the first 4096 bytes are
// scanned, accepting stray continuation bytes and a sequence cut off at the
// end of the scan, refusing FF or FE outside a sequence and a lead byte
// where a continuation byte belongs.  The stream's position is kept.
bool IsUtf8File(std::istream& file);
// Whether the file starts with FF FE.  The stream's position is kept.
bool IsUtf16LeFile(std::istream& file);
// The text of a whole file by the two tests above (UTF-8 first, then UTF-16,
// else CP949).  Byte-order marks are not part of the text.
std::u16string DecodeBookText(std::string_view bytes);

}  // namespace Qorin
