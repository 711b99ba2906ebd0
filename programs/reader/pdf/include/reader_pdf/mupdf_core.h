// The MuPDF wrapper: one PDF document held by its own MuPDF context, with
// page selection, page sizes, page drawing into a device context and the
// document's outline.  The PDF engine wrap (pdf_reader_wrap.h) is its only
// user.
//
// MuPDF reports errors by longjmp.  Every MuPDF call of this wrapper runs
// inside an fz_try of a function that holds no C++ object with a destructor,
// so no jump ever crosses a C++ frame; failures come back as the failure
// values below.
//
// Threads: a context is not shared, so one document may be used by one
// thread at a time.  The reader opens a document on its open-book thread,
// prepares the first pages it shows on a thread of their own and then draws
// it on the window thread, each after the other has finished.
//
// Units: a page size at zoom 1 is measured in pixels of the reader's
// 96-dots-per-inch page surface, so one PDF point (1/72 inch) is 96/72
// pixels.  A US Letter page (612 x 792 points) is 816 x 1056 pixels.
// Page numbers count from 0, in the outline too.
#pragma once

#include <cstdint>

#include "platform/types.h"

struct MuPDFCore;

// One outline entry: its title, the page it leads to (-1 when it leads to
// no page of the document) and its nesting level (1 for the top level).
struct MuPDFOutlineItem {
  const char16_t* title;
  int32_t page;
  int32_t level;
};

// The outline as a list in document order, parents before their children.
struct MuPDFOutlineNode {
  MuPDFOutlineItem* item;
  MuPDFOutlineNode* next;
};

struct MuPDFOutline {
  int32_t count;
  MuPDFOutlineNode* first;
};

// A new wrapper with its own MuPDF context and no document; null when
// MuPDF cannot make a context.
MuPDFCore* MuPDFCore_new();

// Opens the PDF document of `bytes` (borrowed: they must stay valid until
// MuPDFCore_free).  Non-zero on success; 0 for a null handle or bytes, a
// second open, a document MuPDF cannot read even after repair, or one that
// needs a password (an empty password is tried).
int32_t MuPDFCore_openMemory(MuPDFCore* core, const uint8_t* bytes, uint32_t length);

// The number of pages; 0 without a document.
int32_t MuPDFCore_countPages(MuPDFCore* core);

// Selects the page the size and drawing calls use.  A page out of range, or
// one MuPDF cannot load, selects nothing: sizes are then 0 and drawing fails.
void MuPDFCore_gotoPage(MuPDFCore* core, int32_t page);

// Loads `page` and gives its size in pixels at zoom 1, as selecting it and
// asking would; the selection stays as it was.  0 for a page out of range
// or one MuPDF cannot read (the sizes are then left alone).
int32_t MuPDFCore_measurePage(MuPDFCore* core, int32_t page, float* width, float* height);

// Loads `page` with everything its drawing needs (its display list, and
// with it the fonts and pictures it uses), so a later drawing of it only
// paints.  The selection stays as it was.  A page out of range, or one
// MuPDF cannot read, is left for the drawing to report.
void MuPDFCore_preparePage(MuPDFCore* core, int32_t page);

// The selected page's size in pixels at zoom 1 (see Units); 0 without one.
float MuPDFCore_getPageWidth(MuPDFCore* core);
float MuPDFCore_getPageHeight(MuPDFCore* core);

// Renders the selected page scaled to pageWidth x pageHeight pixels and
// copies its part (sourceLeft, sourceTop, sourceWidth, sourceHeight) to the
// device context with that part's top-left corner at (destinationX,
// destinationY).  Only the part that lands inside the context's clip box
// and inside the page is rendered, so the work is bounded by the surface
// whatever the page size.  The page is painted on white.  A recording
// context logs one line "pdfPage <page> <w>x<h> src <l>,<t> <w>x<h> at
// <x>,<y>".  Non-zero on success; 0 without a selected page, for an empty
// size or when MuPDF fails.
int32_t MuPDFCore_drawPage(MuPDFCore* core, HDC dc, int32_t pageWidth, int32_t pageHeight, int32_t sourceLeft,
                           int32_t sourceTop, int32_t sourceWidth, int32_t sourceHeight, int32_t destinationX,
                           int32_t destinationY);

// Non-zero when the document has an outline with at least one entry.
int32_t MuPDFCore_hasOutline(MuPDFCore* core);

// The outline, owned by the wrapper and valid until MuPDFCore_free; null
// without a document or outline.
const MuPDFOutline* MuPDFCore_getOutline(MuPDFCore* core);

// Releases the document and the context.  A null handle is ignored.
void MuPDFCore_free(MuPDFCore* core);
