/*
 * Stands in for a platform by answering the engine's calls from a folder, fixed arithmetic and
 * seeded generators, and by keeping what was asked so that it can be inspected afterwards. File
 * lookups by size or content pass through one name check and leave their names in shared sets of
 * requested and missing files. Sound and host requests are appended to public lists in call order.
 * Random draws take queued values first and fall back to two separately seeded generators.
 */
#include "engine/backend/headless/headless.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/backend/picture_header.hpp"
#include "engine/core/file_read.hpp"
#include "engine/core/log.hpp"

namespace eng::headless {

FolderAssets::FolderAssets(std::string folder) : folder_(std::move(folder)) {}

std::string FolderAssets::path(std::string_view file) {
  // Asset names are plain file names: anything that could leave the folder is refused.
  if (file.empty() || file.find('/') != std::string_view::npos || file.find('\\') != std::string_view::npos ||
      file == "." || file == "..")
    return {};
  std::string p = folder_ + "/" + std::string(file);
  // Only a regular file (or a link to one) is an asset: a folder reads as an error, a FIFO
  // blocks its reader and a device never ends.
  std::error_code ec;
  // The error_code overload returns false instead of throwing when the path cannot be examined.
  if (!std::filesystem::is_regular_file(p, ec)) return {};
  return p;
}

std::optional<backend::ImageInfo> FolderAssets::image(std::string_view file) {
  requested_.emplace(file);
  // An override answers before the disk is touched, so it works for a name with no file behind it
  // and leaves the open count alone.
  if (auto it = overrides_.find(file); it != overrides_.end()) return it->second;
  // Counts attempts: a name that path() then refuses is included.
  ++opens_;
  const std::string p = path(file);
  if (p.empty()) {
    missing_.emplace(file);
    return std::nullopt;
  }
  // Only PNGs are sized; one whose header is beyond the limit is damaged, and says why.
  const backend::PictureHeader header = backend::readPictureHeaderOf(p);
  if (header.kind != backend::PictureHeader::Kind::Png || !header.fits()) {
    // Only a PNG with an unusable size is logged; another format or an unreadable header is
    // recorded as missing without a line.
    if (header.kind == backend::PictureHeader::Kind::Png)
      logMessage(LogLevel::Warn, "assets", "image \"" + std::string(file) + "\": " + backend::whyRefused(header));
    missing_.emplace(file);
    return std::nullopt;
  }
  return backend::ImageInfo{header.width, header.height};
}

std::optional<std::string> FolderAssets::read(std::string_view file) {
  requested_.emplace(file);
  ++opens_;
  const std::string p = path(file);
  FileRead text = p.empty() ? FileRead{} : readRegularFile(p, kMaxReadBytes);
  if (text.status != FileRead::Status::Ok) {
    missing_.emplace(file);
    return std::nullopt;
  }
  // A member is not moved implicitly on return, so without the move the whole content would be
  // copied.
  return std::move(text.bytes);
}

void RecordingRenderer::present(const backend::DrawList& frame) {
  last_ = &frame;
  ++frames_;
}

bool RecordingRenderer::screenshot(const std::string& pngPath) {
  // The painter reads the list through the pointer kept by present(), so that list must still be
  // alive here.
  if (painter) return painter(last(), pngPath);
  logMessage(LogLevel::Warn, "shot", "could not write screenshot " + pngPath + ": this build paints no pixels");
  return false;
}

// Works from the longest line and the number of lines. Size 20 with outline 1 and the text
// "ab\ncde" gives 0.55 * 20 * 3 + 2 = 35 wide and 1.25 * 20 * 2 + 2 = 52 high. Empty text still
// counts as one line.
Size FixedMetricText::measure(const backend::TextStyle& style, std::string_view text) {
  std::size_t chars = 0, widest = 0, lines = 1;
  for (unsigned char c : text) {
    if (c == '\n') {
      widest = std::max(widest, chars);
      chars = 0;
      ++lines;
    } else if ((c & 0xC0) != 0x80) {
      ++chars;  // count UTF-8 lead bytes only
    }
  }
  widest = std::max(widest, chars);
  const float pad = 2.0f * static_cast<float>(style.outlineWidth);
  return {0.55f * style.size * static_cast<float>(widest) + pad, 1.25f * style.size * static_cast<float>(lines) + pad};
}

void RecordingAudio::playMusic(std::string_view file, bool loop) {
  // Without a clock the frame stamp is 0.
  calls.push_back({AudioCall::Kind::Music, std::string(file), loop, 1, 0, 1, 0, clock ? clock() : 0});
}

void RecordingAudio::setMusicVolume(float volume) {
  calls.push_back({AudioCall::Kind::MusicVolume, {}, false, 1, 0, 1, volume, clock ? clock() : 0});
}

int RecordingAudio::playEffect(std::string_view file, bool loop, float pitch, float pan, float gain) {
  calls.push_back(
      {AudioCall::Kind::Effect, std::string(file), loop, pitch, pan, gain, effectsVolume_, clock ? clock() : 0});
  return nextId_++;
}

void RecordingAudio::setEffectsVolume(float volume) {
  effectsVolume_ = volume;
  calls.push_back({AudioCall::Kind::EffectsVolume, {}, false, 1, 0, 1, volume, clock ? clock() : 0});
}

bool RecordingHost::callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature) {
  auto it = std::find_if(methods_.begin(), methods_.end(), [&](const Method& m) {
    return m.classPath == classPath && m.method == method && m.signature == signature;
  });
  // Recorded before the method runs, so requests made from inside it come later in the list.
  calls.push_back({std::string(classPath), std::string(method), std::string(signature), it != methods_.end()});
  if (it == methods_.end()) {
    logMessage(LogLevel::Warn, "host",
               "no static method " + std::string(method) + std::string(signature) + " in " + std::string(classPath));
    return false;
  }
  // Copied because the function may call define() or undefine(), which change methods_ and would
  // invalidate the iterator. An empty function still counts as found.
  auto fn = it->fn;
  if (fn) fn();
  return true;
}

bool RecordingHost::openUrl(std::string_view address) {
  links.emplace_back(address);
  return true;
}

void RecordingHost::define(std::string classPath, std::string method, std::string signature, std::function<void()> fn) {
  // Matches by method name alone, so an entry of the same name under another class or signature is
  // replaced too.
  undefine(method);
  methods_.push_back({std::move(classPath), std::move(method), std::move(signature), std::move(fn)});
}

void RecordingHost::undefine(std::string_view method) {
  std::erase_if(methods_, [method](const Method& m) { return m.method == method; });
}

void ScriptedEntropy::reseed(std::uint64_t seed) {
  arc4Gen_.seed(static_cast<std::uint32_t>(seed));
  // The altered seed keeps the two generators from producing the same sequence. Queued script
  // values survive a reseed.
  rangeGen_.seed(static_cast<std::uint32_t>(seed ^ 0x5bd1e995u));
}

std::uint32_t ScriptedEntropy::arc4() {
  if (!arc4Script.empty()) {
    const std::uint32_t v = arc4Script.front();
    arc4Script.pop_front();
    return v;
  }
  return static_cast<std::uint32_t>(arc4Gen_());
}

int ScriptedEntropy::range(int lo, int hi) {
  if (!rangeScript.empty()) {
    const int v = rangeScript.front();
    rangeScript.pop_front();
    // The queued value is used up even when clamped: 9 asked for within 1 to 6 gives 6. Both this
    // and the distribution need lo <= hi.
    return std::clamp(v, lo, hi);
  }
  return std::uniform_int_distribution<int>(lo, hi)(rangeGen_);
}

}  // namespace eng::headless
