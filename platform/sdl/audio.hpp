#pragma once
// Music and effects through SDL_mixer.
#include <memory>
#include <string>
#include <string_view>

#include "engine/backend/backend.hpp"

namespace eng::sdl {

// Opens the audio device at construction, or later when asked to (a window opens sooner
// without it): until then the last music track and music volume asked for wait and start
// when the device opens, and an effect opens the device first. When opening fails (no
// device, no driver) it writes one log line and every later call is a silent no-op: the
// game runs without sound.
// Music: one track at a time, looping or once, volume 0..1. Effects: loaded once per file
// name, played on a free channel at gain x the effects volume (a master gain for every later
// effect), panned -1 (left) .. 1 (right). Pitch is ignored: SDL_mixer cannot resample a
// playing chunk. A missing sound file logs once and plays nothing.
class SdlAudio final : public backend::AudioOut {
 public:
  // Files are found by name through the assets; openNow false leaves the device for open().
  explicit SdlAudio(backend::Assets& assets, bool openNow = true);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the device if it has not been tried yet, then starts the music asked for meanwhile.
  void open();
  // True when the device opened and sound is heard.
  bool available() const;
  // Plays the track from its start, replacing the one playing.
  void playMusic(std::string_view file, bool loop) override;
  // Music volume 0..1; the track keeps playing at 0.
  void setMusicVolume(float volume) override;
  // Plays an effect; returns its channel, or -1 when nothing plays.
  int playEffect(std::string_view file, bool loop, float pitch, float pan, float gain) override;
  // Master gain 0..1 for every later effect.
  void setEffectsVolume(float volume) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng::sdl
