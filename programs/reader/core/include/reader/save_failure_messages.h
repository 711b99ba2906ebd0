// The reader's messages for a change of the person's reading data that the
// disk did not take; the earlier copy is then still whole.
#pragma once

#include <cstdint>
#include <filesystem>

namespace Qorin {

// A write that failed on its way: told as a full disk.
inline constexpr int32_t kMessagePositionNotSaved = 70;
inline constexpr int32_t kMessageMemoNotSaved = 71;
inline constexpr int32_t kMessageBookmarksNotSaved = 72;
inline constexpr int32_t kMessageHighlightNotSaved = 73;
// The same changes where the place cannot be written at all.
inline constexpr int32_t kMessagePositionNotWritable = 78;
inline constexpr int32_t kMessageMemoNotWritable = 79;
inline constexpr int32_t kMessageBookmarksNotWritable = 80;
inline constexpr int32_t kMessageHighlightNotWritable = 81;
// The same changes where another program held the file.
inline constexpr int32_t kMessagePositionBusy = 85;
inline constexpr int32_t kMessageMemoBusy = 86;
inline constexpr int32_t kMessageBookmarksBusy = 87;
inline constexpr int32_t kMessageHighlightBusy = 88;
// The same changes where the disk failed otherwise.
inline constexpr int32_t kMessagePositionWriteError = 89;
inline constexpr int32_t kMessageMemoWriteError = 90;
inline constexpr int32_t kMessageBookmarksWriteError = 91;
inline constexpr int32_t kMessageHighlightWriteError = 92;
// The same changes where the note they were for is gone from the notes
// (removed on another device, or by another program) or another note
// stands in its place.
inline constexpr int32_t kMessagePositionNoteChanged = 93;
inline constexpr int32_t kMessageMemoNoteChanged = 94;
inline constexpr int32_t kMessageBookmarksNoteChanged = 95;
inline constexpr int32_t kMessageHighlightNoteChanged = 96;
// The last-read place could not be read at the open (another program held
// the notes file): the book shows its first page, the place stays stored.
inline constexpr int32_t kMessageLastReadPlaceUnread = 97;
// The same where the disk failed the read, and where the notes file is
// damaged (the next start sets it aside and carries what still reads).
inline constexpr int32_t kMessageLastReadPlaceReadError = 99;
inline constexpr int32_t kMessageLastReadPlaceDamaged = 100;
// The changes where the file of changes kept for a held notes file
// refuses them itself (made unchangeable, or damaged where it cannot be
// set aside): the folder may well take writes.
inline constexpr int32_t kMessagePositionKeptFileRefused = 101;
inline constexpr int32_t kMessageMemoKeptFileRefused = 102;
inline constexpr int32_t kMessageBookmarksKeptFileRefused = 103;
inline constexpr int32_t kMessageHighlightKeptFileRefused = 104;

// What stopped a write, when the writer could tell.
enum class SaveFailure { Unknown, FullDisk, NotWritable, Busy, Other, NoteChanged, KeptFileRefused };

// The cause the library's table gave for its last write (one of its
// SHELVANE_WRITE_… values).
SaveFailure SaveFailureOfLibraryWrite(int outcome);

// The message for a change (one of the kMessage…NotSaved) that did not reach
// `place`, the file it is written to: its …NotWritable twin when the place
// cannot be written at all (a read-only disk, a folder without write
// permission), else the twin of `cause`; the change's own (a full disk) for
// a full disk or a cause nobody could tell.
int32_t SaveFailureMessage(int32_t notSaved, const std::filesystem::path& place,
                           SaveFailure cause = SaveFailure::Unknown);

}  // namespace Qorin
