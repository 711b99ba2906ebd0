// An X server of the test's own; see virtual_display.h.
#include "testing/virtual_display.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lumeno::testing {

VirtualDisplay::VirtualDisplay(const std::string& screen) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  // The pipe's writing end becomes the child's descriptor 3 (a duplicate
  // is never closed on exec, whatever flags the original carries).
  const char* argv[] = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", screen.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
  if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  // Xvfb writes the display number, then a line end, once it accepts
  // connections; it ends itself when it cannot write both, so the pipe
  // stays open until the whole line is read.
  std::string number;
  char character = 0;
  while (pid_ > 0 && number.size() < 16 && read(pipeEnds[0], &character, 1) == 1 && character != '\n')
    number += character;
  close(pipeEnds[0]);
  if (character == '\n' && !number.empty()) display_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace lumeno::testing
