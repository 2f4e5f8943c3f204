/*
 * Paints draw lists to the window and can save the last one shown as a PNG. Each present gathers
 * the overlays' items afresh, draws the frame and then those items, and remembers the frame by
 * address. A screenshot replays the same pair through draw into a texture, so the presented list
 * must still exist, unchanged, when it is taken. Overlays too are held by address and must be
 * removed before they are destroyed.
 */
#include "platform/sdl/renderer.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/log.hpp"
#include "platform/sdl/draw_list_painter.hpp"
#include "platform/sdl/painter.hpp"

namespace eng::sdl {

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, backend::Assets& assets) : renderer_(renderer) {
  if (!renderer_) return;
  painter_ = std::make_unique<DrawListPainter>(renderer_, assets);
  targets_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  if (!targets_) logMessage(LogLevel::Info, "render", "renderer has no target textures: screenshots are off");
}

// The SDL renderer is not destroyed here and must outlive this object: destroying it first would
// take shot_ with it.
SdlRenderer::~SdlRenderer() {
  painter_.reset();
  if (shot_) SDL_DestroyTexture(shot_);
}

// Keeps one texture and remakes it only when the size changes. A failed creation clears targets_,
// so later calls return false at once and the warning is logged a single time.
bool SdlRenderer::prepareTarget(int width, int height) {
  if (!targets_) return false;
  if (shot_ && shotW_ == width && shotH_ == height) return true;
  if (shot_) SDL_DestroyTexture(shot_);
  shot_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!shot_) {
    logMessage(LogLevel::Warn, "render", std::string("no screenshot texture, screenshots are off: ") + SDL_GetError());
    targets_ = false;
    return false;
  }
  shotW_ = width;
  shotH_ = height;
  return true;
}

void SdlRenderer::draw(const backend::DrawList& frame, int width, int height) {
  painter_->paint(frame, width, height);
  if (!overlayItems_.items.empty()) painter_->paintOver(overlayItems_, width, height);
}

void SdlRenderer::present(const backend::DrawList& frame) {
  if (!painter_) return;
  int w = 0, h = 0;
  // With no area to draw on, nothing changes: last_ and overlayItems_ still describe the previous
  // frame.
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
  overlayItems_.clear();
  // Set before the overlays add their items, so that they can read it.
  overlayItems_.design = frame.design;
  for (Overlay* overlay : overlays_) overlay->addItems(overlayItems_);
  draw(frame, w, h);
  SDL_RenderPresent(renderer_);
  last_ = &frame;
}

bool SdlRenderer::screenshot(const std::string& pngPath) {
  int w = 0, h = 0;
  // A non-null last_ also means painter_ exists, as present returns before setting it otherwise;
  // draw relies on that.
  if (!last_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
    logShotFailure(pngPath, "no frame presented yet");
    return false;
  }
  if (!prepareTarget(w, h)) {
    logShotFailure(pngPath, "this renderer cannot read frames back");
    return false;
  }
  // The same list and overlay items, drawn by the same painter into a texture the size of
  // the window: the pixels the window showed.
  SDL_SetRenderTarget(renderer_, shot_);
  draw(*last_, w, h);
  Image image{w, h, {}};
  // Four bytes a pixel without row padding, matching the pitch of w * 4 below: 1920 by 1080 takes
  // 8,294,400 bytes.
  image.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  // Must come before the target is reset, as it reads whichever target is current.
  const int read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4);
  SDL_SetRenderTarget(renderer_, nullptr);
  if (read != 0) {
    logShotFailure(pngPath, std::string("cannot read the last frame: ") + SDL_GetError());
    return false;
  }
  return writePng(image, pngPath);
}

// Adding an overlay twice has no effect; items are gathered in the order overlays were added.
void SdlRenderer::addOverlay(Overlay& overlay) {
  if (std::find(overlays_.begin(), overlays_.end(), &overlay) == overlays_.end()) overlays_.push_back(&overlay);
}

void SdlRenderer::removeOverlay(Overlay& overlay) {
  std::erase(overlays_, &overlay);
  // Until the next present, a screenshot therefore shows no overlay at all, not even those still
  // added.
  overlayItems_.clear();  // its items may point into it
}

std::size_t SdlRenderer::imageLoads() const { return painter_ ? painter_->imageLoads() : 0; }
std::size_t SdlRenderer::textRenders() const { return painter_ ? painter_->textRenders() : 0; }

}  // namespace eng::sdl
