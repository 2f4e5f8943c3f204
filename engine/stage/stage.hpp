#pragma once
// The scene director: the scene stack and its transitions, the view, the frame loop switch
// and frame(), one step of the game in a fixed order.
#include <functional>
#include <optional>
#include <vector>

#include "engine/backend/backend.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/draw_context.hpp"
#include "engine/stage/view.hpp"

namespace eng {

class Runtime;
class Scene;

class Stage {
 public:
  explicit Stage(Runtime& runtime);
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  View* view() const { return view_.get(); }
  void setView(RefPtr<View> view) { view_ = std::move(view); }
  // Size of the drawing space: the design size once set, else the frame size.
  Size winSize() const;
  Vec2 viewToDrawing(Vec2 view) const;
  Vec2 drawingToView(Vec2 drawing) const;

  void setFrameInterval(double seconds);
  Ticks frameInterval() const { return interval_; }
  void setStatsVisible(bool on) { stats_ = on; }
  bool statsVisible() const { return stats_; }

  // Scene operations. The first scene runs at once; the others take effect at the end of
  // the current frame (the last request of a frame wins; requests made during a fade wait
  // for its end).
  void runWithScene(RefPtr<Scene> scene);
  void replaceScene(RefPtr<Scene> scene);
  // The fade switches input off while it runs and on when it ends; the incoming scene runs
  // from its start and the outgoing one until its end.
  void replaceSceneWithFade(RefPtr<Scene> scene, double seconds);
  void pushScene(RefPtr<Scene> scene);
  void popScene();
  // Makes the scene the only one, ending every scene on the stack.
  void replaceAll(RefPtr<Scene> scene);

  Scene* runningScene() const;
  std::size_t depth() const { return stack_.size(); }
  bool inTransition() const { return fade_.has_value(); }
  bool hasPendingOperation() const { return pending_.has_value(); }
  // Called after a scene operation took effect, with the new running scene.
  void setSceneObserver(std::function<void(Scene*)> observer) { sceneObserver_ = std::move(observer); }

  // Background stops the loop: no frames, timers or actions until it starts again.
  void stopLoop() { loopRunning_ = false; }
  void startLoop();
  bool loopRunning() const { return loopRunning_; }

  // One frame of dt ticks: posted tasks, input, actions, updates, timers, scene operation,
  // drawing. The first frame after a restart of the loop lasts one frame interval.
  void frame(Ticks dt);
  // The game time run so far and the number of frames.
  Ticks now() const { return now_; }
  std::uint64_t frameCount() const { return frames_; }
  // The draw list of the last frame.
  const backend::DrawList& lastFrame() const { return drawList_; }
  // Builds the draw list of the current scene graph without running a frame.
  const backend::DrawList& drawNow();
  void clear();

 private:
  enum class OpKind { Replace, Fade, Push, Pop, ReplaceAll };
  struct Op {
    OpKind kind;
    RefPtr<Scene> scene;
    Ticks fade = 0;
  };
  struct Fade {
    RefPtr<Scene> out;
    RefPtr<Scene> in;
    Ticks elapsed = 0;
    Ticks duration = 0;
  };
  void request(Op op);
  void applyPending();
  void advanceFade(Ticks dt);
  void endScene(Scene* scene);
  void announce();
  void buildDrawList();

  Runtime& runtime_;
  RefPtr<View> view_;
  Ticks interval_ = 1000;
  bool stats_ = false;
  bool loopRunning_ = true;
  bool resumed_ = false;
  Ticks now_ = 0;
  std::uint64_t frames_ = 0;
  std::vector<RefPtr<Scene>> stack_;
  std::optional<Op> pending_;
  std::optional<Fade> fade_;
  std::function<void(Scene*)> sceneObserver_;
  backend::DrawList drawList_;
  DrawContext frame_{drawList_};  // builds drawList_, frame after frame
};

}  // namespace eng
