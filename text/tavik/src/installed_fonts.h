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

// The installed family that sets text of a language (a BCP 47 tag: "fr",
// "en-GB", "zh-Hant", "ja") where a book asks for a generic family
// ("serif", "sans-serif", "monospace", "cursive", "fantasy") or leaves the
// face to the default one (kDefaultBookFace, by any of its names, standing
// for "serif"): fontconfig's best face of that generic family for the
// language, as browsers choose their default faces.  Korean text, text of
// no known language and every other family keep their face: nullopt.
std::optional<std::u16string> languageFamily(std::u16string_view family, std::u16string_view language);
// Whether text of the language takes faces of its own there (false for
// Korean, no language and tags that name none).
bool languageChoosesFaces(std::u16string_view language);

// The face a person reads in until they pick another: the Korean serif
// face the alias table's "바탕" names.
inline constexpr std::u16string_view kDefaultBookFace = u"NanumMyeongjo";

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
