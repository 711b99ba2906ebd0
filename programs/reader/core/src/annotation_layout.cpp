// The installed annotation window; see annotation_layout.h.
#include "reader/annotation_layout.h"

#include <utility>

namespace Qorin {
namespace {

AnnotationWindowRunner& installedRunner() {
  static AnnotationWindowRunner runner;
  return runner;
}

}  // namespace

void SetAnnotationWindowRunner(AnnotationWindowRunner runner) { installedRunner() = std::move(runner); }

void RunAnnotationWindow(AnnotationLayout& layout) {
  if (installedRunner()) installedRunner()(layout);
}

}  // namespace Qorin
