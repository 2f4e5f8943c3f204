#include "platform/sdl/image_library.hpp"

#include <SDL2/SDL_image.h>

namespace eng::sdl {

void setUpImageLibrary() {
  static const bool setUp = [] {
    // Every decoder it has, as a file may hold another format than its name says and SDL_image
    // would set that decoder up on first use, unguarded; those missing are left out.
    int formats = IMG_INIT_JPG | IMG_INIT_PNG | IMG_INIT_TIF | IMG_INIT_WEBP;
#if SDL_IMAGE_MAJOR_VERSION > 2 || SDL_IMAGE_MINOR_VERSION >= 6
    formats |= IMG_INIT_JXL | IMG_INIT_AVIF;
#endif
    IMG_Init(formats);
    return true;
  }();
  (void)setUp;
}

}  // namespace eng::sdl
