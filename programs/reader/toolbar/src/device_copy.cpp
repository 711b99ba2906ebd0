// Copying the open book to the W618 e-reader (device_copy.h).
#include "reader_toolbar/device_copy.h"

#include <filesystem>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/file_bytes.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reader/costra.h"
#include "storebook/book_kinds.h"

namespace Qorin {

// Decides whether a book may go to the e-reader and copies it there, reporting through the message
// callback. Copy asks MayCopyToDevice first, then checks that the book file exists, loads the
// device library if none is held yet, asks it for the device folder and writes the file there. A
// step that fails ends the copy, and a missing book file is the one failure that ends it without a
// message from here.
bool MayCopyToDevice(std::u16string_view path, bool playerAllows) {
  if (path.size() < 5) return false;
  const lumeno::BookKind* kind = lumeno::bookKindOfPath(path);
  if (!kind) return false;
  return (kind->uses & lumeno::kDeviceCopy) || ((kind->uses & lumeno::kDeviceCopyWhenAllowed) && playerAllows);
}

DeviceBookCopier::DeviceBookCopier(std::function<std::u16string()> libraryPath, MessageBox show)
    : libraryPath_(std::move(libraryPath)), show_(std::move(show)) {}

DeviceBookCopier::~DeviceBookCopier() = default;

bool DeviceBookCopier::Copy(const std::u16string& bookPath, const std::u16string& title, bool playerAllows) {
  if (!MayCopyToDevice(bookPath, playerAllows)) {
    show_(u"W-618 파일 복사 기능을 사용하실 수 없습니다.");
    return false;
  }
  const std::filesystem::path book = lumeno::diskPath(bookPath);
  std::error_code error;
  // The error_code overload makes a failed lookup count as no file instead of throwing.
  if (bookPath.size() <= 2 || !std::filesystem::is_regular_file(book, error)) return false;
  if (!device_) {
    auto device = std::make_unique<W618DeviceLibrary>(show_);
    if (!device->Load(libraryPath_())) {
      show_(u"qztW618.dll 파일을 초기하는데 실패했습니다.");
      return false;
    }
    // Kept only once Load has succeeded, so after a failure the next copy asks libraryPath_ again
    // and retries.
    device_ = std::move(device);
  }
  const std::u16string folder = device_->GetDevicePath();
  if (folder.empty()) {
    show_(u"단말기(W-618) 연결상태를 확인해 주세요.\r\n\r\n단말기에서 Book 폴더 경로를 찾지 못했습니다.");
    return false;
  }
  const std::u16string fileName = lumeno::fromNativePath(book.filename());
  const bool ownBook = lumeno::SavedFileLetter(bookPath) == lumeno::kOwnFormatBookLetter;
  const std::u16string done =
      ownBook ? lumeno::u16format(u"단말기(W-618) Book폴더에\r\n\r\n%s(%s)\r\n\r\n책파일을 복사 완료 하였습니다.",
                                  title.c_str(), fileName.c_str())
              : lumeno::u16format(u"단말기(W-618) Book폴더에\r\n\r\n%s 파일을 복사 완료 하였습니다.", fileName.c_str());
  const std::optional<std::string> bytes = lumeno::readFileBytes(book);
  // The book is held whole in memory before anything is written; an unreadable source and a failed
  // write share one message.
  if (!bytes || !lumeno::writeFileAtomically(lumeno::toNativePath(folder) / book.filename(), *bytes)) {
    show_(u"W-618로 복사하는 도중 오류가 발생했습니다.");
    return false;
  }
  show_(done);
  return true;
}

}  // namespace Qorin
