// The hand-over command lines: see command_lines.h.
#include "linkhandler/command_lines.h"

#include "platform/text.h"
#include "storebook/book_kinds.h"

namespace lumeno {

// Joins keys and values into command lines as plain text, with no check or quoting of its own.
std::u16string shelfCommandLine(std::u16string_view arguments) { return u"/vantiroshelf " + std::u16string(arguments); }

std::u16string storePageArguments(std::u16string_view link) {
  constexpr std::u16string_view kSchemeWord = u"vantiroshelf";
  // The cap keeps substr from throwing on a link shorter than the scheme word.
  return u"/url:http" + std::u16string(link.substr(std::min(kSchemeWord.size(), link.size())));
}

std::u16string buildOpenCommandLine(std::u16string_view address) {
  // The size test runs first, so SavedFileLetter sees only addresses of five characters or more.
  const bool imageBook = address.size() > 4 && SavedFileLetter(address) == kImageBookLetter;
  return u"/open:" + std::u16string(address) + (imageBook ? u" /iurl:" : u" /burl:") + std::u16string(address);
}

}  // namespace lumeno
