// The toolbar's command that copies the open book to the W618 e-reader:
// which books may go (plain text and the own formats, an own-format store
// book only when its player allows it), loading the device library once per
// run, finding the device's book folder, and copying the file there under
// its own name, with the messages the user sees at each failure.  The copy
// is written beside its final name and renamed, so an interrupted copy never
// leaves half a book on the device.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "reader/w618_device_library.h"

namespace Qorin {

// Whether a book at `path` may be copied; `playerAllows` is its player's
// answer for own-format store books.
bool MayCopyToDevice(std::u16string_view path, bool playerAllows);

class DeviceBookCopier {
 public:
  using MessageBox = std::function<void(const std::u16string& text)>;
  // `libraryPath` names the device library to load on first use; `show`
  // shows a message.
  DeviceBookCopier(std::function<std::u16string()> libraryPath, MessageBox show);
  ~DeviceBookCopier();

  // Copies the book at `bookPath` (titled `title`) to the device; true when
  // it was copied.
  bool Copy(const std::u16string& bookPath, const std::u16string& title, bool playerAllows);

 private:
  std::function<std::u16string()> libraryPath_;
  MessageBox show_;
  std::unique_ptr<W618DeviceLibrary> device_;  // loaded on first use
};

}  // namespace Qorin
