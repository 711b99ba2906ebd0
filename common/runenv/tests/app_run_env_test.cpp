// Command lines -> the book keys, download path and launch target.
#include <gtest/gtest.h>

#include "runenv/app_run_env.h"
#include "testing/scratch.h"

namespace lumeno {
namespace {

struct Expected {
  bool isRemote;
  std::u16string bookUrl;
  std::u16string localFile;
  std::u16string bookNum;
  std::u16string splitNum;
  std::u16string fileType;
  std::u16string downloadPath;  // "{default}" and "{audio}" stand for the book folders
  LaunchTarget target;
};

std::u16string expandFolders(std::u16string path, const AppRunEnv& env) {
  for (const auto& [word, folder] :
       {std::pair<std::u16string, std::u16string>{u"{default}", env.GetDefaultBookFolder()},
        {u"{audio}", env.GetAudioBookFolder()}})
    if (path.starts_with(word)) path.replace(0, word.size(), folder);
  return path;
}

TEST(AppRunEnv, CommandLinesGiveBookKeysAndLaunchTarget) {
  testing::TemporaryHome home;
  const struct {
    std::u16string line;
    Expected expected;
  } cases[] = {
      {u"/burl:http://h/d/12345678901.epub",
       {true, u"http://h/d/12345678901.epub", u"", u"123456789", u"01", u"", u"{default}/12345678901.epub",
        kLaunchReader}},
      {u"/burl:https://h/se1234001.bpub",
       {true, u"https://h/se1234001.bpub", u"", u"se1234", u"001", u"A", u"{default}/se1234001.bpub", kLaunchReader}},
      {u"/burl:https://h/SE1234001.bpub",
       {true, u"https://h/SE1234001.bpub", u"", u"", u"", u"A", u"{default}/SE1234001.bpub", kLaunchReader}},
      {u"/burl:https://h/12345678901.baud",
       {true, u"https://h/12345678901.baud", u"", u"123456789", u"01", u"D", u"{audio}/12345678901.baud",
        kLaunchAudioBookPlayer}},
      {u"/burl:https://h/12345678901.baud /file:\"/l/my book.paud\"",
       {false, u"https://h/12345678901.baud", u"/l/my book.paud", u"", u"", u"", u"{audio}/12345678901.baud",
        kLaunchAudioBookPlayer}},
      {u"/open:http://h/o.epub /iurl:http://h/i.bbi /burl:http://h/b.epub",
       {true, u"http://h/b.epub", u"", u"", u"", u"", u"{default}/b.epub", kLaunchReader}},
      {u"/open:http://h/o.epub /iurl:http://h/98765432101.bbi",
       {true, u"http://h/98765432101.bbi", u"", u"987654321", u"01", u"1", u"{default}/98765432101.bbi",
        kLaunchReader}},
      {u"/burl:http://h/12345678901.epub /file:\"/l/98765432101.qzb\"",
       {false, u"http://h/12345678901.epub", u"/l/98765432101.qzb", u"987654321", u"01", u"0",
        u"{default}/12345678901.epub", kLaunchReader}},
      {u"/burl:https://h/d/12345678901.kpub?token=a/b#frag",
       {true, u"https://h/d/12345678901.kpub?token=a/b#frag", u"", u"123456789", u"01", u"9",
        u"{default}/12345678901.kpub", kLaunchReader}},
      // Addresses that name no safe file give no download path.
      {u"/burl:https://h/d/", {true, u"https://h/d/", u"", u"", u"", u"", u"", kLaunchReader}},
      {u"/burl:https://h/d/..", {true, u"https://h/d/..", u"", u"", u"", u"", u"", kLaunchReader}},
      {u"/burl:ftp://h/12345678901.epub",
       {true, u"ftp://h/12345678901.epub", u"", u"123456789", u"01", u"", u"", kLaunchReader}},
      {u"/burl:HTTPS://h/12345678901.bpdf",
       {true, u"HTTPS://h/12345678901.bpdf", u"", u"123456789", u"01", u"B", u"{default}/12345678901.bpdf",
        kLaunchReader}},
      // Numbers that are not letters and digits are not taken.
      {u"/file:/l/1234-678901.qzb", {false, u"", u"/l/1234-678901.qzb", u"", u"", u"0", u"", kLaunchReader}},
      // An open value that is no web address is a local file.
      {u"/open:\"/home/u/a b.baud\"", {false, u"", u"/home/u/a b.baud", u"", u"", u"D", u"", kLaunchAudioBookPlayer}},
      {u"/fetchery /vantiroshelf", {false, u"", u"", u"", u"", u"", u"", kLaunchBulkDownloader}},
      {u"/vantiroshelf /url:https://h/list", {false, u"", u"", u"", u"", u"", u"", kLaunchShelf}},
      {u"", {false, u"", u"", u"", u"", u"", u"", kLaunchReader}},
  };
  for (const auto& c : cases) {
    AppRunEnv env(c.line);
    const Expected& e = c.expected;
    SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
    EXPECT_EQ(env.IsRemote(), e.isRemote);
    EXPECT_EQ(env.GetBookUrl(), e.bookUrl);
    EXPECT_EQ(env.GetLocalFile(), e.localFile);
    EXPECT_EQ(env.GetBookNum(), e.bookNum);
    EXPECT_EQ(env.GetSplitNum(), e.splitNum);
    EXPECT_EQ(env.GetFileType(), e.fileType);
    EXPECT_EQ(env.GetDownloadPath(), expandFolders(e.downloadPath, env));
    EXPECT_EQ(env.GetBookPath(), e.isRemote ? env.GetDownloadPath() : e.localFile);
    EXPECT_EQ(env.GetLaunchTarget(), e.target);
  }
}

TEST(AppRunEnv, LaunchProgramLivesInTheProgramFolder) {
  testing::TemporaryHome home;
  const struct {
    const char16_t* line;
    const char16_t* program;
  } cases[] = {
      {u"/file:/l/a.epub", u"/Lumeno"},
      {u"/fetchery", u"/Fetchery"},
      {u"/file:/l/a.baud", u"/Sonaro"},
      {u"/vantiroshelf", u"/VantiroShelf"},
  };
  for (const auto& c : cases) {
    AppRunEnv env(c.line);
    EXPECT_EQ(env.GetLaunchProgram(), env.GetLumenoFolder() + c.program);
  }
}

TEST(AppRunEnv, SetRemoteAndLocalBook) {
  testing::TemporaryHome home;
  AppRunEnv env(u"/file:/l/98765432101.qzb");
  env.SetRemoteBook(u"https://h/12345678901.baud");
  EXPECT_TRUE(env.IsRemote());
  EXPECT_EQ(env.GetLocalFile(), u"");
  EXPECT_EQ(env.GetBookNum(), u"123456789");
  EXPECT_EQ(env.GetBookPath(), env.GetAudioBookFolder() + u"/12345678901.baud");

  env.SetLocalBook(u"/l/se1234001.epb");
  EXPECT_FALSE(env.IsRemote());
  EXPECT_EQ(env.GetFileType(), u"6");
  EXPECT_EQ(env.GetBookNum(), u"se1234");
  EXPECT_EQ(env.GetBookUrl(), u"https://h/12345678901.baud");  // kept
  EXPECT_EQ(env.GetBookPath(), u"/l/se1234001.epb");
}

}  // namespace
}  // namespace lumeno
