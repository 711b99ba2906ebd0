// Listing folders, and deleting and copying whole trees.  Tree walks never
// pass through a symbolic link: a link is deleted or copied as a link, so a
// link to an outside folder cannot empty that folder and a link cycle cannot
// make the walk endless.
#include <vector>

#include "file_record.h"
#include "native_files.h"
#include "platform/paths.h"

using namespace diskel;

namespace {

struct FileListDeleter {
  void operator()(File** list) const { File_freeList(&list); }
};
using FileListHolder = std::unique_ptr<File*, FileListDeleter>;

// The names of a folder's entries that match `pattern`.  A name holding "\"
// cannot be named by a path of this library (it would read as a sub-path),
// so it raises File_Failed rather than being misread.
std::vector<std::u16string> matchingNames(File* folder, const char16_t* pattern) {
  std::vector<std::u16string> names;
  if (folder == nullptr || folder->attributes == kMissing) return names;
  for (std::u16string& name : folderEntries(fullNameOf(*folder))) {
    if (name.find(u'\\') != std::u16string::npos) RAISE(File_Failed);
    if (pattern == nullptr || matchesPattern(name, pattern)) names.push_back(std::move(name));
  }
  return names;
}

// A null-terminated Mem_alloc'd array of `count` items made by `make`; null
// for no items.  When an item cannot be made the array is released with
// `release` and null returned.
template <class Item, class Make, class Release>
Item* nullTerminated(std::size_t count, Make make, Release release) {
  if (count == 0) return nullptr;
  auto* array = static_cast<Item*>(CALLOC(count + 1, sizeof(Item)));
  if (array == nullptr) return nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    array[i] = make(i);
    if (array[i] == nullptr) {
      release(array);
      return nullptr;
    }
  }
  return array;
}

FileList listFiles(File* folder, const char16_t* pattern) {
  std::vector<std::u16string> names = matchingNames(folder, pattern);
  std::vector<FileHolder> files;
  for (const std::u16string& name : names) {
    files.emplace_back(File_instanceOfParentFileT(folder, name.c_str()));
    if (!files.back()) return nullptr;
  }
  return nullTerminated<File*>(
      files.size(), [&](std::size_t i) { return files[i].release(); }, [](File** list) { File_freeList(&list); });
}

FileNameList listNames(File* folder, const char16_t* pattern) {
  std::vector<std::u16string> names = matchingNames(folder, pattern);
  return nullTerminated<char16_t*>(
      names.size(), [&](std::size_t i) { return newText(names[i]); },
      [](char16_t** list) {
        for (char16_t** text = list; *text; ++text) FREE(*text);
        FREE(list);
      });
}

bool deleteTree(File* folder);

bool deleteEntry(File* entry) {
  return isRealFolder(entry->attributes) ? deleteTree(entry) : removeEntry(fullNameOf(*entry));
}

// Entries first, in order, stopping at the first failure; then the folder.
bool deleteTree(File* folder) {
  FileListHolder entries(listFiles(folder, nullptr));
  for (File** entry = entries.get(); entry && *entry; ++entry)
    if (!deleteEntry(*entry)) return false;
  return removeFolder(fullNameOf(*folder));
}

int deleteFile(File* file) {
  if (file == nullptr) return 0;
  if (file->attributes == kMissing) return 1;
  if (!deleteEntry(file)) return 0;
  file->attributes = kMissing;
  return 1;
}

bool copyEntry(File* source, File* target, bool overwrite) {
  return isLink(source->attributes) ? copyLink(fullNameOf(*source), fullNameOf(*target), overwrite)
                                    : copyFileAtomically(fullNameOf(*source), fullNameOf(*target), overwrite);
}

bool copyTree(File* source, File* target, int overwrite) {
  if (target->attributes == kMissing) {
    FileHolder parent(makeFile(target->folder));
    if (!parent || parent->attributes == kMissing || !(parent->attributes & kDirectory) || File_mkdir(target) != 1)
      return false;
  } else if (!(target->attributes & kDirectory)) {
    return false;
  }
  FileListHolder entries(listFiles(source, nullptr));
  for (File** entry = entries.get(); entry && *entry; ++entry) {
    FileHolder targetEntry(File_instanceOfParentFileT(target, (*entry)->name));
    if (!targetEntry) return false;
    if (isRealFolder((*entry)->attributes)) {
      if (!copyTree(*entry, targetEntry.get(), overwrite)) return false;
    } else if (targetEntry->attributes == kMissing || overwrite != 0) {
      if (!copyEntry(*entry, targetEntry.get(), true)) return false;
    }
  }
  return true;
}

// A target inside the source folder would be copied into itself for ever.
bool liesInside(File* inner, File* outer) {
  std::u16string outerPath = fullNameOf(*outer), innerPath = fullNameOf(*inner);
  if (outerPath.back() != u'/') outerPath += u'/';
  if (innerPath.back() != u'/') innerPath += u'/';
  return innerPath.starts_with(outerPath);
}

}  // namespace

FileList File_listFiles(File* folder) {
  return Except_shieldButRaised<FileList>(nullptr, [&] { return listFiles(folder, nullptr); });
}
FileList File_listFilesFiler(File* folder, const char16_t* pattern) {
  return Except_shieldButRaised<FileList>(nullptr, [&] { return pattern ? listFiles(folder, pattern) : nullptr; });
}
FileNameList File_lists(File* folder) {
  return Except_shieldButRaised<FileNameList>(nullptr, [&] { return listNames(folder, nullptr); });
}
FileNameList File_listFiler(File* folder, const char16_t* pattern) {
  return Except_shieldButRaised<FileNameList>(nullptr, [&] { return pattern ? listNames(folder, pattern) : nullptr; });
}

void File_freeList(FileList* list) {
  if (list == nullptr || *list == nullptr) return;
  for (File** file = *list; *file; ++file) File_free(file);
  FREE(*list);
  *list = nullptr;
}

int File_delete(File* file) {
  return Except_shieldButRaised(0, [&] { return deleteFile(file); });
}

int File_deleteOnExit(File* file) {
  return Except_shieldButRaised(0, [&] { return file && file->attributes != kMissing ? deleteFile(file) : 0; });
}

int File_copyTo(File* source, File* target, int overwrite) {
  return Except_shieldButRaised(0, [&] {
    if (source == nullptr || target == nullptr || source->attributes == kMissing) return 0;
    if (isRealFolder(source->attributes))
      return !liesInside(target, source) && copyTree(source, target, overwrite) ? 1 : 0;
    return copyEntry(source, target, overwrite == 1) ? 1 : 0;
  });
}
