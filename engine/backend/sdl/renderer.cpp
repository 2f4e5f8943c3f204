/*
 * Paints each draw list, then the overlays' items over it, into a texture of the output's size
 * that is copied to the window and kept for screenshot() to read. Without target textures it
 * paints straight to the window and screenshot() returns false. Everything runs through the one
 * SDL_Renderer, which must outlive this object because destroying it frees its textures.
 */
#include "engine/backend/sdl/renderer.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/backend/sdl/draw_list_painter.hpp"
#include "engine/backend/sdl/painter.hpp"
#include "engine/core/log.hpp"

namespace eng::sdl {

// A null renderer leaves painter_ empty, so present() does nothing and both counters read 0.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, backend::Assets& assets) : renderer_(renderer) {
  if (!renderer_) return;
  painter_ = std::make_unique<DrawListPainter>(renderer_, assets);
  targets_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  if (!targets_) logMessage(LogLevel::Info, "render", "renderer has no target textures: screenshots are off");
}

SdlRenderer::~SdlRenderer() {
  painter_.reset();
  if (frame_) SDL_DestroyTexture(frame_);
}

bool SdlRenderer::prepareTarget(int width, int height) {
  if (!targets_) return false;
  // The texture is remade only when the output size changes, say from 1280x720 to 1920x1080.
  if (frame_ && frameW_ == width && frameH_ == height) return true;
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!frame_) {
    logMessage(LogLevel::Warn, "render", std::string("no frame texture, screenshots are off: ") + SDL_GetError());
    // Not tried again: later frames go straight to the window.
    targets_ = false;
    return false;
  }
  frameW_ = width;
  frameH_ = height;
  return true;
}

void SdlRenderer::present(const backend::DrawList& frame) {
  if (!painter_) return;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
  const bool offscreen = prepareTarget(w, h);
  if (offscreen) SDL_SetRenderTarget(renderer_, frame_);
  painter_->paint(frame, w, h);
  if (!overlays_.empty()) {
    overlayItems_.clear();
    // Overlays lay out their items in the frame's own design space.
    overlayItems_.design = frame.design;
    for (Overlay* overlay : overlays_) overlay->addItems(overlayItems_);
    painter_->paintOver(overlayItems_, w, h);
  }
  if (offscreen) {
    // The window must be the target again before the copy, or the texture would be drawn onto
    // itself.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  }
  SDL_RenderPresent(renderer_);
  presented_ = offscreen;
}

bool SdlRenderer::screenshot(const std::string& pngPath) {
  if (!presented_ || !frame_) {
    logMessage(LogLevel::Warn, "render", "no presented frame to write to " + pngPath);
    return false;
  }
  Image image{frameW_, frameH_, {}};
  // Four bytes a pixel: 1280x720 takes 3,686,400 bytes.
  image.rgba.resize(static_cast<std::size_t>(frameW_) * static_cast<std::size_t>(frameH_) * 4);
  SDL_SetRenderTarget(renderer_, frame_);
  const int read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), frameW_ * 4);
  SDL_SetRenderTarget(renderer_, nullptr);
  if (read != 0) {
    logMessage(LogLevel::Warn, "render", std::string("cannot read the last frame: ") + SDL_GetError());
    return false;
  }
  return writePng(image, pngPath);
}

// Only the pointer is kept, so an overlay must be removed before it is destroyed; adding it twice
// paints it once.
void SdlRenderer::addOverlay(Overlay& overlay) {
  if (std::find(overlays_.begin(), overlays_.end(), &overlay) == overlays_.end()) overlays_.push_back(&overlay);
}

void SdlRenderer::removeOverlay(Overlay& overlay) { std::erase(overlays_, &overlay); }

std::size_t SdlRenderer::imageLoads() const { return painter_ ? painter_->imageLoads() : 0; }
std::size_t SdlRenderer::textRenders() const { return painter_ ? painter_->textRenders() : 0; }

}  // namespace eng::sdl
