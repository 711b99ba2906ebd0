// Book files recognised by the extension of their name: the type code, its
// group, and the one-letter file type that the store's order rows and the
// library database use, with the extension each letter's files are saved
// with.  Paths may use "/" or "\" as separators.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumeno {

// By extension (lower-cased): xml 1, qzz 3, qzb 4, qzp 5, qzi 6, bbi 7, bii 8,
// bpi 9, qzm 10, pdi 11, epub 12, epb 13, epp 14, kpub 15, bpub 16, ppub 17,
// pdf 18, bpdf 19, ppdf 20, aud 21, baud 22, paud 23; anything else 0.
using FileTypeCode = int32_t;

// 1 own formats, 2 image books, 3 EPUB, 4 PDF, 5 audio books, 0 other.
using FileTypeGroup = int32_t;
constexpr FileTypeGroup kAudioBookGroup = 5;
constexpr FileTypeCode kBaudFileType = 22;

// The text after the last "/" or "\"; the whole text when there is none.
std::u16string ExtractFileName(std::u16string_view path);
// The name up to its last "."; the whole input (folders included) when the
// name has no "."; empty when the name is empty.
std::u16string ExtractFileBaseName(std::u16string_view path);
// The name from its last "." on, dot included; the whole input when the name
// has no "."; empty when the name is empty.
std::u16string ExtractFileExt(std::u16string_view path);

FileTypeCode GetFileTypeCode(std::u16string_view path);
FileTypeGroup GetFileTypeGroup(std::u16string_view path);
FileTypeGroup FileTypeGroupOfCode(FileTypeCode code);
// The store's file-type letter of a code: "0", "1", "6", "9", "A", "B" or
// "D"; empty for codes without a letter.
std::u16string FileTypeLetterOfCode(FileTypeCode code);
// The extension, dot included, that a downloaded book file of a store file
// type (one letter, any case) is saved with: "D" ".baud", "C" ".zip",
// "B" ".bpdf", "1" ".bbi", "A" ".bpub", "9" ".kpub", "6" ".epb", "0" ".qzb";
// empty for any other text.
std::u16string StoreFileExtension(std::u16string_view fileType);

}  // namespace lumeno
