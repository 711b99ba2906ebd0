// Where the neighbouring volumes of an audio book lie on disk.  Store book
// files are named after their book number and volume: "se" + four digits +
// a three-digit volume for series files ("se0012007"), nine digits + a
// two-digit volume otherwise ("12345678901").  The neighbour is that name
// with the volume one lower or higher, always with the ".baud" extension,
// and counts only when the file is there.
#pragma once

#include <string>
#include <string_view>

namespace lumeno::sonaro {

// The neighbour's file name (without folder) for `bookPath` one volume in
// `direction` (-1 or +1); empty when the name is shorter than its grammar
// needs or the volume number would fall below 0.  Nothing is looked up.
std::u16string NeighbourVolumeName(std::u16string_view bookPath, int direction);

// The neighbour's full path when such a file exists beside the book (the
// name matched ignoring letter case); empty otherwise, also for a path
// without a folder.
std::u16string NeighbourVolumePath(std::u16string_view bookPath, int direction);
inline std::u16string NextVolumePath(std::u16string_view bookPath) { return NeighbourVolumePath(bookPath, +1); }
inline std::u16string PreviousVolumePath(std::u16string_view bookPath) { return NeighbourVolumePath(bookPath, -1); }

}  // namespace lumeno::sonaro
