// MathML as browsers draw it without a formula engine: a script smaller
// and raised or lowered, an mfenced's fences and separators as text.
#include "corvel/formula_levels.h"

#include <algorithm>

namespace Qorin {

namespace {

std::u16string withoutSpaces(std::u16string_view value) {
  std::u16string kept;
  for (char16_t c : value)
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') kept += c;
  return kept;
}

}  // namespace

void FormulaLevels::tagStarts() {
  open_ = u"(";
  close_ = u")";
  separators_ = u",";
}

void FormulaLevels::takeAttribute(std::u16string_view name, std::u16string_view value) {
  if (name == u"open")
    open_ = value;
  else if (name == u"close")
    close_ = value;
  else if (name == u"separators")
    separators_ = withoutSpaces(value);
}

FormulaScript FormulaLevels::childStarts(std::u16string& separator) {
  separator.clear();
  if (depth_ == 0 || depth_ > levels_.size()) return FormulaScript::kNone;
  Level& parent = levels_[depth_ - 1];
  const int32_t index = ++parent.children;
  if (parent.schema == u"mfenced" && index > 1 && !parent.separators.empty())
    separator = parent.separators[std::min(size_t(index - 2), parent.separators.size() - 1)];
  // A script made an element must close with a level that is kept.
  if (depth_ >= kMaxKept) return FormulaScript::kNone;
  if (index == 2 && parent.schema == u"msup") return FormulaScript::kSuperscript;
  if (index == 2 && (parent.schema == u"msub" || parent.schema == u"msubsup")) return FormulaScript::kSubscript;
  if (index == 3 && parent.schema == u"msubsup") return FormulaScript::kSuperscript;
  return FormulaScript::kNone;
}

std::u16string FormulaLevels::opens(std::u16string_view name, bool element) {
  std::u16string fence;
  if (depth_++ < kMaxKept) {
    Level level{std::u16string(name), 0, element, {}, {}};
    if (name == u"mfenced") {
      fence = open_;
      level.close = close_;
      level.separators = separators_;
    }
    levels_.push_back(std::move(level));
  }
  return fence;
}

FormulaLevels::Closed FormulaLevels::closes() {
  Closed closed;
  if (depth_ == 0) return closed;
  if (depth_-- <= levels_.size()) {
    closed.fence = std::move(levels_.back().close);
    closed.element = levels_.back().element;
    levels_.pop_back();
  }
  return closed;
}

void FormulaLevels::clear() {
  levels_.clear();
  depth_ = 0;
}

}  // namespace Qorin
