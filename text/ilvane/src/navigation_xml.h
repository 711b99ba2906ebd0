// Reading the navigation document (NCX) into the package's navigation model.
#pragma once

#include <string>

#include "package.h"

namespace ilvane {

// Fills navigation from the document's text; a text that does not parse
// leaves it empty.
void readNavigation(const std::u16string& text, Navigation& navigation);

}  // namespace ilvane
