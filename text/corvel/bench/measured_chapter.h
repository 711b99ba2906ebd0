// Measuring one chapter's layout against MuPDF's in the same run, for the
// layout benchmarks: ours (lumeno_s) parsed, styled and laid out with the
// installed fonts at 600 x 800 in a child process, its peak resident memory
// (lumeno_mb; the fork's shared pages included), and MuPDF drawing the same
// file's first page (`mutool draw -a`, mupdf_s and mupdf_mb), each the
// median of its runs; the processor times beside (lumeno_cpu_s,
// mupdf_cpu_s), which a busy machine sways less.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "corvel/glyph_source.h"
#include "layout_test_support.h"
#include "measured_against_mupdf.h"

namespace Qorin {

// Lays out `chapter` in a child process beside MuPDF drawing its first
// page, three times each; the counters are the medians.
inline void measureChapter(benchmark::State& state, const std::string& chapter) {
  measureAgainstMupdf(state, chapter, [&] {
    TavikGlyphSource installed(nullptr);
    LayoutFixture fixture(600, 800);
    fixture.host.glyphs = &installed;
    fixture.package.addFile(u"chapter.xhtml", chapter);
    std::unique_ptr<RenderDocument> document = fixture.package.loadDocument(u"chapter.xhtml");
    fixture.host.dictionary = &fixture.package.dictionary();
    PageLayout layout(600, 800);
    layoutDocument(fixture.host, *document, layout);
    return layout.pageCount() > 0 ? 0 : 1;
  });
}

}  // namespace Qorin
