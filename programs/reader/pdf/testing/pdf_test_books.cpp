// Test PDFs; see pdf_test_books.h.
//
// The MuPDF calls run in C-style functions whose fz_try blocks hold no C++
// object; what they need comes prepared in a plain record.
#include "pdf_test_books.h"

#include <cstring>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include "bookpackage/package_writer.h"

namespace Qorin::pdftest {

namespace {

// When this font is not installed, loadFont fails and MakeTestPdf returns an empty string instead
// of a PDF.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
constexpr float kShortSide = 420;  // A5 in points
constexpr float kLongSide = 595;

// Both strings are pasted between the angle brackets of a Tj operator, so they must hold glyph ids
// of the very font that is embedded as F1, not character codes.
struct PageText {
  std::string number;  // glyph ids in hex
  std::string line;
};

// Each MuPDF object is stored here as soon as it exists, and each field starts as null. Since
// fz_try leaves by a long jump, this lets the fz_always block of writeDocument find and drop
// whatever was made before a failure, because MuPDF's drop functions ignore null.
struct Job {
  const TestPdf* options = nullptr;
  const std::vector<PageText>* texts = nullptr;
  fz_context* ctx = nullptr;
  pdf_document* doc = nullptr;
  fz_font* font = nullptr;
  pdf_obj* fontRef = nullptr;
  fz_pixmap* picture = nullptr;
  fz_image* image = nullptr;
  pdf_obj* imageRef = nullptr;
  fz_buffer* contents = nullptr;
  pdf_obj* resources = nullptr;
  pdf_obj* page = nullptr;
  fz_outline_iterator* outline = nullptr;
  fz_buffer* bytes = nullptr;
  fz_output* output = nullptr;
};

// The font is loaded apart from writeDocument because the glyph ids of the page texts must be
// looked up in it before the document is written. On failure job->font stays null.
bool loadFont(Job* job) {
  fz_try(job->ctx) { job->font = fz_new_font_from_file(job->ctx, nullptr, kFontFile, 0, 0); }
  fz_catch(job->ctx) { return false; }
  return true;
}

// `page` counts from 0 but the link fragment counts from 1, so page 3 becomes "#page=4". The entry
// goes in before the iterator's current position, and the iterator does not move onto it.
void addOutlineEntry(Job* job, const char* title, int page) {
  char uri[32];
  snprintf(uri, sizeof uri, "#page=%d", page + 1);
  fz_outline_item item{const_cast<char*>(title), uri, 0};
  fz_outline_iterator_insert(job->ctx, job->outline, &item);
}

// The entries lead to fixed page indexes up to 7, so the document needs at least eight pages for
// each target to exist. The pages must be in the document before this runs.
void writeOutline(Job* job) {
  fz_context* ctx = job->ctx;
  job->outline = fz_new_outline_iterator(ctx, &job->doc->super);
  addOutlineEntry(job, "1장 시작", 0);
  addOutlineEntry(job, "2장 가운데", 3);
  // A section under the second chapter.
  fz_outline_iterator_prev(ctx, job->outline);
  // After two inserts the iterator stands past the second chapter. The step back puts it on that
  // chapter, and going down enters its still empty list of children.
  fz_outline_iterator_down(ctx, job->outline);
  addOutlineEntry(job, "2.1 그림", 5);
  // Going up lands on the second chapter again, and the step forward passes it. Without that step
  // the third chapter would be inserted before the second.
  fz_outline_iterator_up(ctx, job->outline);
  fz_outline_iterator_next(ctx, job->outline);
  addOutlineEntry(job, "3장 끝", 7);
}

// Draws red rising to the right, green rising downwards and a blue checkerboard of 8-pixel
// squares, so a flipped, shifted or scaled picture can be told by eye. The largest values, 63 * 4
// = 252 and 47 * 5 = 235, still fit a byte.
void makePicture(Job* job) {
  fz_context* ctx = job->ctx;
  job->picture = fz_new_pixmap(ctx, fz_device_rgb(ctx), 64, 48, nullptr, 0);
  for (int y = 0; y < 48; ++y) {
    // Rows are found by the stride, not by 64 * 3. The pixmap is made without alpha, so a pixel is
    // three bytes.
    unsigned char* row = job->picture->samples + y * job->picture->stride;
    for (int x = 0; x < 64; ++x) {
      row[x * 3] = (unsigned char)(x * 4);
      row[x * 3 + 1] = (unsigned char)(y * 5);
      row[x * 3 + 2] = (unsigned char)(((x / 8 + y / 8) % 2) * 200);
    }
  }
  job->image = fz_new_image_from_pixmap(ctx, job->picture, nullptr);
  job->imageRef = pdf_add_image(ctx, job->doc, job->image);
}

// Builds one page as a content stream whose operators paint in order: background, frame, number,
// line and picture, each over the ones before. PDF coordinates start at the bottom left, so
// heights are measured upwards.
void addPage(Job* job, int index) {
  fz_context* ctx = job->ctx;
  // Indexes 3, 7, 11 and so on are landscape, which puts pages of different shapes side by side in
  // a spread.
  const bool landscape = job->options->landscapeEveryFourth && index % 4 == 3;
  const float width = landscape ? kLongSide : kShortSide;
  const float height = landscape ? kShortSide : kLongSide;
  const PageText& text = (*job->texts)[size_t(index)];
  job->contents = fz_new_buffer(ctx, 1024);
  fz_append_printf(ctx, job->contents, "q 0.93 0.96 1 rg 0 0 %g %g re f Q\n", width, height);
  // The 6 point line is centred on a rectangle 12 points inside the page, so it covers 9 to 15
  // points from each edge and a cropped page edge is easy to see.
  fz_append_printf(ctx, job->contents, "q 0.2 0.3 0.7 RG 6 w 12 12 %g %g re S Q\n", width - 24, height - 24);
  // The start is a fixed offset from the middle and not measured from the text: on a portrait page
  // it is 420 / 2 - 60 = 150 across and 595 / 2 - 40 = 257.5 up.
  fz_append_printf(ctx, job->contents, "BT /F1 120 Tf 0.1 0.1 0.4 rg 1 0 0 1 %g %g Tm <%s> Tj ET\n",
                   width / 2 - 60, height / 2 - 40, text.number.c_str());
  fz_append_printf(ctx, job->contents, "BT /F1 24 Tf 0 0 0 rg 1 0 0 1 40 %g Tm <%s> Tj ET\n", height - 70,
                   text.line.c_str());
  // An image fills a unit square, which the matrix scales to 192 x 144 points, three times its 64
  // x 48 pixels. Pages 2, 5, 8 and so on show it.
  if (index % 3 == 2) fz_append_string(ctx, job->contents, "q 192 0 0 144 40 60 cm /Im1 Do Q\n");
  job->resources = pdf_new_dict(ctx, job->doc, 2);
  pdf_obj* fonts = pdf_dict_put_dict(ctx, job->resources, PDF_NAME(Font), 1);
  pdf_dict_puts(ctx, fonts, "F1", job->fontRef);
  pdf_obj* pictures = pdf_dict_put_dict(ctx, job->resources, PDF_NAME(XObject), 1);
  pdf_dict_puts(ctx, pictures, "Im1", job->imageRef);
  // pdf_add_page only creates the page object. It becomes part of the page tree through
  // pdf_insert_page, where -1 appends it, so the calls must come in page order.
  job->page = pdf_add_page(ctx, job->doc, fz_make_rect(0, 0, width, height), 0, job->resources, job->contents);
  pdf_insert_page(ctx, job->doc, -1, job->page);
  pdf_drop_obj(ctx, job->page);
  // Each field is cleared right after its drop. Were a later page to fail, fz_always would
  // otherwise drop the same object a second time.
  job->page = nullptr;
  pdf_drop_obj(ctx, job->resources);
  job->resources = nullptr;
  fz_drop_buffer(ctx, job->contents);
  job->contents = nullptr;
}

// Needs the font and the texts in the job. The finished bytes stay in job->bytes, which is left
// out of the clean-up below so that the caller can copy them; the caller drops that buffer on
// failure too.
bool writeDocument(Job* job) {
  fz_context* ctx = job->ctx;
  bool written = true;
  fz_try(ctx) {
    job->doc = pdf_create_document(ctx);
    // The font is embedded once and shared by all pages. Its text strings are two-byte glyph ids,
    // which is the form glyphs() produces.
    job->fontRef = pdf_add_cid_font(ctx, job->doc, job->font);
    makePicture(job);
    for (int i = 0; i < job->options->pages; ++i) addPage(job, i);
    if (job->options->outline) writeOutline(job);
    pdf_write_options options = pdf_default_write_options;
    options.do_compress = 1;
    options.do_compress_fonts = 1;
    options.do_garbage = 1;
    // The one password serves as both user and owner password, so no second password opens the
    // document.
    if (!job->options->userPassword.empty()) {
      options.do_encrypt = PDF_ENCRYPT_AES_256;
      fz_strlcpy(options.upwd_utf8, job->options->userPassword.c_str(), sizeof options.upwd_utf8);
      fz_strlcpy(options.opwd_utf8, job->options->userPassword.c_str(), sizeof options.opwd_utf8);
    }
    job->bytes = fz_new_buffer(ctx, 1 << 16);
    job->output = fz_new_output_with_buffer(ctx, job->bytes);
    pdf_write_document(ctx, job->doc, job->output, &options);
    // Closing flushes what the output still holds into job->bytes, so it has to happen before the
    // buffer is read.
    fz_close_output(ctx, job->output);
  }
  fz_always(ctx) {
    fz_drop_output(ctx, job->output);
    fz_drop_outline_iterator(ctx, job->outline);
    fz_drop_buffer(ctx, job->contents);
    pdf_drop_obj(ctx, job->resources);
    pdf_drop_obj(ctx, job->page);
    pdf_drop_obj(ctx, job->imageRef);
    fz_drop_image(ctx, job->image);
    fz_drop_pixmap(ctx, job->picture);
    pdf_drop_obj(ctx, job->fontRef);
    pdf_drop_document(ctx, job->doc);
  }
  fz_catch(ctx) { written = false; }
  return written;
}

// Gives four hex digits per character, so glyph id 18 becomes "0012". A character the font lacks
// has glyph id 0 and becomes "0000".
std::string glyphs(fz_context* ctx, fz_font* font, const std::u32string& text) {
  std::string hex;
  char unit[8];
  for (char32_t c : text) {
    snprintf(unit, sizeof unit, "%04x", fz_encode_character(ctx, font, int(c)) & 0xFFFF);
    hex += unit;
  }
  return hex;
}

// Decimal digits are ASCII, so widening each char gives the right code point: 12 becomes U"12".
std::u32string digits(int value) {
  std::string text = std::to_string(value);
  return std::u32string(text.begin(), text.end());
}

// A PDF of numbered objects (object i + 1 is objects[i]) and its cross
// references, with object 1 as the catalog.
std::string assemble(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, as a cross reference points at the
    // object's first byte. The header is 9 bytes long, so object 1 starts at offset 9.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // The table begins with the reserved free entry for object 0, which is why its size is one more
  // than the number of objects.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  char line[24];
  for (size_t offset : offsets) {
    // Readers may seek straight to an entry, so each must be exactly 20 bytes: 10 digits, a space,
    // 5 digits, a space, the letter, a space and the line feed.
    snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace

// Loads the font, turns the texts into glyph ids, writes the document and copies its bytes out. If
// the font or the writing fails, the string stays empty and the clean-up at the end still runs.
std::string MakeTestPdf(const TestPdf& options) {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (!ctx) return {};
  Job job;
  job.options = &options;
  job.ctx = ctx;
  std::string pdf;
  if (loadFont(&job)) {
    std::vector<PageText> texts;
    for (int i = 0; i < options.pages; ++i)
      texts.push_back({glyphs(ctx, job.font, digits(i + 1)),
                       glyphs(ctx, job.font, U"루메노 시험 책 · " + digits(i + 1) + U"쪽 (한글 글꼴)")});
    // The job only borrows the vector, so the document has to be written within this block.
    job.texts = &texts;
    if (writeDocument(&job)) {
      unsigned char* data = nullptr;
      const size_t size = fz_buffer_storage(ctx, job.bytes, &data);
      pdf.assign(reinterpret_cast<const char*>(data), size);
    }
  }
  // The context goes last because the other drops need it.
  fz_drop_buffer(ctx, job.bytes);
  fz_drop_font(ctx, job.font);
  fz_drop_context(ctx);
  return pdf;
}

std::string MakeEmptyPdf() {
  return assemble({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 0 /Kids [] >>"});
}

// Keeps the file small by letting 100 nodes each list one page object 1000 times. Object 1 is the
// catalog, 2 the root, 3 to 102 the nodes, 103 the page and 104 its content, so objects must be
// appended in that order for the references to match.
std::string MakeHugePageTreePdf() {
  constexpr int kNodes = 100;
  constexpr int kPagesPerNode = 1000;
  const int pageObject = kNodes + 3;
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int i = 0; i < kNodes; ++i) kids += std::to_string(i + 3) + " 0 R ";
  objects.push_back("<< /Type /Pages /Count " + std::to_string(kNodes * kPagesPerNode) + " /Kids [" + kids + "] >>");
  std::string pageRefs;
  for (int i = 0; i < kPagesPerNode; ++i) pageRefs += std::to_string(pageObject) + " 0 R ";
  for (int i = 0; i < kNodes; ++i)
    objects.push_back("<< /Type /Pages /Parent 2 0 R /Count " + std::to_string(kPagesPerNode) + " /Kids [" + pageRefs +
                      "] >>");
  const std::string content = "0.8 0.2 0.2 rg 20 20 160 260 re f";
  objects.push_back("<< /Type /Page /Parent 3 0 R /MediaBox [0 0 200 300] /Contents " +
                    std::to_string(pageObject + 1) + " 0 R >>");
  objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  return assemble(objects);
}

// Of 1000 bytes the first 700 stay, and bytes 350 to 549 are overwritten. The cut takes the cross
// references and trailer at the end, so a reader has to rebuild them from the objects. The loop's
// second bound covers documents too short for 200 bytes.
std::string Damage(const std::string& pdf) {
  std::string damaged = pdf.substr(0, pdf.size() * 7 / 10);
  const size_t middle = damaged.size() / 2;
  for (size_t i = middle; i < middle + 200 && i < damaged.size(); ++i) damaged[i] = 'x';
  return damaged;
}

// The companion takes the book's path with its extension replaced and carries metadata only, no
// content. An empty `companion` counts as success without writing one, and a failed book write
// leaves the companion unwritten.
bool WritePdfBook(const std::filesystem::path& book, const std::string& pdf, const Metadata& bookMetadata,
                  const Metadata& companion) {
  std::string error;
  if (!lumeno::bookpackage::writeBookPackage(book, {{"book.pdf", pdf}}, bookMetadata, &error)) return false;
  if (companion.empty()) return true;
  std::filesystem::path companionPath = book;
  companionPath.replace_extension(".hsc");
  return lumeno::bookpackage::writeBookPackage(companionPath, {}, companion, &error);
}

}  // namespace Qorin::pdftest
