// The text settings' values (setting_steps.h).
#include "reader_settings/setting_steps.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>

#include "platform/text.h"
#include "reader/costra.h"

namespace Qorin {
namespace {

// Holds the rules behind the text settings: how far a press moves a value, which fonts are listed,
// which entry a stored name selects, and the preview's colours. The step functions return their
// input at the end of the range, which the dialog takes as nothing to do.
constexpr std::array<int32_t, 20> kFontSizes = {6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr std::array<int32_t, 15> kLineSpaces = {4, 6, 8, 10, 12, 14, 16, 20, 25, 30, 35, 40, 45, 50, 55};

// The ladder must ascend, as both searches are binary. A value between rungs goes to its
// neighbour: size 19 steps up to 20 or down to 18. Beyond the ends it never moves the wrong way:
// 80 stays 80 going up and drops to 72 going down.
template <size_t N>
int32_t step(const std::array<int32_t, N>& ladder, int32_t value, bool up) {
  if (up) {
    auto next = std::upper_bound(ladder.begin(), ladder.end(), value);
    return next == ladder.end() ? std::max(value, ladder.back()) : *next;
  }
  auto below = std::lower_bound(ladder.begin(), ladder.end(), value);
  return below == ladder.begin() ? std::min(value, ladder.front()) : *(below - 1);
}

}  // namespace

int32_t StepFontSize(int32_t size, bool up) { return step(kFontSizes, size, up); }
int32_t StepLineSpace(int32_t spacing, bool up) { return step(kLineSpaces, spacing, up); }

// The limit is tested before the step, so multiples of 5 stay within -20 to 20: 15 goes to 20, and
// 20 stays.
int32_t StepMargin(int32_t margin, bool up) {
  if (up) return margin < 20 ? margin + 5 : margin;
  return margin >= -19 ? margin - 5 : margin;
}

bool FontListAccepts(std::u16string_view face) {
  return !face.empty() && face.front() != u'@' && face.find(u"문체부") == std::u16string_view::npos;
}

// Returns the first entry that begins with the name. No match gives 0, and so does an empty list,
// so the caller checks for entries before using the index.
int FontEntryFor(const std::vector<std::u16string>& entries, std::u16string_view face) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!face.empty() && entries[i].starts_with(face)) return int(i);
  }
  return 0;
}

std::vector<std::u16string> InstalledFontFaces() {
  FcInit();
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr), &FcObjectSetDestroy);
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
      FcFontList(nullptr, pattern.get(), objects.get()), &FcFontSetDestroy);
  // The set drops the repeats that a family's several styles bring, and sorts the names.
  std::set<std::u16string> faces;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    // A face is listed under its Korean name, as a Korean desktop lists it.
    FcChar8* chosen = nullptr;
    FcChar8* family = nullptr;
    // Name n pairs with language n. The first name is the fallback, and a "ko" one replaces it and
    // ends the search.
    for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      FcChar8* language = nullptr;
      if (!chosen) chosen = family;
      if (FcPatternGetString(fonts->fonts[i], FC_FAMILYLANG, n, &language) == FcResultMatch &&
          std::string_view(reinterpret_cast<const char*>(language)) == "ko") {
        chosen = family;
        break;
      }
    }
    if (!chosen) continue;
    std::u16string face = lumeno::utf8ToUtf16(reinterpret_cast<const char*>(chosen));
    if (FontListAccepts(face)) faces.insert(std::move(face));
  }
  return {faces.begin(), faces.end()};
}

// The background name counts only in the kViewEpub view; there "default" and unknown names fall to
// the last line.
PreviewColours PreviewColoursFor(int32_t bookType, int32_t viewKind, std::u16string_view backgroundName) {
  constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kPaper = RGB(252, 250, 242);
  if (bookType == kBookKpub || viewKind == kViewQzxText) return {kWhite, kBlack};
  if (viewKind != kViewEpub) return {kPaper, kBlack};
  if (backgroundName == u"white") return {kWhite, kBlack};
  if (backgroundName == u"dgray") return {RGB(214, 210, 202), kBlack};
  if (backgroundName == u"black") return {kBlack, kWhite};
  return {kPaper, kBlack};
}

}  // namespace Qorin
