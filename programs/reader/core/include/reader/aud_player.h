// CAudPlayer: the reader's player for audio books (book types 27 ".baud"
// and 28 ".paud").  The reader does not play audio books (the audio-book
// player program does); this player opens nothing and only answers what
// the main window asks about such a book (its metadata from the companion
// package ".hsc" or ".hul" beside a ".baud" book, for the device copy) and
// deletes the book's files.  Its open steps answer no, so an audio book
// opened in the reader is reported as a failed open.
//
// The reader's audio clips play through the audio engine's clip device
// (audio/clip_device.h, `CSonaro`).
#pragma once

#include <memory>
#include <string_view>

#include "reader/costra.h"

namespace Qorin {

std::unique_ptr<COstra> MakeAudPlayer(std::u16string_view bookPath);

}  // namespace Qorin
