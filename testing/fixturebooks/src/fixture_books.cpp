// Writing the fixture books; see fixture_books.h for what each file is.
#include "fixture_books/fixture_books.h"

#include "bookpackage/package_writer.h"
#include "platform/atomic_file.h"
#include "platform/bitmap.h"
#include "platform/image_codec.h"
#include "platform/process.h"
#include "platform/text.h"
#include "sample_books/sample_epub.h"
#include "testing/scratch.h"

namespace lumeno::fixtures {
namespace {

namespace fs = std::filesystem;
using bookpackage::Entry;
using bookpackage::Metadata;

// The metadata every package of a book carries, as the store writes it.
Metadata storeMetadata(const std::string& title, const std::string& bookNumber) {
  // Builds the fixture books from literal texts, drawn page images, the sample EPUB and ffmpeg
  // output. writeFixtureBooks chains its steps so that the first failure stops the work, while
  // files written before it remain on disk. The PDF, KPC and audio books get their title metadata
  // from a companion .hsc package without entries. storeMetadata expects a nine-digit book number,
  // whose last three digits go into isbn and order_num: 100000002 gives 9791100000002 and
  // O000000002.
  return {{"title", title},
          {"author", "김루메"},
          {"publisher", "루메노 출판"},
          {"adult", "N"},
          {"split_name", "1권"},
          {"Next_book_num", "10000000202"},
          {"isbn", "9791100000" + bookNumber.substr(6, 3)},
          {"fixed_price", "12000"},
          {"user_id", "M0000001"},
          {"order_num", "O000000" + bookNumber.substr(6, 3)}};
}

// The idref values must match the id of a title, and the fig uri must equal the entry name
// images/figure.png used in the package.
const char kQzxDocument[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<book role=\"body\">\n"
    "<dc:title>루메노 견본 문서</dc:title>\n"
    "<dc:creator>김루메</dc:creator>\n"
    "<dc:publisher>루메노 출판</dc:publisher>\n"
    "<x-meta name=\"ISBN13\" content=\"9791100000001\"/>\n"
    "<x-meta name=\"adult\" content=\"N\"/>\n"
    "<toc><p><xref idref=\"ch1\">1장 언덕 위의 집</xref></p><p><xref idref=\"ch2\">2장 "
    "돌아오는 길</xref></p></toc>\n"
    "<title id=\"ch1\" role=\"chapter\">1장 언덕 위의 집</title>\n"
    "<p>언덕 위에는 작은 집이 한 채 있었다. The house on the hill had a blue door.</p>\n"
    "<p><fig uri=\"images/figure.png\" sizex=\"120\" sizey=\"80\"/></p>\n"
    "<p type=\"bold\">굵은 글씨의 문단<footnote role=\"note\">각주의 내용</footnote></p>\n"
    "<p id=\"_qz.page.2\"><uri ulink=\"http://127.0.0.1/\">바깥 연결</uri></p>\n"
    "<title id=\"ch2\" role=\"chapter\">2장 돌아오는 길</title>\n"
    "<p type=\"center\">끝<xcharacter comment=\"newpage\"/></p>\n"
    "</book>\n";

// The chapter and note rules share their names with role values in the document, so renaming one
// side means renaming the other.
const char kQzxStyleSheet[] =
    "body { font-size: 11pt; font-family: 나눔명조; color: 202020; }\n"
    "chapter { font-size: 16pt; font-weight: bold; text-align: center; }\n"
    "note { font-size: 9pt; font-style: italic; color: #3050A0; }\n";

// A page image: a frame and as many bars as the page's number.
std::string pageImage(int number, uint32_t color) {
  auto bitmap = Bitmap::create(200, 300);
  if (!bitmap) return {};
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 200; ++x) {
      bool frame = x < 4 || y < 4 || x >= 196 || y >= 296;
      // Bars are 15 pixels wide with 15 between them: number 2 paints x 30 to 44 and 60 to 74. The
      // test for x - 30 >= 0 is needed because C++ division rounds toward zero, so x = 29 would
      // otherwise count as part of the first bar.
      bool bar = y >= 40 && y < 260 && (x - 30) >= 0 && (x - 30) % 30 < 15 && (x - 30) / 30 < number;
      bitmap->row(y)[x] = frame || bar ? color : 0xFFF8F4E8u;
    }
  }
  return encodePng(*bitmap).value_or(std::string());
}

// The image-book description: what the store's description server sends,
// in the system code page with Windows line ends.
std::string imageBookDescription() {
  // ifnstart and ifnend name the images that the page loop in writeFixtureBooks writes, 0001 to
  // 0003, so change them together.
  return utf16ToCp949(
      u"[file]\r\nversion=1\r\n[ibook]\r\ntitle=루메노 그림책\r\ncover=\r\nifnstart=0001\r\nifnend=0003\r\n"
      u"pbpagestartifn=0002\r\nbodystartifn=0002\r\n");
}

// Runs ffmpeg to make one file in `scratch`; its bytes, or nothing.
std::optional<std::string> ffmpegOutput(const fs::path& scratch, const std::string& name,
                                        std::vector<std::string> arguments, std::string* error) {
  const fs::path out = scratch / name;
  // -y lets an output name be used again in the same folder, and -nostdin keeps ffmpeg from
  // reading the console.
  std::vector<std::string> all = {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  all.push_back(out.string());
  std::string bytes;
  // The file is read after a successful run, so a leftover from an earlier call is not taken for
  // new output. An empty file counts as a failure.
  if (!runToolForOutput("ffmpeg", all) || (bytes = testing::readFile(out)).empty()) {
    if (error) *error = "ffmpeg could not make " + name;
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

namespace {

// Writes under one folder and reports through the caller's error text, which may be null.
class Writer {
 public:
  Writer(fs::path folder, std::string* error) : folder_(std::move(folder)), error_(error) {}

  bool file(const std::string& name, const std::string& bytes) {
    std::error_code code;
    fs::create_directories((folder_ / name).parent_path(), code);
    // A directory that could not be made shows up here as a failed write, so code is not looked
    // at. Empty bytes are refused, which catches a page image that could not be drawn or encoded.
    if (!bytes.empty() && writeFileAtomically(folder_ / name, bytes)) return true;
    if (error_) *error_ = "cannot write " + (folder_ / name).string();
    return false;
  }
  bool package(const std::string& name, const std::vector<Entry>& entries, const Metadata& metadata) {
    std::error_code code;
    // Makes folder_ itself, so a subfolder in a package name would have to exist already.
    fs::create_directories(folder_, code);
    return bookpackage::writeBookPackage(folder_ / name, entries, metadata, error_);
  }

 private:
  fs::path folder_;
  std::string* error_;
};

bool writeAudioBook(Writer& writer, std::string* error) {
  testing::ScratchFolder scratch;
  const std::string base = "10000000801";
  auto sound = ffmpegOutput(
      scratch.path(), "sound.mp3",
      {"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-ac", "2", "-ar", "44100", "-b:a", "64k"}, error);
  if (!sound) return false;
  std::vector<Entry> entries = {{"aud/" + base + ".mp3", *sound, true}};
  // The cover is named after the book file; the pictures are named by the image list.
  const std::pair<std::string, std::string> pictures[] = {
      {"aud/" + base + ".jpg", "color=c=0x3050A0:s=240x320"},
      {"aud/page1.jpg", "color=c=0xD2B48C:s=320x240"},
      {"aud/page2.jpg", "color=c=0x3C8C3C:s=320x240"},
  };
  for (const auto& [name, source] : pictures) {
    // The three pictures share one scratch file; its bytes are kept in entries before the next
    // round overwrites it.
    auto picture = ffmpegOutput(scratch.path(), "picture.jpg", {"-f", "lavfi", "-i", source, "-frames:v", "1"}, error);
    if (!picture) return false;
    entries.push_back({name, *picture, true});
  }
  // The href values leave out aud/ but must match the picture entries above, and the start times
  // lie inside the two-second tone.
  entries.push_back({"aud/image.xml",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<image>\n"
                     "  <item start=\"00:00.50\" href=\"page1.jpg\"/>\n"
                     "  <item start=\"00:01.20\" href=\"page2.jpg\"/>\n</image>\n"});
  // CDATA lets the second caption hold a bare ampersand.
  entries.push_back({"aud/subtitle.xml",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<subtitle>\n"
                     "  <item start=\"0\" end=\"00:00.90\"><![CDATA[첫째 자막: 언덕 위의 집]]></item>\n"
                     "  <item start=\"00:01.00\" end=\"00:01.95\"><![CDATA[둘째 자막 & 끝]]></item>\n"
                     "</subtitle>\n"});
  return writer.package(base + ".baud", entries,
                        {{"lendinfo_path", "http://127.0.0.1/audio/lendinfo?book=100000008"}}) &&
         writer.package(base + ".hsc", {}, storeMetadata("루메노 오디오북", "100000008"));
}

}  // namespace

// Kept by hand: a file added to writeFixtureBooks must be added here as well, in the order of the
// header's list.
std::vector<std::string> fixtureBookFiles() {
  return {"10000000101.qzx",
          "10000000101.qzs",
          "10000000201.qzb",
          "10000000301.bbi",
          "imagebook/H/10000000301H0001.qzi",
          "imagebook/H/10000000301H0002.qzi",
          "imagebook/H/10000000301H0003.qzi",
          "10000000401.bpdf",
          "10000000401.hsc",
          "10000000501.epub",
          "10000000601.bpub",
          "10000000701.kpub",
          "10000000701.hsc",
          "10000000801.baud",
          "10000000801.hsc"};
}

bool writeFixtureBooks(const fs::path& folder, std::string* error) {
  Writer writer(folder, error);
  const std::string figure = pageImage(1, 0xFF3C8C3Cu);
  const std::string epub = samples::makeSampleEpub();
  // The .bpub package is built from these members, while .epub and .kpub both get the finished
  // archive.
  std::vector<Entry> epubEntries = samples::sampleEpubMembers();
  bool ok = writer.file("10000000101.qzx", kQzxDocument) && writer.file("10000000101.qzs", kQzxStyleSheet) &&
            writer.package("10000000201.qzb",
                           {{"book.xml", kQzxDocument}, {"style.qzs", kQzxStyleSheet}, {"images/figure.png", figure}},
                           storeMetadata("루메노 견본 문서", "100000002")) &&
            writer.file("10000000301.bbi", imageBookDescription());
  const uint32_t pageColors[] = {0xFF2050A0u, 0xFFA02050u, 0xFF20A050u};
  // Testing ok stops the loop after a failed page and skips it when an earlier step failed. Page 2
  // takes pageColors[1] and becomes 10000000301H0002.qzi with two bars.
  for (int page = 1; ok && page <= 3; ++page)
    ok = writer.file("imagebook/H/10000000301H000" + std::to_string(page) + ".qzi",
                     pageImage(page, pageColors[page - 1]));
  Metadata pdfMetadata = {{"adult", "N"}, {"user_id", "M0000001"}};
  // Leading with ok skips the remaining books after a failed page, so that page's error message is
  // kept.
  ok = ok && writer.package("10000000401.bpdf", {{"book.pdf", minimalPdf("Lumeno PDF", 2)}}, pdfMetadata) &&
       writer.package("10000000401.hsc", {}, storeMetadata("루메노 PDF", "100000004")) &&
       writer.file("10000000501.epub", epub) &&
       writer.package("10000000601.bpub", epubEntries, storeMetadata("루메노 견본책", "100000006")) &&
       writer.file("10000000701.kpub", epub) &&
       writer.package("10000000701.hsc", {}, storeMetadata("루메노 KPC", "100000007")) && writeAudioBook(writer, error);
  return ok;
}

}  // namespace lumeno::fixtures
