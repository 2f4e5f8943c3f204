#include "engine/backend/sdl/image_library.hpp"

#include <SDL2/SDL_image.h>

#include <optional>
#include <string>

#include "engine/backend/sdl/loaded_library.hpp"

namespace eng::sdl {

const ImageLibrary* imageLibrary(std::string* whyNot) {
  struct Opened {
    std::optional<ImageLibrary> calls;
    std::string error;  // why not, kept: SDL's error text is the opening thread's own
  };
  static const Opened opened = []() -> Opened {
    LoadedLibrary library("SDL2_image", CORVALEN_SDL2_IMAGE_LIBDIR);
    decltype(&::IMG_Init) init = nullptr;
    ImageLibrary calls{};
    library.bind(init, "IMG_Init");
    library.bind(calls.load, "IMG_Load");
    library.bind(calls.savePng, "IMG_SavePNG");
    if (!library.complete()) return {std::nullopt, SDL_GetError()};
    // Every decoder it has, as a file may hold another format than its name says and SDL_image
    // would set that decoder up on first use, unguarded; those missing are left out.
    int formats = IMG_INIT_JPG | IMG_INIT_PNG | IMG_INIT_TIF | IMG_INIT_WEBP;
#if SDL_IMAGE_MAJOR_VERSION > 2 || SDL_IMAGE_MINOR_VERSION >= 6
    formats |= IMG_INIT_JXL | IMG_INIT_AVIF;
#endif
    init(formats);
    return {calls, {}};
  }();
  if (!opened.calls && whyNot) *whyNot = "no SDL_image: " + opened.error;
  return opened.calls ? &*opened.calls : nullptr;
}

}  // namespace eng::sdl
