// MathML as browsers draw it without a formula engine: a script smaller
// and raised or lowered, an mfenced's fences and separators as text, a
// fraction and a root in their linear forms.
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

// A part of a fraction or root needs brackets unless it is one token, or a
// row of one token.
bool needsBrackets(std::u16string_view name, bool oneToken) {
  const bool token = name == u"mi" || name == u"mn" || name == u"mo" || name == u"mtext" || name == u"ms";
  return !token && !(name == u"mrow" && oneToken);
}

constexpr std::u16string_view kDrawn[] = {
    u"math",           u"mi",     u"mn",      u"mo",       u"mtext",   u"ms",        u"mspace",
    u"mrow",           u"mstyle", u"mpadded", u"mphantom", u"merror",  u"msup",      u"msub",
    u"msubsup",        u"mfrac",  u"msqrt",   u"mroot",    u"mfenced", u"semantics", u"annotation",
    u"annotation-xml", u"none"};

}  // namespace

bool FormulaLevels::isDrawn(std::u16string_view name) {
  return std::find(std::begin(kDrawn), std::end(kDrawn), name) != std::end(kDrawn);
}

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

FormulaScript FormulaLevels::childStarts(std::u16string_view name, bool oneToken, std::u16string& separator) {
  separator.clear();
  childOpen_.clear();
  childClose_.clear();
  childOneToken_ = oneToken;
  if (depth_ == 0 || depth_ > levels_.size()) return FormulaScript::kNone;
  Level& parent = levels_[depth_ - 1];
  const int32_t index = ++parent.children;
  if (parent.schema == u"mfenced" && index > 1 && !parent.separators.empty())
    separator = parent.separators[std::min(size_t(index - 2), parent.separators.size() - 1)];
  // A fraction's parts and a root's base are bracketed where needed; a
  // root's index becomes the exponent's denominator.
  const bool fraction = parent.schema == u"mfrac", root = parent.schema == u"mroot";
  if ((fraction && index <= 2) || (root && index == 1)) {
    if (fraction && index == 2) separator = u"/";
    if (needsBrackets(name, oneToken)) {
      childOpen_ = u"(";
      childClose_ = u")";
    }
  }
  // A script made an element must close with a level that is kept.
  if (depth_ >= kMaxKept) return FormulaScript::kNone;
  if (root && index == 2) {
    const bool bracketed = needsBrackets(name, oneToken);
    childOpen_ = bracketed ? u"1/(" : u"1/";
    childClose_ = bracketed ? u")" : u"";
    return FormulaScript::kSuperscript;
  }
  if (index == 2 && parent.schema == u"msup") return FormulaScript::kSuperscript;
  if (index == 2 && (parent.schema == u"msub" || parent.schema == u"msubsup")) return FormulaScript::kSubscript;
  if (index == 3 && parent.schema == u"msubsup") return FormulaScript::kSuperscript;
  return FormulaScript::kNone;
}

std::u16string FormulaLevels::opens(std::u16string_view name, bool element) {
  std::u16string fence, close;
  fence.swap(childOpen_);
  close.swap(childClose_);
  // A level too deep to be kept draws nothing it could not close.
  if (depth_++ >= kMaxKept) return {};
  Level level{std::u16string(name), 0, element, {}, {}};
  if (name == u"mfenced") {
    fence += open_;
    close.insert(0, close_);
    level.separators = separators_;
  } else if (name == u"msqrt") {
    fence += childOneToken_ ? u"\u221A" : u"\u221A(";
    if (!childOneToken_) close.insert(0, u")");
  }
  level.close = std::move(close);
  levels_.push_back(std::move(level));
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
