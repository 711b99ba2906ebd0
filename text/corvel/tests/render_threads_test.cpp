// A load and relayouts on one thread while another thread draws and queries
// the same render object: every export takes the engine's lock, so the two
// never see a half-built document (run under ThreadSanitizer by scripts/tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "corvel/epub_render.h"
#include "platform/device_context.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

TEST(RenderThreads, LoadOnOneThreadWhileAnotherQueriesAndDraws) {
  RenderFixture fixture;
  const std::u16string name = u"OEBPS/text/ch1.xhtml";
  const std::string small = paragraphs(5);
  const std::string large = paragraphs(40);
  ASSERT_TRUE(fixture.load(name, small));
  EpubRender_addScrap(fixture.render, name.c_str(), EPUB_SCRAP_FILL, 3, 40, 0x00FFFF, 100);

  // The threads meet instead of counting on the scheduler: each round of
  // the loader waits until the drawing thread has made one more pass, so
  // every load and relayout falls between two passes however the machine
  // shares its time.  The drawing thread never waits for the loader.
  std::atomic<bool> loading{true};
  std::atomic<int> passes{0};
  std::thread loader([&] {
    for (int round = 0; round < 20; ++round) {
      for (int seen = passes.load(); seen <= round; seen = passes.load()) passes.wait(seen);
      const std::string& text = round % 2 ? small : large;
      EpubRender_xhtml(fixture.render, name.c_str(), reinterpret_cast<const uint8_t*>(text.data()),
                       uint32_t(text.size()), nullptr, nullptr);
      EpubRender_changeFont(fixture.render, u"Fixed", round % 3 ? u"20px" : u"24px", u"normal", 0, 1);
    }
    loading = false;
  });

  auto dc = lumeno::DeviceContext::createRecording();
  const RECT area{0, 0, 300, 240};
  int draws = 0;
  while (loading) {
    const int32_t pages = EpubRender_getPageLength(fixture.render, name.c_str());
    for (int32_t page = 0; page < pages; page += 3) {
      if (EpubRender_draw(fixture.render, name.c_str(), page, dc.get(), &area, nullptr, nullptr)) ++draws;
      POINT point{40, 40};
      EpubObjectInfo info{};
      EpubRender_getObjectInfo(fixture.render, name.c_str(), page, &point, &info, 1);
      EpubSentence sentence{};
      EpubRender_getSentence(fixture.render, name.c_str(), page,
                             EpubRender_getObjectIndex(fixture.render, name.c_str(), page), 0, &sentence);
    }
    EpubRender_getScrapText(fixture.render, name.c_str(), 0, 50);
    EpubRender_search(fixture.render, name.c_str(), nullptr, 0, u"words", nullptr, nullptr);
    dc->clearRecorded();
    passes.fetch_add(1);
    passes.notify_one();
  }
  loader.join();
  EXPECT_GT(draws, 0);
  EXPECT_GT(EpubRender_getPageLength(fixture.render, name.c_str()), 0);
}

}  // namespace
}  // namespace Qorin
