// Reading the navigation document (NCX), or for a book without one the
// EPUB 3 navigation document, into the package's navigation model.
#pragma once

#include <string>

#include "package.h"

namespace ilvane {

// Fills navigation from the document's text; a text that does not parse
// leaves it empty.
void readNavigation(const std::u16string& text, Navigation& navigation);

// Fills navigation's points from the `toc` nav of an XHTML navigation
// document at `folder` (a package folder, as packageFolderOf gives it):
// each list item is an entry with its link's text and target, the targets
// made relative to the package folder as the NCX's are.
void readNavDocument(const std::u16string& text, const std::u16string& folder, Navigation& navigation);

}  // namespace ilvane
