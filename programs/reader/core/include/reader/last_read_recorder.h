// `LastReadRecorder`: tells the library that a book was read, for players
// that keep the book's place themselves (the own-format and image books'
// ".bri" file) rather than in the library's reading notes.  The shelf's
// progress, its NEW mark and its recently read books go by what the library
// records, so these books need the record too.
#pragma once

#include <functional>
#include <string_view>

namespace Qorin {

// The book file and the figure its footer showed at the last page on screen
// (`ShownPercent`); the time is the call's.
using LastReadRecorder = std::function<void(std::u16string_view bookPath, double shownPercent)>;

}  // namespace Qorin
