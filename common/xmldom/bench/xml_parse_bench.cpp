// Parsing a 5 MB store reply (a root with thousands of attribute-laden rows,
// the largest XML the programs read), with libxml2's tree parser on the same
// text in the same run as a yardstick.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

#include "platform/text.h"
#include "xmldom/xml_node.h"

namespace {

// Times XmlNode::parse against libxml2 on one generated document. The reply is built once, on
// first use, and kept for both benchmarks; rows are added until it reaches 5 MB, so it ends
// slightly above that. Each row holds an "&amp;" and Korean text, so decoding and non-ASCII input
// are part of the work.
const std::string& storeReply() {
  static const std::string reply = [] {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n<error_num>0</error_num>\n";
    for (int row = 0; text.size() < 5 * 1024 * 1024; ++row) {
      const std::string number = std::to_string(100000000 + row);
      text += "<row book_num=\"" + number + "\" split_num=\"001\" order_num=\"O" + number + "\" title=\"봄날의 책 " +
              std::to_string(row) + "권 &amp; 부록\" author=\"홍길동\" file_type=\"A\"" +
              " file_size=\"1048576\" down_url=\"https://store.example/download/" + number + "001.bpub\"/>\n";
    }
    return text + "</root>\n";
  }();
  return reply;
}

void BM_XmlNodeParse(benchmark::State& state) {
  // Converted before the loop, so the timing covers parsing and freeing the tree but not the
  // change to UTF-16.
  const std::u16string text = lumeno::utf8ToUtf16(storeReply());
  for (auto _ : state) {
    lumeno::XmlNode root = lumeno::XmlNode::parse(text.c_str(), u"root");
    benchmark::DoNotOptimize(root.childCount());
  }
  // Counts the UTF-8 size, not the UTF-16 one, so both benchmarks' byte rates compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(storeReply().size()));
}
BENCHMARK(BM_XmlNodeParse)->Unit(benchmark::kMillisecond);

void BM_LibXml2TreeParse(benchmark::State& state) {
  const std::string& text = storeReply();
  for (auto _ : state) {
    xmlDocPtr document = xmlReadMemory(text.data(), int(text.size()), "reply.xml", nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(xmlDocGetRootElement(document));
    // Freed inside the timed loop, as the XmlNode tree is when its handle goes out of scope.
    xmlFreeDoc(document);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LibXml2TreeParse)->Unit(benchmark::kMillisecond);

}  // namespace
