// Entry names of book packages, shared by the reader and the writer so that
// what one refuses the other never makes.
#pragma once

#include <string>
#include <string_view>

namespace lumeno::bookpackage {

// The name with every "\" turned into "/": packages made on Windows, and
// book content naming entries, use either separator.
std::u16string normalizedEntryName(std::u16string_view name);

// A name is safe when it is not empty, holds no control character, does not
// start with a separator or a drive ("C:"), and none of its segments is
// empty, "." or "..".  A reader then never confuses one entry with another
// and never names a place outside the package.
bool isSafeEntryName(std::u16string_view name);

}  // namespace lumeno::bookpackage
