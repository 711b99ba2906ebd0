// The bulk downloader's folders and the players it starts: the program
// folder (where the reader and the audio-book player lie), the user's book
// root "<documents>/Book" with its default shelf folder "기본책꽂이" and its
// audio-book folder "오디오북" (made when missing), and the start of the
// reader or the audio-book player on a book file.
#pragma once

#include <string>

namespace lumeno::fetchery {

class DownloaderPaths {
 public:
  // The program folder, and the book folders under the documents folder.
  DownloaderPaths();

  const std::u16string& installFolder() const { return installFolder_; }
  const std::u16string& bookRoot() const { return bookRoot_; }
  const std::u16string& shelfFolder() const { return shelfFolder_; }
  const std::u16string& audioBookFolder() const { return audioBookFolder_; }

  // Starts the reader (or the audio-book player, after a running one was
  // asked to close and let go of its lock) with /file:"path"; false for an
  // empty path or install folder, a path holding a double quote (it could
  // not be quoted), or a failed start.
  bool openBook(const std::u16string& path) const;
  bool openAudioBook(const std::u16string& path) const;

 private:
  std::u16string installFolder_;
  std::u16string bookRoot_;
  std::u16string shelfFolder_;
  std::u16string audioBookFolder_;
};

}  // namespace lumeno::fetchery
