// The audio-book engine's book side: kinds by extension, metadata from the
// companion package, the recording, the timed lists and pictures read from
// the package, and books that are broken in every way a download can be.
#include "audio/wendle.h"

#include <gtest/gtest.h>

#include "fake_pcm_sink.h"
#include "test_media.h"
#include "testing/scratch.h"

namespace lumeno::audio {
namespace {

// Takes CWendlePlayer through a book's life without playing sound: the path is split, metadata
// read, the package opened, then the recording, lists and pictures, and finally all is closed.
// Each test writes its own books into one scratch folder around an MP3 encoded once for the suite,
// and player() puts a CWendlePlayer over a fake device. OpenPackage comes before OpenAudio, and
// the failure tests check what the calls give when an earlier step did not succeed.
class Wendle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new lumeno::testing::ScratchFolder;
    ASSERT_TRUE(testing::makeSweepMp3(folder_->path() / "tone.mp3", 0.3));
    mp3_ = new std::string(testing::fileBytes(folder_->path() / "tone.mp3"));
  }
  static void TearDownTestSuite() {
    delete mp3_;
    delete folder_;
  }
  static std::filesystem::path path(const std::string& name) { return folder_->path() / name; }
  // The file need not exist, so a test can ask about a name alone. The factory holds its own share
  // of the device, which therefore outlives this function.
  static std::unique_ptr<CWendlePlayer> player(const std::string& name) {
    auto device = std::make_shared<testing::FakeDevice>();
    return std::make_unique<CWendlePlayer>(path(name).u16string(), [device] { return testing::makeFakePcmSink(device); });
  }
  static lumeno::testing::ScratchFolder* folder_;
  static std::string* mp3_;
};
lumeno::testing::ScratchFolder* Wendle::folder_;
std::string* Wendle::mp3_;

TEST_F(Wendle, KnowsBookKindsByExtensionIgnoringCase) {
  // Only the extension of the last path part counts: "/b.baud/x" has none and gives 0. The last
  // case has backslashes for separators.
  struct Case {
    std::u16string_view path;
    int kind;
  } cases[] = {
      {u"/b/a.hsc", 1},  {u"/b/a.hul", 2},   {u"/b/a.epb", 3},  {u"/b/a.epp", 4},   {u"/b/a.bpub", 5},
      {u"/b/a.ppub", 6}, {u"/b/a.kpub", 7},  {u"/b/a.bpdf", 8}, {u"/b/a.ppdf", 9},  {u"/b/a.baud", 10},
      {u"/b/a.paud", 11}, {u"/b/A.BAUD", 10}, {u"/b/a.mp3", 0},  {u"/b/noext", 0},   {u"/b.baud/x", 0},
      {u"C:\\b\\a.Paud", 11},
  };
  for (const auto& c : cases) EXPECT_EQ(BookKindOfPath(c.path), c.kind);
  // No such file is written; the name alone decides, in capitals too.
  EXPECT_TRUE(player("X.BAUD")->CanOpen());
  EXPECT_FALSE(player("x.bpub")->CanOpen());
  EXPECT_FALSE(player("x.bpub")->OpenPackage());
}

TEST_F(Wendle, SplitsThePathAndTakesMetadataFromTheCompanion) {
  // This title differs from the companion's, so the checks below can tell which of the two files a
  // value came from.
  ASSERT_TRUE(testing::makeAudioBook(path("vol001.baud"), *mp3_, {}, {{"title", "inside"}}));
  std::string error;
  // The companion shares the base name "vol001"; its capital extension must still be recognised,
  // and gives kind 2 as ".hul" does.
  ASSERT_TRUE(bookpackage::writeBookPackage(
      path("vol001.HUL"), {{"cover.jpg", "x"}},
      {{"title", "오디오 제목"}, {"author", "지은이"}, {"publisher", "출판사"}, {"split_name", "1권"}}, &error));
  auto book = player("vol001.baud");
  // Joining an empty name leaves a separator at the end, so folder() must end with one too.
  EXPECT_EQ(book->folder(), path("").u16string());
  EXPECT_EQ(book->baseName(), u"vol001");
  EXPECT_EQ(book->extension(), u".baud");
  EXPECT_EQ(book->GetCompanionKind(), 2);
  // These are read before OpenPackage, so they cannot depend on the book's own package being open.
  EXPECT_EQ(book->GetTitle(), u"오디오 제목");
  EXPECT_EQ(book->GetAuthor(), u"지은이");
  EXPECT_EQ(book->GetPublisher(), u"출판사");
  EXPECT_EQ(book->GetSplitName(), u"1권");
  ASSERT_TRUE(book->OpenPackage());
  // GetMeta reads the opened package, where the title is "inside"; an unknown key gives an empty
  // string.
  EXPECT_EQ(book->GetMeta(u"title"), u"inside");
  EXPECT_EQ(book->GetMeta(u"none"), u"");

  // A ".paud" has no companion and is titled by its base name; a ".baud"
  // without a companion has empty metadata.
  ASSERT_TRUE(testing::makeAudioBook(path("내 책.paud"), *mp3_));
  auto paud = player("내 책.paud");
  EXPECT_EQ(paud->GetCompanionKind(), 0);
  EXPECT_EQ(paud->GetTitle(), u"내 책");
  ASSERT_TRUE(testing::makeAudioBook(path("alone.baud"), *mp3_));
  auto alone = player("alone.baud");
  EXPECT_EQ(alone->GetCompanionKind(), 0);
  EXPECT_EQ(alone->GetTitle(), u"");
}

TEST_F(Wendle, ReadsTheRecordingListsAndPicturesFromThePackage) {
  ASSERT_TRUE(testing::makeAudioBook(
      path("full.baud"), *mp3_,
      {{"aud/full.jpg", "cover bytes"},
       {"aud/p1.jpg", "picture one"},
       {"aud/image.xml", "<image><item start=\"00:01.5\" href=\"p1.jpg\"/></image>"},
       {"aud/subtitle.xml", "<subtitle><item start=\"0\" end=\"1\"><![CDATA[자막]]></item></subtitle>"}}));
  auto book = player("full.baud");
  // Before OpenAudio the duration and codec read 0; the same calls are repeated after it.
  EXPECT_EQ(book->GetDuration(), 0);
  EXPECT_EQ(book->GetCodec(), 0);
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(book->ReadCoverImage(bytes));  // no package yet
  ASSERT_TRUE(book->OpenPackage());
  ASSERT_TRUE(book->OpenAudio());
  EXPECT_TRUE(book->IsAudioOpen());
  EXPECT_NEAR(book->GetDuration(), 300, 60);
  EXPECT_NE(book->GetCodec(), 0);
  EXPECT_GT(book->GetTimebase(), 0);
  // The cover is the entry named after the book, "aud/full.jpg".
  ASSERT_TRUE(book->ReadCoverImage(bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "cover bytes");
  // Names are relative to "aud/", as the href in image.xml is.
  ASSERT_TRUE(book->ReadImage(u"p1.jpg", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "picture one");
  EXPECT_FALSE(book->ReadImage(u"missing.jpg", bytes));
  ASSERT_EQ(book->GetImageList().size(), 1u);
  EXPECT_EQ(book->GetImageList()[0].startMs, 1500);
  ASSERT_EQ(book->GetSubtitleList().size(), 1u);
  EXPECT_EQ(book->GetSubtitleList()[0].text, u"자막");
  EXPECT_TRUE(book->GetVibList().empty());
  EXPECT_FALSE(book->Reserved1());
  book->Close();
  // Close drops the lists along with the package, though both were filled a moment ago.
  EXPECT_FALSE(book->IsPackageOpen());
  EXPECT_TRUE(book->GetImageList().empty());
}

TEST_F(Wendle, BrokenBooksGiveTheFailureValues) {
  std::string truncatedZip;
  ASSERT_TRUE(testing::makeAudioBook(path("whole.baud"), *mp3_));
  truncatedZip = testing::fileBytes(path("whole.baud"));
  // A ZIP keeps its directory at the end, so the first half alone has lost it.
  truncatedZip.resize(truncatedZip.size() / 2);
  // packageOpens separates files that are no usable ZIP from sound packages whose recording is
  // missing, empty or not audio. "nomp3.baud" goes through writeZip because makeAudioBook would
  // add the "aud/nomp3.mp3" that has to be absent.
  struct Case {
    std::string name;
    std::function<bool(const std::filesystem::path&)> make;
    bool packageOpens;
  } cases[] = {
      {"missing.baud", [](auto&) { return true; }, false},
      {"empty.baud", [](auto& p) { lumeno::testing::writeFile(p, ""); return true; }, false},
      {"text.baud", [](auto& p) { lumeno::testing::writeFile(p, "not a zip"); return true; }, false},
      {"cut.baud", [&](auto& p) { lumeno::testing::writeFile(p, truncatedZip); return true; }, false},
      {"nomp3.baud", [](auto& p) { return testing::writeZip(p, {{"aud/other.mp3", "x"}}); }, true},
      {"notaudio.baud", [](auto& p) { return testing::makeAudioBook(p, std::string(4000, 'z')); }, true},
      {"emptymp3.baud", [](auto& p) { return testing::makeAudioBook(p, ""); }, true},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.make(path(c.name))) << c.name;
    auto book = player(c.name);
    EXPECT_EQ(book->OpenPackage(), c.packageOpens) << c.name;
    // Called even when OpenPackage failed, and must then fail as well.
    EXPECT_FALSE(book->OpenAudio()) << c.name;
    EXPECT_EQ(book->GetDuration(), 0) << c.name;
    EXPECT_FALSE(book->Prepare()) << c.name;
    // Play reports nothing; the point is that calling it after a failed Prepare does no harm.
    book->Play();
    EXPECT_TRUE(book->GetImageList().empty()) << c.name;
    book->Close();
  }
}

TEST_F(Wendle, TinyTimingEntriesGiveEmptyLists) {
  // Zero bytes and one byte, the last being half of a UTF-16 mark. All rounds write the same
  // "tiny.baud"; the player goes out of scope before the next write.
  for (const std::string& bytes : {std::string(), std::string("<"), std::string("\xFF")}) {
    ASSERT_TRUE(testing::makeAudioBook(path("tiny.baud"), *mp3_, {{"aud/image.xml", bytes}, {"aud/subtitle.xml", bytes}}));
    auto book = player("tiny.baud");
    ASSERT_TRUE(book->OpenPackage());
    EXPECT_TRUE(book->GetImageList().empty());
    EXPECT_TRUE(book->GetSubtitleList().empty());
  }
}

TEST_F(Wendle, TimingFilesOverTheLimitAreRefusedAndTheSoundStillOpens) {
  // The padding alone fills the limit, so any markup around it goes over. Spaces before the
  // closing tag keep the XML well formed, so the size is the only reason to refuse it.
  const std::string padding(kTimingFileLimit, ' ');
  // The closing tag is left off here and added in the cases, after the padding where there is
  // some.
  const std::string images = "<image><item start=\"1\" href=\"p.jpg\"/>";
  const std::string subtitles = "<subtitle><item start=\"0\" end=\"1\"><![CDATA[자막]]></item>";
  struct Case {
    std::string name;
    std::string imageXml;
    std::string subtitleXml;
  } cases[] = {
      {"long image list", images + padding + "</image>", subtitles + "</subtitle>"},
      {"long subtitle list", images + "</image>", subtitles + padding + "</subtitle>"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(testing::makeAudioBook(path("long.baud"), *mp3_,
                                       {{"aud/image.xml", c.imageXml}, {"aud/subtitle.xml", c.subtitleXml}}));
    auto book = player("long.baud");
    ASSERT_TRUE(book->OpenPackage()) << c.name;
    EXPECT_TRUE(book->OpenAudio()) << c.name;
    // In each case one file is over the limit and gives 0 items, while the other keeps its single
    // item.
    EXPECT_EQ(book->GetImageList().size(), c.imageXml.size() > kTimingFileLimit ? 0u : 1u) << c.name;
    EXPECT_EQ(book->GetSubtitleList().size(), c.subtitleXml.size() > kTimingFileLimit ? 0u : 1u) << c.name;
    // The code is set although OpenAudio returned true, so success there does not mean that no
    // error was recorded. The list that did load does not clear it.
    EXPECT_EQ(book->GetErrorCode(), kErrorTimingFileTooLarge) << c.name;
  }
}

}  // namespace
}  // namespace lumeno::audio
