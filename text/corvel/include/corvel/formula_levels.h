// The open levels of a MathML formula while its markup is read: which
// child of a script schema (msup, msub, msubsup) is drawn raised or
// lowered, the fences and separators an mfenced draws around and between
// its children, and the linear forms that keep the meaning of fractions and
// roots: a/b, √x and x^(1/n), with brackets around a part that is more than
// one token ("(a+b)/2", "√(x+1)").  Tokens make no elements, so this is all
// the formula's layout the reader keeps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Qorin {

enum class FormulaScript : uint8_t { kNone, kSuperscript, kSubscript };

class FormulaLevels {
 public:
  // A start tag is read: its attributes follow (only an mfenced's count).
  void tagStarts();
  void takeAttribute(std::u16string_view name, std::u16string_view value);

  // A child element of the innermost open level starts: counted there.
  // `name` is its tag, `oneToken` whether all it holds is one token (read
  // ahead by the caller, for an mrow or msqrt).  `separator` gets what is
  // drawn before it (an mfenced's separator, a fraction's bar, else
  // nothing); the answer is how the child is placed.
  FormulaScript childStarts(std::u16string_view name, bool oneToken, std::u16string& separator);

  // The child that started opens a level of its own (`name` is its tag);
  // `element` when it was made an element that closes with the level.
  // Answers the opening fence to draw.
  std::u16string opens(std::u16string_view name, bool element);

  struct Closed {
    std::u16string fence;  // the closing fence to draw
    bool element = false;
  };
  Closed closes();

  // A new formula: no level open.
  void clear();

  // Whether a formula element of this name is drawn in a form that keeps
  // its meaning (a token, a row, a script, a fraction, a root, fences).
  static bool isDrawn(std::u16string_view name);

 private:
  struct Level {
    std::u16string schema;
    int32_t children = 0;
    bool element = false;
    std::u16string close, separators;
  };
  // Beyond this depth levels are only counted: a hostile formula nested a
  // million deep costs no memory.
  static constexpr size_t kMaxKept = 64;
  std::vector<Level> levels_;
  size_t depth_ = 0;
  // The child that started: what its level draws first and last.
  std::u16string childOpen_, childClose_;
  bool childOneToken_ = false;
  std::u16string open_ = u"(", close_ = u")", separators_ = u",";
};

}  // namespace Qorin
