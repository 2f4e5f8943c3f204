// Files missing from the game's assets: each is named in the log, and the game goes on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/game_application.hpp"
#include "app/globals.hpp"
#include "engine/backend/headless/headless.hpp"
#if CORVALEN_HAS_SDL
#include "engine/backend/sdl/audio.hpp"
#endif
#include "engine/core/log.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/store.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"
#include "tests/monkey/monkey.hpp"

namespace {

namespace fs = std::filesystem;

// A copy of the asset folder (links to the real files) without the named files.
class AssetsWithout {
 public:
  explicit AssetsWithout(const std::set<std::string>& missing) {
    std::string pattern = (fs::temp_directory_path() / "corvalen_assets_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    dir_ = pattern;
    for (const auto& e : fs::directory_iterator(CORVALEN_RESOURCES)) {
      const std::string name = e.path().filename().string();
      if (!missing.count(name)) fs::create_symlink(e.path(), dir_ / name);
    }
  }
  ~AssetsWithout() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  std::string folder() const { return dir_.string(); }

 private:
  fs::path dir_;
};

bool Logged(const monkey::Report& r, const std::string& text) {
  return std::any_of(r.warnings.begin(), r.warnings.end(), [&](const auto& w) { return w.first.find(text) != std::string::npos; });
}

TEST(MissingImages, AreNamedInTheLogAndEveryScreenStillWorks) {
  // The tile box (tiles of size 0 x 0), the dimmer of every popup (touches reach the screen
  // beneath), a level button, the theme panel and the win popup's panel.
  const std::vector<std::string> images = {"QX_PA_Box.png", "BlackBG.png", "QX_LS_UnLock.png", "Theme_Popup.png",
                                           "QX_LCS_Popup.png"};
  const AssetsWithout assets({images.begin(), images.end()});
  for (std::uint64_t seed : {3, 4}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    monkey::Options options;
    options.seed = seed;
    options.events = 1500;
    options.assetFolder = assets.folder();
    const monkey::Report r = monkey::Run(options);
    EXPECT_TRUE(r.passed) << monkey::Summary(seed, r) << "\n" << r.failure;
    for (const std::string& image : {std::string("QX_PA_Box.png"), std::string("BlackBG.png")})
      EXPECT_TRUE(Logged(r, "\"" + image + "\"")) << image;
  }
}

#if CORVALEN_HAS_SDL
// Heard through the desktop's sound output, so only where it is built.
struct LogLines final : eng::LogSink {
  LogLines() { eng::setLogSink(this); }
  ~LogLines() override { eng::setLogSink(nullptr); }
  void line(eng::LogLevel level, std::string_view, std::string_view text) override {
    if (level >= eng::LogLevel::Warn) lines.emplace_back(text);
  }
  int mentions(const std::string& text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  std::vector<std::string> lines;
};

TEST(MissingSounds, AreNamedInTheLogOnceAndTheGameGoesOn) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::vector<std::string> sounds = {"Gralvik_BG_Music.mp3", "tap button.mp3"};
  const AssetsWithout files({sounds.begin(), sounds.end()});
  LogLines log;
  eng::headless::FolderAssets assets(files.folder());
  eng::sdl::SdlAudio audio(assets);
  if (!audio.available()) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
  eng::headless::RecordingRenderer renderer;
  eng::headless::FixedMetricText text;
  eng::headless::RecordingHost host;
  eng::headless::ScriptedEntropy entropy(1);
  eng::Runtime runtime({&assets, &renderer, &text, &audio, &host, &entropy}, nullptr);

  // Start-up plays the music; the main menu's switches and Play tap twice each.
  corvalen_app_init(nullptr);
  CurrentGameApplication()->engineApplication().didFinishLaunching();
  eng::Stage& stage = runtime.stage();
  auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) stage.frame(stage.frameInterval());
  };
  auto tap = [&](eng::Vec2 p) {
    runtime.input().touchBegan(0, stage.drawingToView(p));
    step(1);
    runtime.input().touchEnded(0, stage.drawingToView(p));
    step(1);
  };
  step(4 * 60);  // the splash, then the main menu takes input
  for (int i = 0; i < 2; ++i) tap({615, 202});  // the music switch
  tap({384, 432});                             // Play: tap sound, then the level selection
  step(2 * 60);
  EXPECT_EQ(log.mentions("\"Gralvik_BG_Music.mp3\""), 1);
  EXPECT_EQ(log.mentions("\"tap button.mp3\""), 1) << "logged once, however often it is asked for";
  ASSERT_NE(stage.runningScene(), nullptr);
  EXPECT_EQ(stage.runningScene()->children().front()->className(), "LevelScreen");
}
#endif

}  // namespace
