#pragma once
// The window's renderer: draws each frame's DrawList through an SDL_Renderer, then the host
// overlays on top, and keeps the last frame for screenshots.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/backend.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng::sdl {

class DrawListPainter;

// Something the host draws over the game, outside the scene graph (the simulated video's
// countdown). Called on the game thread once per presented frame.
class Overlay {
 public:
  virtual ~Overlay() = default;
  // Appends items in the frame's drawing space; their strings and styles must stay valid
  // until the next call.
  virtual void addItems(backend::DrawList& list) = 0;
};

// Presents frames on an SDL_Renderer (not owned; it must outlive this object). The design
// size is fitted exactly onto the renderer's output size, each axis by its own factor.
// Frames are drawn straight to the window. A screenshot draws the last presented list again,
// with the overlays as they were, into a target texture of the window's size and reads that
// back, so frames pay nothing for screenshots that are never taken. The presented list is
// not copied: it must stay alive and unchanged until the next present or screenshot (the
// Stage keeps its frame's list until the next frame). Without target-texture support
// screenshots are refused with a log line. With a null renderer everything is a no-op.
class SdlRenderer final : public backend::Renderer {
 public:
  // Draws with the given renderer; images and fonts come from assets.
  SdlRenderer(SDL_Renderer* renderer, backend::Assets& assets);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Draws the frame and the overlays, then shows them.
  void present(const backend::DrawList& frame) override;
  // Writes the last presented frame, at the window's pixel size, as a PNG.
  bool screenshot(const std::string& pngPath) override;

  // Draws the overlay over every later frame until it is removed (not owned).
  void addOverlay(Overlay& overlay);
  // Stops drawing the overlay (a later screenshot leaves it out too).
  void removeOverlay(Overlay& overlay);

  // Image files opened so far (each file name at most once).
  std::size_t imageLoads() const;
  // Text images rendered so far.
  std::size_t textRenders() const;

 private:
  bool prepareTarget(int width, int height);
  void draw(const backend::DrawList& frame, int width, int height);

  SDL_Renderer* renderer_;
  std::unique_ptr<DrawListPainter> painter_;
  SDL_Texture* shot_ = nullptr;  // made at the first screenshot
  int shotW_ = 0, shotH_ = 0;
  bool targets_ = false;
  const backend::DrawList* last_ = nullptr;  // the list last presented, not owned
  std::vector<Overlay*> overlays_;
  backend::DrawList overlayItems_;
};

}  // namespace eng::sdl
