// Adding an EPUB file to the library; see epub_import.h.
#include "shelfapp/epub_import.h"

#include <system_error>

#include "db/library_records.h"
#include "ilvane/epub_reader.h"
#include "ilvane_host/epub_entry_store.h"
#include "platform/paths.h"
#include "shelf/shelf_time.h"

namespace lumeno::shelfapp {

namespace {

// The service kind of a file the user opened from disk, and its file type.
constexpr int32_t kLocalFileService = 7;
constexpr char16_t kEpubFileType[] = u"A";

struct ReaderFree {
  void operator()(EpubReader* reader) const { EpubReader_free(&reader); }
};

std::u16string text(const char16_t* value) { return value ? std::u16string(value) : std::u16string(); }

}  // namespace

EpubImport importEpubFile(Shelvane& library, std::u16string_view path, int32_t bookshelfId) {
  if (library.selectDownloadByFileName(path)) return EpubImport::AlreadyInLibrary;
  const std::filesystem::path file = diskPath(path);
  const std::unique_ptr<EpubEntryStore> entries =
      EpubEntryStore::open(file, EpubEntryStore::ImageBackdrop::Page, 0, nullptr);
  if (!entries) return EpubImport::NotAnEpub;
  const std::optional<std::span<const uint8_t>> container = entries->entry(u"META-INF/container.xml");
  if (!container) return EpubImport::NotAnEpub;
  EpubReaderSettings settings{};
  entries->serve(settings);
  const std::unique_ptr<EpubReader, ReaderFree> reader(EpubReader_new(&settings));
  if (!reader) return EpubImport::NotAnEpub;
  EpubReader_readContainer(reader.get(), container->data(), static_cast<uint32_t>(container->size()));
  const EpubPublicationMetadata* metadata = EpubReader_getPublicationMetadata(reader.get());
  if (!metadata) return EpubImport::NotAnEpub;

  FW::RefPtr<DownloadDTO> download = DownloadDTO::create();
  download->addServiceType(kLocalFileService);
  download->setFileType(kEpubFileType);
  std::error_code timeError;
  const auto modified = std::filesystem::last_write_time(file, timeError);
  if (!timeError) download->setDownloadTime(shelf::fileTimeToTime64(modified));
  download->setFileName(std::u16string(path));
  if (!library.insertDownload(download.get())) return EpubImport::NotAnEpub;

  FW::RefPtr<BookDTO> book = BookDTO::create();
  book->setDownloadId(download->getId());
  book->setBookshelfId(bookshelfId);
  book->setTitle(text(metadata->title));
  book->setAuthor(text(metadata->creator));
  book->setPublisher(text(metadata->publisher));
  library.insertBook(book.get());
  return EpubImport::Added;
}

}  // namespace lumeno::shelfapp
