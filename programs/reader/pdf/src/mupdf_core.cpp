// The MuPDF wrapper; see mupdf_core.h.
//
// Functions that call MuPDF keep their fz_try blocks free of C++ objects
// with destructors and keep what is read after the try in the wrapper's
// own memory or in volatile locals (never in other locals changed inside
// it, nor in arguments used after it), as setjmp requires.
// The C++ parts (the outline's lists) run outside those functions.
#include "reader_pdf/mupdf_core.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
}

#include "mupdf_memory.h"
#include "platform/device_context.h"
#include "platform/text.h"

namespace {

// Pixels of the 96-dpi page surface per PDF point.
constexpr float kPixelsPerPoint = 96.0f / 72.0f;
// Pages kept loaded with their display lists: both pages of a spread and
// the ones just turned from, so redraws and scrolls do not parse again.
constexpr int kCachedPages = 4;

struct CachedPage {
  int32_t index = -1;
  fz_page* page = nullptr;
  fz_display_list* list = nullptr;
  fz_rect bounds{};
  uint64_t lastUse = 0;
};

}  // namespace

struct MuPDFCore {
  Qorin::MuPDFMemory memory;  // outlives the context
  fz_context* ctx = nullptr;
  fz_stream* stream = nullptr;
  fz_document* doc = nullptr;
  int32_t pageCount = 0;
  CachedPage pages[kCachedPages];
  CachedPage* selected = nullptr;
  uint64_t useClock = 0;
  bool outlineLoaded = false;
  std::vector<std::u16string> outlineTitles;
  std::vector<MuPDFOutlineItem> outlineItems;
  std::vector<MuPDFOutlineNode> outlineNodes;
  MuPDFOutline outline{};
};

namespace {

// MuPDF prints warnings and errors on stderr; a damaged book reports
// through the failure values instead.
void quiet(void*, const char*) {}

bool openDocument(MuPDFCore* core, const uint8_t* bytes, uint32_t length) {
  fz_context* ctx = core->ctx;
  fz_try(ctx) {
    core->stream = fz_open_memory(ctx, bytes, length);
    core->doc = fz_open_document_with_stream(ctx, "application/pdf", core->stream);
    if (fz_needs_password(ctx, core->doc) && !fz_authenticate_password(ctx, core->doc, ""))
      fz_throw(ctx, FZ_ERROR_GENERIC, "the document needs a password");
    core->pageCount = fz_count_pages(ctx, core->doc);
  }
  fz_catch(ctx) {
    fz_drop_document(ctx, core->doc);
    core->doc = nullptr;
    fz_drop_stream(ctx, core->stream);
    core->stream = nullptr;
    core->pageCount = 0;
    return false;
  }
  if (core->pageCount < 0) core->pageCount = 0;
  return true;
}

void dropPage(fz_context* ctx, CachedPage* slot) {
  fz_drop_display_list(ctx, slot->list);
  fz_drop_page(ctx, slot->page);
  slot->list = nullptr;
  slot->page = nullptr;
  slot->index = -1;
}

bool loadPage(fz_context* ctx, fz_document* doc, int32_t index, CachedPage* slot) {
  slot->index = index;  // taken back by dropPage() when the page fails
  fz_try(ctx) {
    slot->page = fz_load_page(ctx, doc, slot->index);
    slot->bounds = fz_bound_page(ctx, slot->page);
  }
  fz_catch(ctx) {
    dropPage(ctx, slot);
    return false;
  }
  return true;
}

bool ensureDisplayList(fz_context* ctx, CachedPage* slot) {
  if (slot->list) return true;
  fz_try(ctx) { slot->list = fz_new_display_list_from_page(ctx, slot->page); }
  fz_catch(ctx) {
    slot->list = nullptr;
    return false;
  }
  return true;
}

// Runs the page's display list into the pixels of `target` (samples in the
// device context's bitmap, not owned), `area` being the part of the scaled
// page those pixels show.
struct RenderJob {
  fz_matrix pageToPixels;
  fz_irect area;
  unsigned char* samples;
  int stride;
  fz_pixmap* pixmap;
  fz_device* device;
};

bool render(fz_context* ctx, fz_display_list* list, RenderJob* job) {
  job->pixmap = nullptr;
  job->device = nullptr;
  fz_try(ctx) {
    job->pixmap = fz_new_pixmap_with_data(ctx, fz_device_bgr(ctx), job->area.x1 - job->area.x0,
                                          job->area.y1 - job->area.y0, nullptr, 1, job->stride, job->samples);
    job->pixmap->x = job->area.x0;
    job->pixmap->y = job->area.y0;
    fz_clear_pixmap_with_value(ctx, job->pixmap, 255);
    job->device = fz_new_draw_device(ctx, fz_identity, job->pixmap);
    fz_run_display_list(ctx, list, job->device, job->pageToPixels, fz_rect_from_irect(job->area), nullptr);
    fz_close_device(ctx, job->device);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, job->device);
    fz_drop_pixmap(ctx, job->pixmap);
  }
  fz_catch(ctx) { return false; }
  return true;
}

fz_outline* loadOutline(fz_context* ctx, fz_document* doc) {
  fz_outline* volatile outline = nullptr;
  fz_try(ctx) { outline = fz_load_outline(ctx, doc); }
  fz_catch(ctx) { return nullptr; }
  return outline;
}

int32_t pageOfLocation(fz_context* ctx, fz_document* doc, fz_location location) {
  volatile int32_t page = -1;
  fz_try(ctx) { page = fz_page_number_from_location(ctx, doc, location); }
  fz_catch(ctx) { return -1; }
  return page;
}

// Flattens MuPDF's outline tree depth first, without recursion: a hostile
// outline may nest deeply.
void buildOutline(MuPDFCore* core, fz_outline* outline) {
  struct Pending {
    fz_outline* entry;
    int32_t level;
  };
  std::vector<Pending> stack;
  if (outline) stack.push_back({outline, 1});
  while (!stack.empty()) {
    const Pending pending = stack.back();
    stack.pop_back();
    fz_outline* entry = pending.entry;
    if (entry->next) stack.push_back({entry->next, pending.level});
    if (entry->down) stack.push_back({entry->down, pending.level + 1});
    int32_t page = pageOfLocation(core->ctx, core->doc, entry->page);
    if (page < 0 || page >= core->pageCount) page = -1;
    core->outlineTitles.push_back(entry->title ? lumeno::utf8ToUtf16(entry->title) : std::u16string());
    core->outlineItems.push_back(MuPDFOutlineItem{nullptr, page, pending.level});
  }
  const size_t count = core->outlineItems.size();
  core->outlineNodes.resize(count);
  for (size_t i = 0; i < count; ++i) {
    core->outlineItems[i].title = core->outlineTitles[i].c_str();
    core->outlineNodes[i].item = &core->outlineItems[i];
    core->outlineNodes[i].next = i + 1 < count ? &core->outlineNodes[i + 1] : nullptr;
  }
  core->outline.count = int32_t(count);
  core->outline.first = count ? &core->outlineNodes[0] : nullptr;
}

const MuPDFOutline* outlineOf(MuPDFCore* core) {
  if (!core || !core->doc) return nullptr;
  if (!core->outlineLoaded) {
    core->outlineLoaded = true;
    fz_outline* outline = loadOutline(core->ctx, core->doc);
    buildOutline(core, outline);
    fz_drop_outline(core->ctx, outline);
  }
  return core->outline.count > 0 ? &core->outline : nullptr;
}

float pixelsOf(float points) { return std::isfinite(points) && points > 0 ? points * kPixelsPerPoint : 0.0f; }

float widthOf(const CachedPage& slot) { return pixelsOf(slot.bounds.x1 - slot.bounds.x0); }

float heightOf(const CachedPage& slot) { return pixelsOf(slot.bounds.y1 - slot.bounds.y0); }

}  // namespace

namespace {

fz_context* newContext(const fz_alloc_context* allocator) {
  fz_context* ctx = fz_new_context(allocator, nullptr, FZ_STORE_DEFAULT);
  if (!ctx) return nullptr;
  fz_set_error_callback(ctx, quiet, nullptr);
  fz_set_warning_callback(ctx, quiet, nullptr);
  fz_try(ctx) { fz_register_document_handlers(ctx); }
  fz_catch(ctx) {
    fz_drop_context(ctx);
    return nullptr;
  }
  return ctx;
}

}  // namespace

MuPDFCore* MuPDFCore_new() {
  MuPDFCore* core = new (std::nothrow) MuPDFCore;
  if (!core) return nullptr;
  core->ctx = newContext(core->memory.allocator());
  if (!core->ctx) {
    delete core;
    return nullptr;
  }
  return core;
}

int32_t MuPDFCore_openMemory(MuPDFCore* core, const uint8_t* bytes, uint32_t length) {
  if (!core || !bytes || core->doc) return 0;
  return openDocument(core, bytes, length) ? 1 : 0;
}

int32_t MuPDFCore_countPages(MuPDFCore* core) { return core && core->doc ? core->pageCount : 0; }

void MuPDFCore_gotoPage(MuPDFCore* core, int32_t page) {
  if (!core || !core->doc) return;
  core->selected = nullptr;
  if (page < 0 || page >= core->pageCount) return;
  CachedPage* oldest = &core->pages[0];
  for (CachedPage& slot : core->pages) {
    if (slot.index == page) {
      slot.lastUse = ++core->useClock;
      core->selected = &slot;
      return;
    }
    if (slot.lastUse < oldest->lastUse) oldest = &slot;
  }
  dropPage(core->ctx, oldest);
  if (!loadPage(core->ctx, core->doc, page, oldest)) return;
  oldest->lastUse = ++core->useClock;
  core->selected = oldest;
}

namespace {

// Runs `use` on `page` loaded (null when it cannot be) and selects again
// what was selected before.
template <class Use>
void useOtherPage(MuPDFCore* core, int32_t page, Use use) {
  const int32_t selectedPage = core->selected ? core->selected->index : -1;
  MuPDFCore_gotoPage(core, page);
  use(core->selected);
  // Selected again by number: loading `page` may have reused its slot.
  if (selectedPage >= 0)
    MuPDFCore_gotoPage(core, selectedPage);
  else
    core->selected = nullptr;
}

}  // namespace

int32_t MuPDFCore_measurePage(MuPDFCore* core, int32_t page, float* width, float* height) {
  if (!core || !core->doc || !width || !height) return 0;
  int32_t measured = 0;
  useOtherPage(core, page, [&](CachedPage* slot) {
    if (!slot) return;
    *width = widthOf(*slot);
    *height = heightOf(*slot);
    measured = 1;
  });
  return measured;
}

void MuPDFCore_preparePage(MuPDFCore* core, int32_t page) {
  if (!core || !core->doc) return;
  useOtherPage(core, page, [core](CachedPage* slot) {
    if (slot) ensureDisplayList(core->ctx, slot);
  });
}

float MuPDFCore_getPageWidth(MuPDFCore* core) {
  if (!core || !core->selected) return 0.0f;
  return widthOf(*core->selected);
}

float MuPDFCore_getPageHeight(MuPDFCore* core) {
  if (!core || !core->selected) return 0.0f;
  return heightOf(*core->selected);
}

int32_t MuPDFCore_drawPage(MuPDFCore* core, HDC dc, int32_t pageWidth, int32_t pageHeight, int32_t sourceLeft,
                           int32_t sourceTop, int32_t sourceWidth, int32_t sourceHeight, int32_t destinationX,
                           int32_t destinationY) {
  if (!core || !core->selected || !dc) return 0;
  if (pageWidth <= 0 || pageHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return 0;
  CachedPage* slot = core->selected;
  const float boundsWidth = slot->bounds.x1 - slot->bounds.x0;
  const float boundsHeight = slot->bounds.y1 - slot->bounds.y0;
  if (pixelsOf(boundsWidth) == 0.0f || pixelsOf(boundsHeight) == 0.0f) return 0;
  if (dc->isRecording()) {
    dc->record("pdfPage " + std::to_string(slot->index) + " " + std::to_string(pageWidth) + "x" +
               std::to_string(pageHeight) + " src " + std::to_string(sourceLeft) + "," + std::to_string(sourceTop) +
               " " + std::to_string(sourceWidth) + "x" + std::to_string(sourceHeight) + " at " +
               std::to_string(destinationX) + "," + std::to_string(destinationY));
  }
  lumeno::Bitmap* bitmap = dc->bitmap();
  if (!bitmap) return 1;
  // What lands on the surface: the destination rectangle within the clip
  // box and within the page itself, in the context's pixels (64-bit, so no
  // sum of large sizes can wrap).
  const int64_t offsetX = int64_t(destinationX) - sourceLeft;
  const int64_t offsetY = int64_t(destinationY) - sourceTop;
  const RECT clip = dc->clipBox();
  const int64_t left = std::max({int64_t(destinationX), int64_t(clip.left), offsetX});
  const int64_t top = std::max({int64_t(destinationY), int64_t(clip.top), offsetY});
  const int64_t right =
      std::min({int64_t(destinationX) + sourceWidth, int64_t(clip.right), offsetX + pageWidth});
  const int64_t bottom =
      std::min({int64_t(destinationY) + sourceHeight, int64_t(clip.bottom), offsetY + pageHeight});
  if (left >= right || top >= bottom) return 1;
  if (!ensureDisplayList(core->ctx, slot)) return 0;
  RenderJob job;
  job.pageToPixels = fz_pre_translate(fz_scale(float(pageWidth) / boundsWidth, float(pageHeight) / boundsHeight),
                                      -slot->bounds.x0, -slot->bounds.y0);
  job.area = fz_irect{int(left - offsetX), int(top - offsetY), int(right - offsetX), int(bottom - offsetY)};
  job.samples = reinterpret_cast<unsigned char*>(bitmap->row(int(top)) + left);
  job.stride = bitmap->stride();
  return render(core->ctx, slot->list, &job) ? 1 : 0;
}

int32_t MuPDFCore_hasOutline(MuPDFCore* core) { return outlineOf(core) ? 1 : 0; }

const MuPDFOutline* MuPDFCore_getOutline(MuPDFCore* core) { return outlineOf(core); }

void MuPDFCore_free(MuPDFCore* core) {
  if (!core) return;
  for (CachedPage& slot : core->pages) dropPage(core->ctx, &slot);
  fz_drop_document(core->ctx, core->doc);
  fz_drop_stream(core->ctx, core->stream);
  fz_drop_context(core->ctx);
  delete core;
}
