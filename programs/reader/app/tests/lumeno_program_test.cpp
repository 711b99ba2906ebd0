// The real Lumeno program, run offscreen: a local EPUB (also in two readers
// at once), a PDF book (also without the PDF player's library), a book
// downloaded from the store simulator, a missing file and a command line
// without a book address.  Each run is checked by its exit code, the
// reader's log and, for the books, the screenshot of the first page drawn.
// An image book opened from disk whose pages do not come (the store down,
// or answering with what cannot be shown) tells why.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bookpackage/package_writer.h"
#include "ilvane/epub_reader.h"
#include "pdf_test_books.h"
#include "platform/image_codec.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "reader_program_driver.h"
#include "sample_books/sample_epub.h"
#include "storebook/book_folders.h"
#include "testing/child_process.h"
#include "testing/closed_port.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"
#include "testing/store_simulator.h"
#include "testing/zip64_archives.h"
#include "unzip/directory_budget.h"
#include "xmlbook/qzx_package.h"

namespace {

using lumeno::testing::readFile;

// The store simulator over TLS, its certificate trusted and its host the
// store host of the reader's settings.
struct StoreOverTls {
  static lumeno::testing::StoreSimulatorOptions Options() {
    lumeno::testing::StoreSimulatorOptions options;
    options.tls = true;
    return options;
  }
  StoreOverTls() {
    EXPECT_TRUE(lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost",
                                           lumeno::RegistryValue::string(lumeno::utf8ToUtf16(process.host()))));
  }
  lumeno::testing::StoreSimulatorProcess process{Options()};
  lumeno::testing::ScopedEnvironment trust{"LUMENO_CA_FILE", process.certificateFile().string()};
};

class LumenoProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { lumeno::testing::runProgramsOffscreenAndUnattended(); }

  // A book of the store (its number and volume in the file name) in the
  // library's shelf folder, where a book is known by its number: the reader
  // synchronises its notes and asks the store for its place.
  static std::filesystem::path StoreBookInTheLibrary() {
    const std::filesystem::path book = lumeno::toNativePath(lumeno::bookFolders().defaultShelf) / "10000000101.bpub";
    std::filesystem::create_directories(book.parent_path());
    lumeno::testing::writeFile(book, lumeno::samples::makeSampleEpub());
    return book;
  }

  // Starts the Lumeno of that program folder with these arguments; its
  // process id.
  static pid_t Start(const std::vector<std::string>& arguments,
                     const std::filesystem::path& programFolder = LUMENO_BIN_DIR) {
    return lumeno::testing::startProgram("Lumeno", arguments, programFolder);
  }
  // Runs Lumeno with these arguments and answers its exit code.
  static int Run(const std::vector<std::string>& arguments,
                 const std::filesystem::path& programFolder = LUMENO_BIN_DIR) {
    return lumeno::testing::exitStatus(Start(arguments, programFolder));
  }

  std::u16string Log() const {
    return lumeno::cp949ToUtf16(readFile(lumeno::documentsFolder() / "Book" / "lumeno.log"));
  }
  static bool Contains(const std::u16string& text, std::u16string_view part) {
    return text.find(part) != std::u16string::npos;
  }
  // A drawn page has dark text pixels on its white paper.
  static bool HasText(const std::filesystem::path& png) {
    std::unique_ptr<lumeno::Bitmap> image = lumeno::decodeImageFile(png);
    if (!image) return false;
    int dark = 0;
    for (int y = 0; y < image->height(); ++y) {
      for (int x = 0; x < image->width(); ++x) dark += (image->pixel(x, y) & 0xFF) < 0x60;
    }
    return dark > 500;
  }

  lumeno::testing::TemporaryHome home;
};

TEST_F(LumenoProgramTest, OpensALocalEpubAndDrawsItsFirstPage) {
  std::filesystem::path book = home.path() / "샘플 책.epub";
  lumeno::testing::writeFile(book, lumeno::samples::makeSampleEpub());
  std::filesystem::path shot = home.path() / "first-page.png";
  EXPECT_EQ(Run({"/file:" + book.string(), "/screenshot:" + shot.string()}), 0);
  EXPECT_TRUE(HasText(shot));
  std::u16string log = Log();
  EXPECT_TRUE(Contains(log, u"OpenBook S : " + lumeno::utf8ToUtf16(book.string()))) << lumeno::utf16ToUtf8(log);
}

// A book whose path holds double quotes, blanks or backslashes (a name on
// this disk may hold any of them) opens from the argument that names it,
// bare or in the quotes a command-line text (the shelf's) puts around a
// value: the reader reads each argument whole.
TEST_F(LumenoProgramTest, ABookWhosePathHoldsDoubleQuotesOrBackslashesOpens) {
  const std::filesystem::path books[] = {
      home.path() / "\"따옴표\" 폴더" / "책 \"상\" /alert:권.epub",
      home.path() / "AC\\DC.epub",
      home.path() / "b\\c" / "10000000101.bpub",
  };
  for (const std::filesystem::path& book : books) {
    std::filesystem::create_directories(book.parent_path());
    lumeno::testing::writeFile(book, lumeno::samples::makeSampleEpub());
    for (const std::string& argument : {"/file:" + book.string(), "/file:\"" + book.string() + "\""}) {
      SCOPED_TRACE(argument);
      const std::filesystem::path shot = home.path() / "quoted.png";
      std::filesystem::remove(shot);
      EXPECT_EQ(Run({argument, "/screenshot:" + shot.string()}), 0) << lumeno::utf16ToUtf8(Log());
      EXPECT_TRUE(HasText(shot));
    }
  }
}

// A library file the reader finds damaged when it opens a book's notes is
// told at once (in an unattended run, on the standard error and in the log):
// what was damaged, what came back, where it was kept; the book still opens.
TEST_F(LumenoProgramTest, ADamagedLibraryFileFoundByTheReaderIsTold) {
  const std::filesystem::path book = home.path() / "샘플 책.epub";
  lumeno::testing::writeFile(book, lumeno::samples::makeSampleEpub());
  const std::filesystem::path library = home.path() / ".local/share/Vantiro/VantiroShelf";
  const struct Case {
    const char* file;
    std::u16string told;
  } cases[] = {
      {"readinfo.db", u"Message : 독서 기록 파일이 손상되어 다른 이름으로 보관했습니다.\nreadinfo.db.damaged-"},
      {"bookshelf.db", u"Message : 책꽂이 파일이 손상되어 다른 이름으로 보관했습니다.\nbookshelf.db.damaged-"},
      {"download.db", u"Message : 내서재 파일이 손상되어 다른 이름으로 보관했습니다.\ndownload.db.damaged-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all(library);
    std::filesystem::create_directories(library);
    std::filesystem::remove(lumeno::documentsFolder() / "Book" / "lumeno.log");
    lumeno::testing::writeFile(library / c.file, std::string(8192, 'g'));
    const std::filesystem::path shot = home.path() / "first-page.png";
    EXPECT_EQ(Run({"/file:" + book.string(), "/screenshot:" + shot.string()}), 0);
    EXPECT_TRUE(HasText(shot));
    const std::u16string log = Log();
    EXPECT_TRUE(Contains(log, c.told)) << lumeno::utf16ToUtf8(log);
    EXPECT_TRUE(Contains(log, u"보관한 폴더: " + lumeno::utf8ToUtf16(library.string())));
  }
}

// The end of the session (SIGTERM) while the notice of a damaged library
// file is up ends the reader as it ends without a notice; the notice, never
// seen, is shown by the next start, and once seen no more.
TEST_F(LumenoProgramTest, ATerminationWhileTheDamageNoticeIsUpEndsTheReaderAndTheNextStartTellsIt) {
  const std::filesystem::path book = home.path() / "샘플 책.epub";
  lumeno::testing::writeFile(book, lumeno::samples::makeSampleEpub());
  const std::filesystem::path library = home.path() / ".local/share/Vantiro/VantiroShelf";
  lumeno::testing::writeFile(library / "readinfo.db", std::string(8192, 'g'));
  const std::u16string told = u"Message : 독서 기록 파일이 손상되어 다른 이름으로 보관했습니다.";
  const std::filesystem::path log = lumeno::documentsFolder() / "Book" / "lumeno.log";
  pid_t reader = 0;
  {
    // The notice is shown in a box, as to a person.
    lumeno::testing::ScopedEnvironment attended("LUMENO_UNATTENDED", std::nullopt);
    reader = Start({"/file:" + book.string()});
  }
  ASSERT_TRUE(lumeno::testing::waitForState([&] { return Contains(Log(), told); }, [] { usleep(100 * 1000); }));
  kill(reader, SIGTERM);
  EXPECT_TRUE(lumeno::testing::waitForEnd(reader)) << "the reader still waited on its notice";

  for (const bool toldAgain : {true, false}) {
    std::filesystem::remove(log);
    const std::filesystem::path shot = home.path() / "first-page.png";
    EXPECT_EQ(Run({"/file:" + book.string(), "/screenshot:" + shot.string()}), 0);
    EXPECT_EQ(Contains(Log(), told), toldAgain) << lumeno::utf16ToUtf8(Log());
  }
}

// The reader opens the library as it starts, before a window or a book
// reads its files: a damaged notes file is recovered (set aside, a sound
// one made) even when the book named is of a kind it never opens.  Without
// a library folder (a reader used without the shelf) none is made for it.
TEST_F(LumenoProgramTest, TheReaderRecoversTheLibraryAsItStartsAndMakesNoneWhereThereIsNone) {
  const std::filesystem::path book = home.path() / "notes.doc";
  const std::filesystem::path library = home.path() / ".local/share/Vantiro/VantiroShelf";
  for (const bool libraryThere : {true, false}) {
    SCOPED_TRACE(libraryThere ? "a damaged notes file" : "no library folder");
    std::filesystem::remove_all(library);
    if (libraryThere) lumeno::testing::writeFile(library / "readinfo.db", std::string(8192, 'g'));
    EXPECT_EQ(Run({"/file:" + book.string()}), 2);
    if (!libraryThere) {
      EXPECT_FALSE(std::filesystem::exists(library));
      continue;
    }
    int setAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(library))
      setAside += entry.path().filename().string().starts_with("readinfo.db.damaged-");
    EXPECT_EQ(setAside, 1);
    EXPECT_TRUE(readFile(library / "readinfo.db").starts_with("SQLite format 3")) << "no sound file made";
  }
}

// Every start is a reader of its own: a book open in one reader opens in a
// second one too.
TEST_F(LumenoProgramTest, ABookOpenInOneReaderOpensInASecondToo) {
  std::filesystem::path book = home.path() / "함께 읽는 책.epub";
  lumeno::testing::writeFile(book, lumeno::samples::makeSampleEpub());
  const std::u16string opened = u"OpenBook S : " + lumeno::utf8ToUtf16(book.string());
  const pid_t first = Start({"/file:" + book.string()});
  EXPECT_TRUE(lumeno::testing::waitForState([&] { return Contains(Log(), opened); }, [] { usleep(100 * 1000); }))
      << "the first reader opened the book";
  std::filesystem::path shot = home.path() / "second.png";
  EXPECT_EQ(Run({"/file:" + book.string(), "/screenshot:" + shot.string()}), 0);
  EXPECT_TRUE(HasText(shot));
  int status = 0;
  EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first reader still runs";
  kill(first, SIGTERM);
  waitpid(first, &status, 0);
}

TEST_F(LumenoProgramTest, DownloadsTheBookTheCommandLineNamesAndOpensIt) {
  lumeno::testing::StoreSimulatorProcess store;
  std::string address = store.url("/files/10000000501.bpub");
  std::filesystem::path shot = home.path() / "downloaded.png";
  EXPECT_EQ(Run({"/open:" + address, "/burl:" + address, "/screenshot:" + shot.string()}), 0);
  std::filesystem::path saved = lumeno::documentsFolder() / "Book" / u8"기본책꽂이" / "10000000501.bpub";
  EXPECT_EQ(readFile(saved), readFile(store.fixtures() / "books" / "10000000501.bpub"));
  EXPECT_TRUE(HasText(shot));
  std::u16string log = Log();
  EXPECT_TRUE(Contains(log, u"Download S : " + lumeno::utf8ToUtf16(address)));
  EXPECT_TRUE(Contains(log, u"OpenBook S : " + lumeno::utf8ToUtf16(saved.string())));
}

// Readers started at the same moment on one book, some by its file and some
// as the last book read (the start-up path where a use of freed text was once
// seen under AddressSanitizer): each draws the book and ends cleanly.
TEST_F(LumenoProgramTest, ReadersStartedTogetherOnOneBookEachDrawIt) {
  std::filesystem::path book = home.path() / "같은 책.epub";
  lumeno::testing::writeFile(book, lumeno::samples::makeSampleEpub());
  ASSERT_EQ(Run({"/file:" + book.string(), "/screenshot:" + (home.path() / "first.png").string()}), 0);
  for (int round = 0; round < 2; ++round) {
    std::vector<std::pair<pid_t, std::filesystem::path>> readers;
    for (int reader = 0; reader < 4; ++reader) {
      const std::filesystem::path shot =
          home.path() / ("shot-" + std::to_string(round) + "-" + std::to_string(reader) + ".png");
      std::vector<std::string> arguments{"/screenshot:" + shot.string()};
      if (reader % 2) arguments.push_back("/file:" + book.string());
      readers.emplace_back(Start(arguments), shot);
    }
    for (const auto& [child, shot] : readers) {
      EXPECT_EQ(lumeno::testing::exitStatus(child), 0) << shot;
      EXPECT_TRUE(HasText(shot)) << shot;
    }
  }
}

// A book file whose name is not UTF-8 (a name in CP949 from an older disk),
// handed over by the desktop or on the command line, is not told as a
// damaged file that another download would mend: the message names its name.
TEST_F(LumenoProgramTest, ABookFileWhoseNameIsNotUtf8IsToldByItsName) {
  const std::filesystem::path book = home.path() / "\xb0\xa1\xb3\xaa.epub";  // "가나" in CP949
  lumeno::testing::writeFile(book, lumeno::samples::makeSampleEpub());
  for (const std::string& argument : {book.string(), "/file:" + book.string()}) {
    SCOPED_TRACE(argument.substr(0, 6));
    EXPECT_EQ(Run({argument}), 2);
    const std::u16string log = Log();
    EXPECT_TRUE(Contains(log,
                         u"Message : 책 파일의 이름을 읽을 수 없어 열 수 없습니다.\r\n파일 이름이 UTF-8이 아닙니다. "
                         u"파일 이름을 바꾼 뒤 다시 열어 주세요. (MID:83)"))
        << lumeno::utf16ToUtf8(log);
    EXPECT_FALSE(Contains(log, u"손상")) << "told as damaged";
    std::filesystem::remove(lumeno::documentsFolder() / "Book" / "lumeno.log");
  }
}

// What a command writes, or nothing when it cannot run or fails.
std::optional<std::string> OutputOf(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string output;
  char buffer[4096];
  for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, read);
  if (pclose(pipe) != 0) return std::nullopt;
  return output;
}

// The web engine, FFmpeg and MuPDF (with the libraries they pull in) cost
// the start more than everything else the reader loads, and ALSA costs
// every start that plays no sound: they come in libraries of their own,
// loaded when a movie, a recording, a PDF book or a sound first needs them.
TEST(LumenoProgram, LinksNoneOfTheLibrariesItLoadsOnDemand) {
  const std::optional<std::string> listed = OutputOf(std::string("ldd '") + LUMENO_BIN_DIR + "/Lumeno'");
  ASSERT_TRUE(listed.has_value());
  const std::string& libraries = *listed;
  EXPECT_NE(libraries.find("libQt6Widgets"), std::string::npos) << libraries;
  for (const char* library : {"libQt6WebEngine", "libavcodec", "libavformat", "libswresample", "librsvg", "libavif",
                              "libcurl", "libmujs", "libgumbo", "libopenjp2", "libjbig2dec", "libasound"})
    EXPECT_EQ(libraries.find(library), std::string::npos) << library;
}

// Every program and library of the program folder looks for the libraries
// it loads beside itself and in the system's folders only: never in the
// folder it was started from, where anyone's file could stand in for one.
TEST(LumenoProgram, ProgramsAndLibrariesLookForTheirPeersOnlyBesideThemselves) {
  int binaries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(LUMENO_BIN_DIR)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    char magic[4] = {};
    if (!file.read(magic, 4) || std::string_view(magic, 4) !=
                                    "\x7f"
                                    "ELF")
      continue;
    ++binaries;
    const std::optional<std::string> section = OutputOf("readelf -d '" + entry.path().string() + "'");
    ASSERT_TRUE(section.has_value()) << entry.path();
    const std::string& dynamic = *section;
    const size_t runPath = dynamic.find("Library runpath: [");
    ASSERT_NE(runPath, std::string::npos) << entry.path();
    const size_t start = runPath + std::string_view("Library runpath: [").size();
    EXPECT_EQ(dynamic.substr(start, dynamic.find(']', start) - start), "$ORIGIN") << entry.path();
    EXPECT_EQ(dynamic.find("Library rpath:"), std::string::npos) << entry.path();
  }
  EXPECT_GT(binaries, 0);
}

// The PDF player comes from its library in the program folder, loaded when
// the book opens; without that library a PDF book is a book the reader
// cannot open, said as for any other.
TEST_F(LumenoProgramTest, APdfBookOpensThroughThePdfLibraryAndWithoutItIsABookItCannotOpen) {
  const std::string pdf = Qorin::pdftest::MakeTestPdf({});
  ASSERT_FALSE(pdf.empty());
  const std::filesystem::path book = home.path() / "PDF 책.bpdf";
  ASSERT_TRUE(Qorin::pdftest::WritePdfBook(book, pdf, {}, {{"title", "PDF 책"}}));
  const std::filesystem::path shot = home.path() / "pdf.png";
  EXPECT_EQ(Run({"/file:" + book.string(), "/screenshot:" + shot.string()}), 0);
  EXPECT_TRUE(HasText(shot));

  // The program folder again, all but the PDF library: the program itself
  // linked (the folder it runs from is where it looks), the rest by links.
  const std::filesystem::path folder = home.path() / "program";
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(LUMENO_BIN_DIR)) {
    const std::filesystem::path name = entry.path().filename();
    if (name == "Lumeno")
      std::filesystem::create_hard_link(entry.path(), folder / name);
    else if (name != "libLumenoPdf.so")
      std::filesystem::create_symlink(entry.path(), folder / name);
  }
  {
    lumeno::testing::ScopedEnvironment programFolder("LUMENO_PROGRAM_FOLDER", folder.string());
    EXPECT_EQ(Run({"/file:" + book.string()}, folder), 2);
  }
  EXPECT_TRUE(Contains(Log(), u"Message : 이 형식의 책은 열 수 없습니다. (MID:10)")) << lumeno::utf16ToUtf8(Log());
}

TEST_F(LumenoProgramTest, FailuresShowTheirMessageAndEndTheReader) {
  lumeno::testing::StoreSimulatorProcess store;
  // A download cut short: the archive's directory is missing.
  const std::filesystem::path damaged = home.path() / "damaged.epub";
  const std::string whole = lumeno::samples::makeSampleEpub();
  lumeno::testing::writeFile(damaged, whole.substr(0, whole.size() / 2));
  const std::filesystem::path damagedKpc = home.path() / "damaged.kpub";
  lumeno::testing::writeFile(damagedKpc, whole.substr(0, whole.size() / 2));
  // Books larger than the reader takes: every chapter of an EPUB book, and
  // an own-format document, each a little over its limit.
  const std::filesystem::path largeEpub = home.path() / "large.epub";
  std::vector<lumeno::bookpackage::Entry> chapters = lumeno::samples::sampleEpubMembers();
  for (lumeno::bookpackage::Entry& entry : chapters)
    if (entry.name.ends_with(".xhtml")) entry.content += std::string(kEpubReaderDocumentLimit, ' ');
  lumeno::testing::writeFile(largeEpub, lumeno::bookpackage::makeZipArchive(chapters));
  // An EPUB book listing more files than its directory may hold in memory.
  const std::filesystem::path crowdedEpub = home.path() / "crowded.epub";
  lumeno::testing::writeDeclaredDirectory(crowdedEpub, lumeno::unzip::kDirectoryBudget / 100,
                                          lumeno::unzip::kDirectoryBudget);
  const std::filesystem::path largeDocument = home.path() / "large.qzx";
  lumeno::testing::writeFile(largeDocument, "<b><p>words</p></b>" + std::string(Qorin::kQzxDocumentLimit, ' '));
  // A plain-text book over the same limit; were it shown, the screenshot
  // would end the reader.
  const std::filesystem::path largeText = home.path() / "large.txt";
  lumeno::testing::writeFile(largeText, "words" + std::string(Qorin::kQzxDocumentLimit, ' '));
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::u16string logged;
  } cases[] = {
      {{"/file:" + (home.path() / "missing.epub").string()},
       2,
       u"Message : 책 파일이 손상되어 열 수 없습니다.\r\n내서재에서 책을 더블 클릭하면 다시 받습니다. 그래도 열리지 "
       u"않으면 책을 삭제한 뒤 구매목록에서 다시 받아 주세요.\r\n오류코드 (MSG:0)"},
      {{"/file:" + damaged.string()},
       2,
       u"Message : 책 파일이 손상되어 열 수 없습니다.\r\n내서재에서 책을 더블 클릭하면 다시 받습니다. 그래도 열리지 "
       u"않으면 책을 삭제한 뒤 구매목록에서 다시 받아 주세요.\r\n오류코드 (MSG:8)"},
      {{"/file:" + damagedKpc.string()},
       2,
       u"Message : 책 파일이 손상되어 열 수 없습니다.\r\n내서재에서 책을 더블 클릭하면 다시 받습니다. 그래도 열리지 "
       u"않으면 책을 삭제한 뒤 구매목록에서 다시 받아 주세요.\r\n오류코드 (MSG:75)"},
      {{"/file:" + largeEpub.string()},
       2,
       u"Message : 책이 너무 커서 열 수 없습니다.\r\n이 책의 본문 파일 하나가 열 수 있는 크기(16MB)를 넘습니다. 다시 "
       u"받아도 열리지 않으니 고객센터로 문의해 주세요.\r\n오류코드 (MSG:76)"},
      {{"/file:" + crowdedEpub.string()},
       2,
       u"Message : 책이 너무 커서 열 수 없습니다.\r\n이 책은 파일이 너무 많아 목록을 메모리에 담을 수 없습니다. 다시 "
       u"받아도 열리지 않으니 고객센터로 문의해 주세요.\r\n오류코드 (MSG:98)"},
      {{"/file:" + largeDocument.string()},
       2,
       u"Message : 책이 너무 커서 열 수 없습니다.\r\n이 책의 본문이 열 수 있는 크기(32MB)를 넘습니다. 다시 받아도 "
       u"열리지 않으니 고객센터로 문의해 주세요.\r\n오류코드 (MSG:77)"},
      {{"/file:" + largeText.string(), "/screenshot:" + (home.path() / "large-text.png").string()},
       2,
       u"Message : 책이 너무 커서 열 수 없습니다.\r\n이 책의 본문이 열 수 있는 크기(32MB)를 넘습니다. 다시 받아도 "
       u"열리지 않으니 고객센터로 문의해 주세요.\r\n오류코드 (MSG:77)"},
      {{"/open:x"}, 1, u"(MID:1)"},
      {{"/open:x", "/burl:" + store.url("/files/none.epub")}, 1, u"(MID:4)"},
      {{"/file:" + (home.path() / "notes.doc").string()}, 2, u"Message : 이 형식의 책은 열 수 없습니다. (MID:10)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.arguments), c.exitCode) << c.arguments[0];
    EXPECT_TRUE(Contains(Log(), c.logged)) << lumeno::utf16ToUtf8(c.logged);
  }
}

// The shelf starts the reader with an image book's file only: the pages
// come from the store the programs are set up with.  When that store cannot
// be reached the reader says so, rather than calling the file damaged and
// promising a download that never comes; when the store answers with what
// cannot be shown (a refusal, a web page), it says that, not the network.
TEST_F(LumenoProgramTest, AnImageBookWhosePagesTheStoreCannotGiveSaysWhy) {
  const std::u16string unreachable =
      u"Message : 서점에서 책의 페이지 그림을 받지 못했습니다.\r\n네트워크 연결을 확인한 뒤 책을 다시 열어 "
      u"주세요. (MID:82)";
  const std::u16string notShown =
      u"Message : 서점이 보낸 책의 페이지 그림을 보여 줄 수 없습니다.\r\n서점이 그림 대신 오류나 다른 내용을 "
      u"보냈거나, 그림이 손상되었거나 너무 큽니다. 책을 다시 열어도 보이지 않으면 고객센터로 문의해 주세요. "
      u"(MID:84)";
  lumeno::testing::StoreSimulatorOptions overTls;
  overTls.tls = true;
  lumeno::testing::StoreSimulatorProcess store(overTls);
  lumeno::testing::ScopedEnvironment trust("LUMENO_CA_FILE", store.certificateFile().string());
  const lumeno::testing::ClosedPort closed;
  const struct {
    const char* what;
    const char* fault;  // of the running store; none: no store at all
    const std::u16string& told;
    const std::u16string& notTold;
  } cases[] = {
      {"no store", nullptr, unreachable, notShown},
      {"pages refused", "status_404", notShown, unreachable},
      {"a server error", "status_500", notShown, unreachable},
      {"a web page for each page", "html_page", notShown, unreachable},
  };
  const std::filesystem::path book = lumeno::documentsFolder() / "Book" / "10000000201.bbi";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(lumeno::documentsFolder() / "Book" / "lumeno.log");
    std::filesystem::remove_all(lumeno::appDataFolder() / "Lumeno" / "iBook");
    store.clearFaults();
    if (c.fault) {
      ASSERT_TRUE(store.setFault(c.fault, "imagebook.page"));
    }
    const std::string host = c.fault ? store.host() : closed.hostAndPort();
    lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost",
                               lumeno::RegistryValue::string(lumeno::utf8ToUtf16(host)));
    lumeno::testing::writeFile(
        book, readFile(lumeno::testing::StoreSimulatorProcess::defaultFixtures() / "books" / "10000000201.bbi"));
    const pid_t reader = Start({"/file:" + book.string()});
    EXPECT_TRUE(lumeno::testing::waitForState([&] { return Contains(Log(), c.told) || Contains(Log(), u"(MSG:"); },
                                              [] { usleep(100 * 1000); }));
    kill(reader, SIGTERM);
    lumeno::testing::exitStatus(reader);
    const std::u16string log = Log();
    EXPECT_TRUE(Contains(log, c.told)) << lumeno::utf16ToUtf8(log);
    EXPECT_FALSE(Contains(log, c.notTold)) << lumeno::utf16ToUtf8(log);
    EXPECT_FALSE(Contains(log, u"다시 받습니다")) << lumeno::utf16ToUtf8(log);
  }
}

// A store that takes the question for the place read on another device and
// never answers it: the reader, asked to end while the question is under
// way, still ends.  The hold lifts the reader's own stall time-out, so a
// reader whose end waited for the answer would never end.
TEST_F(LumenoProgramTest, AStoreThatNeverAnswersThePlaceQuestionDoesNotHoldTheEnd) {
  StoreOverTls trusted;
  lumeno::testing::StoreSimulatorProcess& store = trusted.process;
  lumeno::testing::HeldTransfer held(store, "notes.list", -1);
  ASSERT_TRUE(held.held());
  const pid_t reader = Start({"/file:" + StoreBookInTheLibrary().string()});
  auto askedForThePlace = [&] {
    for (const std::string& line : store.requestsOf("notes.list"))
      if (line.find("\"scrapFlag\":\"0\"") != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(lumeno::testing::waitForState(askedForThePlace, [] { usleep(10 * 1000); }));

  // The session's end closes the window as the person would.
  kill(reader, SIGTERM);
  EXPECT_EQ(lumeno::testing::waitForEnd(reader), 0) << "the reader still ran, or failed";
}

// The reader ends (the session's end closes its window as the person
// would) soon after the book opened: the place saved at the close reaches
// the store before the program is gone, though the store takes its time.
TEST_F(LumenoProgramTest, ThePlaceSavedAtTheCloseReachesTheStoreBeforeTheProgramEnds) {
  StoreOverTls trusted;
  lumeno::testing::StoreSimulatorProcess& store = trusted.process;
  ASSERT_TRUE(store.setFault("delay", "notes.upload", 500));
  lumeno::testing::AutomationHub hub;
  lumeno::testing::ScopedEnvironment automation("LUMENO_AUTOMATION", hub.socketPath().string());
  const pid_t reader = Start({"/file:" + StoreBookInTheLibrary().string()});
  // The book is shown (the page slider counts its pages), so the close has
  // a place to save, however long the open took.
  lumeno::testing::AutomationSession* window = lumeno::testing::waitForWindow(hub, "Lumeno", "reader");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(lumeno::testing::waitUntil(
      *window, [&] { return std::atoi(window->command("get pageSlider maximum").status.c_str()) > 0; }));
  // The open's synchronisation has heard from the store.
  auto synchronised = [&] {
    for (const std::string& line : store.requestsOf("notes.list"))
      if (line.find("scrapFlag") == std::string::npos && line.find("\"status\":200") != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(lumeno::testing::waitForState(synchronised, [] { usleep(10 * 1000); }));

  kill(reader, SIGTERM);
  EXPECT_EQ(lumeno::testing::exitStatus(reader), 0);
  bool placeSent = false;
  for (const std::string& line : store.requestsOf("notes.upload"))
    placeSent = placeSent || (line.find("\"scrapFlag\":\"0\"") != std::string::npos &&
                              line.find("\"status\":200") != std::string::npos);
  EXPECT_TRUE(placeSent);
}

}  // namespace
