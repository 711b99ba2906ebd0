// A readable dump of a parsed document: every node with its element codes
// and the key fields of its computed style, then the files the engine read
// and the fonts it registered.  Used by corvel-dump and the golden tests.
#pragma once

#include <string>

namespace Qorin {

class MemoryPackage;
class RenderDocument;

std::string dumpDocument(const RenderDocument& document, const MemoryPackage& package);

}  // namespace Qorin
