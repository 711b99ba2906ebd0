// The audio-book engine: `CWendle` is the interface the player window talks
// to, `CWendlePlayer` its implementation.  It opens a book file as a book
// package, reads the book's metadata (from a companion package beside a
// ".baud" book), decodes the recording "aud/<base name>.mp3" and plays it
// through a PcmSink, and hands out the timed image and subtitle lists and
// the pictures of the same package.
//
// Calling order: construct with the book path; CanOpen, OpenPackage;
// OpenAudio; SetNotify, the lists; Prepare; then Play, Pause, Seek,
// SetVolume and the readers in any order from the same thread; Close (or
// the destructor).  The notification runs on the engine's play thread.
// The lists may instead be read on one other thread (a long list takes a
// while to read) while that thread goes on with the rest; the package's
// readers take turns, and the lists are the caller's to use once that
// thread has ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/ffmpeg_wrap.h"
#include "audio/pcm_playback.h"
#include "audio/pcm_sink.h"
#include "audio/timing_lists.h"
#include "bookpackage/book_package.h"

namespace lumeno::audio {

// The engine's book kinds, by extension in the kind table
// (storebook/book_kinds.h); only ".baud" and ".paud" play.
enum BookKind : int {
  kBookKindNone = 0,
  kBookKindHsc = 1,
  kBookKindHul = 2,
  kBookKindEpb = 3,
  kBookKindEpp = 4,
  kBookKindBpub = 5,
  kBookKindPpub = 6,
  kBookKindKpub = 7,
  kBookKindBpdf = 8,
  kBookKindPpdf = 9,
  kBookKindBaud = 10,
  kBookKindPaud = 11,
};

// The kind of a path's extension (from its last dot), ignoring case.
int BookKindOfPath(std::u16string_view path);

// errorCode after a sound device that could not be opened.
inline constexpr int kErrorSoundDevice = 4097;
// errorCode after OpenAudio refused a recording larger than a package entry
// may be (so, unread).
inline constexpr int kErrorSoundTooLarge = 4098;
// errorCode after a timing file over kTimingFileLimit, whose list stays
// empty.
inline constexpr int kErrorTimingFileTooLarge = 4099;

// Makes the sink a prepared engine plays through.
using PcmSinkFactory = std::function<std::unique_ptr<PcmSink>()>;
// The ALSA device named by defaultPcmDevice().
PcmSinkFactory defaultPcmSinkFactory();

class CWendle {
 public:
  // Splits the path into folder (ending with its separator), base name and
  // extension (with its dot); a path whose parts are longer than a Windows
  // path allows leaves them all empty.
  explicit CWendle(std::u16string_view bookPath);
  virtual ~CWendle() = default;

  virtual int GetBookKind() const = 0;
  virtual void SetSpareTexts(std::u16string_view a, std::u16string_view b, std::u16string_view c) = 0;
  virtual std::u16string GetSpareText1() const = 0;
  virtual std::u16string GetSpareText2() const = 0;
  virtual std::u16string GetSpareText3() const = 0;
  virtual void SetTitle(std::u16string_view text) = 0;
  virtual std::u16string GetTitle() const = 0;
  virtual void SetAuthor(std::u16string_view text) = 0;
  virtual std::u16string GetAuthor() const = 0;
  virtual void SetPublisher(std::u16string_view text) = 0;
  virtual std::u16string GetPublisher() const = 0;
  virtual void SetSplitName(std::u16string_view text) = 0;
  virtual std::u16string GetSplitName() const = 0;
  virtual std::u16string GetMeta(std::u16string_view key) const = 0;
  // The kind of the companion found beside a ".baud" book (kBookKindHsc or
  // kBookKindHul); kBookKindNone without one.
  virtual int GetCompanionKind() const = 0;
  virtual int GetErrorCode() const = 0;
  virtual bool IsPackageOpen() const = 0;
  virtual bool CanOpen() const = 0;
  virtual bool OpenPackage() = 0;
  virtual bool IsAudioOpen() const = 0;
  virtual bool OpenAudio() = 0;
  virtual int GetCodec() const = 0;
  virtual int GetDuration() const = 0;
  virtual double GetTimebase() const = 0;
  virtual const CVib& GetVibList() const = 0;
  virtual int GetPosition() const = 0;
  virtual const CImg& GetImageList() = 0;
  virtual bool ReadCoverImage(std::vector<uint8_t>& bytes) const = 0;
  virtual bool ReadImage(std::u16string_view href, std::vector<uint8_t>& bytes) const = 0;
  virtual const CSubtitle& GetSubtitleList() = 0;
  // Opens the sound device; called again after it failed, it tries once
  // more (a device may have come since).
  virtual bool Prepare() = 0;
  // Why the sound device is not open, one line for the log; empty when it
  // is.
  virtual std::string GetDeviceFailure() const = 0;
  virtual void SetNotify(PlaybackNotify notify, void* user) = 0;
  virtual bool Reserved1() { return false; }
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void Seek(int positionMs) = 0;
  virtual uint32_t GetVolume() const = 0;
  virtual void SetVolume(uint32_t volume) = 0;
  virtual void Close() = 0;
  virtual void Reserved2() {}
  // Makes a reading of the lists on another thread give up at once (the
  // lists it had not finished stay empty), so that a window closing meanwhile
  // need not wait for a long list.
  virtual void StopReadingLists() {}
  // Whether a timing file was refused for its size: its own fact, which a
  // later error (a missing sound device) does not hide as it does the error
  // code.
  virtual bool TimingFileRefused() const { return false; }

  const std::u16string& fullPath() const { return fullPath_; }
  const std::u16string& folder() const { return folder_; }
  const std::u16string& baseName() const { return baseName_; }
  const std::u16string& extension() const { return extension_; }

 private:
  std::u16string fullPath_;
  std::u16string folder_;
  std::u16string baseName_;
  std::u16string extension_;
};

class CWendlePlayer final : public CWendle {
 public:
  explicit CWendlePlayer(std::u16string_view bookPath, PcmSinkFactory makeSink = defaultPcmSinkFactory());
  ~CWendlePlayer() override;

  int GetBookKind() const override { return bookKind_; }
  void SetSpareTexts(std::u16string_view a, std::u16string_view b, std::u16string_view c) override;
  std::u16string GetSpareText1() const override { return spare_[0]; }
  std::u16string GetSpareText2() const override { return spare_[1]; }
  std::u16string GetSpareText3() const override { return spare_[2]; }
  void SetTitle(std::u16string_view text) override { title_ = text; }
  std::u16string GetTitle() const override { return title_; }
  void SetAuthor(std::u16string_view text) override { author_ = text; }
  std::u16string GetAuthor() const override { return author_; }
  void SetPublisher(std::u16string_view text) override { publisher_ = text; }
  std::u16string GetPublisher() const override { return publisher_; }
  void SetSplitName(std::u16string_view text) override { splitName_ = text; }
  std::u16string GetSplitName() const override { return splitName_; }
  std::u16string GetMeta(std::u16string_view key) const override;
  int GetCompanionKind() const override { return companionKind_; }
  int GetErrorCode() const override { return errorCode_; }
  bool IsPackageOpen() const override { return package_ != nullptr; }
  bool CanOpen() const override { return canOpen_; }
  bool OpenPackage() override;
  bool IsAudioOpen() const override { return audioOpen_; }
  bool OpenAudio() override;
  int GetCodec() const override;
  int GetDuration() const override { return audioOpen_ ? durationMs_ : 0; }
  double GetTimebase() const override;
  const CVib& GetVibList() const override { return vibList_; }
  int GetPosition() const override { return playback_.position(); }
  const CImg& GetImageList() override;
  bool ReadCoverImage(std::vector<uint8_t>& bytes) const override;
  bool ReadImage(std::u16string_view href, std::vector<uint8_t>& bytes) const override;
  const CSubtitle& GetSubtitleList() override;
  bool Prepare() override;
  std::string GetDeviceFailure() const override { return playback_.deviceFailure(); }
  void SetNotify(PlaybackNotify notify, void* user) override { playback_.setNotify(notify, user); }
  void Play() override;
  void Pause() override;
  void Seek(int positionMs) override;
  uint32_t GetVolume() const override { return playback_.getVolume(); }
  void SetVolume(uint32_t volume) override { playback_.setVolume(volume); }
  void Close() override;
  void StopReadingLists() override { listsStop_ = true; }
  bool TimingFileRefused() const override { return timingFileRefused_; }

  const std::u16string& companionPath() const { return companionPath_; }
  int state() const { return playback_.state(); }

 private:
  bool readEntry(std::u16string_view name, std::vector<uint8_t>& bytes) const;
  // The bytes of a timing file; none when it is missing, and none with
  // errorCode set when it is over kTimingFileLimit.
  std::optional<std::string_view> readTimingFile(const std::u16string& name);

  PcmSinkFactory makeSink_;
  std::u16string spare_[3];
  std::u16string title_, author_, publisher_, splitName_;
  bookpackage::PackageHolder package_;
  // Held by every read of the package once it is open.
  mutable std::mutex packageMutex_;
  std::atomic<int> errorCode_ = 0;
  std::atomic<bool> listsStop_ = false;
  std::atomic<bool> timingFileRefused_ = false;
  bool canOpen_ = false;
  FFmpegDecoder* decoder_ = nullptr;
  bool audioOpen_ = false;
  int durationMs_ = 0;
  CVib vibList_;
  bool imageListLoaded_ = false;
  CImg imageList_;
  bool subtitleListLoaded_ = false;
  CSubtitle subtitleList_;
  int bookKind_ = kBookKindNone;
  std::u16string companionPath_;
  std::u16string packagePath_;
  int companionKind_ = 0;
  // Last, so it stops its threads before anything above is released.
  PcmPlayback playback_;
};

}  // namespace lumeno::audio
