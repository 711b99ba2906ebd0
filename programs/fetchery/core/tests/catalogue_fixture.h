// The store the bulk downloader's tests talk to: the store simulator over
// HTTPS with a catalogue of seven tabs ("전자책", two device tabs that are
// not the last ones, "연재", "대여", "오디오북", "선물함"), the book files of
// their products named as the store names them, and one book on sale for a
// free ticket; inside a temporary HOME whose catalogue host setting points
// at it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace lumeno::fetchery::tests {

// Deterministic bytes of the named book file of the fixture.
std::string bookBytes(const std::string& fileName);

class CatalogueStore {
 public:
  explicit CatalogueStore(std::vector<std::string> faults = {});
  ~CatalogueStore();

  testing::StoreSimulatorProcess& simulator() { return simulator_; }
  // Buys the book on sale with a free ticket; it then comes first in the
  // first tab's list.
  bool buyNewBook();
  // Points the catalogue host setting at the simulator, in the HOME in
  // force now (a test that makes another temporary HOME calls it again).
  void applySettings();
  // The documents folder of the HOME in force.
  std::filesystem::path documents() const;

 private:
  testing::TemporaryHome home_;
  testing::ScratchFolder fixture_;
  testing::StoreSimulatorProcess simulator_;
};

// The program folder of the build (the device library's stand-in lies there).
std::u16string buildProgramFolder();
// Makes `folder` the stand-in device library's one connected device.
void connectDevice(const std::filesystem::path& folder);

}  // namespace lumeno::fetchery::tests
