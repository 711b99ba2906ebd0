// The renderers one layout has chosen for its font requests.  Every run of
// text asks for the renderer of its element's font, and choosing one walks
// the family list, the language's face and the glyph source's tables; a
// book sets its text in a handful of fonts, so the layout keeps the last
// few answers.  A layout's host settings do not change while it runs, so a
// request with the same family, language, size, weight and style has the
// same answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Qorin {

class ITavik;

struct RendererRequest {
  const std::u16string& family;
  const std::u16string& language;
  int32_t size;
  int32_t weight;
  int32_t italic;
  bool bookFamily;  // the family is the book's, not the user's
};

class RendererMemo {
 public:
  // The renderer chosen before for the same request; null when none was.
  ITavik* find(const RendererRequest& request) const {
    for (const Entry& entry : entries_)
      if (entry.renderer && entry.size == request.size && entry.weight == request.weight &&
          entry.italic == request.italic && entry.bookFamily == request.bookFamily && entry.family == request.family &&
          entry.language == request.language)
        return entry.renderer;
    return nullptr;
  }
  // Keeps the answer, in place of the one kept longest when all are used.
  void remember(const RendererRequest& request, ITavik* renderer) {
    Entry& entry = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    entry = {request.family, request.language,   request.size, request.weight,
             request.italic, request.bookFamily, renderer};
  }

 private:
  struct Entry {
    std::u16string family, language;
    int32_t size = 0, weight = 0, italic = 0;
    bool bookFamily = false;
    ITavik* renderer = nullptr;
  };
  std::array<Entry, 16> entries_{};
  size_t next_ = 0;
};

}  // namespace Qorin
