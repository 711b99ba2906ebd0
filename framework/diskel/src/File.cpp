// File objects: making them from path texts, their texts and attribute
// tests, the single-entry operations (create, make folder, rename), drives,
// and the plain path tests.
#include <cerrno>
#include <vector>

#include "file_record.h"
#include "native_files.h"

using namespace diskel;

extern "C" const Except_T File_Failed = {"File Failed"};

namespace diskel {

// Allocates one unit more than the text for the closing zero, so the view need not be terminated
// and an empty text still gets a block of its own. The caller owns the result.
char16_t* newText(std::u16string_view text) {
  auto* copy = static_cast<char16_t*>(ALLOC((text.size() + 1) * sizeof(char16_t)));
  if (copy == nullptr) return nullptr;
  std::char_traits<char16_t>::copy(copy, text.data(), text.size());
  copy[text.size()] = 0;
  return copy;
}

std::u16string fullNameOf(const File& file) { return joined(file.folder, file.name); }

File* makeFile(const char16_t* path) {
  if (path == nullptr) return nullptr;
  // The zeroed record lets the holder free it at any early return: folder and name are null until
  // set, and a lastWrite of 0 means not read yet.
  FileHolder file(static_cast<File*>(CALLOC(1, sizeof(File))));
  if (!file) return nullptr;
  file->attributes = attributesOf(path);  // of the path as given, before resolution
  std::optional<ResolvedPath> resolved = File_resolvePath(path);
  if (!resolved) return nullptr;
  // The two views point into resolved->path, so they must be copied while resolved is still alive.
  SplitPath split = File_splitPath(resolved->path);
  file->absolute = resolved->absolute;
  file->folder = newText(split.folder);
  file->name = newText(split.name);
  if (file->folder == nullptr || file->name == nullptr) return nullptr;
  // Both sizes count the closing zero: for /docs/a.txt the folder /docs/ gives 7 and the name
  // a.txt gives 6.
  file->folderSize = static_cast<int>(split.folder.size()) + 1;
  file->nameSize = static_cast<int>(split.name.size()) + 1;
  return file.release();
}

}  // namespace diskel

namespace {

bool startsWithSeparator(const char16_t* text) { return text[0] == u'/' || text[0] == u'\\'; }

// kMissing is -1, which has every bit set, so without the test for it a missing entry would pass
// for a folder, hidden and read-only at once.
bool has(const File* file, int bits) { return file && file->attributes != kMissing && (file->attributes & bits); }
bool exists(const File* file) { return file && file->attributes != kMissing; }

// Makes `path`; true when a folder is there afterwards (also one that was).
bool folderMade(std::u16string_view path) {
  // Tries first and looks afterwards, so a folder that someone else made in between still counts.
  // With EEXIST the entry may also be a plain file, hence the check of its attributes.
  if (makeFolder(path)) return true;
  if (errno != EEXIST) return false;
  int attributes = attributesOf(path);
  return attributes != kMissing && (attributes & kDirectory);
}

int testPath(const char16_t* path, int (*test)(int attributes)) {
  return Except_shield(0, [&] { return path ? test(attributesOf(path)) : 0; });
}

}  // namespace

File* File_new(const char16_t* path) {
  return Except_shield<File*>(nullptr, [&] { return makeFile(path); });
}

File* File_instanceOfParent(const char16_t* folder, const char16_t* name) {
  return Except_shieldButRaised<File*>(nullptr, [&]() -> File* {
    // Null is ruled out before the separator test reads the first unit. An empty name passes that
    // test, as its first unit is the closing zero.
    if (folder == nullptr || name == nullptr) return nullptr;
    if (startsWithSeparator(name)) RAISE(File_Failed);
    return makeFile(joined(folder, name).c_str());
  });
}

File* File_instanceOfParentFileT(File* folder, const char16_t* child) {
  return Except_shieldButRaised<File*>(nullptr, [&]() -> File* {
    if (folder == nullptr || child == nullptr) return nullptr;
    if (startsWithSeparator(child)) RAISE(File_Failed);
    return makeFile(joined(fullNameOf(*folder), child).c_str());
  });
}

void File_free(File** file) {
  if (file == nullptr || *file == nullptr) return;
  // The texts go before the record that points to them; clearing the caller's pointer makes a
  // second call do nothing.
  FREE((*file)->folder);
  FREE((*file)->name);
  FREE(*file);
  *file = nullptr;
}

File* File_clone(File* file) {
  // Goes through makeFile again, so the attributes are read afresh and the last-write time starts
  // unread instead of being copied.
  return Except_shield<File*>(nullptr, [&] { return file ? makeFile(fullNameOf(*file).c_str()) : nullptr; });
}

char16_t* File_getFileName(File* file) { return file ? newText(file->name) : nullptr; }
char16_t* File_getFullName(File* file) {
  return Except_shield<char16_t*>(nullptr, [&] { return file ? newText(fullNameOf(*file)) : nullptr; });
}
char16_t* File_getDirectoryName(File* file) { return file ? newText(file->folder) : nullptr; }
File* File_getParent(File* file) {
  // The folder text ends in a separator, so the new File holds the whole path as its folder and
  // has an empty name.
  return Except_shield<File*>(nullptr, [&] { return file ? makeFile(file->folder) : nullptr; });
}

int File_getAttribute(File* file) { return file ? file->attributes : kMissing; }
int File_isDirectory(File* file) { return has(file, kDirectory) ? 1 : 0; }
int File_isFile(File* file) { return exists(file) && !has(file, kDirectory) ? 1 : 0; }
int File_exists(File* file) { return exists(file) ? 1 : 0; }
int File_canRead(File* file) { return File_exists(file); }
int File_canWrite(File* file) { return exists(file) && !has(file, kReadOnly) ? 1 : 0; }
int File_isHidden(File* file) { return has(file, kHidden) ? kHidden : 0; }
int File_isAbsolute(File* file) { return file ? file->absolute : 0; }

int64_t* File_lastModified(File* file) {
  return Except_shield<int64_t*>(nullptr, [&]() -> int64_t* {
    if (file == nullptr) return nullptr;
    // The pointer leads into the record, so it is valid until File_free and must not be freed by
    // itself. A failed read leaves lastWrite at 0, and the next call tries again.
    if (file->lastWrite != 0) return &file->lastWrite;
    if (!exists(file)) return nullptr;
    std::optional<std::int64_t> time = lastWriteTime(fullNameOf(*file));
    if (!time) return nullptr;
    file->lastWrite = *time;
    return &file->lastWrite;
  });
}

int File_createNewFile(File* file) {
  return Except_shield(0, [&] {
    // The folder is looked up on disk, but exists goes by the attributes stored in the record. A
    // file that has appeared since is refused by createNewFile itself.
    if (file == nullptr || attributesOf(file->folder) == kMissing || exists(file)) return 0;
    if (!createNewFile(fullNameOf(*file))) return 0;
    file->attributes = kArchive;
    return 1;
  });
}

int File_mkdir(File* file) {
  return Except_shield(0, [&] {
    if (file == nullptr || exists(file) || !folderMade(fullNameOf(*file))) return 0;
    file->attributes = kDirectory;
    return 1;
  });
}

// Makes each folder on the way from the root; only a missing parent stops
// the walk early, other failures show in the last step.
int File_mkdirs(File* file) {
  return Except_shield(0, [&] {
    if (file == nullptr || exists(file)) return 0;
    std::u16string_view folder(file->folder);
    // For the folder /a/b/ the separators at 0, 2 and 4 give /, /a/ and /a/b/ in turn. Folders
    // already there fail with EEXIST and are passed over.
    for (std::size_t at = folder.find(u'/'); at != std::u16string_view::npos; at = folder.find(u'/', at + 1)) {
      if (!makeFolder(folder.substr(0, at + 1)) && errno == ENOENT) return 0;
    }
    // When the name is empty the loop has already made this very path, which folderMade accepts as
    // success.
    if (!folderMade(fullNameOf(*file))) return 0;
    file->attributes = kDirectory;
    return 1;
  });
}

int File_renameTo(File* source, File* target) {
  return Except_shield(0, [&] {
    if (!exists(source) || target == nullptr || exists(target)) return 0;
    // Neither record is updated by the move, so a caller needs new File objects to see the
    // attributes as they are afterwards.
    return renameNoReplace(fullNameOf(*source), fullNameOf(*target)) ? 1 : 0;
  });
}

char16_t* File_systemDrive(void) { return newText(u"/"); }

char16_t** File_allDrive(void) {
  return Except_shield<char16_t**>(nullptr, [] {
    std::vector<std::u16string> roots = driveRoots();
    // The extra zeroed slot is the null that ends the array.
    auto* array = static_cast<char16_t**>(CALLOC(roots.size() + 1, sizeof(char16_t*)));
    for (std::size_t i = 0; array && i < roots.size(); ++i) array[i] = newText(roots[i]);
    return array;
  });
}

char16_t* File_volumeName(const char16_t* root) {
  return Except_shield<char16_t*>(nullptr, [&]() -> char16_t* {
    if (root == nullptr) return nullptr;
    std::optional<std::u16string> label = volumeLabel(root);
    return label ? newText(*label) : nullptr;
  });
}

int isDirectory(const char16_t* path) {
  return testPath(path, [](int a) { return a != kMissing && (a & kDirectory) ? 1 : 0; });
}
int isFile(const char16_t* path) {
  return testPath(path, [](int a) { return a != kMissing && !(a & kDirectory) ? 1 : 0; });
}
int isExists(const char16_t* path) {
  return testPath(path, [](int a) { return a != kMissing ? 1 : 0; });
}
int canRead(const char16_t* path) { return isExists(path); }
int canWrite(const char16_t* path) {
  return testPath(path, [](int a) { return a != kMissing && !(a & kReadOnly) ? 1 : 0; });
}
int isHidden(const char16_t* path) {
  return testPath(path, [](int a) { return a != kMissing && (a & kHidden) ? kHidden : 0; });
}
