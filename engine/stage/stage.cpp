/*
 * Keeps a stack of scenes, steps the game one frame at a time and turns the running scene into a
 * draw list. Scene operations are stored in one slot and applied late in a frame, so game code
 * called earlier in that frame never sees the stack change under it. A fade lives beside the
 * stack: the outgoing scene stays on it until the fade ends, and the incoming one joins it only
 * then.
 */
#include "engine/stage/stage.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/scene/draw_context.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/runtime.hpp"
#include "engine/time/actions.hpp"
#include "engine/time/scheduler.hpp"

namespace eng {

Stage::Stage(Runtime& runtime) : runtime_(runtime) {}
Stage::~Stage() = default;

Size Stage::winSize() const { return view_ ? view_->designSize() : Size{768, 1024}; }

Vec2 Stage::viewToDrawing(Vec2 view) const {
  if (view_) return view_->viewToDrawing(view);
  // Without a view the fallback height is 1024, so a y of 100 from the top becomes 924 from the
  // bottom.
  return {view.x, winSize().height - view.y};
}

Vec2 Stage::drawingToView(Vec2 drawing) const {
  if (view_) return view_->drawingToView(drawing);
  return {drawing.x, winSize().height - drawing.y};
}

// At least one tick, so that a zero or tiny interval still moves time on.
void Stage::setFrameInterval(double seconds) { interval_ = std::max<Ticks>(1, toTicks(seconds)); }

void Stage::runWithScene(RefPtr<Scene> scene) {
  if (!scene) return;
  // The stack can be empty while a fade from nothing runs, hence both checks.
  if (stack_.empty() && !fade_) {
    stack_.push_back(scene);
    scene->onEnter();
    announce();
    return;
  }
  replaceScene(std::move(scene));
}

void Stage::request(Op op) {
  // A pop carries no scene, and a scene already running is left alone.
  if (pending_ && pending_->scene && !pending_->scene->isRunning()) pending_->scene->cleanup();  // discarded unrun
  pending_ = std::move(op);
}

void Stage::replaceScene(RefPtr<Scene> scene) {
  if (scene) request({OpKind::Replace, std::move(scene)});
}

void Stage::replaceSceneWithFade(RefPtr<Scene> scene, double seconds) {
  if (scene) request({OpKind::Fade, std::move(scene), toTicks(seconds)});
}

void Stage::pushScene(RefPtr<Scene> scene) {
  if (scene) request({OpKind::Push, std::move(scene)});
}

void Stage::popScene() { request({OpKind::Pop, nullptr}); }

void Stage::replaceAll(RefPtr<Scene> scene) {
  if (scene) request({OpKind::ReplaceAll, std::move(scene)});
}

Scene* Stage::runningScene() const {
  if (fade_) return fade_->in.get();
  return stack_.empty() ? nullptr : stack_.back().get();
}

void Stage::startLoop() {
  if (!loopRunning_) resumed_ = true;
  loopRunning_ = true;
}

void Stage::endScene(Scene* scene) {
  // Holds the scene through its own callbacks, even if they release the other references.
  RefPtr<Scene> keep(scene);
  // A scene beneath a pushed one has already exited and gets only the cleanup.
  if (scene->isRunning()) scene->onExit();
  scene->cleanup();
}

void Stage::announce() {
  if (sceneObserver_) sceneObserver_(runningScene());
}

void Stage::applyPending() {
  if (!pending_ || fade_) return;
  Op op = std::move(*pending_);
  // Emptied before any scene callback runs, so a request made in onEnter or onExit is kept for a
  // later frame.
  pending_.reset();
  switch (op.kind) {
    case OpKind::Replace:
      if (!stack_.empty()) {
        endScene(stack_.back().get());
        stack_.pop_back();
      }
      stack_.push_back(op.scene);
      op.scene->onEnter();
      break;
    case OpKind::Fade: {
      RefPtr<Scene> out = stack_.empty() ? nullptr : stack_.back();
      runtime_.input().setEnabled(false);
      fade_ = Fade{out, op.scene, 0, op.fade};
      // Both scenes run from here on; runningScene() already reports the incoming one.
      op.scene->onEnter();
      break;
    }
    case OpKind::Push:
      if (!stack_.empty()) stack_.back()->onExit();  // paused: timers keep their elapsed time
      stack_.push_back(op.scene);
      op.scene->onEnter();
      break;
    case OpKind::Pop:
      if (stack_.size() < 2) {
        logMessage(LogLevel::Warn, "stage", "pop with no scene beneath ignored");
        return;
      }
      endScene(stack_.back().get());
      stack_.pop_back();
      stack_.back()->onEnter();
      break;
    case OpKind::ReplaceAll:
      while (!stack_.empty()) {
        endScene(stack_.back().get());
        stack_.pop_back();
      }
      stack_.push_back(op.scene);
      op.scene->onEnter();
      break;
  }
  announce();
}

void Stage::advanceFade(Ticks dt) {
  if (!fade_) return;
  fade_->elapsed += dt;
  if (fade_->elapsed < fade_->duration) return;
  Fade f = std::move(*fade_);
  fade_.reset();
  if (f.out) {
    endScene(f.out.get());
    std::erase(stack_, f.out);
  }
  // The incoming scene was entered and announced when the fade began, so neither happens again.
  stack_.push_back(f.in);
  runtime_.input().setEnabled(true);
}

void Stage::frame(Ticks dt) {
  if (!loopRunning_) return;
  if (resumed_) {
    // Replaces the caller's dt, which may span the whole time the loop was stopped.
    dt = interval_;
    resumed_ = false;
  }
  now_ += dt;
  ++frames_;
  Scheduler& scheduler = runtime_.scheduler();
  scheduler.runPosted();
  runtime_.input().dispatch();
  scheduler.beginLatePhase();
  runtime_.actions().step(dt);
  scheduler.runUpdates(dt);
  scheduler.runTimers(dt);
  // Read before the fade advances: an operation that waited for the fade is applied one frame
  // after it ends.
  const bool fading = fade_.has_value();
  advanceFade(dt);
  if (!fading) applyPending();
  buildDrawList();
  scheduler.endFrame();
  if (auto* renderer = runtime_.backend().renderer) renderer->present(drawList_);
}

const backend::DrawList& Stage::drawNow() {
  buildDrawList();
  return drawList_;
}

void Stage::buildDrawList() {
  DrawContext& ctx = frame_;
  ctx.begin(winSize());
  const Affine identity;
  if (fade_) {
    // Dark fade: the outgoing scene darkens over the first half, the incoming one clears.
    const double t = fade_->duration > 0 ? static_cast<double>(fade_->elapsed) / fade_->duration : 1.0;
    Scene* shown = t < 0.5 ? fade_->out.get() : fade_->in.get();
    if (shown) shown->visit(ctx, identity, true);
    ctx.finish();
    // With a duration of 400, elapsed 100 gives t = 0.25 and half darkness over the outgoing
    // scene; 200 is full black, already over the incoming one; 300 is half again.
    const double dark = t < 0.5 ? t * 2 : (1 - t) * 2;
    backend::DrawItem fill;
    fill.kind = backend::DrawItem::Kind::Fill;
    const Size s = winSize();
    fill.quad[0] = {0, 0};
    fill.quad[1] = {s.width, 0};
    fill.quad[2] = {s.width, s.height};
    fill.quad[3] = {0, s.height};
    fill.tint = {0, 0, 0};
    fill.opacity = static_cast<std::uint8_t>(std::clamp(dark, 0.0, 1.0) * 255);
    // Appended after the scene's own items so that it covers them.
    drawList_.items.push_back(fill);
    return;
  }
  if (!stack_.empty()) stack_.back()->visit(ctx, identity, true);
  ctx.finish();
}

// Acts at once, without waiting for a frame or calling the scene observer.
void Stage::clear() {
  pending_.reset();
  if (fade_) {
    if (fade_->in) endScene(fade_->in.get());
    if (fade_->out) endScene(fade_->out.get());
    fade_.reset();
  }
  while (!stack_.empty()) {
    endScene(stack_.back().get());
    stack_.pop_back();
  }
  drawList_.clear();
}

}  // namespace eng
