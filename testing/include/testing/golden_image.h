// Comparing a drawn surface with a golden PNG made by the project's own
// tools.  A small tolerance absorbs rasteriser differences between FreeType
// builds; a wrong face, size, position, wrap or missing glyph exceeds it.
#pragma once

#include <filesystem>

#include "platform/bitmap.h"

namespace lumeno::testing {

// Adds a test failure unless `drawn` has the golden's size and at most 1 in
// 200 pixels differ by more than 48 in a channel, with a mean channel
// difference under 3.  With the environment variable LUMENO_UPDATE_GOLDENS
// set, writes `drawn` as the new golden instead.
void expectMatchesGolden(const Bitmap& drawn, const std::filesystem::path& golden);

}  // namespace lumeno::testing
