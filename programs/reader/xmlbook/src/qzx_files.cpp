// Reading a book's files into the model: the file fields and the book type
// from the path, plain-text books, XML document files with their style file
// beside them, and book packages with their document and style entries.
//
// Plain files are UTF-8 (with or without a byte-order mark), UTF-16
// little-endian after its mark, or the system code page (CP949); the test
// for UTF-8 looks at the first 4 KB only and is forgiving, as book files
// written by older store tools are.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "encoding/hangul_encoding.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "qzx_root_events.h"
#include "storebook/book_kinds.h"
#include "xmlbook/qzx_book.h"
#include "xmlbook/qzx_text_encoding.h"

namespace Qorin {

using lumeno::trim;

namespace {

// A whole file of the book; none when it cannot be read, or when it is over
// kQzxDocumentLimit (`tooLarge` then says so, when given).
std::optional<std::string> readWholeFile(const std::u16string& path, bool* tooLarge = nullptr) {
  std::ifstream file(lumeno::diskPath(path), std::ios::binary | std::ios::ate);
  if (!file) return std::nullopt;
  const std::streamoff length = file.tellg();
  if (tooLarge) *tooLarge = length >= 0 && uint64_t(length) > kQzxDocumentLimit;
  if (length < 0 || uint64_t(length) > kQzxDocumentLimit) return std::nullopt;
  std::string bytes(size_t(length), '\0');
  file.seekg(0);
  if (!file.read(bytes.data(), length)) return std::nullopt;
  return bytes;
}

// The text after the last "." of the file name.
std::u16string_view extensionOf(std::u16string_view fileName) {
  const size_t dot = fileName.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view() : fileName.substr(dot + 1);
}

// A path of more than 7 characters (trailing white space ignored) whose
// fourth character from the end is ".": the path without its last three
// characters; none otherwise.
std::optional<std::u16string> pathStem(std::u16string_view path) {
  while (!path.empty() && lumeno::isAsciiSpace(path.back())) path.remove_suffix(1);
  if (path.size() <= 7 || path[path.size() - 4] != u'.') return std::nullopt;
  return std::u16string(path.substr(0, path.size() - 3));
}

}  // namespace

bool QzxBook::SetFile(std::u16string_view path) {
  if (path.size() <= 3) return false;
  std::error_code error;
  const std::filesystem::path native = lumeno::diskPath(path);
  const std::filesystem::file_status status = std::filesystem::status(native, error);
  if (error || !std::filesystem::is_regular_file(status)) return false;
  const std::u16string_view name = lumeno::lastPathSegment(path);
  if (name.empty() || name == u"." || name == u"..") return false;
  const uintmax_t size = std::filesystem::file_size(native, error);
  bookPath = path;
  fileName = name;
  folder = std::u16string(path.substr(0, path.size() - name.size()));
  extension = extensionOf(name);
  fileSize = error ? 0 : uint32_t(std::min<uintmax_t>(size, UINT32_MAX));
  info.title = fileName;
  return true;
}

bool QzxBook::DetectType() {
  const std::u16string_view path = trim(bookPath);
  if (path.size() < 4) return false;
  const lumeno::BookKind* kind = lumeno::bookKindOfPath(path);
  if (kind && kind->ownFormatType) {
    type = kind->ownFormatType;
    return true;
  }
  type = 0;
  std::ifstream file(lumeno::diskPath(path), std::ios::binary);
  if (file && (IsUtf8File(file) || IsUtf16LeFile(file))) type = 1;
  return true;
}

bool QzxBook::ReadTextFile() {
  bool tooLarge = false;
  const std::optional<std::string> bytes = readWholeFile(bookPath, &tooLarge);
  if (tooLarge) {
    RelayMessage(kQzxMessageTooLarge);
    return false;
  }
  if (bytes) documentText = DecodeBookText(*bytes);
  return true;
}

bool QzxBook::SetDocumentText(std::u16string text) {
  QzxDocumentSize size;
  if (!MeasureQzxDocument(text, size)) return false;
  documentText = std::move(text);
  documentSize = size;
  return true;
}

bool QzxBook::ReadQzxFile() {
  bool tooLarge = false;
  const std::optional<std::string> bytes = readWholeFile(bookPath, &tooLarge);
  if (tooLarge) RelayMessage(kQzxMessageTooLarge);
  if (!bytes) return false;
  return SetDocumentText(DecodeBookText(*bytes));
}

bool QzxBook::ReadQzsFile() {
  if (GetStylePath().empty()) return false;
  // Beside the book's file as opened, whatever its name holds.
  const std::filesystem::path book = lumeno::diskPath(bookPath);
  std::u16string name = lumeno::fromNativePath(book.filename());
  if (name.size() <= 3) return false;
  name.replace(name.size() - 3, 3, u"qzs");
  std::filesystem::path style = book.parent_path() / lumeno::wholePath(name);
  std::error_code error;
  if (!std::filesystem::exists(style, error)) {
    // Style files written on Windows may differ from the book in case only.
    const std::optional<std::filesystem::path> found =
        lumeno::findFileIgnoringCase(book.has_parent_path() ? book.parent_path() : ".", name);
    if (!found) return false;
    style = *found;
  }
  const std::optional<std::string> bytes = readWholeFile(lumeno::fromNativePath(style));
  if (!bytes) return false;
  styleText = DecodeBookText(*bytes);
  const bool taken = styleSheet.SetText(std::move(styleText));
  styleText.clear();
  return taken;
}

bool QzxBook::ReadPackage() {
  if (bookPath.empty()) return false;
  package = packageOpener ? packageOpener(bookPath) : nullptr;
  if (!package) {
    RelayMessage(8);
    return false;
  }
  std::u16string text;
  {
    const std::optional<std::string> documentBytes = package->ReadFirstEntry();
    if (!documentBytes) {
      RelayMessage(package->FirstEntryTooLarge() ? kQzxMessageTooLarge : 12);
      return false;
    }
    text = lumeno::utf8ToUtf16(*documentBytes);
  }
  // Trimmed and cut after the last ">" in place: a book's text is tens of megabytes.
  text.erase(0, size_t(trim(text).data() - text.data()));
  const size_t lastClose = text.rfind(u'>');
  text.resize(lastClose == std::u16string::npos ? 0 : lastClose + 1);
  if (!SetDocumentText(std::move(text))) {
    RelayMessage(13);
    return false;
  }
  const std::optional<std::string> styleBytes = package->ReadEntry(kQzxStyleSheetEntry);
  if (styleBytes) {
    styleText = trim(lumeno::utf8ToUtf16(*styleBytes));
  } else {
    RelayMessage(14);
    styleText.clear();
  }
  if (!styleSheet.SetText(std::move(styleText))) RelayMessage(15);
  styleText.clear();
  return true;
}

std::u16string QzxBook::GetStylePath() const {
  if (type != 3) return {};
  const std::optional<std::u16string> stem = pathStem(bookPath);
  return stem ? *stem + u"qzs" : std::u16string();
}

std::u16string QzxBook::GetPackagePath() const {
  const std::optional<std::u16string> stem = pathStem(bookPath);
  if (!stem) return {};
  // A package book is its own package file, whatever its extension; image
  // books keep theirs beside the description.
  if (type == 4 || type == 11 || type == 13) return bookPath;
  if (type == 7 || type == 8) return *stem + u"qzb";
  return {};
}

std::u16string QzxBook::GetImageBookPath() const {
  if (type != 4 && type != 7 && type != 8 && type != 9) return {};
  const std::optional<std::u16string> stem = pathStem(bookPath);
  if (!stem) return {};
  if (imageBookLocation.size() < 4) return *stem + u"bbi";
  const size_t dot = imageBookLocation.rfind(u'.');
  return *stem + imageBookLocation.substr(dot == std::u16string::npos ? 0 : dot + 1);
}

}  // namespace Qorin
