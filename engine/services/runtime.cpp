/*
 * Builds and tears down the engine's world and publishes it through a global pointer. Observers
 * installed by the constructor turn scene changes, input switching and store activity into trace
 * events. The audio and host functions fetch the current runtime, trace the call, then forward it
 * to the backend part if there is one; the random functions forward without tracing.
 */
#include "engine/services/runtime.hpp"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "engine/core/log.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/scene/particle_list.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/texture_cache.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "engine/time/actions.hpp"
#include "engine/time/scheduler.hpp"

namespace eng {
namespace {
// Runtimes nest: each remembers the one it replaced and restores it when destroyed, so they must
// be destroyed in reverse order of creation.
Runtime* gCurrent = nullptr;

// Builds strings by appending: GCC 12 warns falsely (-Wrestrict) on chains of operator+.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s.append(p);
  return s;
}

std::string formatNumber(double v) {
  char buf[32];
  // Six significant digits without trailing zeros: 0.5 gives "0.5" and 1 gives "1", and any double
  // fits the buffer.
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
}  // namespace

Runtime::Runtime(Backend backend, std::unique_ptr<Store> store)
    : backend_(backend),
      scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      textures_(std::make_unique<TextureCache>(backend.assets)),
      particleLists_(std::make_unique<ParticleListCache>(backend.assets)),
      store_(store ? std::move(store) : std::make_unique<Store>()),
      previous_(gCurrent) {
  // From here on get() returns this runtime, so the stage and input hub built next can already
  // reach it. The hub takes the stage, which fixes their order.
  gCurrent = this;
  stage_ = std::make_unique<Stage>(*this);
  input_ = std::make_unique<InputHub>(*stage_);
  stage_->setSceneObserver([this](Scene* scene) {
    if (!scene) return;
    // Screens are named by the layer their scene holds.
    const auto& kids = scene->children();
    // A scene without children is traced under its own class name.
    emit("scene", kids.empty() ? scene->className() : kids.front()->className());
  });
  input_->setSwitchObserver([this](bool on) { emit("input", on ? "on" : "off"); });
  // A failed flush is not traced: its log line says what happened.
  store_->setObserver([this](const StoreEvent& e) {
    switch (e.kind) {
      case StoreEvent::Kind::Write:
        emit("store", joined({e.key, "=", e.value}));
        break;
      case StoreEvent::Kind::Flush:
        emit("store", "flush");
        break;
      case StoreEvent::Kind::FlushFailed:
        break;
    }
  });
}

Runtime::~Runtime() {
  // End every scene while the world still exists: clean-up reaches the scheduler and input.
  stage_->clear();
  actions_->clear();
  scheduler_->clear();
  input_->clear();
  // The observer captures this runtime, so it is detached before the runtime goes.
  store_->setObserver(nullptr);
  gCurrent = previous_;
}

// Aborts when there is no runtime; code that may run without one should test current() for null
// instead.
Runtime& Runtime::get() {
  if (!gCurrent) {
    logMessage(LogLevel::Error, "engine", "no engine runtime exists");
    std::abort();
  }
  return *gCurrent;
}

Runtime* Runtime::current() { return gCurrent; }

void Runtime::emit(std::string_view word, std::string_view text) {
  // Without an event sink the trace is dropped.
  if (events_) events_->event(word, text);
}

}  // namespace eng

// Audio, host and random services forward to the backend and report to the trace.
#include "engine/core/random.hpp"
#include "engine/services/audio.hpp"
#include "engine/services/host.hpp"

namespace eng::audio {

void playMusic(std::string_view file, bool loop) {
  Runtime& rt = Runtime::get();
  // Traced before the backend is consulted, so the event appears even without audio.
  rt.emit("music", joined({"\"", file, "\" ", loop ? "loop" : "once"}));
  if (rt.backend().audio) rt.backend().audio->playMusic(file, loop);
}

void setMusicVolume(float volume) {
  Runtime& rt = Runtime::get();
  // Kept in the runtime, so musicVolume() answers without asking the backend.
  rt.musicVolume = volume;
  rt.emit("volume", joined({"music ", formatNumber(volume)}));
  if (rt.backend().audio) rt.backend().audio->setMusicVolume(volume);
}

int playEffect(std::string_view file, bool loop, float pitch, float pan, float gain) {
  Runtime& rt = Runtime::get();
  rt.emit("sound", joined({"\"", file, "\""}));
  // Without an audio backend the effect id is 0.
  return rt.backend().audio ? rt.backend().audio->playEffect(file, loop, pitch, pan, gain) : 0;
}

void setEffectsVolume(float volume) {
  Runtime& rt = Runtime::get();
  rt.effectsVolume = volume;
  rt.emit("volume", joined({"effects ", formatNumber(volume)}));
  if (rt.backend().audio) rt.backend().audio->setEffectsVolume(volume);
}

float musicVolume() { return Runtime::get().musicVolume; }
float effectsVolume() { return Runtime::get().effectsVolume; }

}  // namespace eng::audio

namespace eng::host {

bool callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature) {
  Runtime& rt = Runtime::get();
  // Only the method name is traced, not the class path or signature.
  rt.emit("host", method);
  return rt.backend().host && rt.backend().host->callStaticVoid(classPath, method, signature);
}

bool openUrl(std::string_view address) {
  Runtime& rt = Runtime::get();
  rt.emit("host", joined({"link ", address}));
  return rt.backend().host && rt.backend().host->openUrl(address);
}

}  // namespace eng::host

namespace eng::rng {

// Gives 0 when the backend has no entropy source.
std::uint32_t arc4() {
  auto* e = Runtime::get().backend().entropy;
  return e ? e->arc4() : 0;
}

int range(int lo, int hi) {
  // A reversed range such as (5, 3) returns 5 without drawing from the entropy source; without a
  // source the result is lo as well.
  if (hi < lo) return lo;
  auto* e = Runtime::get().backend().entropy;
  return e ? e->range(lo, hi) : lo;
}

}  // namespace eng::rng
