/*
 * Checks the reading of the store's XML replies: the list of a series, the place of the current
 * volume in it, and the book file's address on a volume's page. A reply of another shape gives an
 * empty result, not an error.
 */
#include "sonaro/series_list.h"

#include <gtest/gtest.h>

namespace lumeno::sonaro {
namespace {

TEST(SeriesList, ReadsCompleteVolumesInOrder) {
  // The second entry is dropped for its empty name. The third counts although its element is named
  // differently, its fields come in another order and one is unknown.
  const auto volumes = ParseSeriesList(
      u"<?xml version=\"1.0\"?><lendInfo><programs>"
      u"<program><num>10000001601D</num><name>1권</name><lendinfo_path>http://h/v?num=1</lendinfo_path></program>"
      u"<program><num>10000001602D</num><name></name><lendinfo_path>http://h/v?num=2</lendinfo_path></program>"
      u"<item><extra>x</extra><lendinfo_path>http://h/v?num=3</lendinfo_path><name>3권</name>"
      u"<num>10000001603D</num></item>"
      u"</programs></lendInfo>");
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_EQ(volumes[0].num, u"10000001601D");
  EXPECT_EQ(volumes[0].name, u"1권");
  EXPECT_EQ(volumes[0].lendinfoPath, u"http://h/v?num=1");
  EXPECT_EQ(volumes[1].num, u"10000001603D");

  // The parts are joined before the search: "100000016" + "03" + "D" is "10000001603D", at index 1
  // of the volumes kept.
  EXPECT_EQ(CurrentSeriesIndex(volumes, u"100000016", u"03", u"D"), 1);
  EXPECT_EQ(CurrentSeriesIndex(volumes, u"100000016", u"02", u"D"), -1);
}

TEST(SeriesList, OtherRepliesGiveNothing) {
  for (const char16_t* reply : {u"", u"not xml <", u"<lendinfo><programs><p><num>1</num><name>a</name>"
                                               u"<lendinfo_path>u</lendinfo_path></p></programs></lendinfo>",
                                u"<other><programs/></other>"})
    EXPECT_TRUE(ParseSeriesList(reply).empty()) << std::u16string(reply).size();
}

TEST(SeriesList, VolumeInformationNamesTheBookFile) {
  EXPECT_EQ(ParseVolumeContentsPath(u"<lendInfo><contents_path>http://h/b/1.baud</contents_path></lendInfo>"),
            u"http://h/b/1.baud");
  EXPECT_EQ(ParseVolumeContentsPath(u"<lendInfo><contents_path></contents_path></lendInfo>"), u"");
  EXPECT_EQ(ParseVolumeContentsPath(u"<html>error</html>"), u"");
}

}  // namespace
}  // namespace lumeno::sonaro
