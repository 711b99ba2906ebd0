// Diskel: file objects and path tests over UTF-16 path texts.
//
// A `File` stands for a path, split into its folder (with the trailing
// separator) and its name; the path's attributes are read once when the
// object is made and afterwards changed only by this library's own create,
// make-folder and delete operations.  Paths accept "/" and "\" as
// separators and are kept with "/".  Every `File`, text and array returned
// is new: free a `File` with File_free, a FileList with File_freeList, and
// every other text or array with Mem_free (cii/mem.h).  A null `File` gives
// 0, -1 (File_getAttribute) or null.  A `File` is used by one thread at a
// time.
//
// Exceptions: File_instanceOfParent, File_instanceOfParentFileT, the four
// listings, File_delete, File_deleteOnExit and File_copyTo raise File_Failed
// (as the C++ exception Except_Raised, cii/except.h) for a child name that
// begins with a separator, and pass it on from the listings they call: an
// entry whose name holds a "\" cannot be named by a path of this library and
// raises it rather than being misread as a sub-path.  They are therefore for
// C++ callers only.  No other export throws.
//
// Windows notions mapped to Linux:
// - Attributes: 16 directory; 32 (archive) any other existing entry; 1
//   (read-only) when the owner may not write; 2 (hidden) when the name begins
//   with "."; 1024 (reparse point) for a symbolic link, which also carries 16
//   when it points at a folder.  Tree deletion and copying never go through a
//   link: a link is deleted, or copied as a link.
// - Absolute flag: 0 for a path beginning with "." or "\" (Windows' path
//   from the root of the current drive, here the root); a path beginning
//   with "/" is a full path (1), as is a relative one such as docs/a.txt,
//   which is resolved against the current folder.
// - Path limits: 4095 units for a path, 255 for a name (not Windows' 260).
// - Drives: the "system drive" is "/"; the drives are "/" and the folders
//   where block devices are mounted; a volume label is the device's label in
//   /dev/disk/by-label (empty when it has none), asked of a mount point.
// - Times: File_lastModified gives Windows file-time units (100 ns since
//   1601-01-01 UTC).
// - Listings come in name order (ordinal UTF-16), as NTFS lists them; "*"
//   and "?" match case-insensitively for ASCII, and "*.*" matches every name.
#pragma once

#include <cstdint>

#include "cii/except.h"
#include "cii/mem.h"
#include "platform/export.h"

typedef struct File File;
typedef File** FileList;          // null-terminated
typedef char16_t** FileNameList;  // null-terminated

// Reason "File Failed".
extern "C" LUMENO_EXPORT const Except_T File_Failed;

// ---- File objects ----
// A new File for a path; null when the path is null, too long, or the
// current folder cannot be read.
LUMENO_API File* File_new(const char16_t* path);
// A File for folder + "/" + name.  Raises File_Failed when the name begins
// with a separator; null as File_new.
LUMENO_API File* File_instanceOfParent(const char16_t* folder, const char16_t* name);
// A File for the File (taken as a folder) + "/" + child.  Raises File_Failed
// when the child begins with a separator; null as File_new.
LUMENO_API File* File_instanceOfParentFileT(File* folder, const char16_t* child);
// Frees the File and sets *file to null; a null address or File is ignored.
LUMENO_API void File_free(File** file);
// A new File made from this one's full name.
LUMENO_API File* File_clone(File* file);
// New texts: the name, folder + name, and the folder (with its separator).
LUMENO_API char16_t* File_getFileName(File* file);
LUMENO_API char16_t* File_getFullName(File* file);
LUMENO_API char16_t* File_getDirectoryName(File* file);
// A new File for the folder.
LUMENO_API File* File_getParent(File* file);
// The attributes read at creation (kept current by this library's changes); -1 when missing.
LUMENO_API int File_getAttribute(File* file);
LUMENO_API int File_isDirectory(File* file);
LUMENO_API int File_isFile(File* file);
LUMENO_API int File_exists(File* file);
LUMENO_API int File_canRead(File* file);  // the same as File_exists
LUMENO_API int File_canWrite(File* file);
// 2 (the hidden bit's value) when hidden, else 0.
LUMENO_API int File_isHidden(File* file);
LUMENO_API int File_isAbsolute(File* file);
// Pointer to the File's last-write time (read once); null when missing or unreadable.
LUMENO_API int64_t* File_lastModified(File* file);

// ---- Listings and trees ----
// Every entry of the folder (or those matching a wildcard pattern), as Files
// or as names; null when the File is missing, not a readable folder, or
// nothing matches.  Raise File_Failed (see above).
LUMENO_API FileList File_listFiles(File* folder);
LUMENO_API FileList File_listFilesFiler(File* folder, const char16_t* pattern);
LUMENO_API FileNameList File_lists(File* folder);
LUMENO_API FileNameList File_listFiler(File* folder, const char16_t* pattern);
// Frees every File and the array; sets *list to null.
LUMENO_API void File_freeList(FileList* list);
// Deletes a file, a link, or a folder with its whole content; 1 when gone
// (also when it was missing), 0 at the first deletion that fails (the rest
// stays).  Raises File_Failed (see above).
LUMENO_API int File_delete(File* file);
// Deletes at once, as File_delete; 0 when the File is missing.
LUMENO_API int File_deleteOnExit(File* file);
// Creates an empty file; 0 when it exists, its folder is missing, or creation fails.
LUMENO_API int File_createNewFile(File* file);
// Makes the folder; 1 only when the folder exists afterwards; 0 when the
// File existed or the parent is missing.
LUMENO_API int File_mkdir(File* file);
// Makes the folder and every missing folder above it; 0 when the File existed
// or a folder on the way cannot be made.
LUMENO_API int File_mkdirs(File* file);
// Moves source to target; never replaces an existing target.  0 when the
// source is missing, the target exists, or the move fails.
LUMENO_API int File_renameTo(File* source, File* target);
// Copies a file (replacing an existing target only when `overwrite` is 1) or
// a folder tree (files already in the target are kept when `overwrite` is 0).
// A file lands whole or not at all.  0 when the source is missing, the
// target lies inside the source folder, or a copy fails.  Raises File_Failed
// (see above).
LUMENO_API int File_copyTo(File* source, File* target, int overwrite);

// ---- Drives ----
// New text "/".
LUMENO_API char16_t* File_systemDrive(void);
// Null-terminated array of new texts, the drive roots (each ending in "/").
LUMENO_API char16_t** File_allDrive(void);
// New text: the label of the volume mounted at `root`; null when `root` is
// not a mount point.
LUMENO_API char16_t* File_volumeName(const char16_t* root);

// ---- Path tests, at the moment of the call (0 for a null path) ----
LUMENO_API int isDirectory(const char16_t* path);
LUMENO_API int isFile(const char16_t* path);
LUMENO_API int isExists(const char16_t* path);
LUMENO_API int canRead(const char16_t* path);  // the same as isExists
LUMENO_API int canWrite(const char16_t* path);
// 2 when the path exists and is hidden, else 0.
LUMENO_API int isHidden(const char16_t* path);
