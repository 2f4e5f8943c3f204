#pragma once
// A library the desktop backend opens at run time rather than links, so that it and the many it
// brings load only when first needed, not before the first frame: its calls bound by name.
#include <SDL2/SDL.h>

#include <string>
#include <type_traits>

namespace eng::sdl {

class LoadedLibrary {
 public:
  // Opens one of SDL's companion libraries by its name ("SDL2_mixer"), in the file name this
  // system gives it: first in the folder it was found in at build time (a library of a prefix
  // of its own is not on the loader's path), then wherever the loader finds it. It stays
  // loaded until the program ends; SDL's error text says why not.
  LoadedLibrary(const std::string& name, const std::string& builtFolder) {
    if (!builtFolder.empty()) handle_ = SDL_LoadObject((builtFolder + "/" + fileOf(name)).c_str());
    if (!handle_) handle_ = SDL_LoadObject(fileOf(name).c_str());
    complete_ = handle_ != nullptr;
  }

  // Binds fn to the library's call of that name; a missing one leaves the library incomplete.
  template <class Fn>
  void bind(Fn& fn, const char* name) {
    fn = handle_ ? reinterpret_cast<std::remove_reference_t<Fn>>(SDL_LoadFunction(handle_, name)) : nullptr;
    complete_ = complete_ && fn;
  }

  // Opened, with every call bound so far.
  bool complete() const { return complete_; }

 private:
  static std::string fileOf(const std::string& name) {
#if defined(_WIN32)
    return name + ".dll";
#elif defined(__APPLE__)
    return "lib" + name + "-2.0.0.dylib";
#else
    return "lib" + name + "-2.0.so.0";
#endif
  }

  void* handle_ = nullptr;
  bool complete_ = false;
};

}  // namespace eng::sdl
