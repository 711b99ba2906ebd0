// The audio-book engine; see wendle.h.  Playback itself is PcmPlayback's;
// this file opens the book, its companion and its recording, and reads the
// timed lists and pictures from the package.
#include "audio/wendle.h"

#include <utility>

#include "audio/alsa_pcm_sink.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "storebook/book_kinds.h"

namespace lumeno::audio {

namespace {

// The part limits of the Windows path splitter the book paths were made for.
constexpr size_t kFolderLimit = 260 + 3;
// Compared with >=, so the longest base name or extension accepted is 255 characters.
constexpr size_t kNameLimit = 256;

// The result keeps its dot, and only the last dot of the file name counts: "a.b.mp3" gives ".mp3".
// A dot in a folder name is not considered.
std::u16string_view dottedExtension(std::u16string_view path) {
  std::u16string_view name = lastPathSegment(path);
  size_t dot = name.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot);
}

// A companion package beside the book: exact name first, then the same name
// in any letter case.
std::u16string findCompanion(const std::u16string& folder, const std::u16string& name) {
  auto found = findFileIgnoringCase(toNativePath(folder.empty() ? u"." : folder), name);
  return found ? fromNativePath(*found) : std::u16string();
}

// A metadata value; empty when the package or the key is missing.
std::u16string metaOf(BookPackage* package, const std::u16string& key) {
  return bookpackage::readMeta(package, key).value_or(std::u16string());
}

}  // namespace

int BookKindOfPath(std::u16string_view path) {
  const lumeno::BookKind* kind = bookKindOfPath(path);
  return kind ? kind->audioEngineKind : kBookKindNone;
}

// The device name is looked up when the factory runs, not when it is made, so each sink gets the
// default of that moment.
PcmSinkFactory defaultPcmSinkFactory() {
  return [] { return makeAlsaPcmSink(defaultPcmDevice()); };
}

// Cuts the path into folder, base name and extension, which joined again give the whole path. If a
// piece is too long, all three stay empty and only fullPath_ is set; the player's constructor then
// skips the companion search.
CWendle::CWendle(std::u16string_view bookPath) : fullPath_(bookPath) {
  const std::u16string_view name = lastPathSegment(bookPath);
  const std::u16string_view folder = bookPath.substr(0, bookPath.size() - name.size());
  const std::u16string_view extension = dottedExtension(name);
  const std::u16string_view base = name.substr(0, name.size() - extension.size());
  if (folder.size() >= kFolderLimit || base.size() >= kNameLimit || extension.size() >= kNameLimit) return;
  folder_ = folder;
  baseName_ = base;
  extension_ = extension;
}

// The kind of the path decides what is set up. A kBookKindBaud book looks for a companion next to
// it, the purchase form before the rental one, and takes its title and other details from there. A
// kBookKindPaud book uses its base name as title. Other kinds leave canOpen_ false, which makes
// OpenPackage fail.
CWendlePlayer::CWendlePlayer(std::u16string_view bookPath, PcmSinkFactory makeSink)
    : CWendle(bookPath), makeSink_(std::move(makeSink)) {
  bookKind_ = BookKindOfPath(bookPath);
  if (bookKind_ == kBookKindBaud) {
    packagePath_ = bookPath;
    if (!baseName().empty()) {
      for (const Companion companion : {Companion::Purchase, Companion::Rental}) {
        companionPath_ = findCompanion(folder(), baseName() + CompanionExtension(companion));
        if (!companionPath_.empty()) break;
      }
      companionKind_ = companionPath_.empty() ? kBookKindNone : BookKindOfPath(companionPath_);
    }
  } else if (bookKind_ == kBookKindPaud) {
    packagePath_ = bookPath;
    title_ = baseName();
  }
  canOpen_ = bookKind_ == kBookKindBaud || bookKind_ == kBookKindPaud;
  if (!companionPath_.empty()) {
    // The companion is needed only for these four values, so it is held just for this block; the
    // book's own package is opened later by OpenPackage.
    bookpackage::PackageHolder companion(BookPackage_open(companionPath_.c_str()));
    if (companion) {
      title_ = metaOf(companion.get(), u"title");
      author_ = metaOf(companion.get(), u"author");
      publisher_ = metaOf(companion.get(), u"publisher");
      splitName_ = metaOf(companion.get(), u"split_name");
    }
  }
}

CWendlePlayer::~CWendlePlayer() { Close(); }

void CWendlePlayer::SetSpareTexts(std::u16string_view a, std::u16string_view b, std::u16string_view c) {
  spare_[0] = a;
  spare_[1] = b;
  spare_[2] = c;
}

std::u16string CWendlePlayer::GetMeta(std::u16string_view key) const {
  // The same lock is taken by readTimingFile and readEntry, so these reads of the package do not
  // overlap.
  std::lock_guard lock(packageMutex_);
  return metaOf(package_.get(), std::u16string(key));
}

// First step of opening: OpenAudio needs the package and Prepare needs the audio. Calling it again
// while the package is open changes nothing and returns true.
bool CWendlePlayer::OpenPackage() {
  if (package_) return true;
  if (!canOpen_) return false;
  package_.reset(BookPackage_open(packagePath_.c_str()));
  return package_ != nullptr;
}

// The recording is found by the book file's own base name, so "novel.baud" must hold
// "aud/novel.mp3". Repeated calls after success return true without decoding anew.
bool CWendlePlayer::OpenAudio() {
  if (audioOpen_) return true;
  if (!package_ || decoder_) return false;
  const std::u16string entryName = u"aud/" + baseName() + u".mp3";
  // Asked before the read, so an oversized recording gets its own error code and is never loaded
  // here.
  if (bookpackage::entryTooLarge(package_.get(), entryName)) {
    errorCode_ = kErrorSoundTooLarge;
    return false;
  }
  auto bytes = bookpackage::readEntry(package_.get(), entryName);
  if (!bytes || bytes->empty()) return false;
  // The bytes stay the package's; the decoder reads them until Close.
  decoder_ = FFmpeg_create(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  if (!decoder_) return false;
  audioOpen_ =
      FFmpeg_findFormat(decoder_) == 1 && FFmpeg_setResample(decoder_, kSampleRate, kBitsPerSample, kChannels) == 1;
  if (!audioOpen_) {
    // Releasing the decoder keeps decoder_ from standing for a recording that cannot be played,
    // since Play, Pause and Seek test only that pointer.
    FFmpeg_free(&decoder_);
    return false;
  }
  durationMs_ = FFmpeg_getDuration(decoder_);
  return true;
}

int CWendlePlayer::GetCodec() const { return audioOpen_ ? FFmpeg_getCodec(decoder_) : 0; }

double CWendlePlayer::GetTimebase() const { return audioOpen_ ? FFmpeg_getTimebase(decoder_) : 0; }

const CImg& CWendlePlayer::GetImageList() {
  if (!imageListLoaded_) {
    // Set before the read, so a missing or refused file is tried once and the list then stays
    // empty. The reference returned is to the member, which Close empties.
    imageListLoaded_ = true;
    if (auto bytes = readTimingFile(u"aud/image.xml"))
      ParseImageXml(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), imageList_, &listsStop_);
  }
  return imageList_;
}

const CSubtitle& CWendlePlayer::GetSubtitleList() {
  if (!subtitleListLoaded_) {
    // Loaded once on first use, in the same way as the image list.
    subtitleListLoaded_ = true;
    if (auto bytes = readTimingFile(u"aud/subtitle.xml"))
      ParseSubtitleXml(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), subtitleList_, &listsStop_);
  }
  return subtitleList_;
}

// The view returned points at bytes the package owns, so it must be used before Close releases the
// package.
std::optional<std::string_view> CWendlePlayer::readTimingFile(const std::u16string& name) {
  std::lock_guard lock(packageMutex_);
  if (listsStop_) return std::nullopt;
  const std::optional<uint64_t> size = bookpackage::entrySize(package_.get(), name);
  // A file of exactly the limit is accepted. When the size is unknown the check is passed over and
  // the read below decides the result.
  if (size && *size > kTimingFileLimit) {
    timingFileRefused_ = true;
    errorCode_ = kErrorTimingFileTooLarge;
    return std::nullopt;
  }
  return bookpackage::readEntry(package_.get(), name);
}

bool CWendlePlayer::readEntry(std::u16string_view name, std::vector<uint8_t>& bytes) const {
  std::lock_guard lock(packageMutex_);
  auto entry = bookpackage::readEntry(package_.get(), std::u16string(name));
  if (!entry) return false;
  // Copied while the lock is held, so the caller's bytes do not depend on the package staying
  // open. On failure the vector is left as it was.
  bytes.assign(entry->begin(), entry->end());
  return true;
}

bool CWendlePlayer::ReadCoverImage(std::vector<uint8_t>& bytes) const {
  return readEntry(u"aud/" + baseName() + u".jpg", bytes);
}

bool CWendlePlayer::ReadImage(std::u16string_view href, std::vector<uint8_t>& bytes) const {
  return readEntry(u"aud/" + std::u16string(href), bytes);
}

bool CWendlePlayer::Prepare() {
  // Without a recording there is nothing to play; the device stays closed.
  if (!audioOpen_) return false;
  // A new sink is made on each call, so Prepare can be tried again after a failure, for instance
  // once a device has appeared.
  if (playback_.prepare(decoder_, durationMs_, makeSink_ ? makeSink_() : nullptr)) return true;
  errorCode_ = kErrorSoundDevice;
  return false;
}

void CWendlePlayer::Play() {
  // decoder_ is null until OpenAudio succeeds, so Play, Pause and Seek do nothing before then.
  if (decoder_) playback_.play();
}

void CWendlePlayer::Pause() {
  if (decoder_) playback_.pause();
}

void CWendlePlayer::Seek(int positionMs) {
  if (decoder_) playback_.seek(positionMs);
}

// The order matters: playback reads from the decoder, and the decoder reads the package's bytes,
// so each is shut down before what it depends on. The destructor calls this too, so it can run a
// second time after an explicit Close.
void CWendlePlayer::Close() {
  imageList_.clear();
  subtitleList_.clear();
  playback_.close();
  FFmpeg_free(&decoder_);
  audioOpen_ = false;
  package_.reset();
}

}  // namespace lumeno::audio
