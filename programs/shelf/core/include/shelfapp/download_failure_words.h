// Why a book's download failed, in the words the person is told: the
// book folder that could not be written (a full disk, no right to write,
// another fault) and the store that could not be reached or cut the
// transfer.  A download's file error and a naming refused by the system
// are told in the same words.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace lumeno::shelfapp {

// The cause of a book-file download's failure by the client's error number
// (a file error or QUVOWEBBIT_ERROR_*); empty for a number with no words.
std::u16string downloadFailureCause(int32_t code);

// The cause of a downloaded file that could not take its name in the book
// folder, by the system's error.
std::u16string namingFailureCause(std::error_code naming);

}  // namespace lumeno::shelfapp
