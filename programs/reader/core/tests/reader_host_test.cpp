// The reading host over fake players: opening (success, failure, stop,
// anchor, a second open during an open), the settings flow and its
// position codes, zoom snapping and the page surface.
#include "reader/reader_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "platform/text.h"
#include "reader/book_types.h"
#include "reader/reader_startup.h"
#include "reader_testing/fake_player.h"
#include "reader_testing/hosted_reader.h"
#include "reader_testing/store_question_gate.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

using testing::FakePlayer;

class ReaderHostTest : public ::testing::Test, protected testing::HostedReader {
 protected:
  void SetUp() override {
    testing::RegisterFakePlayers(services);
    Start();
  }
  void TearDown() override { host.reset(); }

  FakePlayer* Fake(std::u16string_view path) { return static_cast<FakePlayer*>(players.GetPlayerForBook(path)); }
  static bool Has(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }

  lumeno::testing::TemporaryHome home;
};

TEST_F(ReaderHostTest, SuccessfulOpenConfiguresStepsAndMakesCurrent) {
  config->urlArg = u"https://books.example/a.epub";
  EXPECT_EQ(Open(u"/b/a.epub"), 100);
  FakePlayer* player = Fake(u"/b/a.epub");
  EXPECT_EQ(host->CurrentPlayer(), player);
  std::vector<std::string> calls = player->Calls();
  std::vector<std::string> expected = {"SetDC", "SetClientSize 1024x755", "SetBookUrl https://books.example/a.epub",
                                       "SetViewSettings", "IsReady", "PrepareBook", "ReadBook", "BuildBook",
                                       "Paginate", "Show last read"};
  EXPECT_EQ(calls, expected);
  // The configuration's settings, not defaults, reach the player before it opens.
  const ViewSettings& view = player->View();
  EXPECT_EQ(std::u16string(view.baseFont.lfFaceName), u"나눔명조");
  EXPECT_EQ(view.baseFont.lfHeight, 15);
  EXPECT_EQ(std::tuple(view.lineSpace, view.widthMargin, view.heightMargin, view.textAlign), std::tuple(20, 0, 0, 0));
  EXPECT_EQ(std::tuple(view.twoPageView, view.showImgRatio, view.autoUp), std::tuple(true, true, true));
  EXPECT_EQ(std::tuple(view.nextPageFocus, view.whichSideIsFirst), std::tuple(2, 0));
  EXPECT_EQ(config->lastReadBookFilePath, u"/b/a.epub");
  EXPECT_EQ(config->lastReaderState, 2);
  EXPECT_EQ(host->PageCount(), 12);
  EXPECT_EQ(host->SurfaceBitmap()->pixel(5, 5), 0xFFFFFFFFu);  // cleared white, not drawn yet
  host->Redraw();
  EXPECT_EQ(host->SurfaceBitmap()->pixel(5, 5), lumeno::pixelOf(RGB(10, 20, 30)));
}

TEST_F(ReaderHostTest, FailedStepClosesTheOpeningPlayerAndKeepsTheShownBook) {
  ASSERT_EQ(Open(u"/b/shown.epub"), 100);
  struct Case {
    bool ready, prepare, read, build;
    int32_t pages;
    std::string lastStep;
    bool outOfMemory = false;
  } cases[] = {
      {false, true, true, true, 5, "IsReady"},   {true, false, true, true, 5, "PrepareBook"},
      {true, true, false, true, 5, "ReadBook"},  {true, true, true, false, 5, "BuildBook"},
      {true, true, true, true, 0, "Paginate"},   {true, true, true, true, 5, "BuildBook", true},
  };
  for (const Case& c : cases) {
    FakePlayer* failing = Fake(u"/b/bad.epub");
    failing->ClearCalls();
    failing->readyAnswer = c.ready;
    failing->prepareAnswer = c.prepare;
    failing->readAnswer = c.read;
    failing->buildAnswer = c.build;
    failing->buildRunsOutOfMemory = c.outOfMemory;
    failing->pageCountAnswer = c.pages;
    failing->stateValueAnswer = 7;
    EXPECT_EQ(Open(u"/b/bad.epub"), -1) << c.lastStep;
    std::vector<std::string> calls = failing->Calls();
    EXPECT_EQ(calls[calls.size() - 2], c.lastStep);
    EXPECT_EQ(calls.back(), "CloseBook");
    EXPECT_EQ(host->LastOpenState(), 7);
    EXPECT_EQ(host->CurrentPlayer(), Fake(u"/b/shown.epub"));
    EXPECT_TRUE(Fake(u"/b/shown.epub")->IsOpened());
  }
}

TEST_F(ReaderHostTest, TheShownBookSavesItsPlaceBeforeItCloses) {
  ASSERT_EQ(Open(u"/b/first.epub"), 100);
  FakePlayer* first = Fake(u"/b/first.epub");
  first->ClearCalls();
  // Another book handed over.
  ASSERT_EQ(Open(u"/b/second.epub"), 100);
  EXPECT_EQ(first->Calls(), (std::vector<std::string>{"SaveReadPosition", "CloseBook"}));
  // The window closing: the window saves behind its log-in gate, the host only closes.
  FakePlayer* second = Fake(u"/b/second.epub");
  second->ClearCalls();
  host->CloseCurrentBook();
  EXPECT_EQ(second->Calls(), (std::vector<std::string>{"CloseBook"}));
}

TEST_F(ReaderHostTest, AnchorIsUsedOnceThenTheLastReadPosition) {
  ASSERT_EQ(Open(u"/b/a.epub", OpenRequest::AtAnchor(u"chapter2")), 100);
  EXPECT_EQ(Fake(u"/b/a.epub")->Calls().back(), "Show anchor 'chapter2'");
  ASSERT_EQ(Open(u"/b/b.epub", OpenRequest::AtLastRead()), 100);
  EXPECT_EQ(Fake(u"/b/b.epub")->Calls().back(), "Show last read");
  EXPECT_FALSE(Fake(u"/b/a.epub")->IsOpened());  // the previous book was closed
  EXPECT_EQ(Fake(u"/b/a.epub")->Calls().back(), "CloseBook");
}

// The network library and the two dozen libraries it brings are set up for
// a book that may reach the store, and never for a local book, whatever
// its file type.
TEST(NetworkBooks, OnlyABookTheStoreNamedOrAnImageBookMayReachTheNetwork) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"/b/12345678901.bpdf", true}, {u"/b/12345678901.bpub", true},  {u"/b/se1234001.BAUD", true},
      {u"/b/12345678901.bbi", true},  {u"/b/a.epub", false},           {u"/b/korean-143.bpdf", false},
      {u"/b/sample.bpub", false},     {u"/b/12345678901.epub", false}, {u"/b/12345678901.pdf", false},
  };
  for (const auto& [path, reaches] : cases) EXPECT_EQ(MayReachTheNetwork(path), reaches) << lumeno::utf16ToUtf8(path);
}

TEST_F(ReaderHostTest, RefusesTheShownBookAndUnknownTypes) {
  ASSERT_EQ(Open(u"/b/a.epub"), 100);
  Fake(u"/b/a.epub")->ClearCalls();
  EXPECT_FALSE(host->OpenBook(u"/B/A.EPUB", OpenRequest::AtLastRead()));
  EXPECT_TRUE(Fake(u"/b/a.epub")->Calls().empty());
  EXPECT_FALSE(host->OpenBook(u"/b/notes.doc", OpenRequest::AtLastRead()));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].ends_with(u" (MID:10)"));
  EXPECT_EQ(host->CurrentPlayer(), Fake(u"/b/a.epub"));
}

TEST_F(ReaderHostTest, SecondOpenDuringAnOpenCancelsAndJoinsTheFirst) {
  FakePlayer* first = Fake(u"/b/first.epub");
  first->HoldStep("PrepareBook");
  ASSERT_TRUE(host->OpenBook(u"/b/first.epub", OpenRequest::AtLastRead()));
  first->WaitAtGate();
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    first->ReleaseStep();
  });
  progress.clear();
  ASSERT_TRUE(host->OpenBook(u"/b/second.epub", OpenRequest::AtLastRead()));
  releaser.join();
  ASSERT_TRUE(queue.RunUntil([&] { return OpenEnded(); }));
  queue.RunPending();
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 1);
  EXPECT_EQ(host->CurrentPlayer(), Fake(u"/b/second.epub"));
  EXPECT_FALSE(first->IsOpened());
  EXPECT_EQ(first->Calls().back(), "CloseBook");
  EXPECT_FALSE(Has(first->Calls(), "Show last read"));
}

// What the person does while a book opens is for that book: a move asked
// meanwhile (the last one asked) replaces the place the book opens at, or
// turns from it, and a window resized meanwhile (maximised, restored) has
// the book laid out for the size it has once the book is shown.
TEST_F(ReaderHostTest, AMoveAndASizeAskedDuringAnOpenAreTheOpenedBooks) {
  using D = Destination;
  struct Case {
    std::vector<D> asked;
    bool showsLastRead;
    std::optional<D> handed;
  } cases[] = {
      {{}, true, std::nullopt},
      {{D::Last()}, false, D::Last()},
      {{D::Back(), D::First()}, false, D::First()},
      {{D::Last(), D::Forward()}, true, D::Forward()},
  };
  int32_t width = 1100;
  for (const Case& c : cases) {
    const std::u16string path = u"/b/" + lumeno::utf8ToUtf16(std::to_string(width)) + u".epub";
    FakePlayer* player = Fake(path);
    player->HoldStep("BuildBook");
    ASSERT_TRUE(host->OpenBook(path, OpenRequest::AtLastRead()));
    player->WaitAtGate();
    for (const D& move : c.asked) host->KeepMoveForOpen(move);
    host->SetClientSize(++width, 900);
    player->ReleaseStep();
    progress.clear();
    ASSERT_TRUE(queue.RunUntil([&] { return OpenEnded(); }));
    ASSERT_EQ(progress.back(), 100);
    EXPECT_EQ(Has(player->Calls(), "Show last read"), c.showsLastRead) << width;
    EXPECT_TRUE(Has(player->Calls(), "SetClientSize " + std::to_string(width) + "x900")) << width;
    EXPECT_EQ(std::tuple(player->ClientWidth(), player->ClientHeight()), std::tuple(width, 900));
    EXPECT_EQ(host->TakeMoveOfOpen(), c.handed) << width;
    EXPECT_EQ(host->TakeMoveOfOpen(), std::nullopt) << "handed once";
  }
}

TEST_F(ReaderHostTest, AMoveIsKeptOnlyForAnOpenThatShowsItsBook) {
  host->KeepMoveForOpen(Destination::Last());
  ASSERT_EQ(Open(u"/b/shown.epub"), 100);
  EXPECT_EQ(host->TakeMoveOfOpen(), std::nullopt) << "asked while no open ran";
  EXPECT_TRUE(Has(Fake(u"/b/shown.epub")->Calls(), "Show last read"));

  FakePlayer* failing = Fake(u"/b/bad.epub");
  failing->buildAnswer = false;
  failing->HoldStep("BuildBook");
  ASSERT_TRUE(host->OpenBook(u"/b/bad.epub", OpenRequest::AtLastRead()));
  failing->WaitAtGate();
  host->KeepMoveForOpen(Destination::Last());
  failing->ReleaseStep();
  progress.clear();
  ASSERT_TRUE(queue.RunUntil([&] { return OpenEnded(); }));
  EXPECT_EQ(progress.back(), -1);
  EXPECT_EQ(host->TakeMoveOfOpen(), std::nullopt) << "the book shown stays where it is";

  FakePlayer* replaced = Fake(u"/b/replaced.epub");
  replaced->HoldStep("BuildBook");
  ASSERT_TRUE(host->OpenBook(u"/b/replaced.epub", OpenRequest::AtLastRead()));
  replaced->WaitAtGate();
  host->KeepMoveForOpen(Destination::Last());
  std::thread releaser([&] { replaced->ReleaseStep(); });
  ASSERT_EQ(Open(u"/b/next.epub"), 100);
  releaser.join();
  EXPECT_EQ(host->TakeMoveOfOpen(), std::nullopt) << "asked of the book whose open was replaced";
  EXPECT_TRUE(Has(Fake(u"/b/next.epub")->Calls(), "Show last read"));
}

// A long book reports progress per element: the window is told each
// percentage once, however often the player repeats it.
TEST_F(ReaderHostTest, RepeatedProgressReachesTheWindowOnce) {
  FakePlayer* player = Fake(u"/b/long.epub");
  player->buildProgress = {20, 20, 20, 21, 21, 80, 80, 80, 80, 95};
  EXPECT_EQ(Open(u"/b/long.epub"), 100);
  EXPECT_EQ(progress, (std::vector<int32_t>{20, 21, 80, 95, 100}));
}

TEST_F(ReaderHostTest, EndingTheHostStopsARunningOpen) {
  FakePlayer* player = Fake(u"/b/slow.epub");
  player->HoldStep("ReadBook");
  ASSERT_TRUE(host->OpenBook(u"/b/slow.epub", OpenRequest::AtLastRead()));
  player->WaitAtGate();
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    player->ReleaseStep();
  });
  host.reset();
  releaser.join();
  queue.RunPending();
  EXPECT_TRUE(progress.empty());
  EXPECT_FALSE(player->IsOpened());
}

// The program's end (the session's close, which a step on the window's
// thread keeps from being read) answers the player's stop question after
// its open too, so an idle layout step ends at its next poll.
TEST_F(ReaderHostTest, TheProgramsEndStopsThePlayersStepsAfterItsOpen) {
  bool ending = false;
  host->SetEndingQuestion([&] { return ending; });
  ASSERT_EQ(Open(u"/b/a.epub"), 100);
  const FakePlayer* player = Fake(u"/b/a.epub");
  EXPECT_FALSE(player->StopAsked());
  ending = true;
  EXPECT_TRUE(player->StopAsked());
}

TEST_F(ReaderHostTest, OpenStopReopenLoop) {
  // Each round opens a book other than the shown one.
  const std::u16string_view books[] = {u"/b/x.epub", u"/b/y.epub", u"/b/z.epub"};
  for (int round = 0; round < 21; ++round) {
    ASSERT_TRUE(host->OpenBook(books[round % 3], OpenRequest::AtLastRead()));
    if (round % 3 == 0) {
      host->CancelOpen();
      queue.RunPending();
      continue;
    }
    progress.clear();
    ASSERT_TRUE(queue.RunUntil([&] { return OpenEnded(); }));
  }
  queue.RunPending();
}

TEST_F(ReaderHostTest, CommitAnswersWhetherAnythingChangedAndApplyChoosesThePositionCode) {
  ASSERT_EQ(Open(u"/b/a.epub"), 100);
  FakePlayer* player = Fake(u"/b/a.epub");
  struct Case {
    std::function<void(ViewSettings&)> change;
    std::string code;  // empty: nothing changed, so nothing is laid out or drawn
  } cases[] = {
      {[](ViewSettings&) {}, ""},
      {[](ViewSettings& p) { p.widthMargin += 5; }, "Show relayout for margins keeping the place"},
      {[](ViewSettings& p) { p.lineSpace += 2; }, "Show relayout for font keeping the place"},
      {[](ViewSettings& p) { p.heightMargin += 5; p.defaultFontSize += 1; }, "Show relayout for font and margins keeping the place"},
      {[](ViewSettings& p) { p.twoPageView = !p.twoPageView; }, "Show relayout for pagination keeping the place"},
      {[](ViewSettings& p) { p.showImgRatio = !p.showImgRatio; }, "Show relayout for font keeping the place"},
      {[](ViewSettings&) {}, ""},  // what was applied is not applied again
  };
  for (const Case& c : cases) {
    player->ClearCalls();
    c.change(host->pending);
    // As the settings dialog's OK does.
    if (host->CommitSettingsChanged()) host->ApplySettings();
    std::vector<std::string> calls = player->Calls();
    if (c.code.empty()) {
      EXPECT_TRUE(calls.empty()) << calls.front();
      continue;
    }
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], c.code);
    EXPECT_EQ(calls.back(), "DrawPage 1024x755");
  }
  host->pending.defaultFontSize = 20;
  host->pending.defaultFont = u"나눔고딕";
  host->CommitSettings();
  EXPECT_EQ(config->view.baseFont.lfHeight, 27);
  EXPECT_EQ(std::u16string(config->view.baseFont.lfFaceName), u"나눔고딕");
  host->pending.lineSpace = 99;
  host->LoadPendingSettings();
  EXPECT_EQ(host->pending.lineSpace, config->view.lineSpace);
  // A setting changed at once (the PDF scale choice) survives a later
  // commit of the pending copy.
  host->ChangeSettingsNow([](ViewSettings& view) { view.nextPageScale = 1; });
  host->pending.lineSpace += 2;
  host->CommitSettings();
  EXPECT_EQ(config->view.nextPageScale, 1);
}

TEST_F(ReaderHostTest, TheCommandLinesSkinLastsThroughTheSettingsDialogsCommitAndCancel) {
  StartupArgs args;
  args.skin = u"blue";
  args.file = u"/b/a.epub";
  args.iurl = u"http://s/a.bbi";
  ApplyStartupArgs(args, *config, *host);
  EXPECT_EQ(config->fileArg, u"/b/a.epub");
  EXPECT_EQ(config->urlArg, u"http://s/a.bbi");
  host->pending.lineSpace += 2;
  host->CommitSettings();
  EXPECT_EQ(config->view.skinFolderName, u"blue");
  host->pending.lineSpace += 2;
  host->LoadPendingSettings();
  EXPECT_EQ(host->pending.skinFolderName, u"blue");
}

TEST_F(ReaderHostTest, TheShownPlayerEndsUpWithEveryCommittedSettingTextAndImageAlike) {
  ASSERT_EQ(Open(u"/b/a.bpdf"), 100);
  FakePlayer* player = Fake(u"/b/a.bpdf");
  host->pending.showIBPage = !host->pending.showIBPage;
  ASSERT_TRUE(host->CommitSettingsChanged());
  host->ApplySettings();
  EXPECT_EQ(player->View().showIBPage, config->view.showIBPage);
  host->pending.lineSpace += 2;
  ASSERT_TRUE(host->CommitSettingsChanged());
  host->ApplySettings();
  EXPECT_EQ(player->View().lineSpace, config->view.lineSpace);
  EXPECT_EQ(player->View().showIBPage, config->view.showIBPage);
  // A font change reaches the player as the description built from it.
  host->pending.defaultFontSize = 20;
  ASSERT_TRUE(host->CommitSettingsChanged());
  host->ApplySettings();
  EXPECT_EQ(player->View().baseFont.lfHeight, 27);
}

TEST_F(ReaderHostTest, ZoomClampsAndSnapsForImageAndPdfViewsOnly) {
  ASSERT_EQ(Open(u"/b/a.bpdf"), 100);
  FakePlayer* player = Fake(u"/b/a.bpdf");
  struct Case {
    int32_t kind;
    double start;
    bool in;
    double factor, result;
  } cases[] = {
      {kViewPdf, 0.95, true, 1.1, 1.0},     {kViewPdf, 0.2, false, 1.1, 0.2},   {kViewPdf, 2.9, true, 1.1, 3.0},
      {kViewQzxImage, 0.995, true, 1.01, 1.0}, {kViewPdf, 1.0, true, 1.01, 1.01}, {kViewPdf, 0.99, true, 1.01, 1.0}, {kViewPdf, 1.5, true, 1.1, 1.65},
      {kViewPdf, 0.985, true, 1.0, 0.985},  {kViewEpub, 1.5, true, 1.1, 1.5},
  };
  for (const Case& c : cases) {
    player->viewKind = c.kind;
    player->SetZoom(c.start);
    host->Zoom(c.in, c.factor);
    EXPECT_NEAR(player->GetZoom(), c.result, 1e-9) << c.start << " " << c.factor;
  }
}

TEST_F(ReaderHostTest, SurfaceGrowsOnlyWhenNeededAndRelaysOut) {
  ASSERT_EQ(Open(u"/b/a.epub"), 100);
  FakePlayer* player = Fake(u"/b/a.epub");
  player->ClearCalls();
  EXPECT_FALSE(host->SetClientSize(0, 500));
  EXPECT_FALSE(host->SetClientSize(1024, 755));
  EXPECT_TRUE(host->SetClientSize(800, 600));
  EXPECT_EQ(host->SurfaceBitmap()->width(), 1024);
  EXPECT_EQ(host->PageRect().right, 800);
  EXPECT_TRUE(Has(player->Calls(), "SetClientSize 800x600"));
  EXPECT_TRUE(Has(player->Calls(), "Show relayout for pagination keeping the place"));
  EXPECT_TRUE(host->SetClientSize(1200, 500));
  EXPECT_EQ(host->SurfaceBitmap()->width(), 1200);
  EXPECT_EQ(host->SurfaceBitmap()->height(), 500);
  EXPECT_EQ(host->HitTestPage(POINT{30, 40}), 1);
  EXPECT_TRUE(Has(player->Calls(), "HitTestPage 30,40"));
}

// A player asks from its own thread; the window draws only the book it
// shows, never one that was replaced in between.
TEST_F(ReaderHostTest, RedrawAskedByAPlayerReachesTheWindowOnlyWhileItIsShown) {
  int32_t redrawn = 0;
  host->SetPageRedrawnFunction([&] { ++redrawn; });
  ASSERT_EQ(Open(u"/b/a.epub"), 100);
  FakePlayer* first = Fake(u"/b/a.epub");
  first->pageColour = RGB(200, 0, 0);
  std::thread([first] { first->AskForRedraw(); }).join();
  ASSERT_TRUE(queue.RunUntil([&] { return redrawn == 1; }));
  EXPECT_EQ(host->SurfaceBitmap()->pixel(5, 5), lumeno::pixelOf(RGB(200, 0, 0)));

  ASSERT_EQ(Open(u"/b/b.epub"), 100);
  host->Redraw();
  first->AskForRedraw();
  queue.RunPending();
  EXPECT_EQ(redrawn, 1);
  EXPECT_EQ(host->SurfaceBitmap()->pixel(5, 5), lumeno::pixelOf(RGB(10, 20, 30)));
}

TEST_F(ReaderHostTest, ServerPageQuestionReachesTheWindow) {
  Fake(u"/b/a.epub")->serverReadPage = true;
  bool asked = false;
  host->SetServerPageFunction([&](int32_t) { asked = true; });
  ASSERT_EQ(Open(u"/b/a.epub"), 100);
  ASSERT_TRUE(queue.RunUntil([&] { return asked; }));
  EXPECT_TRUE(asked);
}

// The next book opens before the store answered the question of the book
// shown before it: that answer, when it comes, asks nothing, while a
// question of the book shown still reaches the window with its open.
TEST_F(ReaderHostTest, AnAnswerForABookNoLongerShownIsDropped) {
  testing::StoreQuestionGate store;
  Fake(u"/b/first.epub")->storeQuestion = store.Question();
  std::vector<int32_t> asked;
  host->SetServerPageFunction([&](int32_t open) { asked.push_back(open); });
  ASSERT_EQ(Open(u"/b/first.epub"), 100);
  ASSERT_TRUE(store.WaitAsked());
  ASSERT_EQ(Open(u"/b/next.epub"), 100);
  store.Answer();
  // The first's player keeps its question; the one its thread held goes
  // once the answer was posted.
  ASSERT_TRUE(lumeno::testing::waitForState([&] { return store.QuestionsAtMost(1); },
                                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
  queue.RunPending();
  EXPECT_TRUE(asked.empty());

  Fake(u"/b/third.epub")->serverReadPage = true;
  ASSERT_EQ(Open(u"/b/third.epub"), 100);
  ASSERT_TRUE(queue.RunUntil([&] { return !asked.empty(); }));
  EXPECT_EQ(asked, std::vector<int32_t>{host->ShownOpen()});
}

// The idle layout's steps are drawn when the window asks (once a frame),
// once for all the steps made since the last drawing: no step draws on its
// own, a drawing with no step since draws nothing, and a whole drawing
// leaves no step to draw.
TEST_F(ReaderHostTest, LayoutStepsAreDrawnOnceForAllTheStepsSinceTheLastDrawing) {
  ASSERT_EQ(Open(u"/b/a.epub"), 100);
  FakePlayer* player = Fake(u"/b/a.epub");
  player->layoutStepsLeft = 5;
  player->ClearCalls();
  const auto drawings = [&] {
    const std::vector<std::string> calls = player->Calls();
    return std::count_if(calls.begin(), calls.end(), [](const std::string& call) { return call.starts_with("Draw"); });
  };
  for (int step = 0; step < 3; ++step) EXPECT_TRUE(host->ContinueLayout());
  EXPECT_EQ(drawings(), 0) << "no step drawn on its own";
  EXPECT_TRUE(host->LayoutStepsWaitForDrawing());
  const RECT drawn = host->DrawLayoutSteps();
  const RECT& page = host->PageRect();
  EXPECT_EQ(std::tuple(drawn.left, drawn.top, drawn.right, drawn.bottom),
            std::tuple(page.left, page.top, page.right, page.bottom));
  EXPECT_EQ(drawings(), 1);
  EXPECT_FALSE(host->LayoutStepsWaitForDrawing());
  EXPECT_EQ(host->DrawLayoutSteps().right, 0);
  EXPECT_EQ(drawings(), 1) << "nothing to draw";

  EXPECT_TRUE(host->ContinueLayout());
  host->Redraw();
  EXPECT_FALSE(host->LayoutStepsWaitForDrawing()) << "the whole drawing drew the step";
  EXPECT_FALSE(host->ContinueLayout()) << "the last step";
}

}  // namespace
}  // namespace Qorin
