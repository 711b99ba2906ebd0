// Neighbouring volumes by file name; see volume_paths.h.
#include "sonaro/volume_paths.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "storebook/book_file_name.h"

namespace lumeno::sonaro {
namespace {

// The volume text read as a decimal number: its leading digits, 0 without.
int leadingNumber(std::u16string_view text) {
  int number = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    number = number * 10 + (c - u'0');
  }
  return number;
}

}  // namespace

std::u16string NeighbourVolumeName(std::u16string_view bookPath, int direction) {
  const BookFileName name = parseBookFileName(bookPath, NameReading::NeighbourVolumes);
  if (name.volume.empty()) return {};
  const int neighbour = leadingNumber(name.volume) + direction;
  // Stepping back from volume 0 gives -1, which no file name can express.
  if (neighbour < 0) return {};
  std::u16string number = utf8ToUtf16(std::to_string(neighbour));
  // Pads to the width of the current volume: "007" plus 1 becomes "8", then "008". A number that
  // outgrows the width is kept whole, so "99" is followed by "100".
  if (number.size() < name.volume.size()) number.insert(0, name.volume.size() - number.size(), u'0');
  // The letter is fixed, whatever letter the current book's name was read with.
  return BookFileName{name.number, std::move(number), u"D"}.format();
}

std::u16string NeighbourVolumePath(std::u16string_view bookPath, int direction) {
  const std::u16string_view folder = parentPath(bookPath);
  if (folder.empty()) return {};
  const std::u16string name = NeighbourVolumeName(bookPath, direction);
  if (name.empty()) return {};
  const auto found = findFileIgnoringCase(toNativePath(folder), name);
  // The result is built from what the lookup found, not from the composed name, whose letter case
  // may differ from the file's.
  return found ? fromNativePath(*found) : std::u16string();
}

}  // namespace lumeno::sonaro
