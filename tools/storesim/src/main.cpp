// storesim: the store simulator as a program.
//
//   storesim --fixtures DIR --port N [--tls] [--log FILE] [--cert-dir DIR]
//            [--fault NAME[:ROUTE][=VALUE][*COUNT]]...
//
// Prints the address it serves on as its first line ("http://127.0.0.1:PORT";
// with --port 0 the port is the one chosen), with --tls a second line
// "certificate PATH" naming the certificate to trust, and then serves until
// SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "simulator.h"

namespace {

int usage(const char* message) {
  std::cerr << "storesim: " << message << "\n"
            << "usage: storesim --fixtures DIR --port N [--tls] [--log FILE] [--cert-dir DIR]"
               " [--fault NAME[:ROUTE][=VALUE][*COUNT]]...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  lumeno::storesim::SimulatorOptions options;
  bool portGiven = false;
  for (int index = 1; index < argc; ++index) {
    const std::string option = argv[index];
    const bool hasValue = index + 1 < argc;
    if (option == "--tls") {
      options.tls = true;
    } else if (!hasValue) {
      return usage(("unknown option or missing value: " + option).c_str());
    } else if (option == "--fixtures") {
      options.fixtures = argv[++index];
    } else if (option == "--port") {
      const std::string text = argv[++index];
      char* end = nullptr;
      const long port = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || port < 0 || port > 65535)
        return usage("the port is not a number from 0 to 65535");
      options.port = int(port);
      portGiven = true;
    } else if (option == "--log") {
      options.logFile = argv[++index];
    } else if (option == "--cert-dir") {
      options.certificateFolder = argv[++index];
    } else if (option == "--fault") {
      const auto setting = lumeno::storesim::parseFaultSetting(argv[++index]);
      if (!setting) return usage((std::string("bad fault switch: ") + argv[index]).c_str());
      options.faults.push_back(*setting);
    } else {
      return usage(("unknown option: " + option).c_str());
    }
  }
  if (options.fixtures.empty() || !portGiven) return usage("--fixtures and --port are required");

  // Signals are taken by sigwait below, so every server thread inherits the
  // blocked mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  try {
    lumeno::storesim::StoreSimulator simulator(options);
    if (!simulator.start()) {
      std::cerr << "storesim: cannot listen on 127.0.0.1 port " << options.port << "\n";
      return 1;
    }
    std::cout << simulator.address() << "\n";
    if (options.tls) std::cout << "certificate " << simulator.certificateFile().string() << "\n";
    std::cout.flush();
    int received = 0;
    sigwait(&signals, &received);
    simulator.stop();
  } catch (const std::exception& error) {
    std::cerr << "storesim: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
