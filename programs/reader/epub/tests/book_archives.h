// Small book files for the engine wrapper and player tests: ZIP archives
// with the container and package document the scripted reader asks for, a
// picture or two, written into a scratch folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "bookpackage/package_writer.h"

namespace Qorin::fakes {

// The entries of a minimal publication: mimetype, container, package
// document "OEBPS/content.opf" and the palette picture "OEBPS/dot.png".
std::vector<lumeno::bookpackage::Entry> minimalBookEntries();
// A 2 x 1 palette PNG: a red pixel, then one of the palette's transparent colour.
std::string palettePng();
// Writes a ZIP archive of `entries` to `file`.
void writeArchive(const std::filesystem::path& file, const std::vector<lumeno::bookpackage::Entry>& entries);

}  // namespace Qorin::fakes
