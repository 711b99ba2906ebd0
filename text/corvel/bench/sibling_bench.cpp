// One chapter of flat paragraphs, a whole novel in one file as conversions
// make it, of 1,000, 10,000 and 50,000 paragraphs: parsed, styled and laid
// out with the installed fonts at 600 x 800, without a sibling rule and
// with "p + p", "p ~ p" and "h2 ~ p" (no h2 in the chapter: every walk
// would reach the first paragraph), against MuPDF drawing the same file's
// first page (`mutool draw -a`) in the same run.  Also formulas with a text
// alternative that an end tag other than their own closes, 1,000 to 20,000
// of them, in a file without `</math>`.  And the shapes that once made the
// selector memo grow as elements times rules or start over: 1,000 "~"
// rules that never match over 20,000 and 200,000 paragraphs, and "h1 ~ p"
// over 50,000 and 500,000 paragraphs with a <style> element every 10, each
// beside the same chapter without the sibling rules.  And a 100 KB
// generated string after each of 2,000 and 20,000 paragraphs, beside the
// chapter without the rule.  And 100,000 counters reset on the body and
// incremented on each of 2,000 and 20,000 paragraphs, each numbered by one
// of them, beside the chapter without counters.  And paragraphs whose runs
// of spaces and tabs white-space keeps, 2,000 to 200,000 of them, beside the
// same paragraphs with their white space collapsed.  And 50 paragraphs
// each of 1,000 and 10,000 classes under one rule whose compound names them
// all, beside the same rule naming one.  And the class attributes that
// once cost their length times the rules: 30 paragraphs naming "a" 100,000
// times under ".a" and ".a" written 1,000 times in one compound, and 18
// paragraphs of 10,000 distinct classes under 2,000 rules of 5 of them,
// each beside the same paragraphs without the attribute and beside the
// same bytes with the attribute named "title" (so that only the matching
// differs), and the floor under those two: their bytes decoded and their
// attributes read alone.
// The time column is
// ours (lumeno_s), the peak resident memory ours (lumeno_mb, run in a child
// process; the fork's shared pages included); mupdf_s and mupdf_mb are
// MuPDF's medians; all should grow linearly.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <vector>

#include "corvel/attribute_words.h"
#include "encoding/hangul_encoding.h"
#include "measured_chapter.h"

namespace {

using Qorin::ClassTokens;
using Qorin::DecodedText;
using Qorin::decodeToUtf16;
using Qorin::measureChapter;
using Qorin::TextKind;
using Qorin::threeChildRuns;

const char* const kRules[] = {"", "p + p { text-indent: 1.5em; margin-top: 0 }", "p ~ p { margin-top: 0 }",
                              "h2 ~ p { color: #333 }"};

// With `styleEvery`, a heading opens the chapter and a <style> element of
// one class rule comes before every that many paragraphs, as conversions
// put one in each section of a long file.
std::string chapterOfParagraphs(int64_t paragraphs, const std::string& rules, int64_t styleEvery = 0) {
  std::string xhtml = "<html><head><style>p { margin: 0 0 .3em } " + rules + "</style></head><body>\n";
  if (styleEvery > 0) xhtml += "<h1>The chapter</h1>\n";
  for (int64_t i = 0; i < paragraphs; ++i) {
    if (styleEvery > 0 && i % styleEvery == 0)
      xhtml += "<style>.s" + std::to_string(i) + " { font-style: italic }</style>\n";
    xhtml += "<p>\u201CThat is paragraph " + std::to_string(i) + ",\u201D she said, and turned the page.</p>\n";
  }
  return xhtml + "</body></html>\n";
}

// `count` later-sibling rules whose first compound no element matches.
std::string siblingRulesNeverMatching(int64_t count) {
  std::string rules;
  for (int64_t i = 0; i < count; ++i) rules += "h2.c" + std::to_string(i) + " ~ p { color: #333 }\n";
  return rules;
}

// Paragraphs with runs of spaces and tabs between their words, kept as
// written (`kept`: white-space pre-wrap) or collapsed as usual.
std::string chapterOfSpacedParagraphs(int64_t paragraphs, bool kept) {
  std::string xhtml = std::string("<html><head><style>p { margin: 0 0 .3em") + (kept ? "; white-space: pre-wrap" : "") +
                      " }</style></head><body>\n";
  for (int64_t i = 0; i < paragraphs; ++i)
    xhtml += "<p>Item\t" + std::to_string(i) + ":   that  is  the  value,\t\tshe    said.</p>\n";
  return xhtml + "</body></html>\n";
}

std::string chapterOfUnendedFormulas(int64_t formulas) {
  std::string xhtml = "<html><body>\n";
  for (int64_t i = 0; i < formulas; ++i)
    xhtml += "<p>Let <math alttext=\"x sub " + std::to_string(i) +
             "\"><mtable><mtr><mtd><mi>x</mi></mtd></mtr></mtable></p></p>\n";
  return xhtml + "</body></html>\n";
}

void FlatParagraphs(benchmark::State& state) {
  const char* rule = kRules[state.range(1)];
  state.SetLabel(*rule ? std::string(rule, std::string_view(rule).find(" {")) : "no sibling rule");
  measureChapter(state, chapterOfParagraphs(state.range(0), rule));
}
BENCHMARK(FlatParagraphs)->ArgsProduct({{1000, 10000, 50000}, {0, 1, 2, 3}})->Apply(threeChildRuns);

// 1,000 sibling rules that never match (argument 1), or none (0).
void NeverMatchingSiblingRules(benchmark::State& state) {
  state.SetLabel(state.range(1) ? "1,000 never-matching ~ rules" : "no sibling rule");
  measureChapter(state, chapterOfParagraphs(state.range(0), siblingRulesNeverMatching(state.range(1) ? 1000 : 0)));
}
BENCHMARK(NeverMatchingSiblingRules)->ArgsProduct({{20000, 200000}, {0, 1}})->Apply(threeChildRuns);

// "h1 ~ p" (argument 1), or no sibling rule (0), with a <style> element
// every 10 paragraphs.
void StyleElementsInTheBody(benchmark::State& state) {
  state.SetLabel(state.range(1) ? "h1 ~ p, <style> every 10" : "no sibling rule, <style> every 10");
  measureChapter(state, chapterOfParagraphs(state.range(0), state.range(1) ? "h1 ~ p { color: #333 }" : "", 10));
}
BENCHMARK(StyleElementsInTheBody)->ArgsProduct({{50000, 500000}, {0, 1}})->Apply(threeChildRuns);

// A 100 KB ::after string (argument 1), or none (0), after every paragraph.
void GeneratedTextAfterParagraphs(benchmark::State& state) {
  state.SetLabel(state.range(1) ? "100 KB p::after" : "no generated text");
  const std::string rule = state.range(1) ? "p::after { content: \"" + std::string(100 * 1024, 'A') + "\" }" : "";
  measureChapter(state, chapterOfParagraphs(state.range(0), rule));
}
BENCHMARK(GeneratedTextAfterParagraphs)->ArgsProduct({{2000, 20000}, {0, 1}})->Apply(threeChildRuns);

// 100,000 counters reset on the body and incremented on every paragraph
// (argument 1), or none (0).
void ManyCountersOnEveryParagraph(benchmark::State& state) {
  state.SetLabel(state.range(1) ? "100,000 counters" : "no counters");
  std::string rules;
  if (state.range(1)) {
    std::string names;
    for (int i = 0; i < 100000; ++i) names += " c" + std::to_string(i);
    rules = "body { counter-reset:" + names + " } p { counter-increment:" + names +
            " } p::before { content: counter(c0) \". \" }";
  }
  measureChapter(state, chapterOfParagraphs(state.range(0), rules));
}
BENCHMARK(ManyCountersOnEveryParagraph)->ArgsProduct({{2000, 20000}, {0, 1}})->Apply(threeChildRuns);

// Runs of spaces and tabs kept as written (argument 1), or collapsed (0).
void KeptSpaces(benchmark::State& state) {
  state.SetLabel(state.range(1) ? "white-space: pre-wrap" : "white space collapsed");
  measureChapter(state, chapterOfSpacedParagraphs(state.range(0), state.range(1) != 0));
}
BENCHMARK(KeptSpaces)->ArgsProduct({{2000, 20000, 200000}, {0, 1}})->Apply(threeChildRuns);

// `paragraphs` paragraphs under `rules`, each with the attribute
// `attribute` holding `classes` (none when empty).
std::string chapterOfClassedParagraphs(const std::string& rules, const std::string& classes, int paragraphs,
                                       const std::string& attribute = "class") {
  std::string xhtml = "<html><head><style>" + rules + "</style></head><body>\n";
  const std::string open = classes.empty() ? "<p>" : "<p " + attribute + "=\"" + classes + "\">";
  for (int i = 0; i < paragraphs; ++i) xhtml += open + "Paragraph " + std::to_string(i) + ".</p>\n";
  return xhtml + "</body></html>\n";
}

// 50 paragraphs, each of `classes` classes, under a rule whose compound
// names every one of them (`all`) or only the first.
std::string chapterOfManyClasses(int64_t classes, bool all) {
  std::string names, compound;
  for (int64_t i = 0; i < classes; ++i) {
    names += " c" + std::to_string(i);
    if (all || i == 0) compound += ".c" + std::to_string(i);
  }
  return chapterOfClassedParagraphs(compound + " { color: #333 }", names, 50);
}

// A compound of every class (argument 1), or of the first (0).
void ManyClasses(benchmark::State& state) {
  state.SetLabel(state.range(1) ? "a compound of every class" : "a compound of one class");
  measureChapter(state, chapterOfManyClasses(state.range(0), state.range(1) != 0));
}
BENCHMARK(ManyClasses)->ArgsProduct({{1000, 10000}, {0, 1}})->Apply(threeChildRuns);

// What the paragraphs of a class book carry: their classes, no attribute
// (the twin of fewer bytes), or the same words under an attribute no rule
// reads (the twin of the same bytes, where only the matching is missing).
enum class Attribute : int64_t { None = 0, Class = 1, Renamed = 2 };

std::string classBookLabel(Attribute attribute, const char* book) {
  return attribute == Attribute::Class  ? book
         : attribute == Attribute::None ? "no class attribute"
                                        : "the same bytes as title=";
}

std::string classedParagraphs(const std::string& rules, const std::string& words, int paragraphs, Attribute attribute) {
  return chapterOfClassedParagraphs(rules, words, paragraphs, attribute == Attribute::Renamed ? "title" : "class");
}

// 30 paragraphs whose class attribute names "a" `repeats` times, under
// ".a" and a compound of ".a" written 1,000 times; the twins as
// `attribute` says.
std::string chapterOfRepeatedClass(int64_t repeats, Attribute attribute) {
  std::string words, compound;
  for (int64_t i = 0; i < repeats && attribute != Attribute::None; ++i) words += " a";
  for (int i = 0; i < 1000; ++i) compound += ".a";
  return classedParagraphs(".a { color: #333 } " + compound + " { font-style: italic }", words, 30, attribute);
}

// A class attribute naming one class 1,000, 10,000 and 100,000 times
// (argument 1), no attribute (0), or the same bytes under another
// attribute (2).
void RepeatedClass(benchmark::State& state) {
  const auto attribute = static_cast<Attribute>(state.range(1));
  state.SetLabel(classBookLabel(attribute, "\"a\" written over and over"));
  measureChapter(state, chapterOfRepeatedClass(state.range(0), attribute));
}
BENCHMARK(RepeatedClass)->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2}})->Apply(threeChildRuns);

// 18 paragraphs whose class attributes hold `words` distinct words, under
// a rule of 5 of them for every 5 (2,000 rules for 10,000 words, 1.1 MB);
// the twins as `attribute` says.
std::string chapterOfManyRulesAndWords(int64_t words, Attribute attribute) {
  std::string written, rules;
  for (int64_t i = 0; i < words; ++i) {
    if (attribute != Attribute::None) written += " w" + std::to_string(i);
    rules += ".w" + std::to_string(i) + (i % 5 == 4 ? " { color: #333 }\n" : "");
  }
  return classedParagraphs(rules, written, 18, attribute);
}

// 100, 1,000 and 10,000 distinct classes on each paragraph (argument 1),
// no attribute (0), or the same bytes under another attribute (2), under
// rules of 5 classes.
void ManyRulesOfManyClasses(benchmark::State& state) {
  const auto attribute = static_cast<Attribute>(state.range(1));
  state.SetLabel(classBookLabel(attribute, "rules of 5 classes, distinct classes"));
  measureChapter(state, chapterOfManyRulesAndWords(state.range(0), attribute));
}
BENCHMARK(ManyRulesOfManyClasses)->ArgsProduct({{100, 1000, 10000}, {0, 1, 2}})->Apply(threeChildRuns);

// The floor under the two rows above: their bytes read as the engine reads
// them before any element is made or styled (the file copied out of the
// package, decoded to UTF-16, each class attribute split into its classes
// where the text has it), in a child process as the rows are.  Argument 0 picks
// the book ("a" written over and over, or distinct classes), argument 1 the
// book (1) or its twin without the attributes (0).
void ClassAttributesReadAlone(benchmark::State& state) {
  const bool withClasses = state.range(1) != 0;
  const Attribute attribute = withClasses ? Attribute::Class : Attribute::None;
  const std::string chapter =
      state.range(0) == 0 ? chapterOfRepeatedClass(100000, attribute) : chapterOfManyRulesAndWords(10000, attribute);
  state.SetLabel(std::string(state.range(0) == 0 ? "\"a\" written over and over" : "distinct classes") +
                 (withClasses ? "" : ", no class attribute"));
  std::vector<double> seconds, cpuSeconds;
  for (auto _ : state) {
    const lumeno::testing::ChildRun run = lumeno::testing::runMeasuredChild([&] {
      const std::string bytes = chapter;
      const DecodedText decoded =
          decodeToUtf16(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), TextKind::Xhtml);
      const std::u16string_view text = decoded.text;
      // Each attribute's classes stay, as an element keeps them.
      std::deque<ClassTokens> attributes;
      constexpr std::u16string_view kOpening = u"class=\"";
      for (size_t at = text.find(kOpening); at != std::u16string_view::npos; at = text.find(kOpening, at)) {
        at += kOpening.size();
        const size_t end = text.find(u'"', at);
        attributes.emplace_back().read(text.substr(at, end - at));
        at = end;
      }
      return attributes.empty() == withClasses ? 1 : 0;
    });
    if (run.seconds < 0) {
      state.SkipWithError("the read failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    seconds.push_back(run.seconds);
    cpuSeconds.push_back(run.cpuSeconds);
  }
  state.counters["lumeno_s"] = lumeno::testing::median(seconds);
  state.counters["lumeno_cpu_s"] = lumeno::testing::median(cpuSeconds);
}
BENCHMARK(ClassAttributesReadAlone)->ArgsProduct({{0, 1}, {0, 1}})->Apply(threeChildRuns);

void UnendedFormulas(benchmark::State& state) { measureChapter(state, chapterOfUnendedFormulas(state.range(0))); }
BENCHMARK(UnendedFormulas)->Arg(1000)->Arg(5000)->Arg(20000)->Apply(threeChildRuns);

}  // namespace
