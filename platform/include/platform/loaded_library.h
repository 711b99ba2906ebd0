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

}  // namespace lumeno
