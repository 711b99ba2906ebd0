// The name a volume goes by wherever the shelf shows one book of several:
// the book's title with the volume's name after a "-" ("소리 이야기-1권"),
// as the library list and the bulk downloader write it.  The store's volume
// name alone ("1권") cannot be told from the next book's first volume.
#pragma once

#include <string>
#include <string_view>

namespace lumeno::shelfapp {

// `title`, then "-" and `volumeName` when there is one.
std::u16string titleWithVolume(std::u16string_view title, std::u16string_view volumeName);

}  // namespace lumeno::shelfapp
