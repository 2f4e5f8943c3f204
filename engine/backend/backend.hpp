#pragma once
// The seam between the engine and a platform: assets, drawing, text, sound, host calls and
// randomness. The composition root (desktop program, test harness, Android glue) picks one
// implementation of each and hands them to the Runtime.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry.hpp"

namespace eng::backend {

struct ImageInfo {
  int width = 0, height = 0;
};

// Finds asset files by name. Image sizes drive layout, hit tests and covering, so every face
// reads them from the same files.
class Assets {
 public:
  virtual ~Assets() = default;
  // Size of the named image, or empty when it is missing or unreadable.
  virtual std::optional<ImageInfo> image(std::string_view file) = 0;
  // Whole content of a named asset file (particle lists), or empty when missing.
  virtual std::optional<std::string> read(std::string_view file) = 0;
  // Full path of a named asset for backends that open files themselves; empty if missing or
  // not a regular file (a folder, FIFO or device in its place).
  virtual std::string path(std::string_view file) = 0;
};

// Why an asset has no path, for the log lines of the readers that open files themselves.
inline constexpr const char* kNotAFile = "no such file in the assets (or not a regular file)";

// What a reader's log line gives as the reason an asset did not load: kNotAFile where the asset
// has no path, else the loading library's own error.
inline std::string whyNotLoaded(const std::string& path, const std::string& libraryError) {
  return path.empty() ? std::string(kNotAFile) : libraryError;
}

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// How a label looks; the renderer draws its text with it.
struct TextStyle {
  std::string font;
  float size = 12;
  Color3B color{255, 255, 255};
  bool bold = false;
  int outlineWidth = 0;  // 0 = no outline
  Color4B outlineColor{0, 0, 0, 255};
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
};

// Names one image file for the life of the engine's texture cache that gave it out: the
// same file always the same handle, files numbered from 1. A renderer keeps what it made of
// a file in a table by handle; kNoTexture (an item built by hand) is found by its name.
using TextureId = std::uint32_t;
inline constexpr TextureId kNoTexture = 0;
// Handles below this go in a renderer's table; a larger one (never given out by a game of a
// few hundred pictures) is found by its name each time.
inline constexpr TextureId kTextureTableLimit = TextureId{1} << 16;

// One thing to draw, in drawing space (design units, y up). Strings point into the nodes
// and stay valid until the frame's draw ends.
struct DrawItem {
  enum class Kind : std::uint8_t { Image, Text, Fill } kind = Kind::Image;
  TextureId texture = kNoTexture;  // the image's handle (Image)
  std::string_view source;         // image file (Image, for logs and shots) or text (Text)
  const TextStyle* style = nullptr;
  Vec2 quad[4];                          // lower-left, lower-right, upper-right, upper-left of the content
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // part of the image, 0..1 from its top-left corner
  std::uint8_t opacity = 255;
  Color3B tint{255, 255, 255};  // colour of a Fill, modulation of an Image
  float globalZ = 0;
  int clip = -1;  // index into DrawList::clips, -1 = none
};

// A frame as drawn: items in drawing order (last drawn on top).
struct DrawList {
  Size design{768, 1024};
  std::vector<DrawItem> items;
  std::vector<Rect> clips;  // axis-aligned clip rectangles in drawing space
  void clear() {
    items.clear();
    clips.clear();
  }
};

// Puts a frame on screen (or records it).
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void present(const DrawList& frame) = 0;
  // Writes the last presented frame as a PNG file, whole or not at all; false, after one log
  // line naming the path and the reason, when it cannot.
  virtual bool screenshot(const std::string& pngPath) = 0;
};

// Measures label text; the size becomes the label's content size.
class Text {
 public:
  virtual ~Text() = default;
  virtual Size measure(const TextStyle& style, std::string_view text) = 0;
};

// Music and one-shot effects.
class AudioOut {
 public:
  virtual ~AudioOut() = default;
  virtual void playMusic(std::string_view file, bool loop) = 0;
  virtual void setMusicVolume(float volume) = 0;
  virtual int playEffect(std::string_view file, bool loop, float pitch, float pan, float gain) = 0;
  virtual void setEffectsVolume(float volume) = 0;
};

// Requests to the host application.
class HostIo {
 public:
  virtual ~HostIo() = default;
  // Calls a static host method; false when the class or method cannot be found.
  virtual bool callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature) = 0;
  // Opens an address in the system browser or store.
  virtual bool openUrl(std::string_view address) = 0;
};

// The two random sources the game draws from.
class Entropy {
 public:
  virtual ~Entropy() = default;
  virtual std::uint32_t arc4() = 0;       // the system's 32-bit source
  virtual int range(int lo, int hi) = 0;  // uniform in the closed range [lo, hi]
};

}  // namespace eng::backend
