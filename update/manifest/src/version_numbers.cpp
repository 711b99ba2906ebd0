// Version text parsing and the reader of the version note that the build
// stamps into every program file (see cmake/Lumeno.cmake, lumeno_stamp_version):
// an ELF note named "Lumeno" of type 1 whose description is four 32-bit
// numbers in the file's byte order.
#include "update/version_numbers.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "platform/text.h"

namespace lumeno::update {

namespace {

// Skips leading blanks, takes an optional sign and reads digits up to the first other character: "
// 7" gives 7, "3b" gives 3, and "x" gives 0 because no digit is read.
uint32_t leadingDecimal(std::u16string_view piece) {
  size_t i = 0;
  while (i < piece.size() && (piece[i] == u' ' || (piece[i] >= u'\t' && piece[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < piece.size() && (piece[i] == u'+' || piece[i] == u'-')) negative = piece[i++] == u'-';
  uint64_t value = 0;
  for (; i < piece.size() && piece[i] >= u'0' && piece[i] <= u'9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(piece[i] - u'0');
    // The cap is applied after each digit, so value is at most 0xFFFFFFFF before the next
    // multiplication and ten times that plus nine still fits in 64 bits.
    if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;  // saturate instead of overflowing
  }
  auto result = static_cast<uint32_t>(value);
  // Negation wraps modulo 2^32: "-1" becomes 0xFFFFFFFF, which formatVersion prints as -1 again
  // through its signed cast.
  return negative ? 0u - result : result;
}

// As an array its size is 7, counting the closing zero; an ELF note's name size counts that zero
// too, so sizeof can be compared with it directly.
constexpr char kNoteName[] = "Lumeno";
constexpr uint32_t kNoteType = 1;

// One body serves the 32-bit and 64-bit layouts. Headers are copied out with memcpy because
// offsets taken from the file need not be aligned for the structs, and each offset is checked
// against the image before it is read.
template <typename Ehdr, typename Shdr>
std::optional<VersionNumbers> findNote(const std::vector<char>& image) {
  if (image.size() < sizeof(Ehdr)) return std::nullopt;
  Ehdr header;
  std::memcpy(&header, image.data(), sizeof header);
  // The loop steps through the table by sizeof(Shdr), which is right only if the file uses that
  // same entry size.
  if (header.e_shentsize != sizeof(Shdr)) return std::nullopt;
  for (uint32_t s = 0; s < header.e_shnum; ++s) {
    uint64_t at = header.e_shoff + uint64_t{s} * sizeof(Shdr);
    // The first comparison keeps the unsigned subtraction in the second from wrapping. A table
    // that runs past the image ends the search, whereas a note section that does so is merely
    // skipped.
    if (at > image.size() || image.size() - at < sizeof(Shdr)) return std::nullopt;
    Shdr section;
    std::memcpy(&section, image.data() + at, sizeof section);
    if (section.sh_type != SHT_NOTE) continue;
    if (section.sh_offset > image.size() || image.size() - section.sh_offset < section.sh_size) continue;
    uint64_t pos = section.sh_offset;
    uint64_t end = section.sh_offset + section.sh_size;
    // Twelve bytes are the three 4-byte words that open a note. pos never passes end, because a
    // note reaching beyond it leaves the loop first, so the subtraction cannot wrap.
    while (end - pos >= 12) {
      uint32_t nameSize, descSize, type;
      std::memcpy(&nameSize, image.data() + pos, 4);
      std::memcpy(&descSize, image.data() + pos + 4, 4);
      std::memcpy(&type, image.data() + pos + 8, 4);
      uint64_t nameAt = pos + 12;
      // Name and description are each padded to a multiple of 4: the 7-byte name takes 8 bytes, so
      // the description starts 20 bytes into the note and the next note 36 bytes in. The sizes are
      // widened to 64 bits first so that huge values cannot wrap the sums.
      uint64_t descAt = nameAt + ((uint64_t{nameSize} + 3) & ~uint64_t{3});
      uint64_t next = descAt + ((uint64_t{descSize} + 3) & ~uint64_t{3});
      if (next > end) break;
      if (type == kNoteType && nameSize == sizeof kNoteName &&
          std::memcmp(image.data() + nameAt, kNoteName, sizeof kNoteName) == 0 && descSize == 16) {
        VersionNumbers version;
        // The numbers are copied without swapping bytes, which relies on readStampedVersion having
        // turned away files that are not little-endian.
        std::memcpy(version.places.data(), image.data() + descAt, 16);
        return version;
      }
      pos = next;
    }
  }
  return std::nullopt;
}

}  // namespace

// Empty pieces take no place, so "1..2" reads as 1.2.0.0. Places the text does not fill stay zero,
// and a fifth number is ignored.
VersionNumbers parseVersionNumbers(std::u16string_view text) {
  VersionNumbers version;
  size_t place = 0;
  size_t start = 0;
  // After the last piece dot equals the text's length, so start becomes one more than that and
  // ends the loop; an empty text makes one pass that stores nothing.
  while (start <= text.size() && place < 4) {
    size_t dot = text.find(u'.', start);
    if (dot == std::u16string_view::npos) dot = text.size();
    if (dot > start) version.places[place++] = leadingDecimal(text.substr(start, dot - start));
    start = dot + 1;
  }
  return version;
}

std::u16string formatVersion(const VersionNumbers& v) {
  return u16format(u"%d.%d.%d.%d", static_cast<int32_t>(v.places[0]), static_cast<int32_t>(v.places[1]),
                   static_cast<int32_t>(v.places[2]), static_cast<int32_t>(v.places[3]));
}

// A file that cannot be read, is no ELF file or carries no matching note gives nullopt alike, so
// callers cannot tell these cases apart.
std::optional<VersionNumbers> readStampedVersion(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  unsigned char ident[EI_NIDENT] = {};
  if (!in.read(reinterpret_cast<char*>(ident), EI_NIDENT) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
    return std::nullopt;
  if (ident[EI_DATA] != ELFDATA2LSB) return std::nullopt;  // every platform we build for
  in.seekg(0, std::ios::end);
  auto size = static_cast<uint64_t>(in.tellg());
  in.seekg(0);
  std::vector<char> image(size);
  if (!in.read(image.data(), static_cast<std::streamsize>(size))) return std::nullopt;
  if (ident[EI_CLASS] == ELFCLASS64) return findNote<Elf64_Ehdr, Elf64_Shdr>(image);
  if (ident[EI_CLASS] == ELFCLASS32) return findNote<Elf32_Ehdr, Elf32_Shdr>(image);
  return std::nullopt;
}

}  // namespace lumeno::update
