// `Launcher`: how the shelf opens a book in the reader `Lumeno` or the
// audio-book player `Sonaro`, each a program of its own started with a
// command line naming the book file or its address.  The main window owns
// one; it finds the install folder once and makes sure the standard book
// folders exist.
//
// Values go into the command line between double quotes and the programs
// are started without a shell, one argument per key, so a value holding a
// double quote (which could end the value and add keys of its own) is
// refused instead.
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

  // The command line a start builds: `/key:"value"`; empty when the value
  // is empty or holds a double quote.
  static std::u16string commandLine(std::u16string_view key, std::u16string_view value);

 private:
  void findInstallFolder();
  void findBookFolders();
  bool start(std::u16string_view program, std::u16string_view key, std::u16string_view value, bool player) const;

  std::u16string installFolder_;
  std::u16string bookBaseFolder_;
  std::u16string defaultShelfFolder_;
  std::u16string audioBookFolder_;
};

}  // namespace lumeno::shelfapp
