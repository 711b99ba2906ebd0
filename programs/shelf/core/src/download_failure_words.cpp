// Why a book's download failed, in words (see download_failure_words.h).
#include "shelfapp/download_failure_words.h"

#include <cerrno>
#include <optional>

#include "platform/text.h"
#include "shelf/store_failure.h"
#include "webbit/webbit.h"

namespace lumeno::shelfapp {
namespace {

enum class FolderFault { NoSpace, NoRight, Other };

// `code`, when given, is named in the words of a fault with no words of its own.
std::u16string folderFaultWords(FolderFault fault, std::optional<int> code = std::nullopt) {
  switch (fault) {
    case FolderFault::NoSpace:
      return u"디스크의 남은 공간을 확인해 주세요.";
    case FolderFault::NoRight:
      return u"책 폴더에 쓸 수 없습니다.\n읽기 전용 디스크인지, 쓰기 권한을 확인해 주세요.";
    case FolderFault::Other:
      break;
  }
  const std::u16string named = code ? u"(오류코드:" + utf8ToUtf16(std::to_string(*code)) + u")" : u"";
  return u"책 폴더에 쓰는 중 오류가 났습니다." + named + u"\n잠시 뒤 다시 시도해 주세요.";
}

// The client's file errors carry the system's numbers of the platform the
// store's programs were written for.
constexpr int32_t kPathNotFound = 3;
constexpr int32_t kAccessDenied = 5;
constexpr int32_t kWriteProtected = 19;
constexpr int32_t kWriteFault = 29;
constexpr int32_t kDiskFull = 112;
constexpr int32_t kNameTooLong = 206;

}  // namespace

std::u16string downloadFailureCause(int32_t code) {
  switch (code) {
    case kDiskFull:
      return folderFaultWords(FolderFault::NoSpace);
    case kAccessDenied:
    case kWriteProtected:
      return folderFaultWords(FolderFault::NoRight);
    case kPathNotFound:
    case kWriteFault:
    case kNameTooLong:
      return folderFaultWords(FolderFault::Other);
    case QUVOWEBBIT_ERROR_TIMEOUT:
    case QUVOWEBBIT_ERROR_CONNECTION_ERROR:
    case QUVOWEBBIT_ERROR_NAME_NOT_RESOLVED:
    case QUVOWEBBIT_ERROR_CANNOT_CONNECT:
    case QUVOWEBBIT_ERROR_SECURE_FAILURE:
      return std::u16string(shelf::storeFailureText(shelf::StoreFailure::Unreached));
    default:
      return {};
  }
}

std::u16string namingFailureCause(std::error_code naming) {
  switch (naming.value()) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return folderFaultWords(FolderFault::NoSpace);
    case EACCES:
    case EPERM:
    case EROFS:
      return folderFaultWords(FolderFault::NoRight);
    default:
      return folderFaultWords(FolderFault::Other, naming.value());
  }
}

}  // namespace lumeno::shelfapp
