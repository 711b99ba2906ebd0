// File objects: resolving and splitting paths, attributes, the single-entry
// operations, drives and the plain path tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diskel_test_support.h"
#include "testing/scratch.h"

namespace {

using namespace diskel_test;
using lumeno::testing::ScratchFolder;
using lumeno::testing::writeFile;
namespace fs = std::filesystem;

// Runs in a scratch folder that is also the current folder.
class FileObject : public ::testing::Test {
 protected:
  // Relative paths resolve against the current folder of the process, so the old one is saved
  // before the switch; without that, later tests would run in this one's folder.
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(scratch_.path());
    // canonical resolves links in the scratch path, because the tests compare root_ as text with
    // the folder a File reports.
    root_ = u16(fs::canonical(scratch_.path()));
  }
  // Runs before scratch_ is destroyed, so the process has left the folder by then.
  void TearDown() override { fs::current_path(previous_); }

  ScratchFolder scratch_;
  fs::path previous_;
  std::u16string root_;  // the current folder as the library sees it
};

// Resolution is textual, so none of these paths needs to exist. In ./sub/../b.txt the segment sub
// is kept until ".." drops it, which leaves b.txt in the current folder.
TEST_F(FileObject, PathsResolveAndSplit) {
  struct Case {
    std::u16string path;
    // 0 for a text that starts with "." or "\", 1 for the others, even the relative docs\a.txt.
    int absolute;
    std::u16string folder;  // "~" stands for the current folder
    std::u16string name;
  } cases[] = {
      {u".\\a.txt", 0, u"~/", u"a.txt"},
      {u"./sub/../b.txt", 0, u"~/", u"b.txt"},
      {u"\\work\\a.txt", 0, u"/work/", u"a.txt"},
      {u"/work//x/./a.txt", 1, u"/work/x/", u"a.txt"},
      {u"docs\\a.txt", 1, u"~/docs/", u"a.txt"},
      {u"/work/sub/", 1, u"/work/sub/", u""},
      {u"/", 1, u"/", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(lumeno::utf16ToUtf8(c.path));
    FilePtr file(File_new(c.path.c_str()));
    ASSERT_TRUE(file);
    // root_ has no separator at its end; the "/" after "~" supplies it, so "~/docs/" becomes root_
    // followed by "/docs/".
    std::u16string folder = c.folder[0] == u'~' ? root_ + c.folder.substr(1) : c.folder;
    EXPECT_EQ(File_isAbsolute(file.get()), c.absolute);
    EXPECT_EQ(take(File_getDirectoryName(file.get())), folder);
    EXPECT_EQ(take(File_getFileName(file.get())), c.name);
    EXPECT_EQ(take(File_getFullName(file.get())), folder + c.name);
  }
  EXPECT_EQ(File_new(nullptr), nullptr);
  // The name of 300 units breaks the limit of 255, while the whole path of 305 stays far below
  // 4095, so the name limit alone decides here.
  EXPECT_EQ(File_new((u"/tmp/" + std::u16string(300, u'n')).c_str()), nullptr);
}

TEST_F(FileObject, ObjectsMadeFromOthers) {
  // The parent ends in "\", yet the full name must hold a single "/" between the two parts.
  FilePtr file(File_instanceOfParent(u"/books\\", u"a.epub"));
  EXPECT_EQ(take(File_getFullName(file.get())), u"/books/a.epub");
  FilePtr child(File_instanceOfParentFileT(file.get(), u"META-INF/container.xml"));
  EXPECT_EQ(take(File_getFullName(child.get())), u"/books/a.epub/META-INF/container.xml");
  // The parent keeps its trailing separator, so it has a folder part and an empty name.
  FilePtr parent(File_getParent(child.get()));
  EXPECT_EQ(take(File_getFullName(parent.get())), u"/books/a.epub/META-INF/");
  FilePtr clone(File_clone(child.get()));
  EXPECT_EQ(take(File_getFullName(clone.get())), u"/books/a.epub/META-INF/container.xml");
  // A child text that starts with a separator raises File_Failed; it is neither joined nor taken
  // as a path from the root.
  EXPECT_TRUE(raisesFileFailed([] { File_instanceOfParent(u"/books", u"\\a.epub"); }));
  EXPECT_TRUE(raisesFileFailed([] { File_instanceOfParent(u"/books", u"/a.epub"); }));
  EXPECT_TRUE(raisesFileFailed([&] { File_instanceOfParentFileT(file.get(), u"\\x"); }));
  File* gone = File_new(u"/x");
  // File_free sets the caller's pointer to null, so the second call below meets a null File, and
  // the last one a null address.
  File_free(&gone);
  EXPECT_EQ(gone, nullptr);
  File_free(&gone);
  File_free(nullptr);
}

TEST_F(FileObject, AttributesOfEntriesAndPaths) {
  writeFile("plain.txt", "x");
  writeFile("locked.txt", "x");
  fs::permissions("locked.txt", fs::perms::owner_read | fs::perms::group_read);
  writeFile(".hidden", "x");
  fs::create_directory("folder");
  fs::create_directory_symlink("folder", "folderLink");
  fs::create_symlink("nowhere", "dangling");
  struct Case {
    const char16_t* path;
    // isFile means present and not a directory, so the dangling link counts as a file. canRead has
    // no column because it equals exists in every case, and hidden holds the attribute bit 2, not
    // 1.
    int isDirectory, isFile, exists, canWrite, hidden;
  } cases[] = {
      {u"plain.txt", 0, 1, 1, 1, 0}, {u"locked.txt", 0, 1, 1, 0, 0},  {u".hidden", 0, 1, 1, 1, 2},
      {u"folder", 1, 0, 1, 1, 0},    {u"folderLink", 1, 0, 1, 1, 0},  {u"dangling", 0, 1, 1, 1, 0},
      {u"missing", 0, 0, 0, 0, 0},   {u".\\folder\\", 1, 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(lumeno::utf16ToUtf8(c.path));
    FilePtr file(File_new(c.path));
    EXPECT_EQ(File_isDirectory(file.get()), c.isDirectory);
    EXPECT_EQ(File_isFile(file.get()), c.isFile);
    EXPECT_EQ(File_exists(file.get()), c.exists);
    EXPECT_EQ(File_canRead(file.get()), c.exists);
    EXPECT_EQ(File_canWrite(file.get()), c.canWrite);
    EXPECT_EQ(File_isHidden(file.get()), c.hidden);
    // The functions that take a path must agree with those that take a File.
    EXPECT_EQ(isDirectory(c.path), c.isDirectory);
    EXPECT_EQ(isFile(c.path), c.isFile);
    EXPECT_EQ(isExists(c.path), c.exists);
    EXPECT_EQ(canRead(c.path), c.exists);
    EXPECT_EQ(canWrite(c.path), c.canWrite);
    EXPECT_EQ(isHidden(c.path), c.hidden);
  }
  EXPECT_EQ(File_getAttribute(FilePtr(File_new(u"missing")).get()), -1);
  EXPECT_EQ(File_getAttribute(FilePtr(File_new(u"folder")).get()), 16);
  // The directory bit comes from the link's target and 1024 marks the link itself; isRealFolder
  // needs both to keep tree walks out of it.
  EXPECT_EQ(File_getAttribute(FilePtr(File_new(u"folderLink")).get()), 16 | 1024);
  EXPECT_EQ(File_getAttribute(nullptr), -1);
  EXPECT_EQ(isExists(nullptr), 0);
}

TEST_F(FileObject, AttributesAreReadOnceExceptForOwnChanges) {
  // Made before the file exists, so the File remembers it as missing and File_exists below still
  // gives 0.
  FilePtr file(File_new(u"late.txt"));
  writeFile("late.txt", "made by someone else");
  EXPECT_EQ(File_exists(file.get()), 0);
  EXPECT_EQ(File_createNewFile(file.get()), 0);  // the file is there after all
  FilePtr fresh(File_new(u"fresh.txt"));
  EXPECT_EQ(File_createNewFile(fresh.get()), 1);
  // 32 is the archive bit of a plain file: creating it through the File also updates the
  // attributes that File remembers.
  EXPECT_EQ(File_getAttribute(fresh.get()), 32);
  EXPECT_EQ(File_createNewFile(fresh.get()), 0);
  EXPECT_EQ(File_createNewFile(FilePtr(File_new(u"no/such/folder.txt")).get()), 0);
}

TEST_F(FileObject, MakingFolders) {
  EXPECT_EQ(File_mkdir(FilePtr(File_new(u"a/b/c")).get()), 0);  // parent missing
  FilePtr deep(File_new(u"a/b/c"));
  // Creates a, a/b and a/b/c, and the File then reports a directory without being made anew. The
  // later cases build on these folders.
  EXPECT_EQ(File_mkdirs(deep.get()), 1);
  EXPECT_EQ(File_isDirectory(deep.get()), 1);
  EXPECT_TRUE(fs::is_directory("a/b/c"));
  EXPECT_EQ(File_mkdirs(deep.get()), 0);  // exists now
  FilePtr sibling(File_new(u"a/b/d"));
  EXPECT_EQ(File_mkdir(sibling.get()), 1);
  // A File made before someone else made the folder: the folder is there, so it succeeds.
  FilePtr raced(File_new(u"a/raced"));
  fs::create_directory("a/raced");
  EXPECT_EQ(File_mkdir(raced.get()), 1);
  // A file in the way is not a folder: no success, no directory attribute.
  FilePtr blocked(File_new(u"a/blocked"));
  writeFile("a/blocked", "x");
  EXPECT_EQ(File_mkdir(blocked.get()), 0);
  EXPECT_EQ(File_isDirectory(blocked.get()), 0);
  // blocked is a file, so no folder can be made below it, however many levels File_mkdirs may
  // create.
  FilePtr under(File_new(u"a/blocked/x/y"));
  EXPECT_EQ(File_mkdirs(under.get()), 0);
}

TEST_F(FileObject, RenameNeverReplaces) {
  writeFile("from.txt", "source");
  // Both Files are made before to.txt is written, so the target is remembered as missing and the
  // refusal has to come from the rename itself.
  FilePtr source(File_new(u"from.txt")), target(File_new(u"to.txt"));
  writeFile("to.txt", "appeared after the target File was made");
  EXPECT_EQ(File_renameTo(source.get(), target.get()), 0);
  EXPECT_EQ(lumeno::testing::readFile("to.txt"), "appeared after the target File was made");
  EXPECT_EQ(lumeno::testing::readFile("from.txt"), "source");
  FilePtr free(File_new(u"free.txt"));
  // The failed attempt leaves the source File usable for a second one.
  EXPECT_EQ(File_renameTo(source.get(), free.get()), 1);
  EXPECT_EQ(lumeno::testing::readFile("free.txt"), "source");
  EXPECT_FALSE(fs::exists("from.txt"));
  EXPECT_EQ(File_renameTo(FilePtr(File_new(u"missing")).get(), FilePtr(File_new(u"x")).get()), 0);
}

TEST_F(FileObject, LastModifiedInWindowsFileTime) {
  writeFile("dated.txt", "x");
  // UTIME_OMIT leaves the access time alone; only the second entry, the last-write time, is set.
  const timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 5000}};  // 2023-11-14 22:13:20 UTC + 5 µs
  ASSERT_EQ(utimensat(AT_FDCWD, "dated.txt", times, 0), 0);
  FilePtr file(File_new(u"dated.txt"));
  int64_t* time = File_lastModified(file.get());
  ASSERT_NE(time, nullptr);
  // File time counts units of 100 ns from 1601, which is 11644473600 seconds before 1970. The 5000
  // ns give 50 units, so the value is 133444736000000050.
  EXPECT_EQ(*time, (1700000000LL + 11644473600LL) * 10000000LL + 50);
  // The same pointer comes back: the value belongs to the File, so the caller does not free it.
  EXPECT_EQ(File_lastModified(file.get()), time);
  EXPECT_EQ(File_lastModified(FilePtr(File_new(u"missing")).get()), nullptr);
}

TEST_F(FileObject, Drives) {
  EXPECT_EQ(take(File_systemDrive()), u"/");
  char16_t** drives = File_allDrive();
  ASSERT_NE(drives, nullptr);
  EXPECT_EQ(std::u16string(drives[0]), u"/");
  // The array ends with a null entry. Each text is freed here on its own, and the array after
  // them.
  for (char16_t** drive = drives; *drive; ++drive) {
    EXPECT_EQ(std::u16string(*drive).back(), u'/');
    FREE(*drive);
  }
  FREE(drives);
  // The label may be empty; only "<null>", which take gives for a null text, would mean that /proc
  // is not seen as a mount point.
  std::u16string label = take(File_volumeName(u"/proc"));
  EXPECT_NE(label, u"<null>");
  EXPECT_EQ(take(File_volumeName(u"/proc/")), label);
  EXPECT_EQ(take(File_volumeName(root_.c_str())), u"<null>");  // not a mount point
}

}  // namespace
