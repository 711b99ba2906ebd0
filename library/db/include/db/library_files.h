// Where the library database lives: the folder "Vantiro/VantiroShelf" under
// the user's application-data folder, and the names of its files there.
// The shelf and the reader's library module both find the files here.
#pragma once

#include <filesystem>
#include <string_view>

namespace library_files {

inline constexpr std::u16string_view kBookshelfFile = u"bookshelf.db";
inline constexpr std::u16string_view kDownloadFile = u"download.db";
inline constexpr std::u16string_view kReadInfoFile = u"readinfo.db";
// The reader's note changes still waiting for readinfo.db when a program
// ended; a name of its own, never a companion the recovery moves with it.
inline constexpr std::u16string_view kWaitingNotesFile = u"notes-waiting";
// The count of note changes made on this machine (change_order.h).
inline constexpr std::u16string_view kChangeOrderFile = u"notes-order";

// <application data>/Vantiro/VantiroShelf; nothing is created.
std::filesystem::path libraryFolder();
// Creates "Vantiro" and "VantiroShelf" in it when missing; false when the
// folder cannot be made.
bool makeLibraryFolder();
// The full path of one of the files above inside the library folder.
std::u16string libraryFile(std::u16string_view fileName);

}  // namespace library_files
