// Fixture books: one small, valid book file of every kind the store sells,
// written into one folder for the integration tests and the store
// simulator.  File titles follow the store's naming (nine-character book
// number, two-character volume), so the shelf's import reads them too.
//
// What is written (book numbers 100000001 to 100000008, volume 01):
//   10000000101.qzx, 10000000101.qzs
//       an own-format XML document with its style file beside it: Dublin
//       Core metadata, a contents range, a link, a page anchor, a footnote,
//       styled paragraphs
//   10000000201.qzb
//       the same document as an own-format package: the document first,
//       the style sheet "style.qzs", the picture "images/figure.png"; full
//       metadata
//   10000000301.bbi, imagebook/H/10000000301H0001.qzi ... H0003.qzi
//       an image book: its description (ini text in CP949, CRLF lines,
//       version 1, images 0001 to 0003, paper page 1 at image 0002) and the
//       three page images (PNG) as the store's image server lays them out
//       below the book's image folder
//   10000000401.bpdf, 10000000401.hsc
//       a PDF book: a package whose first entry is a two-page PDF, with the
//       "adult" metadata; its companion package carries the title metadata
//   10000000501.epub
//       the project's sample EPUB, plain
//   10000000601.bpub
//       the sample EPUB as a package with full metadata
//   10000000701.kpub, 10000000701.hsc
//       a KPC book: the sample EPUB archive, and its companion package with
//       the metadata (user and order numbers included)
//   10000000801.baud, 10000000801.hsc
//       an audio book: "aud/10000000801.mp3" (a two-second tone made with
//       ffmpeg), the cover "aud/10000000801.jpg", the pictures
//       "aud/page1.jpg" and "aud/page2.jpg", the timing files
//       "aud/image.xml" and "aud/subtitle.xml", the metadata
//       "lendinfo_path"; the companion carries the title metadata
//
// Every package's metadata also records the owner member number ("user_id")
// and, where a reader reads them, "isbn" and "fixed_price".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumeno::fixtures {

// The file names written, relative to the folder, in the order above.
std::vector<std::string> fixtureBookFiles();

// Writes every fixture book into `folder` (created when missing).  False,
// with `error` set, when a file cannot be written or ffmpeg cannot make the
// audio.
bool writeFixtureBooks(const std::filesystem::path& folder, std::string* error);

// A small PDF of `pages` pages, each showing its number and `title`
// (ASCII), with a correct cross-reference table.
std::string minimalPdf(const std::string& title, int pages);

}  // namespace lumeno::fixtures
