/*
 * Builds a repeatable document and a matching style sheet from fixed sentences and a paragraph
 * counter. Each feature has its own period in that counter, so titles, anchors, footnotes, links
 * and pictures meet in changing combinations. The same size gives the same text.
 */
#include "long_book.h"

namespace Qorin::testing {

std::string LongBookStyleSheet() {
  return "heading{font-size:16pt;font-weight:bold;text-align:center;}\n"
         "body{font-size:11pt;text-indent:20px;}\n"
         "note{font-size:9pt;font-style:italic;}\n";
}

std::string LongBookDocument(size_t minimumBytes) {
  static const char* const kSentences[] = {
      "바람이 불어오는 곳으로 우리는 천천히 걸어갔다. ",
      "The quick brown fox jumps over the lazy dog again and again. ",
      "그날 저녁 하늘은 유난히 붉었고, 강물은 조용히 흘렀다. ",
      "Pages turn, lines wrap, and every object lands somewhere. ",
  };
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<book role=\"body\">\n<dc:title>긴 책</dc:title>\n";
  int paragraph = 0;
  int paperPage = 0;
  // Tested between paragraphs, so the last one is completed and the result may pass the minimum.
  while (text.size() < minimumBytes) {
    // Paragraph 0 opens "ch0" with no page break; paragraph 40 writes a break, then "ch1" titled
    // 제2장.
    if (paragraph % 40 == 0) {
      if (paragraph > 0) text += "<xcharacter comment=\"newpage\"/>\n";
      text += "<title role=\"heading\" id=\"ch" + std::to_string(paragraph / 40) + "\">제" +
              std::to_string(paragraph / 40 + 1) + "장</title>\n";
    }
    text += "<p";
    if (paragraph % 5 == 0) text += " id=\"_qz.page." + std::to_string(++paperPage) + "\"";
    text += ">";
    // Paragraph 5 takes 3 + 1 = 4 sentences, at indexes 1, 2, 3 and 0.
    for (int s = 0; s < 3 + paragraph % 4; ++s) text += kSentences[(paragraph + s) % 4];
    if (paragraph % 7 == 3) text += "<footnote role=\"note\">각주 " + std::to_string(paragraph) + "</footnote>";
    if (paragraph % 11 == 5) text += "<xref idref=\"ch0\">처음으로</xref>";
    if (paragraph % 9 == 4) text += "\n  둘째 줄";
    text += "</p>\n";
    if (paragraph % 13 == 6) text += "<fig uri=\"img/p.png\" sizex=\"" + std::to_string(200 + paragraph % 700) + "\" sizey=\"300\"/>\n";
    ++paragraph;
  }
  text += "</book>\n";
  return text;
}

}  // namespace Qorin::testing
