// The files an own-format book needs outside itself, and deleting a book.
// The reader keeps them under its folder "Lumeno" in the user's
// application-data folder: a cache folder per book ("iBook/<title>/H") for
// files taken out of a package, and the page caches of image books
// ("iBook/<first nine characters of the description's name>").
//
// Temporary files get names no other file has (mkstemp), so two files
// made at the same moment never replace each other.  Deleting a book
// removes exactly that book's files: its own file (or package), its
// image-book description and page cache, and its reading-position file,
// each found by the book's own type and name.
#pragma once

#include <string>
#include <string_view>

namespace Qorin {

class QzxBook;

// The application-data folder followed by "/Lumeno/iBook/<title>/H" for a
// book file that exists, else "/Lumeno/iBook"; made with its parents.
// The application-data folder itself when the folder cannot be made.
std::u16string QzxCacheFolder(const QzxBook& book);
// Writes `bytes` into the book's cache folder under `name` (its last path
// element only), or under a fresh unique name when `name` is empty.  The
// written file's path; empty when it could not be written.
std::u16string WriteQzxCacheFile(const QzxBook& book, std::string_view bytes, std::u16string_view name = {});
// The page cache folder of an image-book description path (the first nine
// characters of its file name below "Lumeno/iBook") when it exists; empty
// otherwise.
std::u16string PageCacheFolderOf(std::u16string_view descriptionPath);
// Deletes the book file itself (nothing for a file that is no own-format
// book), the page cache of an image-book description, and the book's
// reading-position file when `alsoReadInfo` is set.  Files of other books
// that share the base name stay.
void DeleteQzxBookFiles(std::u16string_view bookPath, bool alsoReadInfo);

}  // namespace Qorin
