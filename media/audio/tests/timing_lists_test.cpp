// The timed image and subtitle lists: time notation, display form, the two
// file formats in every encoding a store writes, and the look-ups by
// position.
#include "audio/timing_lists.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/text.h"

namespace lumeno::audio {
namespace {

// Checks the timing code from text to look-up: single times are parsed and formatted, whole files
// are parsed into CImg and CSubtitle lists, and SyncImage and SyncSubtitle are stepped through
// hand-built lists. The file tests run once per encoding, with encodeAs and declared turning one
// text into matching bytes. The look-up tests carry one state object through all their steps, so
// each expected result depends on the steps before it.
TEST(TimingLists, ParsesTimeNotation) {
  // Fields count from the right as seconds, minutes and hours, and one that is no number counts as
  // 0: "x:30" is 30000. A fourth field is dropped: "1:2:3:4" is 3600 + 120 + 3 seconds. The
  // fraction is a decimal one, cut after milliseconds, and a time too large stops at INT_MAX.
  struct Case {
    std::u16string_view text;
    int ms;
  } cases[] = {
      {u"1:00:00", 3600000}, {u"59:59.99", 3599990}, {u"75", 75000},          {u"00:01.5", 1500},
      {u"12.5", 12500},      {u"12.50", 12500},      {u"12.05", 12050},       {u"123.4", 123400},
      {u"1:02:03.45", 3723450}, {u"02:03.45", 123450}, {u"0.456", 456},       {u"0.4567", 456},
      {u"abc", 0},           {u"", 0},               {u"1:2:3:4", 3723000},   {u" 7", 7000},
      {u"x:30", 30000},      {u"99999999999:00", INT_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseTimeMs(c.text), c.ms) << utf16ToUtf8(c.text);
}

TEST(TimingLists, FormatsTimesForTheDisplay) {
  // Minutes run on past 59 with no hours field, so 6000000 ms is "100:00.00". Milliseconds below a
  // hundredth are dropped: 1505 shows as 01.50.
  struct Case {
    int ms;
    std::u16string_view text;
  } cases[] = {{6000000, u"100:00.00"}, {5999990, u"99:59.99"}, {0, u"00:00.00"}, {1505, u"00:01.50"}};
  for (const auto& c : cases) EXPECT_EQ(FormatTimeMs(c.ms), c.text) << c.ms;
}

// Any name other than the two tested for here falls through to UTF-16LE.
std::string encodeAs(const std::string& encoding, const std::u16string& text) {
  if (encoding == "UTF-8") return utf16ToUtf8(text);
  if (encoding == "EUC-KR") return utf16ToCp949(text);
  std::string bytes = "\xFF\xFE";  // UTF-16LE with its mark
  for (char16_t unit : text) {
    // The low byte goes first: U+C790 becomes 90 C7.
    bytes.push_back(char(unit & 0xFF));
    bytes.push_back(char(unit >> 8));
  }
  return bytes;
}

std::u16string declared(const std::string& encoding, std::u16string_view body) {
  std::u16string text = u"<?xml version=\"1.0\" encoding=\"" + utf8ToUtf16(encoding) + u"\"?>\n";
  return text + std::u16string(body);
}

class TimingFileEncodings : public ::testing::TestWithParam<std::string> {};

TEST_P(TimingFileEncodings, ReadsSubtitlesSortedWithTheirText) {
  const std::string bytes = encodeAs(GetParam(), declared(GetParam(), uR"(<subtitle>
  <item start="00:03.00" end="00:04.5"><![CDATA[셋째 줄 <b>]]></item>
  <item start="00:00.50" end="00:01.00"><![CDATA[첫째 줄]]></item>
  <item start="00:01.00" end="00:02.00">앞 글<![CDATA[둘째 줄]]><![CDATA[버림]]></item>
  <note/>
</subtitle>)"));
  CSubtitle list;
  ParseSubtitleXml(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), list);
  ASSERT_EQ(list.size(), 4u);
  // The surplus index of the <note> child adds an empty item at 0.
  EXPECT_EQ(list[0].startMs, 0);
  EXPECT_EQ(list[0].text, u"");
  EXPECT_EQ(list[1].text, u"첫째 줄");
  EXPECT_EQ(list[1].startMs, 500);
  // Only the first CDATA section counts; the plain text before it and the second section are
  // ignored.
  EXPECT_EQ(list[2].text, u"둘째 줄");
  // Inside CDATA the <b> is text, not an element.
  EXPECT_EQ(list[3].text, u"셋째 줄 <b>");
  EXPECT_EQ(list[3].end, u"00:04.5");
  EXPECT_EQ(list[3].endMs, 4500);
}

TEST_P(TimingFileEncodings, ReadsImagesWithEqualStartsFirstInFileLast) {
  const std::string bytes = encodeAs(GetParam(), declared(GetParam(), uR"(<image>
  <item start="10" href="나중.jpg"/>
  <item start="2" href="first.jpg"/>
  <item start="2" href="second.jpg"/>
</image>)"));
  CImg list;
  ParseImageXml(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), list);
  ASSERT_EQ(list.size(), 3u);
  // Of two items with the same start, the later one in the file comes first in the list.
  EXPECT_EQ(list[0].href, u"second.jpg");
  EXPECT_EQ(list[1].href, u"first.jpg");
  EXPECT_EQ(list[2].href, u"나중.jpg");
  // A bare "10" is ten seconds. Starts are ordered as numbers; as text, "10" would come before
  // "2".
  EXPECT_EQ(list[2].startMs, 10000);
}

// The name is used both for the bytes and for the XML declaration, so it must be one that encodeAs
// handles.
INSTANTIATE_TEST_SUITE_P(Encodings, TimingFileEncodings, ::testing::Values("UTF-8", "EUC-KR", "UTF-16LE"));

TEST(TimingLists, BrokenOrTinyFilesGiveEmptyLists) {
  // The odd UTF-16 case is five bytes: the mark, one whole unit and half of another. Its explicit
  // length of 4 keeps the zero byte, which would otherwise end the string. The capitals case shows
  // that root names are matched by case.
  struct Case {
    std::string name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"one byte", "<"},
      {"mark only", "\xFF\xFE"},
      {"odd UTF-16", std::string("\xFF\xFE<\0", 4) + "i"},
      {"wrong root", "<images><item start=\"1\" href=\"a\"/></images>"},
      {"root in capitals", "<IMAGE><item start=\"1\" href=\"a\"/></IMAGE>"},
      {"not xml", "\x01\x02\x03\x04 garbage"},
  };
  for (const auto& c : cases) {
    CImg images;
    images.add(CImgItem{});  // a parse clears what was there
    ParseImageXml(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), images);
    EXPECT_TRUE(images.empty()) << c.name;
    CSubtitle subtitles;
    ParseSubtitleXml(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), subtitles);
    EXPECT_TRUE(subtitles.empty()) << c.name;
  }
  CImg images;
  // The length is not zero, so the null pointer itself has to be caught.
  ParseImageXml(nullptr, 5, images);
  EXPECT_TRUE(images.empty());
}

// Builds a list without the parser; the caller passes the starts in ascending order.
CImg imageList(std::initializer_list<std::pair<int, std::u16string>> items) {
  CImg list;
  for (const auto& [start, href] : items) {
    CImgItem item;
    item.startMs = start;
    item.href = href;
    list.add(item);
  }
  return list;
}

TEST(TimingLists, ImageLookUpShowsTheCoverUntilTheFirstPicture) {
  const CImg list = imageList({{1000, u"a.jpg"}, {3000, u"b.jpg"}});
  struct Step {
    int position;
    bool rewind;  // the window's reset before a jump backwards
    bool redraw;
    std::u16string_view href;
  } steps[] = {
      {0, false, false, u""},         // the cover stays
      {999, false, false, u""},
      {1000, false, true, u"a.jpg"},  // at the entry
      {2000, false, false, u"a.jpg"}, // between entries
      {3000, false, true, u"b.jpg"},
      {99999, false, false, u"b.jpg"},
      {500, true, true, u""},         // back before the first picture: the cover
      {1500, false, true, u"a.jpg"},
  };
  // Shared by all the steps, so the rows cannot be reordered: 2000 expects no redraw only because
  // 1000 has already shown a.jpg.
  ImageSyncState state;
  for (const auto& s : steps) {
    // Only the step from 99999 back to 500 does this. The step to 1500 moves forward and finds
    // a.jpg without a reset, though it skips the exact start.
    if (s.rewind) state.currentImageStart = -1;
    EXPECT_EQ(SyncImage(list, s.position, state), s.redraw) << s.position;
    EXPECT_EQ(state.currentHref, s.href) << s.position;
  }
}

TEST(TimingLists, SubtitleLookUpClearsGapsAndShowsARepeatAgain) {
  CSubtitle list;
  for (auto [start, end, text] : {std::tuple{1000, 2000, u"안녕"}, {3000, 4000, u"안녕"}, {4000, 5000, u"끝"}}) {
    CSubtitleItem item;
    item.startMs = start;
    item.endMs = end;
    item.text = text;
    list.add(item);
  }
  struct Step {
    // The end is inclusive: at 2000 the first line still shows. By 2500 the shown text is empty,
    // which is why the same words at 3000 count as a change.
    int position;
    bool changed;
    std::u16string_view shown;
  } steps[] = {
      {0, false, u""},      {1000, true, u"안녕"}, {1500, false, u"안녕"}, {2000, false, u"안녕"},
      {2500, true, u""},    // a gap clears the line
      {3000, true, u"안녕"}, // the same text after a gap is shown again
      {4500, true, u"끝"},  {6000, true, u""},
  };
  SubtitleSyncState state;
  for (const auto& s : steps) {
    EXPECT_EQ(SyncSubtitle(list, s.position, state), s.changed) << s.position;
    EXPECT_EQ(state.shownText, s.shown) << s.position;
  }
}

}  // namespace
}  // namespace lumeno::audio
