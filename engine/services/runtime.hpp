#pragma once
// The engine's world: one per game (or per test), created and destroyed by the composition
// root. It owns the stage, scheduler, actions, input, store, texture and particle list caches,
// and holds the backend the composition root chose.
#include <memory>
#include <string_view>

#include "engine/backend/backend.hpp"

namespace eng {

class ActionManager;
class InputHub;
class ParticleListCache;
class Scheduler;
class Stage;
class Store;
class TextureCache;

// The backend services in use; any may be null (then the service does nothing).
struct Backend {
  backend::Assets* assets = nullptr;
  backend::Renderer* renderer = nullptr;
  backend::Text* text = nullptr;
  backend::AudioOut* audio = nullptr;
  backend::HostIo* host = nullptr;
  backend::Entropy* entropy = nullptr;
};

// Receives one observable event at a time ("sound", "\"Tile_Cut.mp3\""), for the trace.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void event(std::string_view word, std::string_view text) = 0;
};

class Runtime {
 public:
  Runtime(Backend backend, std::unique_ptr<Store> store);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The world in use; get() requires one.
  static Runtime& get();
  static Runtime* current();

  Stage& stage() { return *stage_; }
  Scheduler& scheduler() { return *scheduler_; }
  ActionManager& actions() { return *actions_; }
  InputHub& input() { return *input_; }
  Store& store() { return *store_; }
  TextureCache& textures() { return *textures_; }
  ParticleListCache& particleLists() { return *particleLists_; }
  const Backend& backend() const { return backend_; }

  void setEventSink(EventSink* sink) { events_ = sink; }
  // Reports an observable event to the sink, if any.
  void emit(std::string_view word, std::string_view text);

  // Audio state the game last set.
  float musicVolume = 1.0f;
  float effectsVolume = 1.0f;

 private:
  Backend backend_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actions_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<ParticleListCache> particleLists_;
  std::unique_ptr<Stage> stage_;
  std::unique_ptr<InputHub> input_;
  std::unique_ptr<Store> store_;
  EventSink* events_ = nullptr;
  Runtime* previous_ = nullptr;
};

}  // namespace eng
