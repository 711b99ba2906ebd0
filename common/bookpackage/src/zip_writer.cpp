// ZIP writing over libzip's in-memory source; see package_writer.h.
#include <zip.h>

#include "bookpackage/package_writer.h"

namespace lumeno::bookpackage {

std::string makeZipArchive(const std::vector<Entry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
  if (!archive) {
    // A failed open does not take over the buffer, so it is still ours to free.
    if (buffer) zip_source_free(buffer);
    zip_error_fini(&error);
    return {};
  }
  // The open archive owns the first reference and drops it in zip_close or zip_discard; this
  // second one lasts until the zip_source_free at the end.
  zip_source_keep(buffer);  // the bytes are read back after zip_close
  bool ok = true;
  for (const Entry& entry : entries) {
    // The last argument 0 leaves the bytes with the caller. libzip reads them only in zip_close,
    // so `entries` must stay unchanged until then.
    zip_source_t* content = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    zip_int64_t index = content ? zip_file_add(archive, entry.name.c_str(), content, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // Only a successful zip_file_add takes over the source.
      if (content) zip_source_free(content);
      ok = false;
      break;
    }
    if (entry.stored) zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
  }
  std::string bytes;
  // A failed zip_close leaves the archive open, so it needs discarding just as after a failed add.
  if (!ok || zip_close(archive) != 0) {
    zip_discard(archive);
  } else {
    zip_stat_t stat;
    if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
      bytes.resize(stat.size);
      if (zip_source_read(buffer, bytes.data(), bytes.size()) != zip_int64_t(bytes.size())) bytes.clear();
      zip_source_close(buffer);
    }
  }
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

}  // namespace lumeno::bookpackage
