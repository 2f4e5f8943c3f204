#include "platform/sdl/audio.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

#if CORVALEN_SDL2_MIXER_AT_RUN_TIME
#include "platform/sdl/loaded_library.hpp"
#endif
#include "engine/core/log.hpp"
#include "engine/core/string_hash.hpp"

namespace eng::sdl {
namespace {

template <class T>
using ByName = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;

int mixerVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// SDL_mixer's calls, one table: X(name) stands for Mix_name. CORVALEN_SDL2_MIXER_AT_RUN_TIME
// (the CMake option of that name, on by default) binds them by opening the library when the
// sound starts, so that it and the 14 libraries it brings (decoders, PulseAudio...) are not
// loaded before the first frame; off, the program links the library and takes their addresses.
// clang-format off
#define CORVALEN_MIXER_CALLS(X)                                                                   \
  X(Init) X(Quit) X(OpenAudio) X(CloseAudio) X(AllocateChannels) X(HaltChannel) X(HaltMusic)     \
  X(FreeChunk) X(FreeMusic) X(LoadMUS) X(LoadWAV) X(PlayMusic) X(VolumeMusic) X(GroupAvailable) \
  X(Volume) X(SetPanning) X(PlayChannel)
// clang-format on

struct Mixer {
#define CORVALEN_MIXER_MEMBER(name) decltype(&::Mix_##name) name;
  CORVALEN_MIXER_CALLS(CORVALEN_MIXER_MEMBER)
#undef CORVALEN_MIXER_MEMBER
};

// Null, with SDL's error text saying why, when the library or one of its calls is missing. It
// stays loaded until the program ends.
const Mixer* loadMixer() {
#if CORVALEN_SDL2_MIXER_AT_RUN_TIME
  static const std::optional<Mixer> mixer = []() -> std::optional<Mixer> {
    LoadedLibrary library("SDL2_mixer", CORVALEN_SDL2_MIXER_LIBDIR);
    Mixer m{};
#define CORVALEN_MIXER_BIND(name) library.bind(m.name, "Mix_" #name);
    CORVALEN_MIXER_CALLS(CORVALEN_MIXER_BIND)
#undef CORVALEN_MIXER_BIND
    if (!library.complete()) return std::nullopt;
    return m;
  }();
  return mixer ? &*mixer : nullptr;
#else
#define CORVALEN_MIXER_LINKED(name) &::Mix_##name,
  static const Mixer mixer{CORVALEN_MIXER_CALLS(CORVALEN_MIXER_LINKED)};
#undef CORVALEN_MIXER_LINKED
  return &mixer;
#endif
}

}  // namespace

struct SdlAudio::Impl {
  backend::Assets& assets;
  bool tried = false;  // the device was asked for
  bool subsystem = false;
  bool open = false;
  bool mixerInit = false;
  const Mixer* mix = nullptr;  // set once the device is open
  float effectsVolume = 1.0f;
  ByName<Mix_Chunk*> chunks;
  ByName<Mix_Music*> tracks;
  // Asked for before the device was tried.
  std::optional<std::pair<std::string, bool>> music;
  std::optional<float> musicVolume;

  explicit Impl(backend::Assets& a) : assets(a) {}

  template <class T, class Load>
  T* find(ByName<T*>& cache, std::string_view file, Load load, const char* what) {
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    const std::string path = assets.path(file);
    T* loaded = path.empty() ? nullptr : load(path.c_str());
    if (!loaded)
      logMessage(LogLevel::Warn, "audio",
                 std::string(what) + " \"" + std::string(file) +
                     "\" cannot be loaded, it is not played: " + backend::whyNotLoaded(path, SDL_GetError()));
    cache.emplace(std::string(file), loaded);  // missing ones too: logged once, never retried
    return loaded;
  }
};

SdlAudio::SdlAudio(backend::Assets& assets, bool openNow) : impl_(std::make_unique<Impl>(assets)) {
  if (openNow) open();
}

void SdlAudio::open() {
  if (impl_->tried) return;
  impl_->tried = true;
  const Mixer* mix = loadMixer();
  if (!mix) {
    logMessage(LogLevel::Warn, "audio", std::string("no SDL_mixer, the game runs silent: ") + SDL_GetError());
    return;
  }
  impl_->mix = mix;
  impl_->subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (impl_->subsystem) {
    impl_->mixerInit = (mix->Init(MIX_INIT_MP3) & MIX_INIT_MP3) != 0;
    impl_->open = mix->OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
  }
  if (!impl_->open) {
    logMessage(LogLevel::Warn, "audio", std::string("no audio device, the game runs silent: ") + SDL_GetError());
    return;
  }
  mix->AllocateChannels(16);
  if (!impl_->mixerInit) logMessage(LogLevel::Warn, "audio", "no MP3 decoder: MP3 sounds will not load");
  // The volume first, so the track is never heard louder than asked.
  if (impl_->musicVolume) setMusicVolume(*impl_->musicVolume);
  if (impl_->music) playMusic(impl_->music->first, impl_->music->second);
  impl_->music.reset();
  impl_->musicVolume.reset();
}

SdlAudio::~SdlAudio() {
  const Mixer* mix = impl_->mix;
  if (impl_->open) {
    mix->HaltChannel(-1);
    mix->HaltMusic();
    for (auto& [name, chunk] : impl_->chunks)
      if (chunk) mix->FreeChunk(chunk);
    for (auto& [name, track] : impl_->tracks)
      if (track) mix->FreeMusic(track);
    mix->CloseAudio();
  }
  if (impl_->mixerInit) mix->Quit();
  if (impl_->subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::available() const { return impl_->open; }

void SdlAudio::playMusic(std::string_view file, bool loop) {
  if (!impl_->tried) impl_->music.emplace(std::string(file), loop);
  if (!impl_->open) return;
  const Mixer* mix = impl_->mix;
  Mix_Music* track = impl_->find(
      impl_->tracks, file, [mix](const char* p) { return mix->LoadMUS(p); }, "music");
  if (track && mix->PlayMusic(track, loop ? -1 : 0) != 0)
    logMessage(LogLevel::Warn, "audio", "music \"" + std::string(file) + "\" does not play: " + SDL_GetError());
}

void SdlAudio::setMusicVolume(float volume) {
  if (!impl_->tried) impl_->musicVolume = volume;
  if (impl_->open) impl_->mix->VolumeMusic(mixerVolume(volume));
}

int SdlAudio::playEffect(std::string_view file, bool loop, float /*pitch: not supported*/, float pan, float gain) {
  open();
  if (!impl_->open) return -1;
  const Mixer* mix = impl_->mix;
  Mix_Chunk* chunk = impl_->find(
      impl_->chunks, file, [mix](const char* p) { return mix->LoadWAV(p); }, "sound");
  if (!chunk) return -1;
  // Volume and panning go on a free channel before it starts, so no sample plays at the
  // channel's previous settings; channels are reused, so both are set on every play.
  const int channel = mix->GroupAvailable(-1);
  if (channel < 0) return -1;  // every channel busy: the effect is dropped
  mix->Volume(channel, mixerVolume(gain * impl_->effectsVolume));
  const float p = std::clamp(pan, -1.0f, 1.0f);
  const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
  const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
  mix->SetPanning(channel, left, right);  // 255/255 is the centre
  if (mix->PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return -1;
  return channel;
}

void SdlAudio::setEffectsVolume(float volume) { impl_->effectsVolume = std::clamp(volume, 0.0f, 1.0f); }

}  // namespace eng::sdl
