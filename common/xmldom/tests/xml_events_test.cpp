// What a sink hears of a document: its elements with their attributes,
// texts and raw sections in document order, each element ended once, and no
// answer but "malformed" for what the tree parser refuses.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "xmldom/xml_events.h"

namespace lumeno {
namespace {

// "<name", "[attribute]" each, texts quoted, sections as written, "</>" per end.
class EventDump : public XmlEventSink {
 public:
  std::string dump;

 private:
  void elementStarted(std::u16string_view name, bool isDeclaration) override {
    dump += "<" + std::string(isDeclaration ? "?" : "") + utf16ToUtf8(name);
  }
  void attributeRead(XmlAttribute& attribute) override {
    dump += "[" + utf16ToUtf8(attribute.name) + (attribute.value ? "=" + utf16ToUtf8(*attribute.value) : "") + "]";
  }
  void textRead(std::u16string_view text) override { dump += "\"" + utf16ToUtf8(text) + "\""; }
  void clearSectionRead(std::u16string_view text, const char16_t* openTag, const char16_t* closeTag) override {
    dump += utf16ToUtf8(openTag) + utf16ToUtf8(text) + utf16ToUtf8(closeTag);
  }
  void elementEnded() override { dump += "</>"; }
};

TEST(XmlEvents, DocumentOrderWithEveryElementEnded) {
  struct Case {
    const char* xml;
    const char* events;  // null: malformed
  };
  const Case cases[] = {
      {R"(<a x="1" y><b/>t<c>u</c></a>)", R"(<a[x=1][y]<b</>"t"<c"u"</></>)"},
      // A comment between texts is heard as it is; the tree joins the texts.
      {"<a>one<!--n-->two</a>", R"(<a"one"<!--n-->"two"</>)"},
      {"<?xml version='1.0'?><a><![CDATA[<b>]]></a>", "<?xml[version=1.0]<a<![CDATA[<b>]]></></>"},
      // Elements left open end at the end of input, a start tag cut short too.
      {"<a><b>x", R"(<a<b"x"</></>)"},
      {R"(<a><b n="1")", "<a<b[n=1]</></>"},
      // An end tag of an ancestor ends the elements inside it.
      {"<a><b><c></a>", "<a<b<c</></></>"},
      {"text only", R"("text only")"},
      {"<a>&bad;</a>", nullptr},
      {"<a x=>", nullptr},
      {"<a><!-- open", nullptr},
  };
  for (const Case& c : cases) {
    EventDump sink;
    const std::u16string text = utf8ToUtf16(c.xml);
    const bool read = readXmlEvents(text.c_str(), {}, sink);
    if (!c.events) {
      EXPECT_FALSE(read) << c.xml;
      continue;
    }
    EXPECT_TRUE(read) << c.xml;
    EXPECT_EQ(sink.dump, c.events) << c.xml;
  }
}

}  // namespace
}  // namespace lumeno
