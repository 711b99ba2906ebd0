// A volume's shown name; see book_title.h.
#include "shelfapp/book_title.h"

namespace lumeno::shelfapp {

std::u16string titleWithVolume(std::u16string_view title, std::u16string_view volumeName) {
  std::u16string text(title);
  if (!volumeName.empty()) {
    text += u'-';
    text += volumeName;
  }
  return text;
}

}  // namespace lumeno::shelfapp
