// Choosing and handing over the movies of Flash books; see flash_movies.h.
#include "reader_flash/flash_movies.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/file_bytes.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reader_flash/flash_movie_reader.h"

namespace Qorin {
namespace {

// The last element of a path written with either separator.
std::u16string lastElement(std::u16string_view path) {
  const size_t last = path.find_last_of(u"/\\");
  return std::u16string(last == std::u16string_view::npos ? path : path.substr(last + 1));
}

const QzxMedia* firstFlashObject(const QzxBook& book) {
  for (const QzxObject& object : book.objects)
    if (object.kind == kQzxFlash) return object.media.get();
  return nullptr;
}

// A file inside `folder` once links are followed.
bool insideFolder(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path realFile = std::filesystem::weakly_canonical(file, error);
  if (error) return false;
  const std::filesystem::path realFolder = std::filesystem::weakly_canonical(folder, error);
  if (error) return false;
  const std::filesystem::path relative = realFile.lexically_relative(realFolder);
  return !relative.empty() && *relative.begin() != ".." && relative.is_relative();
}

// The movies of a multi-movie book as they lie side by side under the
// last elements of their paths, in object order: a later movie of the same
// name (in any case, as in a folder of the system the books were made for)
// takes the place of an earlier one; an unreadable entry is left out.
std::vector<FlashMovieFile> moviesSideBySide(const QzxBook& book) {
  std::vector<FlashMovieFile> movies;
  if (!book.package) return movies;
  for (const QzxObject& object : book.objects) {
    if (object.kind != kQzxFlash || !object.media) continue;
    std::optional<std::string> bytes = book.package->ReadEntry(object.media->path);
    if (!bytes) continue;
    const std::u16string name = lastElement(object.media->path);
    auto same = std::find_if(movies.begin(), movies.end(),
                             [&](const FlashMovieFile& movie) { return lumeno::equalsIgnoreCase(movie.name, name); });
    if (same != movies.end())
      same->bytes = std::move(*bytes);
    else
      movies.push_back({name, std::move(*bytes)});
  }
  return movies;
}

void show(CFlashDlg& flash, const std::u16string& path, FlashMovie movie, const RECT& rect) {
  if (!ReadFlashMovie(movie.bytes)) movie.bytes.clear();  // a damaged movie shows an empty window
  if (flash.ShowMovie(path, movie, rect)) flash.Reshow();
}

}  // namespace

std::u16string FlashFilePath(const QzxBook& book) {
  const QzxMedia* media = firstFlashObject(book);
  if (!media) return {};
  if (book.type == 11 || book.type == 13) return media->path;
  // The folder and the path used to be pasted together with a doubled
  // separator; content paths are confined to the book's folder instead.
  if (book.type == 12) return book.ResolveContentPath(media->path).value_or(u"");
  return {};
}

std::string ReadFlashFileInFolder(const QzxBook& book, const std::u16string& file) {
  if (file.empty()) return {};
  const std::filesystem::path native = lumeno::toNativePath(file);
  const std::u16string folder = book.GetFolder();
  if (!insideFolder(native, lumeno::toNativePath(folder.empty() ? u"." : folder))) return {};
  return lumeno::readFileBytes(native).value_or(std::string());
}

void ShowFlashBook(QzxBook* book, CFlashDlg* flash, const RECT& rect) {
  if (!book || !flash) return;
  std::u16string path;
  FlashMovie movie;
  switch (book->type) {
    case 10:
      path = book->bookPath;
      movie.bytes = lumeno::readFileBytes(lumeno::toNativePath(path)).value_or(std::string());
      break;
    case 11:
    case 13:
      ShowEmbeddedFlash(book, flash, rect);
      return;
    case 12:
      path = FlashFilePath(*book);
      movie.bytes = ReadFlashFileInFolder(*book, path);
      break;
    default:
      break;
  }
  if (path.empty()) return;
  movie.file = path;
  show(*flash, path, std::move(movie), rect);
}

int32_t ShowEmbeddedFlash(QzxBook* book, CFlashDlg* flash, const RECT& rect) {
  if (!book) return -2;
  if (book->type != 11 && book->type != 13) return -3;
  FlashMovie movie;
  std::u16string path;
  if (book->type == 11) {
    path = FlashFilePath(*book);
    if (path.empty()) return -4;
    if (book->package) movie.bytes = book->package->ReadEntry(path).value_or(std::string());
    movie.file = path;
  } else {
    // A multi-movie package starts its main movie, else "dummy.swf", among
    // its movies side by side; the main movie may load the others.
    const std::u16string name = book->mainFlashName.empty() ? u"dummy.swf" : book->mainFlashName;
    movie.neighbours = moviesSideBySide(*book);
    for (const FlashMovieFile& neighbour : movie.neighbours)
      if (lumeno::equalsIgnoreCase(neighbour.name, name)) movie.bytes = neighbour.bytes;
    path = name;
    movie.file = name;
  }
  if (flash) show(*flash, path, std::move(movie), rect);
  return 1;
}

bool PlayFlashFileOfBook(const QzxBook& book, CFlashDlg* flash, std::u16string_view contentPath, const RECT& rect) {
  if (!flash || book.GetFolder().empty()) return false;
  const std::optional<std::u16string> file = book.ResolveContentPath(contentPath);
  if (!file) return false;
  std::string bytes = ReadFlashFileInFolder(book, *file);
  if (bytes.empty()) return false;
  show(*flash, *file, FlashMovie{*file, std::move(bytes)}, rect);
  return true;
}

int32_t PlayFlashBytes(CFlashDlg* flash, std::string_view bytes, const RECT& rect, const std::u16string& name) {
  if (flash) show(*flash, name, FlashMovie{name, std::string(bytes)}, rect);
  return 1;
}

}  // namespace Qorin
