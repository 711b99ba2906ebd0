// The second process of the platform layer's cross-process tests.  Each mode
// does one thing another program of the system would do, prints a line when
// it reached the state the test waits for, and where it has to stay in that
// state, waits until its standard input closes (or it is killed).
#include <unistd.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/window_message_server.h"

using namespace lumeno;

namespace {

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

void waitForInputToClose() {
  char byte;
  while (read(0, &byte, 1) > 0) {
  }
}

// hold-mutex NAME: takes the named mutex and keeps it.
int holdMutex(char** argv) {
  NamedMutex mutex(utf8ToUtf16(argv[0]));
  mutex.lock();
  say("locked");
  waitForInputToClose();
  mutex.unlock();
  return 0;
}

// single-instance NAME: tries to become the single instance and stays.
int singleInstance(char** argv) {
  auto instance = SingleInstance::acquire(utf8ToUtf16(argv[0]));
  say(instance ? "held" : "refused");
  waitForInputToClose();
  return 0;
}

// count-under-mutex NAME FILE N: N times, under the mutex, reads the number
// in FILE and writes it back plus one.  Without exclusion, increments get lost.
int countUnderMutex(char** argv) {
  NamedMutex mutex(utf8ToUtf16(argv[0]));
  for (int i = 0, n = std::atoi(argv[2]); i < n; ++i) {
    std::lock_guard guard(mutex);
    long count = 0;
    std::ifstream(argv[1]) >> count;
    std::ofstream(argv[1], std::ios::trunc) << count + 1;
  }
  say("done");
  return 0;
}

// registry-writes TAG N: N values "TAG-i" = "value TAG i" under one key.
int registryWrites(char** argv) {
  const std::u16string tag = utf8ToUtf16(argv[0]);
  for (int i = 0, n = std::atoi(argv[1]); i < n; ++i) {
    const std::u16string index = utf8ToUtf16(std::to_string(i));
    if (!writeRegistryValue(RegistryRoot::CurrentUser, u"Software\\Lumeno\\Test", tag + u"-" + index,
                            RegistryValue::string(u"value " + tag + u" " + index)))
      return 1;
  }
  say("done");
  return 0;
}

// echo-argv ARGUMENTS...: writes its arguments, one a line, and then its
// working folder into "argv.txt" in the working folder (whole or not at all).
int echoArgv(char** argv) {
  {
    std::ofstream out("argv.txt.part");
    for (char** argument = argv; *argument; ++argument) out << *argument << "\n";
    out << "cwd=" << std::filesystem::current_path().string() << "\n";
  }
  std::filesystem::rename("argv.txt.part", "argv.txt");
  return 0;
}

// serve CAPTION: receives messages for the caption and prints each as
// "<id> <payload>", replying id * 10; a close message ends the program.
int serve(char** argv) {
  Event closed(true, false);
  WindowMessageServer server(utf8ToUtf16(argv[0]), [&](WindowMessage id, std::string_view payload) {
    std::printf("%u %.*s\n", unsigned(id), int(payload.size()), payload.data());
    std::fflush(stdout);
    if (id == WindowMessage::Close) closed.set();
    return uint32_t(id) * 10;
  });
  say(server.listening() ? "listening" : "refused");
  if (server.listening()) closed.wait();
  return 0;
}

// silent-server CAPTION: owns the caption's socket but never reads from it.
int silentServer(char** argv) {
  auto claim = WindowCaptionClaim::acquire(utf8ToUtf16(argv[0]));
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (!claim) return 1;
  claim->socketPath().string().copy(address.sun_path, sizeof address.sun_path - 1);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) return 1;
  say("listening");
  waitForInputToClose();
  close(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  struct Mode {
    const char* name;
    int arguments;
    int (*run)(char**);
  } modes[] = {
      {"hold-mutex", 1, holdMutex},
      {"single-instance", 1, singleInstance},
      {"count-under-mutex", 3, countUnderMutex},
      {"registry-writes", 2, registryWrites},
      {"echo-argv", -1, echoArgv},
      {"serve", 1, serve},
      {"silent-server", 1, silentServer},
  };
  for (const auto& mode : modes)
    if (argc >= 2 && (mode.arguments < 0 || argc == mode.arguments + 2) && std::strcmp(argv[1], mode.name) == 0)
      return mode.run(argv + 2);
  std::fprintf(stderr, "platform_test_helper: unknown mode\n");
  return 2;
}
