#pragma once
// Background music and one-shot effects.
#include <string_view>

namespace eng::audio {

void playMusic(std::string_view file, bool loop);
// Music volume 0..1; the music keeps playing at 0.
void setMusicVolume(float volume);
// Plays an effect once (or looping); returns the backend's effect id.
int playEffect(std::string_view file, bool loop = false, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f);
// Master gain for every later effect.
void setEffectsVolume(float volume);
float musicVolume();
float effectsVolume();

}  // namespace eng::audio
