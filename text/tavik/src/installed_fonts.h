// The installed fonts, through fontconfig: what GDI's font enumeration and
// Uniscribe's font fallback gave on Windows.
//
// Windows face names that books and settings use are mapped to installed
// faces by one alias table ("굴림", "돋움", "맑은 고딕" and "Microsoft Sans
// Serif" to NanumGothic; "바탕" and "궁서" to NanumMyeongjo), and
// "Microsoft Sans Serif" ends in fontconfig's "sans-serif" match, so some
// face is found whenever any font is installed.  Only scalable fonts count.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "face_style.h"

namespace Qorin {

// The installed family to draw a face name with: the name itself when a
// family of that name (any case) is installed, else its alias, else for
// "Microsoft Sans Serif" and the CSS generic families ("serif",
// "sans-serif", "monospace", ...) fontconfig's best match.  Nullopt when none.
std::optional<std::u16string> installedFamily(std::u16string_view name);

// Every installed family, once each.
std::vector<std::u16string> installedFamilies();

struct FaceFile {
  std::string path;
  int index = 0;
};

// The file of the installed family's face nearest to a CSS weight and style.
std::optional<FaceFile> matchFace(std::u16string_view family, int weight, bool italic);

// The family of the installed face that shows one character: the first face
// of the wanted style having it in fontconfig's order of preference from the
// default face, else the first face of any style having it; nullopt when no
// face has it.  Remembered per character and style.
std::optional<std::u16string> familyCovering(char32_t character, FaceStyle wanted);

}  // namespace Qorin
