// Bringing the library's files back to a state SQLite can read, once, when a
// program opens the library and before anything else reads the files.  The
// order matters, and each step is here for a reason:
//
// 1. Only regular files are opened.  A folder, a named pipe, a device or a
//    symbolic link under a library file's name is never opened (opening a
//    pipe waits for a writer for good): it is set aside, named by its
//    cause, and a new file made.
// 2. SQLite's own recovery comes before any judgement of the file.  A
//    writer killed inside a commit leaves a hot "-journal" (or a "-wal"),
//    and page 1 may be half written until that journal is rolled back: the
//    file's header then looks like garbage while the file is whole.  So the
//    file is opened with its journal and read once, which rolls it back or
//    checkpoints it, and only then checked (damaged_database.h).
// 3. A file still damaged is renamed aside together with its "-journal",
//    "-wal" and "-shm" under the same new name: a journal left under the
//    old name would be taken for the new file's and deleted.  Nothing is
//    ever deleted.
// 4. A new file is made with its schema and every row that a plain read of
//    the damaged one still gives is carried into it (salvage.h), in steps
//    bounded by the damaged file's pages.
// 5. A record beside the files ("library-recovery") is written before the
//    file is set aside and kept until the person was told: a kill at any
//    step leaves the next start to finish the salvage and tell it.
//
// The library object (`Shelvane`) runs this before it makes its data-access
// objects; the re-pointing of the notes and the move of books off lost
// shelves follow there, and what the person is told is built from the
// record (damaged_file_notice.h).  The programs make that object as they
// start, before their first window (the reader through its library module,
// kept open for its life when the library folder exists).
#pragma once

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "db/damaged_database.h"
#include "db/schema.h"

namespace library_files {

// One library file and how a new one is made in its place.
struct LibraryFileSchema {
  std::u16string_view name;  // kBookshelfFile, kDownloadFile or kReadInfoFile
  int version;
  schema::CreateHook onCreate;
  schema::UpgradeHook onUpgrade;
  std::span<const char* const> salvagedTables;  // the rows worth carrying over
};

struct LibraryRecovery {
  // Every file set aside (or that could not be) whose notice nobody has
  // seen yet, those found by earlier starts included, and every line of the
  // record that does not read.
  std::vector<DamagedFile> untold;
  // The download list was lost here (set aside, or found without a byte):
  // it is rebuilt from the book files.
  bool downloadListLost = false;
  // The shelves' file was made anew here.
  bool bookshelvesLost = false;
  // The notes still wait to be pointed at the rows of a rebuilt list.
  bool notesToRepoint = false;
};

// Runs the steps above on each file of `files` in the library folder, under
// the library's cross-process mutexes, so two programs starting together
// recover a file once.
LibraryRecovery recoverLibrary(std::span<const LibraryFileSchema> files);

// Notes that the notes must be pointed at their books' rows again (a
// re-pointing failed), or that this was done.
void recordNotesToRepoint(bool pending);

// Adds to the untold record of the shelves' file how many books moved to the
// default shelf because their shelf was lost.
void recordBooksMoved(int32_t count);

// Records a file of the library folder other than the databases (the kept
// note changes) that was set aside as it stood, so that the notice tells it
// at the next start until the person has seen it.  Takes the library's
// locks itself: a caller holds neither.
void recordSetAside(const DamagedFile& file);

// The file the kept changes of `keptFile` that the notes file refused are
// set aside in while their notice waits (appended one after another, so
// that however many there are they lie in one file): the one the record
// names, when it is still a regular file; empty when a new one is to be
// made.  Under the library's locks (the caller's).
std::filesystem::path refusedChangesFile(const std::filesystem::path& keptFile);

// Records one more refused change set aside in `keptAs` (a change of the
// book titled `book`, with `memo`'s first words when it has any), so that
// the notice tells it at the next start until the person has seen it: how
// many, a few titles and memos, where.  Under the library's locks (the
// caller's); the record is written again only when it names more, so a
// change costs a read of the small record.  False when it could not be
// written.
bool recordRefusedChange(const std::filesystem::path& keptFile, const std::filesystem::path& keptAs,
                         std::u16string_view book, std::u16string_view memo);

// The person has seen the notice of `files`: their record goes.  A program
// that ends before (a kill, a log-out while the notice is up) leaves it for
// the next start to tell again.
void forgetToldDamage(std::span<const DamagedFile> files);

}  // namespace library_files
