// PNG encoding of a surface: un-premultiplies into RGBA rows and hands them
// to the C encoder (opaque pixels go as they are); files are written through
// a temporary name.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "image_codecs_c.h"
#include "platform/image_codec.h"

namespace lumeno {

namespace {

int appendBytes(void* context, const uint8_t* bytes, size_t size) noexcept {
  try {
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), size);
    return 1;
  } catch (...) {
    return 0;
  }
}

// The encoder's bytes go out to a file as they come, through a buffer of
// their own: no whole PNG is held in memory beside the picture it shows.
class FileSink {
 public:
  explicit FileSink(const std::filesystem::path& file)
      : fd_(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {}
  ~FileSink() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  bool opened() const { return fd_ >= 0; }

  static int write(void* context, const uint8_t* bytes, size_t size) noexcept {
    auto& sink = *static_cast<FileSink*>(context);
    while (size > 0) {
      if (sink.used_ == kBufferBytes && !sink.flush()) return 0;
      const size_t taken = std::min(size, kBufferBytes - sink.used_);
      std::memcpy(sink.buffer_.get() + sink.used_, bytes, taken);
      sink.used_ += taken;
      bytes += taken;
      size -= taken;
    }
    return 1;
  }

  // Writes what is buffered and closes the file; false when any write failed.
  bool finish() {
    const bool written = flush();
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return written && closed;
  }

 private:
  static constexpr size_t kBufferBytes = 64 << 10;

  bool flush() {
    const uint8_t* next = buffer_.get();
    while (used_ > 0) {
      const ssize_t written = ::write(fd_, next, used_);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      next += written;
      used_ -= size_t(written);
    }
    return true;
  }

  int fd_;
  std::unique_ptr<uint8_t[]> buffer_{new uint8_t[kBufferBytes]};
  size_t used_ = 0;
};

// Runs `encode` with a sink writing into "<path>.part", then renames that
// over `path`; on any failure the temporary is removed and `path` stays as
// it was.
template <class Encode>
bool writeThroughTemporary(const std::filesystem::path& path, Encode encode) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  bool written = false;
  {
    FileSink sink(temporary);
    written = sink.opened() && encode(&FileSink::write, &sink) && sink.finish();
  }
  std::error_code error;
  if (written) {
    std::filesystem::rename(temporary, path, error);
    if (!error) return true;
  }
  std::filesystem::remove(temporary, error);
  return false;
}

std::vector<uint8_t> straightRgba(const Bitmap& bitmap) {
  std::vector<uint8_t> rgba(size_t(bitmap.width()) * size_t(bitmap.height()) * 4);
  const uint32_t* pixel = bitmap.bits();
  for (size_t i = 0; i < rgba.size() / 4; ++i) {
    const uint32_t a = pixel[i] >> 24;
    const auto straight = [a](uint32_t channel) {
      return uint8_t(a == 0 ? 0 : std::min(255u, (channel * 255 + a / 2) / a));
    };
    rgba[i * 4] = straight((pixel[i] >> 16) & 0xFF);
    rgba[i * 4 + 1] = straight((pixel[i] >> 8) & 0xFF);
    rgba[i * 4 + 2] = straight(pixel[i] & 0xFF);
    rgba[i * 4 + 3] = uint8_t(a);
  }
  return rgba;
}

}  // namespace

std::optional<std::string> encodePng(const Bitmap& bitmap) {
  const std::vector<uint8_t> rgba = straightRgba(bitmap);
  std::string png;
  if (!lumeno_png_encode(rgba.data(), bitmap.width(), bitmap.height(), appendBytes, &png)) return std::nullopt;
  return png;
}

bool writePng(const Bitmap& bitmap, const std::filesystem::path& path) {
  const std::vector<uint8_t> rgba = straightRgba(bitmap);
  return writeThroughTemporary(path, [&](lumeno_write_bytes write, void* sink) {
    return lumeno_png_encode(rgba.data(), bitmap.width(), bitmap.height(), write, sink) != 0;
  });
}

bool writeOpaquePng(const uint32_t* pixels, size_t stride, int width, int height, const std::filesystem::path& path) {
  return writeThroughTemporary(path, [&](lumeno_write_bytes write, void* sink) {
    return lumeno_png_encode_opaque(pixels, stride, width, height, write, sink) != 0;
  });
}

}  // namespace lumeno
