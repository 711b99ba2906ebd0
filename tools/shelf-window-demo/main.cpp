// shelf-window-demo OUT.png
//
// Starts the store simulator in a temporary home, points the store settings
// at it and runs the shelf program VantiroShelf offscreen with a store list
// address of the simulator's first member, as the link handler would hand
// it over: the shelf makes its library (the first start's migration finds
// no old books), merges the list's books into it and writes its main window
// with the library to OUT.png.  The exit status is the shelf's.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/known_folders.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"

extern char** environ;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shelf-window-demo OUT.png\n");
    return 2;
  }
  lumeno::testing::TemporaryHome home;
  lumeno::testing::StoreSimulatorOptions options;
  options.tls = true;
  lumeno::testing::StoreSimulatorProcess store(options);
  setenv("LUMENO_CA_FILE", store.certificateFile().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  for (const char16_t* name : {u"XmlHost", u"BookImageHost", u"SerialImageHost", u"WebHost"}) {
    lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", name,
                               lumeno::RegistryValue::string(lumeno::utf8ToUtf16(store.host())));
  }
  std::printf("store simulator: %s\ntemporary home: %s\n", store.address().c_str(), home.path().c_str());

  const std::string program = (lumeno::programFolder() / "VantiroShelf").string();
  std::vector<std::string> arguments = {program, "/vantiroshelf",
                                        "/url:http://" + store.host() + "/xml/shelvane_list.asp?member_num=1000001",
                                        std::string("/screenshot:") + argv[1]};
  std::vector<char*> argvOut;
  for (auto& argument : arguments) argvOut.push_back(argument.data());
  argvOut.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argvOut.data(), environ) != 0) {
    std::fprintf(stderr, "shelf-window-demo: cannot start %s\n", program.c_str());
    return 1;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  std::printf("the shelf's requests: %zu list, %zu login\n", store.requestsOf("shelf.list").size(),
              store.requestsOf("shelf.login").size());
  return code;
}
