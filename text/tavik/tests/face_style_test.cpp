// Face styles read from a font file's own tables, and the shared mappings
// of font files they are read from.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <set>
#include <string>
#include <vector>

#include "face_style.h"
#include "font_file.h"
#include "free_type_font.h"

namespace Qorin {
namespace {

// Checks the style that sfntFaceStyle finds in a font file's bytes against the one faceStyleOf
// gives for the same face opened by FreeType. fontconfig supplies the scalable faces to compare,
// so coverage depends on the fonts installed on the machine. Hand-built byte strings then try the
// table reader on headers whose counts and offsets point outside the data. The last test checks
// that opening a path again yields the mapping already held, and that a missing file or a
// directory yields null.
struct InstalledFace {
  std::string path;
  int index;
};

std::vector<InstalledFace> installedScalableFaces() {
  FcInit();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::vector<InstalledFace> faces;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
    // The string belongs to the pattern, so it is copied into path before FcFontSetDestroy frees
    // it.
    faces.push_back({reinterpret_cast<const char*>(file), index});
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return faces;
}

TEST(FaceStyleTest, TablesReadFromTheFileAgreeWithTheOpenedFace) {
  FreeTypeLibrary library;
  std::set<FaceStyle> seen;
  int compared = 0;
  for (const InstalledFace& installed : installedScalableFaces()) {
    const auto file = FontFile::open(installed.path);
    ASSERT_NE(file, nullptr) << installed.path;
    // fontconfig and FreeType keep a variable font's named instance in the upper 16 bits, while
    // the tables are found by the face number alone: 0x00020001 is face 1. fromFile below gets the
    // whole index.
    const auto read = sfntFaceStyle(file->bytes(), installed.index & 0xFFFF);
    if (!read) continue;  // a Type 1 file: the fallback opens it in FreeType
    const auto font = FreeTypeFont::fromFile(library.get(), installed.path, installed.index);
    ASSERT_NE(font, nullptr) << installed.path;
    EXPECT_EQ(*read, faceStyleOf(font->face())) << installed.path << " #" << installed.index;
    seen.insert(*read);
    ++compared;
  }
  // Faces without a result are skipped above, so without this floor the test could pass having
  // compared nothing.
  EXPECT_GT(compared, 10);
  for (FaceStyle style : {FaceStyle::Serif, FaceStyle::SansSerif, FaceStyle::Monospace})
    EXPECT_TRUE(seen.contains(style)) << int(style);
}

TEST(FaceStyleTest, DamagedFilesGiveNoStyleAndAreNeverReadPastTheirEnd) {
  const auto bigEndian = [](std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : words) {
      for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(word >> shift));
    }
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int index;
    // No value means that no such face could be located; Unknown means the face was found but gave
    // no usable table.
    std::optional<FaceStyle> expected;
  };
  // In the last case 0xFFFFFFF0 + 32 wraps to 16 in 32 bits, inside the 44 bytes given, so a table
  // end computed in that width would look valid.
  const Case cases[] = {
      {"empty", {}, 0, std::nullopt},
      {"not a font", bigEndian({0x3C3F786D, 0x6C207665, 0x72736961}), 0, std::nullopt},
      {"a collection of a billion faces and no offsets", bigEndian({0x74746366, 0x00010000, 0x40000000}), 5,
       std::nullopt},
      {"a collection whose face lies past the end", bigEndian({0x74746366, 0x00010000, 1, 0x7FFFFFF0}), 0,
       std::nullopt},
      {"a second face of a single font", bigEndian({0x00010000, 0x00010000, 0}), 1, std::nullopt},
      {"65535 tables announced, none there", bigEndian({0x00010000, 0xFFFF0000, 0}), 0, FaceStyle::Unknown},
      {"tables past the end",
       bigEndian({0x00010000, 0x00020000, 0, 0x4F532F32, 0, 0x7FFFFFF0, 96, 0x706F7374, 0, 0xFFFFFFF0, 32}), 0,
       FaceStyle::Unknown},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(sfntFaceStyle(test.bytes, test.index), test.expected) << test.what;
  }
}

TEST(FontFileTest, OneMappingServesEveryHolderOfAFile) {
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const auto first = FontFile::open(path);
  ASSERT_NE(first, nullptr);
  const auto second = FontFile::open(path);
  EXPECT_EQ(second, first);
  EXPECT_GT(first->bytes().size(), 100000u);
  EXPECT_EQ(FontFile::open("/nonexistent/font.ttf"), nullptr);
  EXPECT_EQ(FontFile::open("/usr/share/fonts"), nullptr);
}

}  // namespace
}  // namespace Qorin
