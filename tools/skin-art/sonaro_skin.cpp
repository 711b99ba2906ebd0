// The audio-book player's skin: the play, mute and play-this-volume-only
// buttons (magenta is their transparent colour), the seek and volume bars,
// the previous and next strips, the list and subtitle strips and the
// window icon, by the resource identifiers the player loads them by.
#include "skin_canvas.h"

namespace lumeno::skinart {
namespace {

// Builds the table of the player's images. Small builder functions each return a SkinImage whose
// draw function captures its arguments by value, since it runs after the builder has returned.
// Images on the transparent key call setKeyEdge before drawing, so their rims blend into the
// colour they will stand on; the strips and knobs have the control area's colour as background and
// need no key. sonaroSkin at the end calls the builders once per identifier and state.
constexpr uint32_t kTransparent = 0xFF00FF;
constexpr uint32_t kControlArea = 0x5B5B65;
constexpr uint32_t kTrack = 0x3D3C42;
constexpr uint32_t kAccent = 0xF16530;
constexpr uint32_t kAccentPressed = 0xC24E22;
constexpr uint32_t kAccentHover = 0xF58A5E;
constexpr uint32_t kLight = 0xDCDCE0;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kButton = 0x6E6E7A;
constexpr uint32_t kButtonPressed = 0x474446;

enum class Look { Normal, Pressed, Hover };

uint32_t accentOf(Look look) {
  return look == Look::Pressed ? kAccentPressed : look == Look::Hover ? kAccentHover : kAccent;
}

SkinImage playButton(int id, bool pause, Look look) {
  return {id, 59, 59, kTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kTransparent, kControlArea);
            // Radius 28 about the centre of a 59-pixel square leaves 1.5 pixels of key colour at
            // each side.
            canvas.disc(29.5, 29.5, 28, accentOf(look));
            if (pause) {
              // The two bars lie 3 pixels either side of the centre line at 29.5, so their inner
              // edges are half covered.
              canvas.roundRect(20, 17, 26.5, 42, 1.5, kWhite);
              canvas.roundRect(32.5, 17, 39, 42, 1.5, kWhite);
            } else {
              // The corners average to x = 30, which keeps the triangle's weight close to the
              // disc's centre.
              canvas.polygon({{23, 16}, {23, 43}, {44, 29.5}}, kWhite);
            }
          }};
}

SkinImage muteButton(int id, bool muted, bool pressed) {
  return {id, 21, 18, kTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kTransparent, kControlArea);
            // Pressing recolours the speaker and its waves, while the cross is in the accent
            // colour either way; pressed and muted, the whole picture is accent.
            const uint32_t color = pressed ? kAccent : kLight;
            canvas.polygon({{2, 6}, {6, 6}, {11, 2}, {11, 16}, {6, 12}, {2, 12}}, color);
            if (muted) {
              // Two slanted bars, mirror images about x = 16.5, cross at height 9, the speaker's
              // middle line.
              canvas.polygon({{13, 5.5}, {14.5, 4}, {20, 12.5}, {18.5, 14}}, kAccent);
              canvas.polygon({{18.5, 4}, {20, 5.5}, {14.5, 14}, {13, 12.5}}, kAccent);
            } else {
              canvas.rect(13, 7, 14.5, 11, color);
              canvas.rect(16, 5, 17.5, 13, color);
            }
          }};
}

SkinImage labelButton(int id, int width, const std::u16string& text, bool on, bool pressed) {
  return {id, width, 25, kTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kTransparent, kControlArea);
            // The switch state picks the colour family and the press picks its darker shade; the
            // bold white text below follows the switch state alone.
            const uint32_t face = on ? (pressed ? kAccentPressed : kAccent) : (pressed ? kButtonPressed : kButton);
            canvas.roundRect(1, 2, width - 1, 23, 4, face);
            canvas.label(text, 1, 2, width - 1, 23, 12, on, on ? kWhite : kLight);
          }};
}

// Three 33-pixel images side by side: normal, pressed, hover.
SkinImage stepStrip(int id, bool next) {
  return {id, 99, 25, kControlArea, [=](Canvas& canvas) {
            const uint32_t colors[] = {kLight, kAccent, kWhite};
            for (int image = 0; image < 3; ++image) {
              const double left = image * 33;
              // Coordinates are given for the previous arrow and mirrored within the 33-pixel
              // image for next: x = 11 becomes 22, or 88 in the third image, where left is 66.
              auto at = [&](double x, double y) { return std::pair{left + (next ? 33 - x : x), y}; };
              // The bar is mirrored by hand because its two sides must also swap: 8 to 10 becomes
              // 23 to 25. Passing them through the mirror in the old order would put left beyond
              // right and paint nothing.
              canvas.rect(left + (next ? 33 - 10 : 8), 6, left + (next ? 33 - 8 : 10), 19, colors[image]);
              canvas.polygon({at(11, 12.5), at(18, 6), at(18, 19)}, colors[image]);
              canvas.polygon({at(18, 12.5), at(25, 6), at(25, 19)}, colors[image]);
            }
          }};
}

// Two 41-pixel labelled images side by side: normal, pressed.
SkinImage labelStrip(int id, const std::u16string& text) {
  return {id, 82, 25, kControlArea, [=](Canvas& canvas) {
            for (int image = 0; image < 2; ++image) {
              const int left = image * 41;
              // The second face runs from 42 to 81, so each image keeps a one-pixel margin and the
              // faces stand two pixels apart.
              canvas.roundRect(left + 1, 2, left + 40, 23, 4, image ? kButtonPressed : kButton);
              canvas.label(text, left + 1, 2, left + 40, 23, 12, false, image ? kAccent : kLight);
            }
          }};
}

SkinImage barPart(int id, int width, int height, uint32_t color) {
  // The background colour is the whole picture. The draw function is empty but present, since
  // calling an empty std::function throws.
  return {id, width, height, color, [](Canvas&) {}};
}

SkinImage knob(int id, int size, bool ring) {
  return {id, size, size, kControlArea, [=](Canvas& canvas) {
            const double centre = size / 2.0;
            canvas.disc(centre, centre, centre - 0.5, ring ? kAccent : kLight);
            // The white disc covers all but a rim of the first: at size 14 with a ring, radii 6.5
            // and 4 leave 2.5 pixels of accent; at size 12 without, 5.5 and 4.5 leave 1 pixel of
            // light grey.
            canvas.disc(centre, centre, centre - (ring ? 3 : 1.5), kWhite);
          }};
}

}  // namespace

std::vector<SkinImage> sonaroSkin() {
  return {
      playButton(215, false, Look::Normal),
      playButton(228, false, Look::Pressed),
      playButton(234, false, Look::Hover),
      playButton(214, true, Look::Normal),
      playButton(231, true, Look::Pressed),
      playButton(235, true, Look::Hover),
      // The play-this-volume-only switch says what it does: lit, the
      // player stops at the volume's end instead of going on to the next.
      labelButton(225, 70, u"이 권만 재생", false, false),
      labelButton(232, 70, u"이 권만 재생", false, true),
      labelButton(224, 70, u"이 권만 재생", true, false),
      labelButton(233, 70, u"이 권만 재생", true, true),
      muteButton(211, false, false),
      muteButton(229, false, true),
      muteButton(227, true, false),
      muteButton(230, true, true),
      barPart(218, 200, 4, kAccent),
      barPart(221, 200, 4, kTrack),
      knob(222, 14, true),
      barPart(217, 76, 2, kLight),
      barPart(220, 76, 2, kTrack),
      knob(219, 12, false),
      stepStrip(216, false),
      stepStrip(213, true),
      labelStrip(226, u"목록"),
      labelStrip(238, u"자막"),
      {128, 32, 32, kTransparent,
       [](Canvas& canvas) {
         // The icon's rounded corners blend towards white, not towards the control area's colour
         // as the buttons' edges do.
         canvas.setKeyEdge(kTransparent, kWhite);
         canvas.roundRect(1, 1, 31, 31, 7, kAccent);
         canvas.polygon({{12, 8}, {12, 24}, {24, 16}}, kWhite);
       }},
  };
}

}  // namespace lumeno::skinart
