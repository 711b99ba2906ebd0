// The text settings' values apart from any widget: the font-size and
// line-spacing ladders, the margin steps, what "초기화" restores, which
// installed faces the font list offers and which entry a face selects, and
// the preview's colours for the book on screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "reader/book_types.h"

namespace Qorin {

// One step along the font-size ladder (6 ... 72 points) or the line-spacing
// ladder (4 ... 55), up or down; the ends stay.  A value between two rungs
// (an edited settings file) steps to the nearest rung in that direction.
int32_t StepFontSize(int32_t size, bool up);
int32_t StepLineSpace(int32_t spacing, bool up);
// A margin step of 5: down while the value is at least -19, up while it is
// below 20.
int32_t StepMargin(int32_t margin, bool up);

// What "초기화" restores.
struct SettingDefaults {
  static constexpr std::u16string_view kFace = u"나눔명조";
  static constexpr std::u16string_view kBackground = u"default";
  static constexpr int32_t kSize = 11;
  static constexpr int32_t kLineSpace = 20;
  static constexpr int32_t kAlign = 0;
  static constexpr int32_t kMargin = 0;
};

// Paragraph alignments the dialog offers.
inline constexpr int32_t kAlignDefault = 0;
inline constexpr int32_t kAlignJustified = 8;

// Whether the font list offers a face: not a vertical face ("@...") and not
// one of the "문체부" faces.
bool FontListAccepts(std::u16string_view face);
// The entry whose text begins with `face`, else 0 (the first).
int FontEntryFor(const std::vector<std::u16string>& entries, std::u16string_view face);
// The installed faces the font list offers, sorted, each under its Korean
// name when it has one.
std::vector<std::u16string> InstalledFontFaces();

// The preview's paper and ink for the book on screen.
struct PreviewColours {
  COLORREF paper, ink;
  bool operator==(const PreviewColours&) const = default;
};
PreviewColours PreviewColoursFor(int32_t bookType, int32_t viewKind, std::u16string_view backgroundName);

}  // namespace Qorin
