// Adding an EPUB file to the library; see epub_import.h.
#include "shelfapp/epub_import.h"

#include <system_error>

#include "db/library_records.h"
#include "db/sqlite.h"
#include "ilvane/epub_reader.h"
#include "ilvane_host/epub_entry_store.h"
#include "platform/paths.h"
#include "shelf/shelf_time.h"

namespace lumeno::shelfapp {

namespace {

// The service kind of a file the user opened from disk, and its file type.
constexpr int32_t kLocalFileService = 7;
constexpr char16_t kEpubFileType[] = u"A";

// EpubReader_free() takes the address of the pointer, so the deleter passes that of its own
// parameter.
struct ReaderFree {
  void operator()(EpubReader* reader) const { EpubReader_free(&reader); }
};

// A metadata field may be null; it becomes an empty string.
std::u16string text(const char16_t* value) { return value ? std::u16string(value) : std::u16string(); }

}  // namespace

// Reads title, author and publisher through the EPUB reader without touching the library. A file
// that doesn't open, has no container entry or yields no metadata gives nullopt.
std::optional<LocalEpub> readLocalEpub(std::u16string_view path) {
  const std::filesystem::path file = diskPath(path);
  const std::unique_ptr<EpubEntryStore> entries =
      EpubEntryStore::open(file, EpubEntryStore::ImageBackdrop::Page, 0, nullptr);
  if (!entries) return std::nullopt;
  const std::optional<std::span<const uint8_t>> container = entries->entry(u"META-INF/container.xml");
  if (!container) return std::nullopt;
  EpubReaderSettings settings{};
  // The settings must be filled before the reader is made from them. The entry store is declared
  // earlier than the reader, so it is destroyed after it.
  entries->serve(settings);
  const std::unique_ptr<EpubReader, ReaderFree> reader(EpubReader_new(&settings));
  if (!reader) return std::nullopt;
  EpubReader_readContainer(reader.get(), container->data(), static_cast<uint32_t>(container->size()));
  const EpubPublicationMetadata* metadata = EpubReader_getPublicationMetadata(reader.get());
  if (!metadata) return std::nullopt;
  LocalEpub book{.path = std::u16string(path),
                 .title = text(metadata->title),
                 .author = text(metadata->creator),
                 .publisher = text(metadata->publisher)};
  std::error_code timeError;
  const auto modified = std::filesystem::last_write_time(file, timeError);
  // An unreadable time doesn't fail the import; book.modified keeps its default.
  if (!timeError) book.modified = shelf::fileTimeToTime64(modified);
  return book;
}

EpubImport addLocalEpub(Shelvane& library, const LocalEpub& book, int32_t bookshelfId) {
  // Clears any earlier failure, so the check after the lookup speaks of that lookup alone.
  forgetSQLiteFailure();
  if (library.selectDownloadByFileName(book.path)) return EpubImport::AlreadyInLibrary;
  // A list that could not be read is not a list without the book.
  if (lastSQLiteFailure() != SQLiteFailure::None) return EpubImport::NotWritten;
  FW::RefPtr<DownloadDTO> download = DownloadDTO::create();
  download->addServiceType(kLocalFileService);
  download->setFileType(kEpubFileType);
  // The file's modified time stands in for a download time; isDownloaded() takes any value but
  // zero as downloaded.
  download->setDownloadTime(book.modified);
  download->setFileName(book.path);
  FW::RefPtr<BookDTO> entry = BookDTO::create();
  entry->setBookshelfId(bookshelfId);
  entry->setTitle(book.title);
  entry->setAuthor(book.author);
  entry->setPublisher(book.publisher);
  // The download goes in first because the book row needs its id; if that insert fails, the book
  // is not tried.
  const bool added = library.runDownloadBatch([&] {
    if (!library.insertDownload(download.get())) return false;
    entry->setDownloadId(download->getId());
    return library.insertBook(entry.get());
  });
  return added ? EpubImport::Added : EpubImport::NotWritten;
}

}  // namespace lumeno::shelfapp
