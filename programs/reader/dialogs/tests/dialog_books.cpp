// The dialog tests' books; see dialog_books.h.
#include "dialog_books.h"

#include <fstream>

#include "bookpackage/package_writer.h"
#include "reader_font.h"
#include "sample_books/sample_epub.h"
#include "xmlbook/qzx_measure_context.h"

namespace Qorin::testing {

namespace {
// The drawing surface and the players' client area share this size. Changing it moves the page
// breaks that the tests' page comparisons depend on.
constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
}  // namespace

std::string QzxDocumentWithContents() {
  std::string document =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<book>\n"
      " <dc:title>차례 있는 책</dc:title>\n"
      " <title id=\"top\">차례 있는 책</title>\n"
      " <toc><p><xref idref=\"top\">처음으로</xref></p><p><xref idref=\"ch1\">첫째 마당</xref></p>"
      "<p><xref idref=\"ch2\">둘째 마당</xref></p></toc>\n";
  const char* chapters[] = {"ch1", "ch2"};
  for (const char* chapter : chapters) {
    // The third character of "ch1" or "ch2" is its digit, which picks the Korean ordinal for the
    // heading.
    document += std::string(" <title id=\"") + chapter + "\">" + (chapter[2] == '1' ? "첫째" : "둘째") +
                " 마당</title>\n";
    // The paragraphs give the first chapter enough length for the second to start on a later page,
    // which the contents tests require.
    for (int n = 0; n < 12; ++n)
      document += " <p>바람이 부는 언덕 위에 작은 집이 하나 서 있었다. 아이들은 아침마다 그 집 앞을 지나 학교에 "
                  "갔다. 저녁이 되면 굴뚝에서 가느다란 연기가 피어올랐다.</p>\n";
  }
  return document + "</book>\n";
}

SampleBooks::SampleBooks(const std::filesystem::path& folder) : folder_(folder) {
  surface_ = lumeno::Bitmap::create(kWidth, kHeight);
  dc_.selectBitmap(surface_.get());
}

// The bitmap is deselected while both members still exist. Opened players were handed the address
// of dc_, so they should not outlive this object.
SampleBooks::~SampleBooks() { dc_.selectBitmap(nullptr); }

// Surface, size, font and line spacing are set first because pagination depends on them. The steps
// then run in order and stop at the first failure; a book of zero pages counts as failed.
bool SampleBooks::Prepare(COstra& player) {
  player.SetDC(&dc_);
  player.SetClientSize(kWidth, kHeight);
  player.SetBaseFont(fakes::ReaderFont(u"나눔명조", 16));
  player.SetLineSpace(20);
  return player.PrepareBook() && player.ReadBook() && player.BuildBook() && player.Paginate() > 0;
}

std::unique_ptr<CEpubPlayer> SampleBooks::OpenEpub() {
  return OpenEpub(lumeno::samples::makeSampleEpub(), "sample.epub");
}

std::unique_ptr<CEpubPlayer> SampleBooks::OpenEpub(const std::string& archive, const std::string& name) {
  const std::filesystem::path file = folder_ / name;
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the player opens it. Binary mode keeps the archive's bytes from being altered as line ends.
  std::ofstream(file, std::ios::binary).write(archive.data(), std::streamsize(archive.size()));
  auto player = std::make_unique<CEpubPlayer>(file.u16string());
  return Prepare(*player) ? std::move(player) : nullptr;
}

std::unique_ptr<CQzxPlayer> SampleBooks::OpenQzx() {
  const std::filesystem::path file = folder_ / "contents.qzb";
  std::string error;
  if (!lumeno::bookpackage::writeBookPackage(file, {{"book.xml", QzxDocumentWithContents()}},
                                             {{"title", "차례 있는 책"}, {"author", "루메노"}}, &error))
    return nullptr;
  auto player = std::make_unique<CQzxPlayer>(file.u16string(), std::make_unique<QzxFixedMeasureContext>());
  return Prepare(*player) ? std::move(player) : nullptr;
}

}  // namespace Qorin::testing
