/*
 * Builds the books, the recording host and the wait loop that the player tests run on. The
 * constructor packs one generated sweep with the same pictures and subtitles into each volume,
 * then writes its companion. The host's callbacks write what the window asks for into
 * RecordedHost, where tests read it back. ensureApplication has to run before a widget is made.
 */
#include "player_fixture.h"

#include <QApplication>
#include <QWidget>
#include <QThread>
#include <chrono>

#include "bookpackage/package_writer.h"
#include "platform/image_codec.h"
#include "platform/paths.h"
#include "progress_bar.h"
#include "test_media.h"

namespace lumeno::sonaro::testing {

namespace fs = std::filesystem;

namespace {

std::string pngOf(uint32_t argb, int width, int height) {
  auto bitmap = Bitmap::create(width, height);
  bitmap->fill(argb);
  return encodePng(*bitmap).value_or("");
}

}  // namespace

// The callbacks hold this object's address, so it must outlive the returned host and must not
// move. Each new sink appends its device, which is why playUntil drives devices.back().
PlayerHost RecordedHost::host() {
  PlayerHost host;
  host.showMessage = [this](const QString& title, const QString& text) { messages.emplace_back(title, text); };
  host.makeSink = [this] {
    auto device = std::make_shared<audio::testing::FakeDevice>();
    devices.push_back(device);
    return audio::testing::makeFakePcmSink(device);
  };
  host.openShelf = [this] { ++shelfRequests; };
  host.ended = [this](int code) { exitCodes.push_back(code); };
  return host;
}

// home_ is declared before the two paths derived from it, so it is ready when they are
// initialised.
PlayerFixture::PlayerFixture() : books_(home_.path() / "books"), sweep_(home_.path() / "sweep.mp3") {
  fs::create_directories(books_);
  if (!audio::testing::makeSweepMp3(sweep_, 1.6)) throw std::runtime_error("ffmpeg cannot make the test sweep");
  const std::string sound = audio::testing::fileBytes(sweep_);
  const std::string imageXml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><image>"
      "<item start=\"00:00.50\" href=\"page1.png\"/><item start=\"00:01.00\" href=\"page2.png\"/></image>";
  // No subtitle covers 0.70 to 0.80 s, and the last ends 0.1 s before the 1.6 s sweep does.
  const std::string subtitleXml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><subtitle>"
      "<item start=\"0\" end=\"00:00.70\"><![CDATA[첫째 자막: 언덕 위의 집]]></item>"
      "<item start=\"00:00.80\" end=\"00:01.50\"><![CDATA[둘째 자막: 끝까지 이어지는 꽤 긴 문장이 두 줄로 나뉩니다]]></item>"
      "</subtitle>";
  for (int number = 1; number <= 3; ++number) {
    const std::string base = "1000009900" + std::to_string(number);
    const bool ok =
        audio::testing::makeAudioBook(books_ / (base + ".baud"), sound,
                                      {{"aud/" + base + ".jpg", pngOf(0xFF3050A0u, 240, 320)},
                                       {"aud/page1.png", pngOf(0xFFD2B48Cu, 320, 240)},
                                       {"aud/page2.png", pngOf(0xFF3C8C3Cu, 320, 240)},
                                       {"aud/image.xml", imageXml},
                                       {"aud/subtitle.xml", subtitleXml}}) &&
        bookpackage::writeBookPackage(books_ / (base + ".hsc"), {},
                                      {{"title", "루메노 오디오북 시험"}, {"split_name", std::to_string(number) + "권"}},
                                      nullptr);
    if (!ok) throw std::runtime_error("cannot write the test books");
  }
}

std::u16string PlayerFixture::volume(int number) const {
  return fromNativePath(books_ / ("1000009900" + std::to_string(number) + ".baud"));
}

// The lambda runs on the first call only. argc and argv are static because QApplication keeps
// references to them for its whole life.
void ensureApplication() {
  static QApplication* application = [] {
    // The 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "sonaro_window_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  (void)application;
}

void saveScreenshot(QWidget& widget, const std::string& name) {
  const char* scratch = std::getenv("LUMENO_TEST_SCRATCH");
  const fs::path folder = fs::path(scratch ? scratch : "/tmp") / "sonaro-screens";
  std::error_code error;
  fs::create_directories(folder, error);
  widget.grab().save(QString::fromStdString((folder / (name + ".png")).string()));
}

// With no engine, or while busy, there is nothing to compare, so it answers true and a wait on it
// ends at once.
bool positionShown(CMainDlg& window) {
  return !window.engine() || window.busy() || window.seekBar()->GetPos() == window.engine()->GetPosition();
}

// Tests ready before the deadline, so a condition that already holds succeeds even with a zero
// guard. The clock is not read while ready runs, so playUntil's inner 2 s wait can carry the total
// past guard.
bool pumpEventsUntil(const std::function<bool()>& ready, std::chrono::milliseconds guard) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

}  // namespace lumeno::sonaro::testing
