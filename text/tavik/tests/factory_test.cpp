// The factory: family-list resolution, aliases, registration of font bytes,
// and every export's answer for null handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "itavik.h"
#include "platform/text.h"
#include "tavik_test_support.h"

namespace Qorin {
namespace {

using testing::FactoryHolder;
using testing::fontBytes;

std::vector<int32_t> advancesOf(ITavik* tavik, std::u16string_view text) {
  std::vector<int32_t> advances(text.size());
  Tavik_getAdvance(tavik, text.data(), int32_t(text.size()), advances.data(), int32_t(advances.size()));
  return advances;
}

// The advances of `text` at 18 px in the face of `bytes`, registered in a
// factory of its own.
std::vector<int32_t> advancesInFace(const std::string& bytes, std::u16string_view text) {
  FactoryHolder reference;
  reference.registerFont(u"Face", bytes);
  return advancesOf(TavikFactory_getTavik(reference.factory, u"Face", 18, 400, 0), text);
}

constexpr std::u16string_view kSample = u"Wide glyphs iii 가나다";

TEST(TavikFactoryTest, ResolvesFamilyListsToTheSameRenderer) {
  FactoryHolder holder;
  ITavik* quoted = TavikFactory_getTavik(holder.factory, u"'NanumGothic', serif !important", 16, 400, 0);
  ASSERT_NE(quoted, nullptr);
  EXPECT_EQ(quoted->familyName, u"NanumGothic");
  EXPECT_EQ(quoted->kind, ITavik::kInstalledFont);
  EXPECT_EQ(TavikFactory_getTavik(holder.factory, u"'NanumGothic', serif !important", 16, 400, 0), quoted);
  EXPECT_EQ(TavikFactory_getTavik(holder.factory, u"NanumGothic", 16, 400, 0), quoted);

  ITavik* bold = TavikFactory_getTavik(holder.factory, u"NanumGothic", 16, 700, 0);
  ASSERT_NE(bold, nullptr);
  EXPECT_NE(bold, quoted);
  EXPECT_NE(TavikFactory_getTavik(holder.factory, u"NanumGothic", 17, 400, 0), quoted);

  // A later piece resolves through an earlier request for it alone.
  ITavik* dejaVu = TavikFactory_getTavik(holder.factory, u"DejaVu Sans", 16, 400, 0);
  EXPECT_EQ(TavikFactory_getTavik(holder.factory, u"NoSuchFace,DejaVu Sans", 16, 400, 0), dejaVu);
  // An unknown first piece wins anyway: the list resolves to its name.
  ITavik* unknown = TavikFactory_getTavik(holder.factory, u"\"NoSuchFace\", DejaVu Sans", 16, 400, 0);
  ASSERT_NE(unknown, nullptr);
  EXPECT_NE(unknown, dejaVu);
  EXPECT_EQ(TavikFactory_getTavik(holder.factory, u"NoSuchFace", 16, 400, 0), unknown);
}

TEST(TavikFactoryTest, MapsWindowsFaceNamesToInstalledFaces) {
  FactoryHolder holder;
  const auto advances = [&](const char16_t* family) {
    ITavik* tavik = TavikFactory_getTavik(holder.factory, family, 20, 400, 0);
    EXPECT_NE(tavik, nullptr) << lumeno::utf16ToUtf8(family);
    return advancesOf(tavik, kSample);
  };
  const auto gothic = advances(u"NanumGothic");
  const auto myeongjo = advances(u"NanumMyeongjo");
  ASSERT_NE(gothic, myeongjo);
  for (const char16_t* alias : {u"Microsoft Sans Serif", u"굴림", u"돋움", u"맑은 고딕"}) {
    EXPECT_EQ(advances(alias), gothic) << lumeno::utf16ToUtf8(alias);
  }
  for (const char16_t* alias : {u"바탕", u"궁서"}) EXPECT_EQ(advances(alias), myeongjo) << lumeno::utf16ToUtf8(alias);
  // Installed families match in any case, as GDI's did.
  EXPECT_EQ(advances(u"nanumgothic"), gothic);
  // A face that is nowhere takes "Microsoft Sans Serif", that is NanumGothic.
  EXPECT_EQ(advances(u"NoSuchFace"), gothic);
  EXPECT_EQ(advances(u"!important"), gothic);
}

TEST(TavikFactoryTest, UnknownFacesTakeTheFallbackFace) {
  FactoryHolder reference;
  const auto dejaVu = advancesOf(TavikFactory_getTavik(reference.factory, u"DejaVu Sans", 20, 400, 0), kSample);

  FactoryHolder holder;
  TavikFactory_setFallbackFontName(holder.factory, u"DejaVu Sans");
  EXPECT_EQ(advancesOf(TavikFactory_getTavik(holder.factory, u"NoSuchFace", 20, 400, 0), kSample), dejaVu);
  // The alias stays when the fallback face changes later.
  TavikFactory_setFallbackFontName(holder.factory, nullptr);
  EXPECT_EQ(advancesOf(TavikFactory_getTavik(holder.factory, u"NoSuchFace", 21, 400, 0), kSample),
            advancesOf(TavikFactory_getTavik(reference.factory, u"DejaVu Sans", 21, 400, 0), kSample));
}

TEST(TavikFactoryTest, TellsWhichFamiliesHaveAFaceOfTheirOwn) {
  FactoryHolder holder;
  holder.registerFont(u"Book Face", fontBytes("DejaVuSans.ttf"));
  // A name asked for first takes the stand-in face, and still has none of its own.
  ASSERT_NE(TavikFactory_getTavik(holder.factory, u"Noto Serif Missing", 16, 400, 0), nullptr);
  struct Case {
    const char16_t* family;
    bool has;
  };
  const Case cases[] = {
      {u"DejaVu Serif", true},  {u"\"DejaVu Serif\"", true},  {u" 'DejaVu Serif' ", true},
      {u"serif", true},         {u"monospace", true},           {u"sans-serif", true},
      {u"굴림", true},          {u"Book Face", true},           {u"Noto Serif Missing", false},
      {u"NoSuchFace", false},   {u"", false},                   {u"''", false},
  };
  for (const Case& c : cases) EXPECT_EQ(TavikFactory_hasFamily(holder.factory, c.family), c.has) << lumeno::utf16ToUtf8(c.family);
  // Bytes registered under a name found missing before give it a face.
  holder.registerFont(u"NoSuchFace", fontBytes("DejaVuSerif.ttf"));
  EXPECT_TRUE(TavikFactory_hasFamily(holder.factory, u"NoSuchFace"));
  EXPECT_FALSE(TavikFactory_hasFamily(nullptr, u"serif"));
  EXPECT_FALSE(TavikFactory_hasFamily(holder.factory, nullptr));
}

TEST(TavikFactoryTest, RegistersFontBytesOnceAndBeforeUse) {
  const std::string sans = fontBytes("DejaVuSans.ttf");
  const std::string serif = fontBytes("DejaVuSerif.ttf");
  ASSERT_FALSE(sans.empty());
  ASSERT_FALSE(serif.empty());
  const auto sansAdvances = advancesInFace(sans, u"Wide");

  FactoryHolder holder;
  holder.registerFont(u"Book", sans);
  holder.registerFont(u"Book", serif);  // a name registered already keeps its first bytes
  ITavik* book = TavikFactory_getTavik(holder.factory, u"Book", 18, 400, 0);
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->kind, ITavik::kFontBytes);
  EXPECT_EQ(advancesOf(book, u"Wide"), sansAdvances);

  ITavik* late = TavikFactory_getTavik(holder.factory, u"Late", 18, 400, 0);
  holder.registerFont(u"Late", serif);  // resolved already: not replaced
  EXPECT_EQ(TavikFactory_getTavik(holder.factory, u"Late", 18, 400, 0), late);
  EXPECT_EQ(late->kind, ITavik::kInstalledFont);

  holder.registerFont(u"Junk", "this is not a font file");
  holder.registerFont(u"", sans);
  holder.registerFont(nullptr, sans);
  TavikFactory_createTavik(holder.factory, u"Empty", nullptr, 10);
  ITavik* junk = TavikFactory_getTavik(holder.factory, u"Junk", 18, 400, 0);
  ASSERT_NE(junk, nullptr);
  EXPECT_EQ(junk->kind, ITavik::kInstalledFont);
}

// A family split by code point draws each character with the face
// registered last that serves it and has it; a later face without ranges,
// or of a family known otherwise, changes nothing.
TEST(TavikFactoryTest, FamiliesSplitByCodePointDrawEachCharacterWithItsFace) {
  const std::string sans = fontBytes("DejaVuSans.ttf");
  const std::string mono = fontBytes("DejaVuSansMono.ttf");
  ASSERT_FALSE(sans.empty());
  ASSERT_FALSE(mono.empty());
  const auto advances = [](TavikFactory* factory, const char16_t* family) {
    return advancesOf(TavikFactory_getTavik(factory, family, 18, 400, 0), u"Wide ii");
  };
  const auto sansAdvances = advancesInFace(sans, u"Wide ii");
  const auto monoAdvances = advancesInFace(mono, u"Wide ii");
  ASSERT_NE(sansAdvances, monoAdvances);
  // "i" and above from the second face; "W", "d", "e" and the space below it.
  const std::vector<int32_t> split{sansAdvances[0], monoAdvances[1], sansAdvances[2], sansAdvances[3],
                                   sansAdvances[4], monoAdvances[5], monoAdvances[6]};
  const uint32_t low[] = {0x0000, 0x0068};
  const uint32_t high[] = {0x0069, 0x007F};
  const uint32_t everything[] = {0x0000, 0x10FFFF};

  FactoryHolder holder;
  TavikFactory_createTavikForRanges(holder.factory, u"Split", sans.data(), int32_t(sans.size()), low, 1);
  TavikFactory_createTavikForRanges(holder.factory, u"Split", mono.data(), int32_t(mono.size()), high, 1);
  EXPECT_EQ(advances(holder.factory, u"Split"), split);
  // A first face registered whole still serves what no later face covers.
  holder.registerFont(u"Whole", sans);
  TavikFactory_createTavikForRanges(holder.factory, u"Whole", mono.data(), int32_t(mono.size()), high, 1);
  EXPECT_EQ(advances(holder.factory, u"Whole"), split);
  // Later faces without ranges, and families that are no registered bytes,
  // keep their face.
  holder.registerFont(u"Sans", sans);
  holder.registerFont(u"Sans", mono);
  EXPECT_EQ(advances(holder.factory, u"Sans"), sansAdvances);
  const auto installed = advances(holder.factory, u"DejaVu Sans");
  TavikFactory_createTavikForRanges(holder.factory, u"DejaVu Sans", mono.data(), int32_t(mono.size()), everything, 1);
  EXPECT_EQ(advances(holder.factory, u"DejaVu Sans"), installed);
  TavikFactory_createTavikForRanges(holder.factory, u"Split", mono.data(), int32_t(mono.size()), nullptr, 1);
  TavikFactory_createTavikForRanges(nullptr, u"Split", mono.data(), int32_t(mono.size()), high, 1);
}

// Language tags as books write them, read as fontconfig names languages;
// Korean, unknown and malformed tags and faces of their own change nothing.
TEST(TavikFactoryTest, GenericFamiliesAndTheDefaultFaceFollowTheLanguage) {
  FactoryHolder holder;
  struct Case {
    const char16_t* family;
    const char16_t* language;
    const char16_t* expected;  // null: the family keeps its face
  };
  const Case cases[] = {
      {u"serif", u"fr", u"DejaVu Serif"},
      {u" Sans-Serif ", u"en_US", u"DejaVu Sans"},
      {u"monospace", u"de-CH-1996", u"DejaVu Sans Mono"},
      {u"나눔명조", u"it", u"DejaVu Serif"},
      {u"Nanum Myeongjo", u"EN", u"DejaVu Serif"},
      {u"serif", u"zh", u"Noto Serif CJK SC"},
      {u"serif", u"zh-Hant-TW", u"Noto Serif CJK TC"},
      {u"sans-serif", u"zh-HK", u"Noto Sans CJK HK"},
      {u"sans-serif", u"ja-JP", u"Noto Sans CJK JP"},
      {u"serif", u"ko", nullptr},
      {u"serif", u"ko-KR", nullptr},
      {u"serif", u"", nullptr},
      {u"serif", u"und", nullptr},
      {u"serif", u"f", nullptr},
      {u"serif", u"fr3nch", nullptr},
      {u"serif", u"français", nullptr},
      {u"NanumGothic", u"fr", nullptr},
      {u"DejaVu Sans", u"ja", nullptr},
      {u"Microsoft Sans Serif", u"fr", nullptr},
  };
  for (const Case& c : cases) {
    const char16_t* family = TavikFactory_getLanguageFamily(holder.factory, c.family, c.language);
    EXPECT_EQ(family ? std::u16string(family) : u"(none)", c.expected ? c.expected : u"(none)")
        << lumeno::utf16ToUtf8(c.family) << " / " << lumeno::utf16ToUtf8(c.language);
  }
  EXPECT_EQ(TavikFactory_getLanguageFamily(nullptr, u"serif", u"fr"), nullptr);
  EXPECT_EQ(TavikFactory_getLanguageFamily(holder.factory, nullptr, u"fr"), nullptr);
  EXPECT_EQ(TavikFactory_getLanguageFamily(holder.factory, u"serif", nullptr), nullptr);
}

TEST(TavikFactoryTest, NullHandlesAnswerTheFailureValues) {
  FactoryHolder holder;
  EXPECT_EQ(TavikFactory_getTavik(holder.factory, nullptr, 16, 400, 0), nullptr);
  EXPECT_EQ(TavikFactory_getTavik(holder.factory, u"", 16, 400, 0), nullptr);
  EXPECT_EQ(TavikFactory_getTavik(nullptr, u"NanumGothic", 16, 400, 0), nullptr);
  EXPECT_EQ(TavikFactory_getFaceCount(), 0);
  TavikFactory_setFallbackFontName(nullptr, u"x");
  TavikFactory_createTavik(nullptr, u"x", "x", 1);
  TavikFactory_free(nullptr);
  TavikFactory* none = nullptr;
  TavikFactory_free(&none);

  const char16_t text[] = u"abc";
  SIZE size{7, 7};
  int32_t advances[3] = {7, 7, 7};
  RECT rect{0, 0, 10, 10};
  lumeno::DeviceContext dc;
  EXPECT_EQ(Tavik_getMetrics(nullptr), nullptr);
  EXPECT_EQ(Tavik_getWhiteSpaceWidth(nullptr), 0);
  EXPECT_EQ(Tavik_getWhiteSpaceSize(nullptr), nullptr);
  EXPECT_FALSE(Tavik_getSize(nullptr, text, 3, &size));
  EXPECT_EQ(Tavik_getLineSize(nullptr, text, 3, 100, &size, true), 0);
  EXPECT_EQ(Tavik_draw(nullptr, text, 3, &dc, &rect, 0), 0);
  EXPECT_EQ(Tavik_drawWithAdvance(nullptr, text, 3, &dc, &rect, advances), 0);
  EXPECT_EQ(Tavik_getAdvance(nullptr, text, 3, advances, 3), 0);
  EXPECT_EQ(size.cx, 7);
  EXPECT_EQ(advances[0], 7);
}

TEST(TavikFactoryTest, FreeingClearsTheCallersVariable) {
  TavikFactory* factory = TavikFactory_new(nullptr);
  ASSERT_NE(factory, nullptr);
  ASSERT_NE(TavikFactory_getTavik(factory, u"NanumGothic", 16, 400, 0), nullptr);
  TavikFactory_free(&factory);
  EXPECT_EQ(factory, nullptr);
}

}  // namespace
}  // namespace Qorin
