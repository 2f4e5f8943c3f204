// Preloaded into a program (LD_PRELOAD) to end it at its first SDL_RenderPresent: writes the
// wall-clock time (seconds, microseconds) once the present returns, to the file named by
// FIRST_PRESENT_OUT (standard error without it), then exits at once. bench/startup.sh uses it
// to time the game's window and a bare SDL window alike.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" void SDL_RenderPresent(void* renderer) {
  using Present = void (*)(void*);
  static const Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  if (real) real(renderer);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const char* path = std::getenv("FIRST_PRESENT_OUT");
  std::FILE* out = path ? std::fopen(path, "w") : stderr;
  if (out) {
    std::fprintf(out, "%lld.%06ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
    std::fflush(out);
  }
  _exit(0);
}
