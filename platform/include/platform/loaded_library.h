// A shared library loaded at run time (the stand-in for LoadLibrary /
// GetProcAddress / FreeLibrary).
//
// Only an absolute path is loaded, never a bare name: a bare name would make
// the loader search LD_LIBRARY_PATH and the system folders, so a library
// planted there could run in place of the program's own.
#pragma once

#include <string>
#include <string_view>

namespace lumeno {

class LoadedLibrary {
 public:
  LoadedLibrary() = default;
  explicit LoadedLibrary(std::u16string_view absolutePath);
  ~LoadedLibrary();
  LoadedLibrary(LoadedLibrary&& other) noexcept;
  LoadedLibrary& operator=(LoadedLibrary&& other) noexcept;
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }

  // The entry point of that name as a function pointer, or null.
  template <typename Function>
  Function entry(const char* name) const {
    return reinterpret_cast<Function>(symbol(name));
  }

  // Leaves the library loaded for the rest of the process: for libraries
  // whose tables or callbacks may still be in use at exit.
  void keepLoadedForProcessLife() { handle_ = nullptr; }

  // Unloads now; entry points taken earlier must not be called afterwards.
  void unload();

 private:
  void* symbol(const char* name) const;

  void* handle_ = nullptr;
};

// The library of that file name in the program folder, else beside the
// library or program that holds this code (the same folder once installed;
// a test that names another program folder still finds the build's own).
LoadedLibrary programLibrary(std::u16string_view fileName);

// The table of functions that a library of the program folder hands out
// through its one entry point, `const Table* (*)()`: for the libraries
// loaded on demand because their dependencies cost every start too much.
// The library stays loaded for the process's life (its tables and the state
// of what it wraps are used until exit).  Null without the library.
template <typename Table>
const Table* loadProgramLibraryTable(std::u16string_view fileName, const char* entryName) {
  LoadedLibrary library = programLibrary(fileName);
  auto entry = library.entry<const Table* (*)()>(entryName);
  library.keepLoadedForProcessLife();
  return entry ? entry() : nullptr;
}

}  // namespace lumeno
