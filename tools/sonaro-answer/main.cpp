// sonaro-answer [--subtitles LINES] [--pictures LINES] [--watch SECONDS] [--wait SECONDS] [--shots DIR]
//
// How the audio-book player's window holds up while a book with long timing
// lists opens.  Makes an audio book of ten seconds of sound whose subtitle
// list and picture list have the lines given (0, none, by default), in a
// temporary home, and starts Sonaro on it under /usr/bin/time -v, its sound
// going to ALSA's "null" device, driven through its test driver.  Its first
// answer comes once the window runs (the start-up's); from then on, every
// 100 ms for --watch seconds (5 by default) and until the sound has started
// (the position moves) or a message box shows (or --wait seconds, 200 by
// default, have passed), it asks the window a question and times the
// answer.  Prints when the window first answered, when the sound started or
// the message showed, how many answers came after the first and the longest
// and median of them, and the program's peak memory and CPU time.  With
// --shots, the screen of $DISPLAY (ffmpeg's x11grab) at the end, as
// DIR/end.png.
//
// LUMENO_PROGRAM_FOLDER names another build's programs (the figures of an
// earlier release).  Run it on a release build: a sanitizer build's figures
// say little.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "answer_timing/answer_timing.h"
#include "platform/known_folders.h"
#include "test_media.h"
#include "testing/automation_hub.h"
#include "testing/scratch.h"

namespace {

using namespace std::chrono_literals;
using namespace lumeno::answertiming;
using lumeno::testing::AutomationReply;
using lumeno::testing::AutomationSession;

// The window's first answer waits for its start, however long.
constexpr auto kFirstAnswerWait = 600s;
constexpr auto kQuestionPitch = 100ms;

struct Options {
  int subtitles = 0;
  int pictures = 0;
  std::string shots;
  std::chrono::seconds watch{5};
  std::chrono::seconds wait{200};
};

std::optional<Options> readOptions(int argc, char** argv) {
  Options options;
  for (int index = 1; index < argc; ++index) {
    const std::string option = argv[index];
    if (index + 1 >= argc) return std::nullopt;
    const std::string value = argv[++index];
    const long number = std::strtol(value.c_str(), nullptr, 10);
    if (option == "--subtitles" && number >= 0) {
      options.subtitles = int(number);
    } else if (option == "--pictures" && number >= 0) {
      options.pictures = int(number);
    } else if (option == "--shots") {
      options.shots = value;
    } else if (option == "--watch" && number > 0) {
      options.watch = std::chrono::seconds(number);
    } else if (option == "--wait" && number > 0) {
      options.wait = std::chrono::seconds(number);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// The position the window shows ("00:00.00" until the sound has started).
std::string shownPosition(AutomationSession& session, Answers& answers) {
  const AutomationReply reply = answers.ask(session, "get 1008 text");
  return reply.ok ? reply.status : std::string();
}

void screenShot(const Options& options, const char* name) {
  const char* display = std::getenv("DISPLAY");
  if (options.shots.empty() || !display) return;
  const std::string command = "ffmpeg -nostdin -v error -y -f x11grab -i '" + std::string(display) + "' -frames:v 1 '" +
                              options.shots + "/" + name + ".png'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "sonaro-answer: no screen shot %s\n", name);
}

// The book: ten seconds of sound and the timing lists asked for.
std::optional<std::filesystem::path> makeBook(const Options& options, const std::filesystem::path& folder) {
  namespace media = lumeno::audio::testing;
  const auto mp3 = folder / "sound.mp3";
  if (!media::makeSweepMp3(mp3, 10)) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> entries;
  if (options.subtitles > 0) entries.emplace_back("aud/subtitle.xml", media::longSubtitleFile(options.subtitles));
  if (options.pictures > 0) entries.emplace_back("aud/image.xml", media::longImageFile(options.pictures));
  const auto book = folder / "10000099001.baud";
  if (!media::makeAudioBook(book, media::fileBytes(mp3), entries, {{"title", "긴 목록"}})) return std::nullopt;
  return book;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = readOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: sonaro-answer [--subtitles LINES] [--pictures LINES] [--watch SECONDS] [--wait SECONDS] "
                 "[--shots DIR]\n");
    return 2;
  }
  lumeno::testing::TemporaryHome home;
  lumeno::testing::ScratchFolder scratch;
  const auto book = makeBook(*options, scratch.path());
  if (!book) {
    std::fprintf(stderr, "sonaro-answer: cannot make the book (is ffmpeg there?)\n");
    return 1;
  }
  setenv("LUMENO_PCM_DEVICE", "null", 1);
  lumeno::testing::AutomationHub hub;
  setenv("LUMENO_AUTOMATION", hub.socketPath().c_str(), 1);
  const auto report = scratch.path() / "time.txt";
  const auto start = Clock::now();
  const pid_t timed = startTimed(report, lumeno::programFolder() / "Sonaro", {"/file:\"" + book->string() + "\""});
  AutomationSession* session = timed > 0 ? hub.waitForProgram("Sonaro", 60s) : nullptr;
  if (!session) {
    std::fprintf(stderr, "sonaro-answer: Sonaro did not start\n");
    return 1;
  }

  session->command("get 1008 text", std::chrono::duration_cast<std::chrono::milliseconds>(kFirstAnswerWait));
  const double firstAnswer = millisecondsOf(Clock::now() - start) / 1000;
  Answers answers;
  std::optional<std::string> message;
  std::optional<double> playingAfter, messageAfter;
  const auto watched = Clock::now();
  auto next = watched;
  while (Clock::now() - start < options->wait) {
    std::this_thread::sleep_until(next);
    next += kQuestionPitch;
    const std::string position = shownPosition(*session, answers);
    if (!playingAfter && !position.empty() && position != "00:00" && position != "00:00.00")
      playingAfter = millisecondsOf(Clock::now() - start) / 1000;
    if (!message && (message = shownMessage(*session, answers)))
      messageAfter = millisecondsOf(Clock::now() - start) / 1000;
    if ((playingAfter || message) && Clock::now() - watched >= options->watch) break;
  }
  const double shownAfter = millisecondsOf(Clock::now() - start) / 1000;
  screenShot(*options, "end");

  std::printf("first answer after %.1f s\n", firstAnswer);
  if (message) {
    std::printf("message after %.1f s: %s\n", *messageAfter, message->c_str());
    session->command("key .QMessageBox Return");
  }
  if (playingAfter) {
    std::printf("sound started after %.1f s\n", *playingAfter);
  } else if (!message) {
    std::printf("neither sound nor message after %.1f s\n", shownAfter);
  }
  std::printf("answers after the first: %zu, longest %.0f ms, median %.0f ms\n", answers.milliseconds.size(),
              answers.longest(), answers.median());
  session->command("close player");
  if (!waitExit(timed, 30s)) {
    std::fprintf(stderr, "sonaro-answer: Sonaro did not end; stopped\n");
    kill(session->pid(), SIGKILL);
    waitExit(timed, 30s);
  }
  printTimeReport(report);
  return 0;
}
