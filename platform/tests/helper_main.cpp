// The second process of the platform layer's cross-process tests.  Each mode
// does one thing another program of the system would do, prints a line when
// it reached the state the test waits for, and where it has to stay in that
// state, waits until its standard input closes (or it is killed).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"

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
  };
  for (const auto& mode : modes)
    if (argc == mode.arguments + 2 && std::strcmp(argv[1], mode.name) == 0) return mode.run(argv + 2);
  std::fprintf(stderr, "platform_test_helper: unknown mode\n");
  return 2;
}
