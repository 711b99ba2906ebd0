// The sample book of the player's tests; see sample_book.h.
#include "sample_book.h"

#include "bookpackage/package_writer.h"
#include "platform/bitmap.h"
#include "platform/image_codec.h"

namespace Qorin::testing {

namespace {

// Each sentence ends with a space so that they can be joined directly. SampleQzxDocument picks
// them modulo 5, so that divisor must change with their number.
constexpr const char* kSentences[] = {
    "바람이 부는 언덕 위에 작은 집이 하나 서 있었다. ",
    "아이들은 아침마다 그 집 앞을 지나 학교에 갔다. ",
    "할머니는 창가에 앉아 지나가는 사람들에게 손을 흔들었다. ",
    "봄이 오면 마당에는 노란 꽃이 가득 피어났다. ",
    "저녁이 되면 굴뚝에서 가느다란 연기가 피어올랐다. ",
};

// A small picture: a blue frame around a warm yellow field.
std::string picturePng() {
  std::unique_ptr<lumeno::Bitmap> bitmap = lumeno::Bitmap::create(120, 80);
  bitmap->fill(0xFF3060C0u);
  // The loops leave a border of 6 pixels on each side: x runs from 6 to 113 of 120, y from 6 to 73
  // of 80.
  for (int y = 6; y < 74; ++y)
    for (int x = 6; x < 114; ++x) bitmap->row(y)[x] = 0xFFF0C040u;
  return lumeno::encodePng(*bitmap).value_or(std::string());
}

}  // namespace

std::string SampleQzxDocument(int paragraphs) {
  std::string document =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<book role=\"body\">\n"
      " <dc:title>견본 책</dc:title><dc:creator>루메노</dc:creator>\n"
      " <title id=\"ch1\" role=\"heading\" type=\"bold center\">첫째 마당</title>\n";
  for (int n = 1; n <= paragraphs; ++n) {
    document += " <p id=\"_qz.page." + std::to_string(n) + "\">";
    // The starting sentence shifts by one per paragraph, so neighbours differ: paragraph 1 takes
    // sentences 1, 2, 3, 4, 0, 1 and paragraph 2 takes 2, 3, 4, 0, 1, 2.
    for (int s = 0; s < 6; ++s) document += kSentences[(n + s) % 5];
    if (n == 1) {
      document += "<xref idref=\"ch2\">둘째 마당으로</xref> 가는 길과 <uri ulink=\"https://example.invalid/\">누리집</uri>"
                  " 주소가 있다.<footnote role=\"note\">각주: 이 집은 백 년 전에 지어졌다.</footnote> 이야기는 계속된다.";
    }
    document += "</p>\n";
    if (n == 1) {
      document += " <fig uri=\"img/pic.png\" sizex=\"120\" sizey=\"80\"/>\n";
      document += " <p>처음으로 <xref idref=\"ch1\"><fig uri=\"img/pic.png\" sizex=\"30\" sizey=\"20\"/></xref> 돌아가기</p>\n";
    }
    // The link in paragraph 1 points to this heading, which needs at least two paragraphs to be
    // written; with 24 it follows paragraph 12.
    if (n == paragraphs / 2)
      document += " <title id=\"ch2\" role=\"heading\" type=\"bold center\">둘째 마당</title>\n";
  }
  document += "</book>\n";
  return document;
}

bool WriteSampleQzxBook(const std::filesystem::path& file, int paragraphs) {
  // The rule names match the role values in the document: heading, note and body.
  const std::string style =
      "heading{font-size:16pt;font-weight:bold;text-align:center;color:#003366;}\n"
      "note{font-size:9pt;font-style:italic;}\n"
      "body{font-family:나눔명조;text-indent:20px;}\n";
  std::string error;
  // The picture's entry name must equal the uri of the fig elements.
  return lumeno::bookpackage::writeBookPackage(
      file,
      {{"book.xml", SampleQzxDocument(paragraphs)}, {"style.qzs", style}, {"img/pic.png", picturePng()}},
      {{"title", "견본 책"}, {"author", "루메노"}, {"publisher", "루메노 출판"}, {"adult", "N"}}, &error);
}

}  // namespace Qorin::testing
