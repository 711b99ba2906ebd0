// The bookpack command as the store simulator and fixture scripts call it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "bookpackage/book_package.h"
#include "platform/process.h"
#include "platform/text.h"
#include "testing/scratch.h"

namespace lumeno {
namespace {

// Runs the bookpack program as a separate process on files laid out in a scratch folder, and
// judges it by its exit and output. The constructor writes the input files, path() names places in
// the same folder for inputs and packages alike, and run() gives the standard output or nothing on
// failure. Packages are checked by listing them with the program itself, and once by opening one
// through the library.
class BookpackTest : public ::testing::Test {
 protected:
  BookpackTest() {
    testing::writeFile(folder_.path() / "in" / "doc.xml", "<book/>");
    testing::writeFile(folder_.path() / "in" / "cover.jpg", "jpeg");
    testing::writeFile(folder_.path() / "tree" / "mimetype", "application/epub+zip");
    testing::writeFile(folder_.path() / "tree" / "OEBPS" / "b.xhtml", "b");
    // Written b before a, so that sorted order differs from the order of creation.
    testing::writeFile(folder_.path() / "tree" / "OEBPS" / "a.xhtml", "a");
    testing::writeFile(folder_.path() / "tree" / "META-INF" / "container.xml", "<container/>");
  }
  // The command's standard output, or nothing when it exits non-zero.
  std::optional<std::string> run(std::vector<std::string> arguments) {
    // Without the variable the program is looked for in the current folder.
    const char* programs = std::getenv("LUMENO_PROGRAM_FOLDER");
    std::string program = std::string(programs ? programs : ".") + "/bookpack";
    return runToolForOutput(program, arguments);
  }
  std::string path(const char* name) const { return (folder_.path() / name).string(); }
  testing::ScratchFolder folder_;
};

TEST_F(BookpackTest, WritesEntriesInCommandLineOrderAndMetadataLast) {
  // The options are mixed on purpose: entries keep their places around the folder, while both
  // metadata pairs are gathered for the end.
  ASSERT_TRUE(run({path("book.bpub"), "--meta", "title=루메노 견본", "doc.xml=" + path("in/doc.xml"), "--dir",
                   path("tree"), "--meta", "adult=N", "images/cover.jpg=" + path("in/cover.jpg")}));
  auto listing = run({"--list", path("book.bpub")});
  ASSERT_TRUE(listing);
  // The folder's files are sorted by bytes, capitals before small letters, so "META-INF" and
  // "OEBPS" come before "mimetype". The package.ini entry follows even the cover, which was named
  // after the last "--meta".
  EXPECT_EQ(*listing,
            "doc.xml\n"
            "META-INF/container.xml\n"
            "OEBPS/a.xhtml\n"
            "OEBPS/b.xhtml\n"
            "mimetype\n"
            "images/cover.jpg\n"
            "META-INF/package.ini\n"
            "[metadata]\n"
            "title=루메노 견본\n"
            "adult=N\n");
  // Reading through the library shows that the entry holds the file's bytes, which the listing
  // cannot tell.
  bookpackage::PackageHolder package(BookPackage_open(utf8ToUtf16(path("book.bpub")).c_str()));
  ASSERT_TRUE(package);
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(BookPackage_readFirstEntry(package.get(), &data, &size));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "<book/>");
}

TEST_F(BookpackTest, WithoutMetadataWritesAPlainArchive) {
  ASSERT_TRUE(run({path("plain.epub"), "--dir", path("tree")}));
  // With no "--meta" there is neither a package.ini entry nor a "[metadata]" heading.
  EXPECT_EQ(run({"--list", path("plain.epub")}), "META-INF/container.xml\nOEBPS/a.xhtml\nOEBPS/b.xhtml\nmimetype\n");
}

TEST_F(BookpackTest, RefusesBadCommandLinesAndUnsafePackages) {
  // Each case aims at one fault, so the other files it names do exist. In "metadata entry twice"
  // the clash comes from "--meta", which adds META-INF/package.ini by itself next to the entry
  // given by name.
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
  } cases[] = {
      {"no arguments", {}},
      {"no output", {"--meta", "title=x"}},
      {"meta without value", {path("o.bpub"), "--meta"}},
      {"meta without equals", {path("o.bpub"), "--meta", "title"}},
      {"unknown option", {path("o.bpub"), "--fast"}},
      {"entry without file", {path("o.bpub"), "doc.xml"}},
      {"missing file", {path("o.bpub"), "doc.xml=" + path("in/missing")}},
      {"folder as file", {path("o.bpub"), "doc.xml=" + path("in")}},
      {"missing folder", {path("o.bpub"), "--dir", path("nowhere")}},
      {"unsafe name", {path("o.bpub"), "../doc.xml=" + path("in/doc.xml")}},
      {"absolute name", {path("o.bpub"), "/doc.xml=" + path("in/doc.xml")}},
      {"name twice", {path("o.bpub"), "a=" + path("in/doc.xml"), "a=" + path("in/cover.jpg")}},
      {"metadata entry twice", {path("o.bpub"), "--meta", "a=b", "META-INF/package.ini=" + path("in/doc.xml")}},
      {"line break in value", {path("o.bpub"), "--meta", "title=a\nb"}},
      {"list of a missing file", {"--list", path("missing.bpub")}},
      {"list of no archive", {"--list", path("in/doc.xml")}},
  };
  for (const auto& c : cases) {
    // Exit statuses 1 and 2 both come back as nothing, so the cases do not tell a wrong command
    // line from a refused package.
    EXPECT_FALSE(run(c.arguments)) << c.what;
    // The cases share one output name, so a file left by one would fail the later ones too.
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "o.bpub")) << c.what;
  }
}

}  // namespace
}  // namespace lumeno
