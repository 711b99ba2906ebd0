// The e-reader binding over the device library, and the path functions.
#include "shelf/w618_device.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/paths.h"
#include "platform/text.h"
#include "storebook/book_kinds.h"

namespace shelf {
namespace {

namespace fs = std::filesystem;

// Binds the e-reader's device library at run time and copies books into the folder it reports. The
// constructor keeps either all five entry points or none. status starts the library and refreshes
// count_, which getDevicePath and copyBookToDevice work from, so it has to run before them. A copy
// grows in a .part file that takes the book's name only when complete, and the path functions at
// the top supply the pieces of the names.
constexpr size_t kDeviceRecordSize = 384;
constexpr size_t kFolderOffset = 112;

// The views point into the path that was split, so the parts must not outlive it.
struct PathParts {
  std::u16string_view folder;  // with its final separator
  std::u16string_view title;
  std::u16string_view extension;  // with its dot
  bool fits = false;
};

// Splits at the last separator and then at the last dot behind it: "/a.b/book.tar.gz" gives
// "/a.b/", "book.tar" and ".gz".
PathParts splitPath(std::u16string_view path) {
  PathParts parts;
  size_t separator = std::u16string_view::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (lumeno::isPathSeparator(path[i])) separator = i;
  }
  const size_t nameStart = separator == std::u16string_view::npos ? 0 : separator + 1;
  parts.folder = path.substr(0, nameStart);
  const std::u16string_view name = path.substr(nameStart);
  // Searched for in the name only, so a dot in a folder's name never starts an extension. A name
  // like ".book" is all extension and has an empty title.
  const size_t dot = name.rfind(u'.');
  parts.title = dot == std::u16string_view::npos ? name : name.substr(0, dot);
  parts.extension = dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot);
  // One part that is too long empties the answers of all three path functions, since each of them
  // looks at this flag.
  parts.fits = parts.folder.size() <= 259 && parts.title.size() <= 255 && parts.extension.size() <= 255;
  return parts;
}

}  // namespace

// Also empty for a path that ends in a separator; copyBook refuses to copy on an empty title.
std::u16string pathFileTitle(std::u16string_view path) {
  const PathParts parts = splitPath(path);
  return parts.fits ? std::u16string(parts.title) : std::u16string();
}

std::u16string pathExtension(std::u16string_view path) {
  const PathParts parts = splitPath(path);
  return parts.fits ? std::u16string(parts.extension) : std::u16string();
}

std::u16string pathFolder(std::u16string_view path) {
  const PathParts parts = splitPath(path);
  return parts.fits ? std::u16string(parts.folder) : std::u16string();
}

W618Device::W618Device(std::u16string_view programFolder)
    : W618Device(LibraryFile{lumeno::joinPath(programFolder, kDeviceLibraryName)}) {}

// loadError_ is set only when the loader fails. A library that loads but lacks an entry point is
// unloaded again without an error number.
W618Device::W618Device(LibraryFile library) : libraryPath_(std::move(library.path)) {
  const fs::path native = lumeno::toNativePath(libraryPath_);
  module_ = lumeno::LoadedLibrary(libraryPath_);
  if (!module_.loaded()) {
    // The loader leaves no error number, only a text; the two causes a user
    // can act on are told apart here.
    std::error_code error;
    // A file that is there but will not load is reported differently from one that is missing.
    loadError_ = fs::exists(native, error) ? ENOEXEC : ENOENT;
    return;
  }
  init_ = module_.entry<InitFn>("NprInit");
  getDeviceInfo_ = module_.entry<GetInfoFn>("NprGetDeviceInfo");
  getValue_ = module_.entry<GetValueFn>("NprGetValue");
  loadDeviceInfo_ = module_.entry<LoadInfoFn>("NprLoadDeviceInfo");
  connectedCount_ = module_.entry<CountFn>("NprGetConnectedCount");
  // A library that lacks any of the five is not the device library: it is
  // not kept, so no call reaches a half-bound library.
  if (!init_ || !getDeviceInfo_ || !getValue_ || !loadDeviceInfo_ || !connectedCount_) unload();
}

W618Device::~W618Device() { unload(); }

// The pointers lead into the library being released, so they are cleared with it; deviceFolder
// tests them before it calls.
void W618Device::unload() {
  module_.unload();
  init_ = nullptr;
  getDeviceInfo_ = nullptr;
  getValue_ = nullptr;
  loadDeviceInfo_ = nullptr;
  connectedCount_ = nullptr;
}

// Every call starts the library again and counts anew, so a reader plugged in later is found by
// asking once more.
int W618Device::status() {
  if (!complete()) return kDeviceNoLibrary;
  init_();
  count_ = connectedCount_();
  return count_ > 0 ? kDeviceReady : kDeviceNotConnected;
}

// Takes the first device whose information loads and does not look at later ones. copyBookToDevice
// treats an empty text as no device.
std::u16string W618Device::getDevicePath() {
  for (int index = 0; index < count_; ++index) {
    if (std::optional<std::u16string> folder = deviceFolder(index)) return *folder;
  }
  return {};
}

// The load call comes first because the call that fills the record takes no index of its own.
std::optional<std::u16string> W618Device::deviceFolder(int index) {
  if (!loadDeviceInfo_ || !getDeviceInfo_ || loadDeviceInfo_(index) == 0) return std::nullopt;
  std::array<char, kDeviceRecordSize> record{};
  getDeviceInfo_(record.data());
  // The folder text is read only within the record, terminated or not.
  const char* folder = record.data() + kFolderOffset;
  // At most 384 - 112 = 272 bytes are looked at.
  const size_t length = strnlen(folder, kDeviceRecordSize - kFolderOffset);
  return lumeno::cp949ToUtf16(std::string_view(folder, length));
}

int W618Device::copyBookToDevice(std::u16string_view bookPath, const Progress& progress) {
  if (count_ == 0) return kDeviceNotConnected;
  const std::u16string folder = getDevicePath();
  if (folder.empty()) return kDeviceNotConnected;
  return copyBook(bookPath, folder, progress) ? kDeviceReady : kDeviceCopyFailed;
}

bool W618Device::copyBook(std::u16string_view bookPath, std::u16string_view deviceFolder, const Progress& progress) {
  const std::u16string title = pathFileTitle(bookPath);
  if (title.empty() || deviceFolder.empty()) return false;
  // The extension of the given path is replaced, so the file copied is the one of that title in
  // the store's own format, whatever bookPath ends in.
  const std::u16string extension = lumeno::StoreFileExtension(lumeno::kOwnFormatBookLetter);
  const std::u16string source = pathFolder(bookPath) + title + extension;
  const std::u16string target = lumeno::joinPath(deviceFolder, title + extension);
  return copyFile(source, target, progress);
}

bool W618Device::copyFile(std::u16string_view source, std::u16string_view target, const Progress& progress) {
  const fs::path from = lumeno::toNativePath(source), to = lumeno::toNativePath(target);
  fs::path part = to;
  // The partial file lies beside the target, so the rename at the end stays within one file system
  // and an older copy is left alone until then.
  part += ".part";
  std::error_code error;
  if (!fs::is_regular_file(from, error)) return false;
  // Measured up front for the progress calls and compared with the bytes copied at the end, so a
  // source that shrinks or stops being readable does not pass as copied.
  const auto total = static_cast<int64_t>(fs::file_size(from, error));
  if (error) return false;
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(part, std::ios::binary | std::ios::trunc);
  if (!in || !out) return false;
  std::vector<char> block(1 << 16);
  int64_t copied = 0;
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::streamsize got = in.gcount();
    // The last block is usually short: 100000 bytes arrive as 65536 and then 34464, with progress
    // told after each.
    if (got <= 0) break;
    out.write(block.data(), got);
    if (!out) break;
    copied += got;
    if (progress) progress(total, copied);
  }
  // Closing writes out what is still buffered, so a full device may show only now; the stream has
  // to be tested after this.
  out.close();
  if (!out || copied != total) {
    fs::remove(part, error);
    return false;
  }
  fs::rename(part, to, error);
  if (error) fs::remove(part, error);
  return !error;
}

}  // namespace shelf
