// `Launcher`: how the shelf opens a book in the reader `Lumeno` or the
// audio-book player `Sonaro`, each a program of its own started with a
// command line naming the book file or its address.  The main window owns
// one; it finds the install folder once and makes sure the standard book
// folders exist.  The starts and the quoting of the book's path or address
// are those of programs/common/launch.
#pragma once

#include <string>
#include <string_view>

namespace lumeno::shelfapp {

class Launcher {
 public:
  Launcher();

  bool startReaderWithFile(std::u16string_view path) const;
  // Closes a running player first and waits until it has ended.
  bool startAudioBookWithFile(std::u16string_view path) const;
  bool startReaderWithOpen(std::u16string_view address) const;
  bool startAudioBookWithOpen(std::u16string_view address) const;

  const std::u16string& installFolder() const { return installFolder_; }
  const std::u16string& bookBaseFolder() const { return bookBaseFolder_; }
  const std::u16string& defaultShelfFolder() const { return defaultShelfFolder_; }
  const std::u16string& audioBookFolder() const { return audioBookFolder_; }

 private:
  void findInstallFolder();
  void findBookFolders();

  std::u16string installFolder_;
  std::u16string bookBaseFolder_;
  std::u16string defaultShelfFolder_;
  std::u16string audioBookFolder_;
};

}  // namespace lumeno::shelfapp
