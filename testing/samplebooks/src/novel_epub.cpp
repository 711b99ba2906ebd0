// A long novel in the shape of the public-domain editions a volunteer press
// makes of classic novels: an EPUB 3 of many spine items, each chapter a
// `section` of many short paragraphs of dialogue with curly quotes, dashes
// joined by word joiners, hair-spaced ellipses, accented names, italic
// foreign phrases and note references into one endnotes file, under the
// press's two style sheets (namespaced `epub|type` selectors, sibling and
// child combinators, `:has`, `!important`, a media query).  All text is
// made up here.
#include <cmath>

#include "container_xml.h"
#include "sample_books/sample_epub.h"

namespace lumeno::samples {
namespace {

// The press's shared style sheet: its rule kinds, in its order.
const char* kCoreCss =
    "@charset \"utf-8\";\n"
    "@namespace epub \"http://www.idpf.org/2007/ops\";\n\n"
    "body{\n\tfont-variant-numeric: oldstyle-nums;\n\thyphens: auto;\n\ttext-wrap: pretty;\n}\n\n"
    "p{\n\tmargin: 0;\n\ttext-indent: 1em;\n}\n\n"
    "hr{\n\tborder: none;\n\tborder-top: 1px solid;\n\theight: 0;\n\tmargin: 1.5em auto;\n\twidth: 25%;\n}\n\n"
    "q::before,\nq::after{\n\tcontent: \"\";\n}\n\n"
    "blockquote{\n\tmargin: 1em 2.5em;\n}\n\n"
    "h1,\nh2,\nh3,\nh4,\nh5,\nh6,\nhgroup{\n\tbreak-after: avoid;\n\tbreak-inside: avoid;\n"
    "\tfont-variant: small-caps;\n\thyphens: none;\n\tmargin: 3em 0;\n\ttext-align: center;\n}\n\n"
    "hgroup:has(h1){\n\tmargin: 6em 0;\n}\n\nhgroup:has(h2){\n\tmargin: 4.5em 0;\n}\n\n"
    "hgroup:has(h3){\n\tmargin: 3.5em 0;\n}\n\nhgroup > *{\n\tmargin: 0;\n}\n\n"
    "hgroup > h1 + p{\n\tfont-size: 1.5em;\n}\n\nhgroup > h2 + p{\n\tfont-size: 1.17em;\n}\n\n"
    "hgroup > h2 + p + p,\nhgroup > h3 + p{\n\tfont-size: 1em;\n}\n\n"
    "hgroup > h2 + p + p + p,\nhgroup > h3 + p + p,\nhgroup > h4 + p{\n\tfont-size: .83em;\n}\n\n"
    "hgroup > p:first-child{\n\tfont-weight: bold;\n}\n\nhgroup > p{\n\ttext-indent: 0;\n}\n\n"
    "p.continued,\nh2 + p,\nh3 + p,\nh4 + p,\nh5 + p,\nh6 + p,\nheader + p,\nhr + p,\nhgroup + p,\n"
    "p:first-child{\n\thanging-punctuation: first last;\n\ttext-indent: 0;\n}\n\n"
    "cite{\n\tfont-style: normal;\n}\n\nabbr{\n\tborder: none;\n\twhite-space: nowrap;\n}\n\n"
    "blockquote cite{\n\tdisplay: block;\n\tfont-style: italic;\n\ttext-align: right;\n}\n\n"
    "b,\nstrong{\n\tfont-variant: small-caps;\n\tfont-weight: normal;\n}\n\n"
    "i > i,\nem > i,\ni > em{\n\tfont-style: normal;\n}\n\n"
    "ol,\nul{\n\tmargin-bottom: 1em;\n\tmargin-top: 1em;\n}\n\n"
    "header{\n\tbreak-after: avoid;\n\tbreak-inside: avoid;\n\thyphens: none;\n\ttext-align: center;\n}\n\n"
    "header > * + p{\n\ttext-indent: 0;\n}\n\n"
    "article > header + *,\nsection > header + *{\n\tmargin-top: 3em;\n}\n\n"
    "a[epub|type~=\"noteref\"]{\n\tfont-size: smaller;\n\tfont-style: normal !important;\n"
    "\tvertical-align: super;\n}\n\n"
    "section[epub|type~=\"endnotes\"] > ol > li{\n\tmargin: 1em 0;\n}\n\n"
    "@media all and (prefers-color-scheme: dark){\n"
    "\timg[epub|type~=\"se:image.color-depth.black-on-transparent\"]{\n\t\tfilter: invert(100%);\n\t}\n}\n";

// The book's own style sheet: letters, songs, a list of characters.
const char* kLocalCss =
    "@charset \"utf-8\";\n"
    "@namespace epub \"http://www.idpf.org/2007/ops\";\n"
    "@namespace xml \"http://www.w3.org/XML/1998/namespace\";\n\n"
    "body [xml|lang]{\n\tfont-style: italic;\n}\n\n"
    "q{\n\tfont-style: italic;\n\tquotes: none;\n}\n\nq i[xml|lang]{\n\tfont-style: normal;\n}\n\n"
    "[epub|type~=\"se:diary.dateline\"]{\n\tfont-style: italic;\n\tmargin-bottom: .5em;\n\tmargin-top: 1em;\n"
    "\ttext-indent: 0;\n}\n\n"
    "table{\n\tmargin: 1em auto;\n}\n\ntd:first-child{\n\tfont-variant-numeric: tabular-nums;\n"
    "\ttext-align: right;\n}\n\n"
    "dl{\n\tmargin: .5em 0;\n\ttext-align: center;\n}\n\ndl:nth-of-type(1){\n\tmargin-top: 1em;\n}\n\n"
    "dl > div{\n\tdisplay: inline-block;\n\tmargin: 0 .5em;\n}\n\n"
    "[epub|type~=\"z3998:dramatis-personae\"]{\n\ttext-align: center;\n}\n\n"
    "[epub|type~=\"z3998:dramatis-personae\"] ul{\n\tlist-style: none;\n\tmargin: 0;\n\tpadding: 0;\n}\n\n"
    "[epub|type~=\"z3998:dramatis-personae\"] > ul > li{\n\tfont-variant: small-caps;\n\tmargin-top: 2em;\n}\n\n"
    "[epub|type~=\"z3998:letter\"] header{\n\ttext-align: right;\n}\n\n"
    "[epub|type~=\"z3998:salutation\"]{\n\ttext-align: initial;\n\ttext-indent: 0;\n}\n\n"
    "[epub|type~=\"z3998:salutation\"] + p,\n[epub|type~=\"z3998:letter\"] header + p{\n\ttext-indent: 0;\n}\n\n"
    "[epub|type~=\"z3998:sender\"],\n[epub|type~=\"z3998:salutation\"]{\n\tfont-variant: small-caps;\n}\n\n"
    "blockquote > footer{\n\tmargin-top: 1em;\n\ttext-align: right;\n}\n\n"
    "[epub|type~=\"z3998:signature\"]{\n\tfont-variant: small-caps;\n}\n\n"
    "[epub|type~=\"z3998:song\"] p,\n[epub|type~=\"z3998:verse\"] p{\n\ttext-align: initial;\n\ttext-indent: 0;\n}\n\n"
    "[epub|type~=\"z3998:song\"] p + p{\n\tmargin-top: 1em;\n}\n\n"
    "p span.i1{\n\tpadding-left: 2em;\n\ttext-indent: -1em;\n}\n";

// Sixty words, all starting with an ASCII lower-case letter: sentence() draws an index with % 60
// and capitalises by arithmetic on the first byte. A change in the count needs the same change
// there, and a word starting with an accented letter would have its first byte spoiled.
const char* const kWords[] = {
    "the",     "and",    "of",    "to",      "was",     "he",      "in",     "that",    "his",       "with",
    "had",     "her",    "it",    "as",      "at",      "him",     "not",    "but",     "for",       "on",
    "she",     "all",    "said",  "from",    "face",    "room",    "door",   "which",   "looked",    "old",
    "eyes",    "into",   "army",  "could",   "began",   "again",   "young",  "little",  "window",    "officer",
    "felt",    "letter", "horse", "evening", "morning", "silent",  "father", "smiled",  "regiment",  "drawing",
    "quickly", "sleigh", "river", "thought", "himself", "herself", "whole",  "without", "continued", "another"};
// Drawn with % 10 in sentence() and paragraph(), and walked whole for the list of characters. The
// strings go into XHTML unescaped, so a name may hold no bare & or <.
const char* const kNames[] = {"Prince Varlám",     "Natálya Ilyínichna", "Count Orlóvsky", "Sónya",
                              "Pável Kiríllovich", "Princess Véra",      "Dólokhin",       "Márfa Petróvna",
                              "Father Ilárion",    "Mademoiselle Renée"};
// Drawn with % 5, both within a sentence and for the phrase that carries a note reference.
const char* const kForeign[] = {"mon cher ami", "c’est la vie", "entre nous", "n’est-ce pas", "mais oui"};
// Units for roman(), indexed by the last decimal digit less one.
const char* const kRoman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};

// Joins a tens numeral and a units numeral: 42 takes kTens[4] and kRoman[1] and gives "XLII". It
// holds from 1 to 109 ("CIX"), and a multiple of ten adds no units. Part numbers stay in that
// range up to 1,635 chapters, at fifteen chapters a part.
std::string roman(int n) {
  // Eleven entries, so that 100 to 109 get their "C"; the % 11 keeps the index inside the table
  // for larger numbers.
  static const char* const kTens[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC", "C"};
  return std::string(kTens[n / 10 % 11]) + (n % 10 ? kRoman[n % 10 - 1] : "");
}

// A seeded generator, so every run makes the same book.
struct Dice {
  // The whole state of the generator. The functions below take Dice by reference and share one
  // sequence, so one draw added or removed changes all text generated after it.
  unsigned seed;
  // A linear congruential step that relies on unsigned arithmetic wrapping round. The low bits of
  // such a generator repeat after short cycles, so the upper half is returned: 0 to 65535 with a
  // 32-bit unsigned.
  unsigned next() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  }
  // Uses up one draw whatever the answer. With percent 6, remainders 0 to 5 answer true.
  bool chance(int percent) { return int(next() % 100) < percent; }
};

// A sentence of `words` words; the first capitalised, a name, a foreign
// phrase or a dash now and then.
std::string sentence(Dice& dice, int words) {
  // `words` counts slots rather than words: a name such as "Count Orlóvsky" or a phrase such as
  // "mon cher ami" fills one slot.
  std::string text;
  for (int w = 0; w < words; ++w) {
    if (w > 0) text += dice.chance(6) ? "\u2060\u2014" : " ";  // a dash joined to the word before
    if (dice.chance(4)) {
      text += kNames[dice.next() % 10];
    } else if (dice.chance(1)) {
      // Reached only when the name draw has failed, so about one slot in a hundred. The phrase
      // brings its own markup, which the callers must paste as markup and not escape.
      text += std::string("<i xml:lang=\"fr\">") + kForeign[dice.next() % 5] + "</i>";
    } else {
      // A copy, since the shared table must stay as it is while this word gets its capital or its
      // ending.
      std::string word = kWords[dice.next() % 60];
      // Turns "the" into "The" by shifting one ASCII byte. Names have their capitals already, and
      // a foreign phrase that opens a sentence keeps its small letter.
      if (w == 0) word[0] = char(word[0] - 'a' + 'A');
      if (dice.chance(3)) word += "’s";
      text += word;
    }
  }
  // One more draw settles the ending: an ellipsis about 8 times in 100, otherwise a full stop.
  return text + (dice.chance(8) ? "\u2060 \u200a\u2026" : ".");
}

// One paragraph of about `characters` characters: narration, or a line of
// dialogue with its speaker.
std::string paragraph(Dice& dice, int characters) {
  // The length is counted in UTF-8 bytes and includes markup: a curly quote counts 3, and the tags
  // of a foreign phrase count too.
  std::string text;
  const bool dialogue = dice.chance(45);
  if (dialogue) text += "\u201c";
  // Whole sentences are added until the length is reached, so a paragraph overshoots by up to a
  // sentence and the speaker's name. The opening quote alone is 3 bytes; the callers ask for at
  // least 20, so at least one sentence is written.
  while (int(text.size()) < characters) {
    // Sentences are parted by a space, but none comes first in the paragraph or straight after the
    // opening quote.
    if (!text.empty() && text != "\u201c") text += " ";
    // 4 to 17 slots. The count is drawn before sentence() makes its own draws, an order the
    // language guarantees.
    text += sentence(dice, 4 + int(dice.next() % 14));
  }
  if (dialogue) text += "\u201d said " + std::string(kNames[dice.next() % 10]) + ".";
  return text;
}

// Paragraph lengths of a novel of conversation: most short, some long
// (a tenth under 30 characters, the median near 150, a tenth over 800).
int paragraphLength(Dice& dice) {
  // An even share from 0 to 0.999 in steps of a thousandth.
  const double share = double(dice.next() % 1000) / 1000.0;
  // This is 20 times 60 to the power of the share, so equal steps of the share multiply the length
  // equally: 0 gives 20, 0.5 gives 154, 0.9 gives 796, and the top stays under 1,200.
  return int(20.0 * std::exp(share * std::log(60.0)));
}

// Wraps a body in a page with the given strings pasted in unescaped, so they must be well-formed
// XML already. The "../css/" links resolve only for pages in epub/text/, and the prefixes declared
// here are the ones the epub:type values use.
std::string xhtml(const std::string& title, const std::string& bodyType, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
         "epub:prefix=\"z3998: http://www.daisy.org/z3998/2012/vocab/structure/, se: "
         "https://standardebooks.org/vocab/1.0\" xml:lang=\"en-US\">\n"
         "\t<head>\n\t\t<title>" +
         title +
         "</title>\n"
         "\t\t<link href=\"../css/core.css\" rel=\"stylesheet\" type=\"text/css\"/>\n"
         "\t\t<link href=\"../css/local.css\" rel=\"stylesheet\" type=\"text/css\"/>\n"
         "\t</head>\n\t<body epub:type=\"" +
         bodyType + "\">\n" + body + "\t</body>\n</html>\n";
}

// A page of the book: its file name within epub/text/, its label in the table of contents and its
// full XHTML.
struct Item {
  std::string name, title, content;
};

}  // namespace

// Gathers the pages in reading order, then derives the manifest, spine and table of contents from
// that one list. With 365 chapters it holds 393 pages: title page, characters, 25 part titles, the
// chapters and the endnotes. With none, the three fixed pages remain and the notes list is empty.
std::vector<bookpackage::Entry> novelEpubMembers(int chapters) {
  // A fixed seed, and chapters are generated in order, so a shorter book has the same chapter
  // pages as the start of a longer one.
  Dice dice{20200728};
  std::vector<Item> items;
  items.push_back({"titlepage.xhtml", "Titlepage",
                   xhtml("Titlepage", "frontmatter",
                         "\t\t<section id=\"titlepage\" epub:type=\"titlepage\">\n"
                         "\t\t\t<h1 epub:type=\"title\">The Long Winter</h1>\n"
                         "\t\t\t<p>By <b epub:type=\"z3998:author z3998:personal-name\">A. N. Author</b>.</p>\n"
                         "\t\t</section>\n")});
  // Left open here; the list and section are closed where the page is added below.
  std::string personae =
      "\t\t<section id=\"dramatis-personae\" epub:type=\"z3998:dramatis-personae\">\n"
      "\t\t\t<h2 epub:type=\"title\">Dramatis Personae</h2>\n\t\t\t<ul>\n";
  // These descriptions draw from the same dice before any chapter does, so another name in the
  // table changes the whole novel's text.
  for (const char* name : kNames)
    personae +=
        std::string("\t\t\t\t<li>\n\t\t\t\t\t<p>") + name + ", " + paragraph(dice, 120) + "</p>\n\t\t\t\t</li>\n";
  items.push_back(
      {"dramatis-personae.xhtml", "Dramatis Personae",
       xhtml("Dramatis Personae", "frontmatter z3998:fiction", personae + "\t\t\t</ul>\n\t\t</section>\n")});

  // A part title every fifteen chapters; some thirty paragraphs a chapter,
  // one in a hundred with a note.
  std::string endnotes;
  // Runs on through the whole book rather than restarting by chapter, because all notes share one
  // file and their ids must differ there.
  int note = 0;
  for (int c = 1; c <= chapters; ++c) {
    // Both count from 1: chapter 15 is part 1, number 15; chapter 16 is part 2, number 1; chapter
    // 365 is part 25, number 5.
    const int part = (c - 1) / 15 + 1, inPart = (c - 1) % 15 + 1;
    // Adds the part's title page before its first chapter, so a last part of fewer than fifteen
    // chapters still has one.
    if (inPart == 1) {
      const std::string id = "part-" + std::to_string(part);
      items.push_back(
          {id + ".xhtml", "Part " + roman(part),
           xhtml("Part " + roman(part), "bodymatter z3998:fiction",
                 "\t\t<section id=\"" + id +
                     "\" epub:type=\"part\">\n\t\t\t<h2>\n\t\t\t\t<span epub:type=\"se:label\">Part</span>\n"
                     "\t\t\t\t<span epub:type=\"z3998:ordinal z3998:roman\">" +
                     roman(part) + "</span>\n\t\t\t</h2>\n\t\t</section>\n")});
    }
    // The part number keeps file names apart, as chapter numbers restart in each part: chapter 16
    // becomes "chapter-2-1". The note backlinks are built from this id too.
    const std::string id = "chapter-" + std::to_string(part) + "-" + std::to_string(inPart);
    // The section stays open while paragraphs are added and is closed when the page is stored.
    std::string body = "\t\t<section data-parent=\"part-" + std::to_string(part) + "\" id=\"" + id +
                       "\" epub:type=\"chapter\">\n\t\t\t<h4 epub:type=\"z3998:ordinal z3998:roman\">" + roman(inPart) +
                       "</h4>\n";
    // 20 to 41 paragraphs.
    const int paragraphs = 20 + int(dice.next() % 22);
    for (int p = 0; p < paragraphs; ++p) {
      // The length is drawn first, then the text, since the argument is evaluated before
      // paragraph() runs.
      std::string text = paragraph(dice, paragraphLength(dice));
      if (dice.chance(1)) {  // a phrase the translators explain in a note
        ++note;
        const std::string n = std::to_string(note);
        // The reference and its note point at each other: "#note-7" here leads to the note, whose
        // backlink returns to "noteref-7". Both files lie in the same folder, so the links need no
        // path.
        text += std::string(" <i xml:lang=\"fr\">") + kForeign[dice.next() % 5] +
                "</i>,<a href=\"endnotes.xhtml#note-" + n + "\" id=\"noteref-" + n + "\" epub:type=\"noteref\">" + n +
                "</a> he said.";
        // Notes pile up here while the chapters are written, in the order of their references. The
        // note's text also draws from the shared dice.
        endnotes += "\t\t\t\t<li id=\"note-" + n + "\" epub:type=\"endnote\">\n\t\t\t\t\t<p>" + paragraph(dice, 60) +
                    " <a href=\"" + id + ".xhtml#noteref-" + n + "\" epub:type=\"backlink\">\u21a9</a></p>\n" +
                    "\t\t\t\t</li>\n";
      }
      // Drawn apart from the note above, so a letter may carry a note reference as well.
      if (dice.chance(1)) {
        body +=
            "\t\t\t<blockquote epub:type=\"z3998:letter\">\n\t\t\t\t<p><span epub:type=\"z3998:salutation\">"
            "My dear friend</span>, " +
            text + "</p>\n\t\t\t</blockquote>\n";
      } else {
        body += "\t\t\t<p>" + text + "</p>\n";
      }
      // The rule stands between paragraphs, where the style sheet's `hr + p` takes the indent off
      // the next one; after the last paragraph it ends the chapter.
      if (dice.chance(1)) body += "\t\t\t<hr/>\n";
    }
    // The title is only the numeral, so the table of contents repeats "I", "II" and so on under
    // each part.
    items.push_back(
        {id + ".xhtml", roman(inPart), xhtml(roman(inPart), "bodymatter z3998:fiction", body + "\t\t</section>\n")});
  }
  // Added after the loop because the notes are complete only then, which also puts them last in
  // the spine.
  items.push_back(
      {"endnotes.xhtml", "Endnotes",
       xhtml("Endnotes", "backmatter z3998:fiction",
             "\t\t<section id=\"endnotes\" epub:type=\"endnotes\">\n\t\t\t<h2 epub:type=\"title\">Endnotes</h2>\n"
             "\t\t\t<ol>\n" +
                 endnotes + "\t\t\t</ol>\n\t\t</section>\n")});

  std::string manifest, spine, nav;
  // One pass fills all three lists, so the spine and the table of contents keep the same order and
  // each idref has its manifest item.
  for (size_t i = 0; i < items.size(); ++i) {
    // Ids come from the position: "item0" is the title page.
    const std::string id = "item" + std::to_string(i);
    manifest +=
        "\t\t<item href=\"text/" + items[i].name + "\" id=\"" + id + "\" media-type=\"application/xhtml+xml\"/>\n";
    spine += "\t\t<itemref idref=\"" + id + "\"/>\n";
    // The path is the same as in the manifest because toc.xhtml and content.opf lie side by side
    // in epub/.
    nav += "\t\t\t\t<li>\n\t\t\t\t\t<a href=\"text/" + items[i].name + "\">" + items[i].title + "</a>\n\t\t\t\t</li>\n";
  }
  // The unique-identifier names the id of the dc:identifier element, so the two change together.
  // The style sheets and the table of contents are listed by hand, as they are not among the
  // pages, and stay out of the spine.
  const std::string opf =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<package xmlns=\"http://www.idpf.org/2007/opf\" dir=\"ltr\" unique-identifier=\"uid\" version=\"3.0\" "
      "xml:lang=\"en-US\">\n"
      "\t<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
      "\t\t<dc:identifier id=\"uid\">urn:uuid:5d0c07e1-lumeno-novel</dc:identifier>\n"
      "\t\t<dc:title id=\"title\">The Long Winter</dc:title>\n"
      "\t\t<dc:creator id=\"author\">A. N. Author</dc:creator>\n"
      "\t\t<dc:language>en-US</dc:language>\n"
      "\t\t<meta property=\"dcterms:modified\">2020-07-28T21:53:09Z</meta>\n"
      "\t</metadata>\n\t<manifest>\n"
      "\t\t<item href=\"css/core.css\" id=\"core.css\" media-type=\"text/css\"/>\n"
      "\t\t<item href=\"css/local.css\" id=\"local.css\" media-type=\"text/css\"/>\n"
      "\t\t<item href=\"toc.xhtml\" id=\"toc.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n" +
      manifest + "\t</manifest>\n\t<spine>\n" + spine + "\t</spine>\n</package>\n";
  const std::string toc =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" xml:lang=\"en-US\">\n"
      "\t<head>\n\t\t<title>Table of Contents</title>\n\t</head>\n\t<body epub:type=\"backmatter\">\n"
      "\t\t<nav id=\"toc\" epub:type=\"toc\">\n\t\t\t<h2 epub:type=\"title\">Table of Contents</h2>\n\t\t\t<ol>\n" +
      nav + "\t\t\t</ol>\n\t\t</nav>\n\t</body>\n</html>\n";

  // EPUB requires "mimetype" as the first entry, and it alone sets the third field here. The path
  // given to containerXml must match the package document's entry, or a reader cannot find the
  // book.
  std::vector<bookpackage::Entry> members = {
      {"mimetype", "application/epub+zip", true},
      {"META-INF/container.xml", containerXml("epub/content.opf")},
      {"epub/content.opf", opf},
      {"epub/toc.xhtml", toc},
      {"epub/css/core.css", kCoreCss},
      {"epub/css/local.css", kLocalCss},
  };
  // The folder must agree with the "text/" links of the manifest and the table of contents, which
  // are relative to epub/.
  for (const Item& item : items) members.push_back({"epub/text/" + item.name, item.content});
  return members;
}

// The zip writer gets the members in the order built above, so "mimetype" stays in front.
std::string makeNovelEpub(int chapters) { return bookpackage::makeZipArchive(novelEpubMembers(chapters)); }

}  // namespace lumeno::samples
