// Elements of the container, package and navigation documents matched by
// namespace rather than by the prefix a tool happened to write
// (`<opf:package xmlns:opf=…>` is the package element).  Books that declare
// no namespace at all are matched by the conventional prefix instead, as
// they always were.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xmldom/xml_node.h"

namespace ilvane {

constexpr std::u16string_view kContainerNamespace = u"urn:oasis:names:tc:opendocument:xmlns:container";
constexpr std::u16string_view kPackageNamespace = u"http://www.idpf.org/2007/opf";
constexpr std::u16string_view kDublinCoreNamespace = u"http://purl.org/dc/elements/1.1/";
constexpr std::u16string_view kNcxNamespace = u"http://www.daisy.org/z3986/2005/ncx/";
constexpr std::u16string_view kXhtmlNamespace = u"http://www.w3.org/1999/xhtml";

// A namespace and the prefix books without declarations write for it
// (empty: no prefix).
struct XmlVocabulary {
  std::u16string_view uri;
  std::u16string_view usualPrefix;
};

constexpr XmlVocabulary kContainer{kContainerNamespace, u""};
constexpr XmlVocabulary kPackage{kPackageNamespace, u""};
constexpr XmlVocabulary kDublinCore{kDublinCoreNamespace, u"dc"};
constexpr XmlVocabulary kNcx{kNcxNamespace, u""};
constexpr XmlVocabulary kXhtml{kXhtmlNamespace, u""};

// The name after the prefix ("package" of "opf:package").
std::u16string_view localNameOf(const lumeno::XmlNode& element);

// Whether the element is `local` (ignoring case, as the model's look-ups
// do) of the vocabulary: its prefix is bound to the vocabulary's URI by an
// xmlns attribute of it or an ancestor, or, bound to nothing, is the usual
// prefix (an undeclared default namespace counts for every vocabulary
// whose usual prefix is none).  Keep the document's handle while asking:
// an element whose ancestors are gone sees only its own declarations.
bool isElement(const lumeno::XmlNode& element, const XmlVocabulary& vocabulary, std::u16string_view local);

// The first child at or after *position (from 0 when null) that is `local`
// of the vocabulary; on a match *position moves past it.
lumeno::XmlNode findElement(const lumeno::XmlNode& parent, const XmlVocabulary& vocabulary, std::u16string_view local,
                            int32_t* position = nullptr);

// The document's top element when it is `local` of the vocabulary, else
// the top's first child that is; the empty node otherwise.
lumeno::XmlNode parseDocumentElement(const std::u16string& text, const XmlVocabulary& vocabulary,
                                     std::u16string_view local, const lumeno::XmlParseOptions& options = {});

}  // namespace ilvane
