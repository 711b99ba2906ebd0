// What the two search dialogs (EPUB family and own format) share: the
// check of a typed search word, their messages, and the addresses of the
// three web look-ups of a word (Korean dictionary, English dictionary,
// encyclopedia).
#pragma once

#include <QString>
#include <string>

namespace Qorin {

inline constexpr int kMaxSearchWordLength = 30;

inline constexpr char16_t kEmptyWordMessage[] = u"검색어를 1자이상 입력해주세요. (MID:67)";
inline constexpr char16_t kNoBookMessage[] = u"열려진 책이 없습니다. (MID:67)";
inline constexpr char16_t kSearchFailedMessage[] = u"검색에 실패했습니다. (MID:67)";

struct CheckedSearchWord {
  enum Verdict { kOk, kEmpty, kTooLong } verdict = kOk;
  // The trimmed word; for kTooLong, cut to its first 30 characters (never
  // through the middle of a surrogate pair).
  QString word;
};

// Trims white space from both ends of a typed word and checks its length.
CheckedSearchWord CheckSearchWord(const QString& typed);

// "검색어는 최대 30자까지 입력 가능합니다."
std::u16string TooLongWordMessage();

enum class WebLookup { KoreanDictionary, EnglishDictionary, Encyclopedia };

// The text a hit's row shows, made from the excerpt the search gave: the
// hit at `hitAt` (its `hitLength` characters) with the text around it, cut
// at word boundaries.  An excerpt that may begin inside a word (it holds
// `before` characters before the hit, the most the search gives) starts
// after that word; one that may end inside a word (it runs `after`
// characters past the hit) ends before it.  Where the hit itself is inside
// a cut word, that end keeps the fragment and an ellipsis marks it.  White
// space runs become single spaces.
QString HitSnippet(const QString& excerpt, qsizetype hitAt, qsizetype hitLength, qsizetype before, qsizetype after);

// The address of a look-up of `word`, percent-encoded as UTF-8.
std::u16string WebLookupAddress(WebLookup service, const std::u16string& word);

}  // namespace Qorin
