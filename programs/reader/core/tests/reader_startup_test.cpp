// The start-up's command-line and download decisions.
#include "reader/reader_startup.h"

#include <gtest/gtest.h>

#include "platform/command_line.h"
#include "runenv/app_run_env.h"

namespace Qorin {
namespace {

TEST(ReaderStartup, ReadsTheKeysOfARebuiltCommandLine) {
  const char* argv[] = {"Lumeno", "/file:/b/내 책.epub", "/pbpage:3", "/skin:blue", "/parvo:needAfterService"};
  lumeno::AppRunEnv runEnv(lumeno::commandLineFromArgv(5, argv));
  StartupArgs args = ReadStartupArgs(runEnv);
  EXPECT_EQ(args.file, u"/b/내 책.epub");
  EXPECT_EQ(args.pbpage, u"3");
  EXPECT_EQ(args.skin, u"blue");
  EXPECT_EQ(args.parvo, u"needAfterService");
  EXPECT_EQ(args.open, u"");
}

TEST(ReaderStartup, DownloadDecisionTable) {
  struct Case {
    std::u16string open, burl, iurl, folder;
    bool downloadAnswer;
    bool result;
    std::u16string fetched, target;
    int32_t message;  // 0: none
  } cases[] = {
      // nothing to open: no download, the file is left alone
      {u"", u"http://s/x.epub", u"", u"/d", true, true, u"", u"", 0},
      // a package address in "open" wins over burl
      {u"http://s/a.BPI", u"http://s/b.epub", u"", u"/d", true, true, u"http://s/a.BPI", u"/d/a.BPI", 0},
      // any other "open" is only a trigger: burl, then iurl
      {u"http://s/a.epub", u"http://s/b.epub", u"", u"/d", true, true, u"http://s/b.epub", u"/d/b.epub", 0},
      {u"x", u"", u"http://s/i.bbi", u"/d/", true, true, u"http://s/i.bbi", u"/d/i.bbi", 0},
      {u"x", u"", u"", u"/d", true, false, u"", u"", kMessageNoBookAddress},
      // the dialog failed or was cancelled
      {u"x", u"http://s/b.epub", u"", u"/d", false, false, u"http://s/b.epub", u"/d/b.epub", kMessageDownloadFailed},
      // query and fragment are not part of the file name
      {u"x", u"http://s/get/b.epub?sid=1#top", u"", u"/d", true, true, u"http://s/get/b.epub?sid=1#top", u"/d/b.epub", 0},
      // names that would leave the folder, or none at all, are refused
      {u"x", u"http://s/..", u"", u"/d", true, false, u"", u"", kMessageDownloadFailed},
      {u"x", u"http://s/a%2F..%2Fb.epub\\..\\evil.epub", u"", u"/d", true, true,
       u"http://s/a%2F..%2Fb.epub\\..\\evil.epub", u"/d/evil.epub", 0},
      {u"x", u"http://s/", u"", u"/d", true, false, u"", u"", kMessageDownloadFailed},
  };
  for (const Case& c : cases) {
    StartupArgs args;
    args.open = c.open;
    args.burl = c.burl;
    args.iurl = c.iurl;
    args.file = u"/keep.epub";
    std::u16string fetched, target;
    int32_t message = 0;
    bool result = DownloadCommandLineBook(
        args, c.folder,
        [&](const std::u16string& url, const std::u16string& path) {
          fetched = url;
          target = path;
          return c.downloadAnswer;
        },
        [&](int32_t, int32_t id) { message = id; });
    std::string label(c.burl.begin(), c.burl.end());
    EXPECT_EQ(result, c.result) << label;
    EXPECT_EQ(fetched, c.fetched) << label;
    EXPECT_EQ(target, c.target) << label;
    EXPECT_EQ(message, c.message) << label;
    EXPECT_EQ(args.file, result && !c.target.empty() ? c.target : u"/keep.epub") << label;
  }
}

TEST(ReaderStartup, EndsWithNoCase) {
  EXPECT_TRUE(EndsWithNoCase(u"a.PpUb", u".ppub"));
  EXPECT_FALSE(EndsWithNoCase(u"ub", u".ppub"));
  EXPECT_FALSE(EndsWithNoCase(u"a.ppubx", u".ppub"));
}

}  // namespace
}  // namespace Qorin
