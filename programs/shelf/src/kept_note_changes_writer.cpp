// The library module held open for the shelf's life; see
// kept_note_changes_writer.h.
#include "kept_note_changes_writer.h"

#include "shelvane/shelvane.h"

namespace lumeno::shelfapp {

namespace {
int endAsked(void* ending) { return static_cast<const std::atomic<bool>*>(ending)->load() ? 1 : 0; }
}  // namespace

KeptNoteChangesWriter::KeptNoteChangesWriter()
    : opening_([this] { module_ = Shelvane_newUnless(endAsked, &ending_); }) {}

KeptNoteChangesWriter::~KeptNoteChangesWriter() {
  ending_ = true;
  opening_.join();
  if (module_) module_->release(module_);
  // The shelf sends no notes to the store itself: nothing is waited for.
  Shelvane_endCloseUploads(0);
}

}  // namespace lumeno::shelfapp
