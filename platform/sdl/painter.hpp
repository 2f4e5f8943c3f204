#pragma once
// Software painting of a DrawList without any window: the headless program's screenshots
// ("shot PATH.png") and the pixel checks of the desktop backend.
//
//   OffscreenPainter painter(assets);            // 768 x 1024 unless told otherwise
//   Image frame = painter.paint(stage.drawNow()); // RGBA pixels, top row first
//   painter.savePng(list, "frame.png");
//
// The target is a software renderer on an SDL surface: exact fit of the list's design size
// onto the target size (each axis by its own factor), drawing space y up, pixels y down.
// Images are loaded once per file name for the painter's lifetime and text images are reused
// while their text and style stay the same. A missing image or font logs one line and its
// items are not drawn.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/backend.hpp"

namespace eng::sdl {

// Pixels in RGBA byte order, rows from the top.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  // The pixel at column x, row y (row 0 at the top); transparent black outside the image.
  Color4B at(int x, int y) const;
};

// An image of one colour.
Image solidImage(int width, int height, Color4B color);
// Writes the image as a PNG file, whole or not at all (png_writer.hpp); false and one log line
// naming the path and the reason when it cannot.
bool writePng(const Image& image, const std::string& path);
// The one log line of a screenshot that could not be written: "could not write screenshot
// PATH: REASON".
void logShotFailure(const std::string& path, const std::string& reason);
// Reads a PNG or BMP as RGBA, as the painter reads its pictures (one read of a regular file
// within the size limit, picture_header.hpp); empty (and a log line) when it cannot.
std::optional<Image> readPng(const std::string& path);

class OffscreenPainter {
 public:
  // A painter whose target is width x height pixels; images and fonts come from assets.
  explicit OffscreenPainter(backend::Assets& assets, int width = 768, int height = 1024);
  ~OffscreenPainter();
  OffscreenPainter(const OffscreenPainter&) = delete;
  OffscreenPainter& operator=(const OffscreenPainter&) = delete;

  // Paints the list over a black target, then over (if given) on top as the window draws its
  // overlays, and returns the pixels (empty if no target exists).
  Image paint(const backend::DrawList& list, const backend::DrawList* over = nullptr);
  // Paints the list and writes it as a PNG; false (and a log line) when it cannot.
  bool savePng(const backend::DrawList& list, const std::string& path);
  // Image files opened so far: each file name at most once per painter.
  std::size_t imageLoads() const;
  // Text images rendered so far: once per (text, style) while in use.
  std::size_t textRenders() const;
  // Scaled copies of pictures made so far (see DrawListPainter).
  std::size_t scaledCopies() const;
  // Turns the painter's shortcuts off (or on again), to check that they change no pixel.
  void setShortcuts(bool on);
  // Keeps only the shortcuts of the mask (Shortcut bits, draw_list_painter.hpp), to measure each.
  void setShortcutMask(unsigned mask);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One-off: paints the list with a fresh painter and writes it as a PNG. Programs that take
// many shots keep an OffscreenPainter so images load once.
bool paintToPng(const backend::DrawList& list, const std::string& path, backend::Assets& assets, int width = 768,
                int height = 1024);

}  // namespace eng::sdl
