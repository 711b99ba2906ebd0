// EPUB publications written by this project for its tests, tools and
// demonstrations: a small sample book and large generated books.  The
// archives are made by the book-package writer.
#pragma once

#include <string>
#include <vector>

#include "bookpackage/package_writer.h"

namespace lumeno::samples {

// The sample book "루메노 견본책": three chapters of Korean and Latin text,
// one PNG figure, anchors, a link between chapters, a list and a `pre`
// block, with a nested NCX.  Entries in archive order, "mimetype" first.
std::vector<bookpackage::Entry> sampleEpubMembers();
std::string makeSampleEpub();

// A large book for benchmarks: `chapters` chapters of `paragraphs`
// generated paragraphs each, mixing Hangul and Latin words; with
// `formulas`, each paragraph ends with a MathML formula of some forty
// elements.
std::vector<bookpackage::Entry> largeEpubMembers(int chapters, int paragraphs, bool formulas = false);
std::string makeLargeEpub(int chapters, int paragraphs, bool formulas = false);

// A long novel of `chapters` chapters shaped like the classic novels of
// volunteer presses (365 is a novel of some 2,400 pages at 600 x 800): an
// EPUB 3 whose chapters are sections of many short paragraphs of dialogue
// with typographic punctuation, accented names and note references into an
// endnotes file, under a shared and a book style sheet of namespaced
// `epub|type` selectors.
std::vector<bookpackage::Entry> novelEpubMembers(int chapters);
std::string makeNovelEpub(int chapters);

// One spine item of makeRenditionEpub: its itemref's properties, and
// whether it is a chapter of running text rather than a 600 x 800 viewport
// page showing its number.
struct SpineEntry {
  std::string properties;
  bool chapter = false;
};
// A book whose package metadata ends with `metadata` as written (the
// book-wide rendition:layout and rendition:spread) and whose spine is
// `spine`, in order.
std::string makeRenditionEpub(const std::string& metadata, const std::vector<SpineEntry>& spine);

}  // namespace lumeno::samples
