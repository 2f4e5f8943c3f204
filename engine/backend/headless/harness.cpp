/*
 * Wires the headless parts into a runtime and steps it by hand. Touches and keys go to the input
 * hub straight away but are acted on only when a later step runs a frame.
 */
#include "engine/backend/headless/harness.hpp"

#include <cmath>

#include "engine/input/input_hub.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"

namespace eng::headless {

// The runtime gets plain pointers to the members, which outlive it because runtime_ is declared
// last and so destroyed first.
Harness::Harness(std::uint64_t seed, std::unique_ptr<Store> store, std::string assetFolder)
    : assets(std::move(assetFolder)), entropy(seed) {
  Backend b;
  b.assets = &assets;
  b.renderer = &renderer;
  b.text = &text;
  b.audio = &audio;
  b.host = &host;
  b.entropy = &entropy;
  runtime_ = std::make_unique<Runtime>(b, std::move(store));
  // Stamps recorded sounds with the frame count; calls made before this line are stamped 0.
  audio.clock = [this] { return runtime_->stage().frameCount(); };
}

Harness::~Harness() = default;

Stage& Harness::stage() { return runtime_->stage(); }
Store& Harness::store() { return runtime_->store(); }

void Harness::step(int frames) {
  Stage& s = stage();
  for (int i = 0; i < frames; ++i) s.frame(s.frameInterval());
}

void Harness::runFor(double seconds) {
  // Rounded to the nearest frame: 26 ticks at 10 per frame is 2.6, so 3 frames run.
  const double frames = static_cast<double>(toTicks(seconds)) / static_cast<double>(stage().frameInterval());
  step(static_cast<int>(std::llround(frames)));
}

Vec2 Harness::toView(Vec2 p) { return stage().drawingToView(p); }

void Harness::touchDown(Vec2 p, int id) { runtime_->input().touchBegan(id, toView(p)); }
void Harness::touchMove(Vec2 p, int id) { runtime_->input().touchMoved(id, toView(p)); }
void Harness::touchUp(Vec2 p, int id) { runtime_->input().touchEnded(id, toView(p)); }
void Harness::touchCancel(Vec2 p, int id) { runtime_->input().touchCancelled(id, toView(p)); }

void Harness::tap(Vec2 p, int id) {
  touchDown(p, id);
  step();
  // The release is left waiting until the caller steps again.
  touchUp(p, id);
}

void Harness::keyDown(KeyCode k) { runtime_->input().keyPressed(k); }
void Harness::keyUp(KeyCode k) { runtime_->input().keyReleased(k); }

void Harness::key(KeyCode k) {
  keyDown(k);
  keyUp(k);
}

}  // namespace eng::headless
