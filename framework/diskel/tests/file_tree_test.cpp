// Listings, tree deletion and tree copying, including the links a tree walk
// must not pass through.
#include <gtest/gtest.h>
#include <unistd.h>

#include "diskel_test_support.h"
#include "testing/scratch.h"

namespace {

using namespace diskel_test;
using lumeno::testing::readFile;
using lumeno::testing::ScratchFolder;
using lumeno::testing::writeFile;
namespace fs = std::filesystem;
using Names = std::vector<std::u16string>;

// The files are written out of order to show the sorting: "b1.txt" comes before "b22.txt" because
// "1" is less than "2".
TEST(Listing, NamesInOrderWithPatterns) {
  ScratchFolder scratch;
  for (const char* name : {"b1.txt", "a.TXT", "c.epub", "noext", "b22.txt"}) writeFile(scratch.path() / name, "x");
  fs::create_directory(scratch.path() / "sub");
  FilePtr folder = fileAt(scratch.path());
  struct Case {
    const char16_t* pattern;
    // In b*.t?t the "*" takes "22" of b22.txt and the "?" takes "x"; in b?.txt the "?" takes
    // exactly one unit, so b22.txt drops out. The case of a.TXT is folded, and "*.*" also matches
    // noext and sub.
    Names names;
  } cases[] = {
      {u"*.*", {u"a.TXT", u"b1.txt", u"b22.txt", u"c.epub", u"noext", u"sub"}},
      {u"*", {u"a.TXT", u"b1.txt", u"b22.txt", u"c.epub", u"noext", u"sub"}},
      {u"*.txt", {u"a.TXT", u"b1.txt", u"b22.txt"}},
      {u"b?.txt", {u"b1.txt"}},
      {u"b*.t?t", {u"b1.txt", u"b22.txt"}},
      {u"noext.*", {u"noext"}},
      {u"*.pdf", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(lumeno::utf16ToUtf8(c.pattern));
    // takeNames turns a null list into an empty one, so the *.pdf case does not tell a null result
    // from an empty array.
    EXPECT_EQ(takeNames(File_listFiler(folder.get(), c.pattern)), c.names);
    EXPECT_EQ(takeFileNames(File_listFilesFiler(folder.get(), c.pattern)), c.names);
  }
  EXPECT_EQ(takeNames(File_lists(folder.get())), cases[0].names);
  FileList files = File_listFiles(folder.get());
  ASSERT_NE(files, nullptr);
  // sub is the last of the six sorted names, hence index 5.
  EXPECT_EQ(File_isDirectory(files[5]), 1);
  EXPECT_EQ(take(File_getFullName(files[0])), u16(fs::canonical(scratch.path()) / "a.TXT"));
  File_freeList(&files);
  EXPECT_EQ(files, nullptr);
}

TEST(Listing, EmptyMissingAndUnnameableFolders) {
  ScratchFolder scratch;
  fs::create_directory(scratch.path() / "empty");
  // An empty folder gives null, the same as a missing one, and not an array without entries.
  EXPECT_EQ(File_listFiles(fileAt(scratch.path() / "empty").get()), nullptr);
  EXPECT_EQ(File_lists(fileAt(scratch.path() / "missing").get()), nullptr);
  EXPECT_EQ(File_listFiles(nullptr), nullptr);
  // "\" is an ordinary character in a Linux name but a separator for the library: joined to odd,
  // this name would resolve to an entry named escape beside the scratch folder.
  writeFile(scratch.path() / "odd" / "..\\..\\escape", "x");  // a legal Linux name the library cannot name
  FilePtr odd = fileAt(scratch.path() / "odd");
  EXPECT_TRUE(raisesFileFailed([&] { File_lists(odd.get()); }));
  // Deletion must raise as well, since going on with the resolved name would reach outside the
  // tree.
  EXPECT_TRUE(raisesFileFailed([&] { File_delete(odd.get()); }));
  EXPECT_TRUE(fs::exists(scratch.path() / "odd" / "..\\..\\escape"));
}

TEST(TreeDelete, RemovesEverythingBelowAndReportsMissingAsDone) {
  ScratchFolder scratch;
  writeFile(scratch.path() / "tree/a.txt", "a");
  writeFile(scratch.path() / "tree/sub/deeper/b.txt", "b");
  fs::create_directory(scratch.path() / "tree/emptySub");
  FilePtr tree = fileAt(scratch.path() / "tree");
  EXPECT_EQ(File_delete(tree.get()), 1);
  EXPECT_FALSE(fs::exists(scratch.path() / "tree"));
  // The File updates its own attributes after the deletion, which is why the next two calls see it
  // as missing.
  EXPECT_EQ(File_exists(tree.get()), 0);
  EXPECT_EQ(File_delete(tree.get()), 1);        // missing: nothing to do
  EXPECT_EQ(File_deleteOnExit(tree.get()), 0);  // missing: refused
  writeFile(scratch.path() / "single.txt", "x");
  // The deletion happens during the call, not when the process ends: the file is already gone in
  // the next check.
  EXPECT_EQ(File_deleteOnExit(fileAt(scratch.path() / "single.txt").get()), 1);
  EXPECT_FALSE(fs::exists(scratch.path() / "single.txt"));
}

TEST(TreeDelete, LinksAreRemovedNotFollowed) {
  ScratchFolder scratch;
  writeFile(scratch.path() / "outside/keep.txt", "precious");
  writeFile(scratch.path() / "tree/own.txt", "x");
  // A walk that followed this link would delete keep.txt, which lies outside the tree.
  fs::create_directory_symlink(scratch.path() / "outside", scratch.path() / "tree/linkToOutside");
  fs::create_symlink(scratch.path() / "outside/keep.txt", scratch.path() / "tree/linkToFile");
  // This link points back to its own parent folder, so a following walk would enter the tree again
  // and again.
  fs::create_directory_symlink(scratch.path() / "tree", scratch.path() / "tree/loop");
  EXPECT_EQ(File_delete(fileAt(scratch.path() / "tree").get()), 1);
  EXPECT_FALSE(fs::exists(scratch.path() / "tree"));
  EXPECT_EQ(readFile(scratch.path() / "outside/keep.txt"), "precious");
  // A File that is itself a link to a folder: the link goes, the folder stays.
  fs::create_directory_symlink(scratch.path() / "outside", scratch.path() / "topLink");
  EXPECT_EQ(File_delete(fileAt(scratch.path() / "topLink").get()), 1);
  // is_symlink looks at the link itself, while exists would look at its target.
  EXPECT_FALSE(fs::is_symlink(scratch.path() / "topLink"));
  EXPECT_EQ(readFile(scratch.path() / "outside/keep.txt"), "precious");
  // Named with a trailing separator it is still the link that goes.
  fs::create_directory_symlink(scratch.path() / "outside", scratch.path() / "slashLink");
  // Resolution keeps the trailing separator, and Linux follows a link whose path ends in one, so
  // this spelling could pass for a real folder.
  EXPECT_EQ(File_delete(FilePtr(File_new((u16(scratch.path() / "slashLink") + u"/").c_str())).get()), 1);
  EXPECT_FALSE(fs::is_symlink(scratch.path() / "slashLink"));
  EXPECT_EQ(readFile(scratch.path() / "outside/keep.txt"), "precious");
}

TEST(TreeDelete, StopsAtTheFirstFailure) {
  // Root may remove entries whatever the folder's permissions are, so the failure below would not
  // occur.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  ScratchFolder scratch;
  writeFile(scratch.path() / "tree/a/locked/file.txt", "x");
  writeFile(scratch.path() / "tree/b.txt", "x");
  // Without write permission the folder can still be listed and entered, but file.txt cannot be
  // removed from it. Since "a" sorts before "b.txt", the failure comes first.
  fs::permissions(scratch.path() / "tree/a/locked", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(File_delete(fileAt(scratch.path() / "tree").get()), 0);
  EXPECT_TRUE(fs::exists(scratch.path() / "tree/b.txt"));  // after the failure in order
  // Gives the permissions back so that the scratch folder can be removed.
  fs::permissions(scratch.path() / "tree/a/locked", fs::perms::owner_all);
}

TEST(Copy, FilesHonourTheOverwriteFlag) {
  ScratchFolder scratch;
  writeFile(scratch.path() / "source.txt", "new");
  struct Case {
    // Only 1 replaces an existing file; 0 and 2 both leave it and give 0.
    int flag;
    bool targetExists;
    int result;
    std::string content;
  } cases[] = {{0, false, 1, "new"}, {0, true, 0, "old"}, {1, true, 1, "new"}, {2, true, 0, "old"}};
  FilePtr source = fileAt(scratch.path() / "source.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    // Clears what the case before left; removing a missing file is no error.
    fs::remove(scratch.path() / "target.txt");
    if (c.targetExists) writeFile(scratch.path() / "target.txt", "old");
    // The target File is made anew for each case, after the file is in place, because a File
    // remembers the attributes it first read.
    EXPECT_EQ(File_copyTo(source.get(), fileAt(scratch.path() / "target.txt").get(), c.flag), c.result);
    EXPECT_EQ(readFile(scratch.path() / "target.txt"), c.content);
  }
  EXPECT_EQ(File_copyTo(fileAt(scratch.path() / "missing").get(), fileAt(scratch.path() / "x").get(), 1), 0);
  for (const auto& entry : fs::directory_iterator(scratch.path()))  // no temporary copies left behind
    EXPECT_EQ(entry.path().filename().string().find(".diskel-"), std::string::npos);
}

TEST(Copy, TreesIntoMissingAndExistingTargets) {
  ScratchFolder scratch;
  writeFile(scratch.path() / "src/a.txt", "a-new");
  writeFile(scratch.path() / "src/sub/b.txt", "b-new");
  FilePtr source = fileAt(scratch.path() / "src");
  EXPECT_EQ(File_copyTo(source.get(), fileAt(scratch.path() / "copy").get(), 0), 1);
  EXPECT_EQ(readFile(scratch.path() / "copy/a.txt"), "a-new");
  EXPECT_EQ(readFile(scratch.path() / "copy/sub/b.txt"), "b-new");

  writeFile(scratch.path() / "kept/a.txt", "a-old");
  // Flag 0 merges into an existing folder: a.txt is kept, sub/b.txt is added, and the result is
  // still 1, whereas copying a single file onto an existing one gives 0.
  EXPECT_EQ(File_copyTo(source.get(), fileAt(scratch.path() / "kept").get(), 0), 1);
  EXPECT_EQ(readFile(scratch.path() / "kept/a.txt"), "a-old");
  EXPECT_EQ(readFile(scratch.path() / "kept/sub/b.txt"), "b-new");
  EXPECT_EQ(File_copyTo(source.get(), fileAt(scratch.path() / "kept").get(), 1), 1);
  EXPECT_EQ(readFile(scratch.path() / "kept/a.txt"), "a-new");

  // The missing parent "no" is not created for the copy.
  EXPECT_EQ(File_copyTo(source.get(), fileAt(scratch.path() / "no/parent").get(), 0), 0);
  writeFile(scratch.path() / "plain", "x");
  // A folder never replaces a file, even with the overwrite flag.
  EXPECT_EQ(File_copyTo(source.get(), fileAt(scratch.path() / "plain").get(), 1), 0);
  // A target inside the source would make the copy walk into its own output, so it is refused, and
  // no folder is left behind.
  EXPECT_EQ(File_copyTo(source.get(), fileAt(scratch.path() / "src/sub/inside").get(), 0), 0);
  EXPECT_FALSE(fs::exists(scratch.path() / "src/sub/inside"));
}

TEST(Copy, LinksAreCopiedAsLinks) {
  ScratchFolder scratch;
  writeFile(scratch.path() / "outside/keep.txt", "precious");
  writeFile(scratch.path() / "src/a.txt", "a");
  // The link text is relative to the folder that holds it. copy lies beside src, so the unchanged
  // text "../outside" reaches the same folder from both.
  fs::create_directory_symlink("../outside", scratch.path() / "src/linkToOutside");
  fs::create_directory_symlink(".", scratch.path() / "src/loop");  // a cycle a following walk never leaves
  EXPECT_EQ(File_copyTo(fileAt(scratch.path() / "src").get(), fileAt(scratch.path() / "copy").get(), 0), 1);
  EXPECT_TRUE(fs::is_symlink(scratch.path() / "copy/linkToOutside"));
  EXPECT_EQ(fs::read_symlink(scratch.path() / "copy/linkToOutside"), "../outside");
  // The copied loop keeps the text ".", so it points to copy and not back to src.
  EXPECT_EQ(fs::read_symlink(scratch.path() / "copy/loop"), ".");
  EXPECT_EQ(readFile(scratch.path() / "copy/a.txt"), "a");
}

}  // namespace
