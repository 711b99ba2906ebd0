// Which movie a Flash book or a page plays: the path rules per book type,
// movies confined to the package or the book's folder, damaged movies
// handed over as none.  Runs without a browser, over a recording window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bookpackage/package_writer.h"
#include "reader_flash_testing/fake_flash_view.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reader_flash/flash_movie_reader.h"
#include "reader_flash/flash_movies.h"
#include "swf_writer/swf_writer.h"
#include "testing/scratch.h"
#include "xmlbook/qzx_package.h"

namespace Qorin {
namespace {

using testing::FakeFlashState;
using testing::FakeFlashViews;

// Gives the object a path only. The movie's bytes have to come from the book's package or folder
// when it is played.
void addFlash(QzxBook& book, std::u16string path) {
  QzxObject& object = book.objects.emplace_back();
  object.kind = kQzxFlash;
  object.media = std::make_unique<QzxMedia>();
  object.media->path = std::move(path);
}

// Binary mode keeps the movie's bytes unchanged. The stream is a temporary, so the file is closed,
// and complete, when the statement ends.
void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

std::u16string u16(const std::filesystem::path& path) { return lumeno::fromNativePath(path); }

const std::string kMovie = lumeno::swf::WriteColourMovie({});

TEST(FlashMovies, FlashFilePathPerType) {
  struct Case {
    int32_t type;
    const char16_t* path;
    const char16_t* expected;  // after the book's folder "/books/"
  };
  // Types 11 and 13 give the path as written, backslashes included, since it names a package
  // entry. Type 12 joins it to the book's folder with forward slashes and refuses what is absolute
  // or climbs out: "sub/../../a.swf" enters `sub`, returns to the folder and then leaves it. Type
  // 4 gives no path at all.
  const Case cases[] = {
      {11, u"movies/a.swf", u"movies/a.swf"},
      {13, u"movies\\a.swf", u"movies\\a.swf"},
      {12, u"a.swf", u"/books/a.swf"},
      {12, u"\\a.swf", nullptr},  // once joined as "folder\" + "\" + path: now an absolute path, refused
      {12, u"sub\\a.swf", u"/books/sub/a.swf"},
      {12, u"../a.swf", nullptr},
      {12, u"sub/../../a.swf", nullptr},
      {12, u"/etc/a.swf", nullptr},
      {12, u"C:\\a.swf", nullptr},
      {4, u"a.swf", nullptr},
  };
  for (const Case& c : cases) {
    QzxBook book;
    book.type = c.type;
    book.bookPath = u"/books/b.qzx";
    addFlash(book, c.path);
    // A refused path comes back as an empty string, which is what a null `expected` stands for.
    EXPECT_EQ(FlashFilePath(book), c.expected ? std::u16string(c.expected) : std::u16string()) << int(c.type);
  }
  // A package type without any Flash object also gives the empty path.
  QzxBook none;
  none.type = 11;
  EXPECT_EQ(FlashFilePath(none), u"");
}

TEST(FlashMovies, EmbeddedFlashAnswers) {
  FakeFlashState state;
  // Not named again, but it has to be there before the dialog shows anything: a `CFlashDlg` built
  // without a maker records into `state` through it.
  FakeFlashViews views(state);
  CFlashDlg flash;
  const RECT rect{0, 0, 100, 100};
  // Each refusal has its own number: -2 for no book, -3 for a type whose movie is not embedded, -4
  // for an embedded type without a movie. The type is judged first, as the type 12 book has no
  // movie either and still gives -3.
  EXPECT_EQ(ShowEmbeddedFlash(nullptr, &flash, rect), -2);
  QzxBook book;
  book.type = 12;
  EXPECT_EQ(ShowEmbeddedFlash(&book, &flash, rect), -3);
  book.type = 11;
  EXPECT_EQ(ShowEmbeddedFlash(&book, &flash, rect), -4);
  // All three calls are refused before a window is made.
  EXPECT_EQ(state.viewsMade, 0);
}

// The package books of the Flash types, written with the package writer and
// opened with the reader's package reader.
class FlashPackageBooks : public ::testing::Test {
 protected:
  // Builds a real package file and opens it again, so the tests go through the reader's own
  // package code. Each movie becomes an entry and also a Flash object of the book, in the given
  // order. A movie the package should lack is added afterwards with `addFlash`.
  std::unique_ptr<QzxBook> packageBook(int32_t type, std::vector<lumeno::bookpackage::Entry> movies,
                                       const std::u16string& mainName = {}) {
    std::vector<lumeno::bookpackage::Entry> entries{{"book.xml", "<book/>"}};
    for (auto& movie : movies) entries.push_back(movie);
    // The name depends on the type alone, so a second book of the same type in one test is written
    // to the same path.
    const std::filesystem::path file = scratch_.path() / ("t" + std::to_string(type) + ".qzz");
    std::string error;
    EXPECT_TRUE(lumeno::bookpackage::writeBookPackage(file, entries, {}, &error)) << error;
    auto book = std::make_unique<QzxBook>();
    book->type = type;
    book->bookPath = u16(file);
    book->package = OpenQzxBookPackage(book->bookPath);
    for (auto& movie : movies) addFlash(*book, lumeno::utf8ToUtf16(movie.name));
    book->mainFlashName = mainName;
    return book;
  }

  lumeno::testing::ScratchFolder scratch_;
  // The order of these members matters: `views_` is built from `state_`, and as members are
  // destroyed in reverse, the dialog goes first and the state it records into goes last.
  FakeFlashState state_;
  FakeFlashViews views_{state_};
  CFlashDlg flash_;
};

TEST_F(FlashPackageBooks, SingleMoviePackagePlaysItsEntry) {
  auto book = packageBook(11, {{"movies/a.swf", kMovie}});
  ShowFlashBook(book.get(), &flash_, RECT{2, 90, 302, 290});
  ASSERT_EQ(state_.movies.size(), 1u);
  EXPECT_EQ(state_.movies[0].file, u"movies/a.swf");
  EXPECT_EQ(state_.movies[0].bytes, kMovie);
  EXPECT_EQ(flash_.CurrentPath(), u"movies/a.swf");
  // The window is placed before anything else is asked of it.
  EXPECT_EQ(state_.calls.front(), "place 2,90,302,290");
  EXPECT_TRUE(flash_.Visible());
}

TEST_F(FlashPackageBooks, MultiMoviePackagePlaysItsMainMovieOrDummy) {
  // Another colour gives other bytes, so comparing bytes shows which of the two movies was chosen.
  const std::string second = lumeno::swf::WriteColourMovie({.frameColours = {0x123456}});
  auto book = packageBook(13, {{"m/a.swf", kMovie}, {"m/b.swf", second}}, u"b.swf");
  ShowFlashBook(book.get(), &flash_, RECT{0, 0, 100, 100});
  ASSERT_EQ(state_.movies.size(), 1u);
  EXPECT_EQ(state_.movies[0].bytes, second);

  // Without a main name the book falls back to the entry whose file name is "dummy.swf", although
  // it is not the first.
  auto unnamed = packageBook(13, {{"m/a.swf", kMovie}, {"m/dummy.swf", second}});
  // Closes the window and forgets its path, so the next book starts anew. The recorded movies
  // stay, which is why the later checks look at the last one.
  flash_.Destroy();
  ShowFlashBook(unnamed.get(), &flash_, RECT{0, 0, 100, 100});
  EXPECT_EQ(flash_.CurrentPath(), u"dummy.swf");
  EXPECT_EQ(state_.movies.back().bytes, second);
}

TEST_F(FlashPackageBooks, MultiMoviePackageHandsOverEveryMovieByItsFileName) {
  const std::string second = lumeno::swf::WriteColourMovie({.frameColours = {0x123456}});
  const std::string third = lumeno::swf::WriteColourMovie({.frameColours = {0x654321}});
  // "x/B.swf" lies where "m/b.swf" lay: the folder ignores case, the later
  // movie wins; an entry the package lacks is left out.
  auto book = packageBook(13, {{"m/a.swf", kMovie}, {"m/b.swf", second}, {"x/B.swf", third}}, u"A.SWF");
  // Named by the book but not held by its package.
  addFlash(*book, u"m/missing.swf");
  ShowFlashBook(book.get(), &flash_, RECT{0, 0, 100, 100});
  ASSERT_EQ(state_.movies.size(), 1u);
  EXPECT_EQ(state_.movies[0].bytes, kMovie);
  const std::vector<FlashMovieFile>& neighbours = state_.movies[0].neighbours;
  // Four objects leave two neighbours: one is missing, and two share a name when case is ignored.
  // The main movie is itself among them.
  ASSERT_EQ(neighbours.size(), 2u);
  EXPECT_EQ(neighbours[0].name, u"a.swf");
  EXPECT_EQ(neighbours[0].bytes, kMovie);
  // The merged entry keeps the spelling that came first, "b.swf", with the bytes of the movie that
  // came last.
  EXPECT_EQ(neighbours[1].name, u"b.swf");
  EXPECT_EQ(neighbours[1].bytes, third);

  // A single-movie book has no movies beside its own.
  auto single = packageBook(11, {{"movies/a.swf", kMovie}});
  flash_.Destroy();
  ShowFlashBook(single.get(), &flash_, RECT{0, 0, 100, 100});
  EXPECT_TRUE(state_.movies.back().neighbours.empty());
}

TEST_F(FlashPackageBooks, DamagedOrMissingMovieShowsAnEmptyWindow) {
  auto damaged = packageBook(11, {{"a.swf", "FWS\x08 not a movie at all, just words"}});
  ShowFlashBook(damaged.get(), &flash_, RECT{0, 0, 100, 100});
  // The window is still handed a movie, one with no bytes, so it shows up empty and not with what
  // was there before.
  ASSERT_EQ(state_.movies.size(), 1u);
  EXPECT_TRUE(state_.movies[0].bytes.empty());
  EXPECT_TRUE(flash_.Visible());

  auto missing = packageBook(11, {});
  addFlash(*missing, u"gone.swf");
  flash_.Destroy();
  ShowFlashBook(missing.get(), &flash_, RECT{0, 0, 100, 100});
  EXPECT_TRUE(state_.movies.back().bytes.empty());
}

TEST_F(FlashPackageBooks, DocumentMovieComesOnlyFromTheBooksFolder) {
  const std::filesystem::path folder = scratch_.path() / "book";
  std::filesystem::create_directories(folder / "sub");
  writeFile(folder / "sub" / "a.swf", kMovie);
  writeFile(scratch_.path() / "outside.swf", kMovie);
  // The link itself lies in the book's folder, so only following it to its target shows that the
  // movie is outside.
  std::filesystem::create_symlink(scratch_.path() / "outside.swf", folder / "link.swf");
  struct Case {
    const char16_t* path;
    bool plays;
  };
  for (const Case& c : {Case{u"sub\\a.swf", true}, Case{u"../outside.swf", false}, Case{u"link.swf", false},
                        Case{u"missing.swf", false}}) {
    QzxBook book;
    book.type = 12;
    book.bookPath = u16(folder / "b.qzx");
    addFlash(book, c.path);
    // A new dialog for each case, and a cleared list below, so no path or movie of the case before
    // can pass for this one's.
    CFlashDlg flash;
    state_.movies.clear();
    ShowFlashBook(&book, &flash, RECT{0, 0, 100, 100});
    // A refused movie may show as no movie at all or as one without bytes; both count as not
    // played.
    const bool played = !state_.movies.empty() && state_.movies[0].bytes == kMovie;
    EXPECT_EQ(played, c.plays) << lumeno::utf16ToUtf8(c.path);
  }
}

TEST(FlashMovies, PageMovieFileStaysInsideTheFolder) {
  lumeno::testing::ScratchFolder scratch;
  FakeFlashState state;
  FakeFlashViews views(state);
  const std::filesystem::path folder = scratch.path() / "book";
  std::filesystem::create_directories(folder);
  writeFile(folder / "p.swf", kMovie);
  writeFile(scratch.path() / "secret.swf", kMovie);
  QzxBook book;
  // Not one of the Flash book types: a page's movie is found by the book's folder whatever
  // `FlashFilePath` says of the type.
  book.type = 3;
  book.bookPath = u16(folder / "b.qzx");
  CFlashDlg flash;
  // The file exists, so it is refused for where it lies and not for being absent.
  EXPECT_FALSE(PlayFlashFileOfBook(book, &flash, u"../secret.swf", RECT{0, 0, 10, 10}));
  EXPECT_TRUE(state.movies.empty());
  EXPECT_TRUE(PlayFlashFileOfBook(book, &flash, u"p.swf", RECT{0, 0, 10, 10}));
  ASSERT_EQ(state.movies.size(), 1u);
  EXPECT_EQ(state.movies[0].bytes, kMovie);
}

TEST(FlashMovies, MovieHeaderCheck) {
  struct Case {
    std::string bytes;
    bool movie;
  };
  // Only the first letter changes, so the signature promises zlib data while the body stays plain.
  std::string notPacked = kMovie;
  notPacked[0] = 'C';
  const Case cases[] = {
      {kMovie, true},
      {lumeno::swf::PackMovie(kMovie, lumeno::swf::Packing::kZlib), true},
      {lumeno::swf::PackMovie(kMovie, lumeno::swf::Packing::kLzma), true},
      {notPacked, false},  // says zlib, holds none
      {kMovie.substr(0, kMovie.size() - 1), false},  // cut short
      {kMovie + "x", false},
      {"GIF89a and more bytes here", false},
      {"", false},
      {"FWS", false},
  };
  // A plain movie must be exactly as long as its header says: one byte less or more is refused.
  // The size is printed on failure because the bytes are not readable text.
  for (const Case& c : cases) EXPECT_EQ(ReadFlashMovie(c.bytes).has_value(), c.movie) << c.bytes.size();
}

TEST(FlashMovies, BytesOfAPageObjectPlayUnderTheirName) {
  FakeFlashState state;
  FakeFlashViews views(state);
  CFlashDlg flash;
  EXPECT_EQ(PlayFlashBytes(&flash, kMovie, RECT{5, 5, 50, 50}, u"x/p.swf"), 1);
  ASSERT_EQ(state.movies.size(), 1u);
  EXPECT_EQ(state.movies[0].file, u"x/p.swf");
  EXPECT_EQ(flash.CurrentPath(), u"x/p.swf");
  // Without a dialog the answer is still 1, so the result does not tell whether a movie plays.
  EXPECT_EQ(PlayFlashBytes(nullptr, kMovie, RECT{}, u"x"), 1);
}

}  // namespace
}  // namespace Qorin
