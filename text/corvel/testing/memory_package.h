// An in-memory package behind the engine services, for tests, tools, the
// fuzz target and the benchmark: files by package path, image sizes by
// path, and a record of what the engine read and registered.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corvel/engine_support.h"
#include "corvel/html_dictionary.h"
#include "corvel/pellin_parser.h"
#include "corvel/render_document.h"
#include "corvel/render_services.h"
#include "corvel/text_values.h"

namespace Qorin {

class MemoryPackage : public IRenderServices {
 public:
  MemoryPackage();
  ~MemoryPackage() override;

  void addFile(const std::u16string& path, std::string bytes) { files[path] = std::move(bytes); }
  // Parses the package file `name` into a new document record.
  std::unique_ptr<RenderDocument> loadDocument(const std::u16string& name);

  const CHtmlDictionary& dictionary() const override { return *dictionary_; }
  const DefaultStyleSheet& defaultStyleSheet() const override { return *defaultSheet_; }
  RuleStore* loadStyleSheet(const std::u16string& baseFolder, const std::u16string& href) override;
  RuleStore* parseStyleText(RenderDocument& document, const char16_t* text, size_t length) override;
  bool loadFontFace(const std::u16string& baseFolder, const FontFaceRule& face) override;
  bool queryImageSize(const std::u16string& baseFolder, const std::u16string& src, SIZE& size) override;
  void resolveElementSizes(CPellin& element) override;
  bool continueLoading() override;

  std::map<std::u16string, std::string> files;
  std::map<std::u16string, SIZE> imageSizes;
  int32_t baseFontSize = kDefaultFontSize;
  bool userSizesOnly = false;
  bool useEmbeddedFonts = true;
  std::function<bool()> progress;  // none: never cancelled
  bool cancelled = false;

  std::vector<std::u16string> reads;                                 // package paths read, in order
  std::vector<std::pair<std::u16string, std::u16string>> fontFaces;  // family, path registered
  std::vector<FontFaceRule> fontFaceRules;                           // every rule read, in order

 private:
  std::unique_ptr<CHtmlDictionary> dictionary_;
  std::unique_ptr<DefaultStyleSheet> defaultSheet_;
  StyleSheetCache sheets_;
};

}  // namespace Qorin
