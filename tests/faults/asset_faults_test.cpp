// Files missing from the game's assets, or something else in their place (a folder, a FIFO,
// a device, an empty or damaged file, a property list with unusable numbers): each is named
// in the log once, and the game goes on.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_application.hpp"
#include "app/globals.hpp"
#include "engine/backend/headless/headless.hpp"
#if CORVALEN_HAS_SDL
#include "platform/sdl/audio.hpp"
#include "platform/sdl/painter.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/text.hpp"
#include "platform/sdl/window.hpp"
#include "tests/sdl/bomb_png.hpp"
#include "tests/sdl/bounded_child.hpp"
#endif
#include "engine/core/log.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/runtime.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "tests/helpers/scratch_folder.hpp"
#include "tests/monkey/monkey.hpp"

namespace {

namespace fs = std::filesystem;

// A copy of the asset folder (links to the real files) without the named files.
class AssetsWithout : public test::ScratchFolder {
 public:
  explicit AssetsWithout(const std::set<std::string>& missing) : ScratchFolder("assets") {
    if (!ok()) return;
    for (const auto& e : fs::directory_iterator(CORVALEN_RESOURCES)) {
      const std::string name = e.path().filename().string();
      if (!missing.count(name)) fs::create_symlink(e.path(), *this / name);
    }
  }
};

bool Logged(const monkey::Report& r, const std::string& text) {
  return std::any_of(r.warnings.begin(), r.warnings.end(),
                     [&](const auto& w) { return w.first.find(text) != std::string::npos; });
}

// A monkey run of 1,500 events on the folder's assets, which must pass.
monkey::Report PlayedOn(const AssetsWithout& assets, std::uint64_t seed) {
  monkey::Options options;
  options.seed = seed;
  options.events = 1500;
  options.assetFolder = assets.str();
  monkey::Report r = monkey::Run(options);
  EXPECT_TRUE(r.passed) << monkey::Summary(seed, r) << "\n" << r.failure;
  return r;
}

TEST(MissingImages, AreNamedInTheLogAndEveryScreenStillWorks) {
  // The tile box (tiles of size 0 x 0), the dimmer of every popup (touches reach the screen
  // beneath), a level button, the theme panel and the win popup's panel.
  const std::vector<std::string> images = {"QX_PA_Box.png", "BlackBG.png", "QX_LS_UnLock.png", "Theme_Popup.png",
                                           "QX_LCS_Popup.png"};
  const AssetsWithout assets({images.begin(), images.end()});
  for (std::uint64_t seed : {3, 4}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const monkey::Report r = PlayedOn(assets, seed);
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
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  std::vector<std::string> lines;
};

TEST(MissingSounds, AreNamedInTheLogOnceAndTheGameGoesOn) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::vector<std::string> sounds = {"Gralvik_BG_Music.mp3", "tap button.mp3"};
  const AssetsWithout files({sounds.begin(), sounds.end()});
  LogLines log;
  eng::headless::FolderAssets assets(files.str());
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
  step(4 * 60);                                 // the splash, then the main menu takes input
  for (int i = 0; i < 2; ++i) tap({615, 202});  // the music switch
  tap({384, 432});                              // Play: tap sound, then the level selection
  step(2 * 60);
  EXPECT_EQ(log.mentions("\"Gralvik_BG_Music.mp3\""), 1);
  EXPECT_EQ(log.mentions("\"tap button.mp3\""), 1) << "logged once, however often it is asked for";
  ASSERT_NE(stage.runningScene(), nullptr);
  EXPECT_EQ(stage.runningScene()->children().front()->className(), "LevelScreen");
}

struct HugePicture {
  const char* name;
  std::string bytes;
  const char* size;  // as its header gives it
};

// Pictures whose headers claim more pixels than any picture may have, in place of the splash
// screen's and the main menu's backgrounds: the game plays on through the window (SDL's dummy
// video driver) in a child process whose peak memory is checked. Without the size limit the
// header-only file costs SDL_image 6.4 GB, the valid bomb (1.5 MB of data) 1.6 GB of rows.
TEST(HugePictures, CostTheWindowNoMemoryAndAreNamedWithTheirSize) {
  const std::vector<HugePicture> cases = {
      {"header only", sdltest::zeroPng(40000, 40000, false, 12), "40000 x 40000"},
      {"valid bomb", sdltest::zeroPng(20000, 20000, true), "20000 x 20000"},
  };
  const std::vector<std::string> pictures = {"SpaceScreenPortrait.png", "QX_BG_1.png"};
  for (const HugePicture& c : cases) {
    SCOPED_TRACE(c.name);
    const AssetsWithout files({pictures.begin(), pictures.end()});
    for (const std::string& f : pictures) std::ofstream(files / f, std::ios::binary) << c.bytes;
    // Without the size limit the decoders' allocations fail in the bounded child (the run
    // needs under 450 MB), so nothing is named with its size.
    const sdltest::ChildRun run = sdltest::runBoundedChild([&](sdltest::ChildChecks& check) {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      LogLines log;
      eng::headless::FolderAssets assets(files.str());
      eng::sdl::SdlWindow window(assets, {.title = "Corvalen", .width = 384, .height = 512, .vsync = false});
      check(window.ok(), "no window");
      eng::headless::FixedMetricText text;
      eng::headless::RecordingHost host;
      eng::headless::ScriptedEntropy entropy(1);
      eng::Runtime runtime({&assets, &window.renderer(), &text, nullptr, &host, &entropy}, nullptr);
      corvalen_app_init(nullptr);
      eng::Application& app = CurrentGameApplication()->engineApplication();
      app.didFinishLaunching();
      eng::Stage& stage = runtime.stage();
      for (int i = 0; i < 4 * 60 && window.pump(runtime, &app); ++i) stage.frame(stage.frameInterval());
      for (const std::string& f : pictures)
        check(log.mentions("\"" + f + "\"") >= 1 && log.mentions(c.size) >= 1, f + " not named with its size");
      check(stage.runningScene() && stage.runningScene()->children().front()->className() == "MainScreen",
            "the main menu not reached");
    });
    EXPECT_TRUE(run.passed) << "status " << run.status;
    EXPECT_LT(run.peakKb, run.parentKb + 256 * 1024) << "peak memory in KB, against " << run.parentKb << " before";
  }
}
#endif

// What stands in an asset's place.
enum class Bad { Folder, Empty, Fifo, Device, Garbage, HugeUnclosedList, NanList, ExtremeList, OversizedPicture };

std::string ShippedText(const std::string& name) {
  std::ifstream in(std::string(CORVALEN_RESOURCES) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shipped list with every number replaced: by NaN, or by values at the ends of float
// (finish values the opposite of start values, so that colours between them come out NaN).
std::string ListWithNumbers(const std::string& name, bool nan) {
  const std::string text = ShippedText(name);
  const std::regex entry(R"((<key>(\w+)</key>\s*<(real|integer)>)[^<]*)");
  std::string out;
  auto last = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
    const std::smatch& m = *it;
    out.append(last, m[0].first).append(m[1].str());
    out += nan ? "nan" : m[2].str().rfind("finish", 0) == 0 ? "-3e38" : "3e38";
    last = m[0].second;
  }
  return out.append(last, text.cend());
}

void Put(const fs::path& p, Bad kind) {
  const std::string name = p.filename().string();
  auto write = [&](const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; };
  switch (kind) {
    case Bad::Folder:
      fs::create_directories(p / "inside");
      break;
    case Bad::Empty:
      write("");
      break;
    case Bad::Fifo:
      ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
      break;
    case Bad::Device:
      fs::create_symlink("/dev/zero", p);
      break;
    case Bad::Garbage: {
      std::string text;
      while (text.size() < 8192) text += "this is not a picture, a sound, a font or a list\n";
      write(text);
      break;
    }
    case Bad::HugeUnclosedList: {
      std::string text = "<plist><dict>";
      while (text.size() < (1u << 20)) text += "<key>";
      write(text);
      break;
    }
    case Bad::OversizedPicture: {  // the shipped picture's bytes under a header claiming 40000 x 40000
      std::string bytes = ShippedText(name);
      bytes.replace(16, 8, std::string("\0\0\x9c\x40\0\0\x9c\x40", 8));
      write(bytes);
      break;
    }
    case Bad::NanList:
      write(ListWithNumbers(name, true));
      break;
    case Bad::ExtremeList:
      write(ListWithNumbers(name, false));
      break;
  }
}

int Count(const monkey::Report& r, const std::string& text) {
  int n = 0;
  for (const auto& [line, times] : r.warnings)
    if (line.find(text) != std::string::npos) n += times;
  return n;
}

struct BadCase {
  const char* name;
  Bad kind;
  std::vector<std::string> files;
  const char* logged;  // what the one log line per file says, empty = nothing to say
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadAssets : public ::testing::TestWithParam<BadCase> {};

const std::vector<std::string> kLists = {"full_particle2.plist", "sparkles.plist"};
const std::vector<std::string> kImages = {"QX_LCS_Popup.png", "Theme_Popup.png"};

// The monkey wins levels (the win popup's stars) and opens the theme picker (its sparkles)
// on these seeds; the headless readers of images and particle lists meet the bad files.
TEST_P(BadAssets, AreMissingWithOneLogLineEachAndTheGameGoesOn) {
  const BadCase& c = GetParam();
  const AssetsWithout assets({c.files.begin(), c.files.end()});
  for (const std::string& f : c.files) Put(assets / f, c.kind);
  for (std::uint64_t seed : {5, 6}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const monkey::Report r = PlayedOn(assets, seed);
    for (const std::string& f : c.files) {
      if (*c.logged) {
        EXPECT_EQ(Count(r, "\"" + f + "\"" + c.logged), 1) << f << ": read once, logged once";
      } else {
        EXPECT_EQ(Count(r, "\"" + f + "\""), 0) << f;
      }
    }
  }
}

constexpr const char* kListMissing = " missing or unreadable: shows nothing";
constexpr const char* kImageMissing = ": drawn as nothing";

INSTANTIATE_TEST_SUITE_P(
    Table, BadAssets,
    ::testing::Values(BadCase{"FolderForLists", Bad::Folder, kLists, kListMissing},
                      BadCase{"EmptyLists", Bad::Empty, kLists, kListMissing},
                      BadCase{"FifoForLists", Bad::Fifo, kLists, kListMissing},
                      BadCase{"DeviceForLists", Bad::Device, kLists, kListMissing},
                      BadCase{"GarbageLists", Bad::Garbage, kLists, kListMissing},
                      BadCase{"HugeListOfUnclosedTags", Bad::HugeUnclosedList, kLists, kListMissing},
                      BadCase{"NanInEveryNumber", Bad::NanList, kLists, ": no usable number under "},
                      BadCase{"NumbersAtTheEndsOfFloat", Bad::ExtremeList, kLists, ""},
                      BadCase{"FolderForImages", Bad::Folder, kImages, kImageMissing},
                      BadCase{"EmptyImages", Bad::Empty, kImages, kImageMissing},
                      BadCase{"FifoForImages", Bad::Fifo, kImages, kImageMissing},
                      BadCase{"DeviceForImages", Bad::Device, kImages, kImageMissing},
                      BadCase{"GarbageImages", Bad::Garbage, kImages, kImageMissing},
                      BadCase{"ImagesBeyondTheSizeLimit", Bad::OversizedPicture, kImages, kImageMissing}),
    [](const auto& info) { return std::string(info.param.name); });

#if CORVALEN_HAS_SDL
constexpr const char* kBadNames[] = {"Folder", "Empty", "Fifo", "Device", "Garbage"};

class BadFilesForSdl : public ::testing::TestWithParam<Bad> {};

// The desktop's own readers (SDL_image, SDL_mixer, SDL_ttf): the same bad files are missing
// for them too, each logged once however often it is asked for.
TEST_P(BadFilesForSdl, SoundsImagesAndFontsAreMissingWithOneLogLineEach) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string sound = "tap button.mp3", music = "Gralvik_BG_Music.mp3", image = "QX_LCS_Popup.png",
                    font = kGameFont;
  const AssetsWithout files({sound, music, image, font});
  for (const std::string& f : {sound, music, image, font}) Put(files / f, GetParam());
  LogLines log;
  eng::headless::FolderAssets assets(files.str());

  eng::sdl::OffscreenPainter painter(assets, 64, 64);
  eng::backend::DrawList list;
  eng::backend::DrawItem item;
  item.source = image;
  item.quad[1] = {100, 0}, item.quad[2] = {100, 100}, item.quad[3] = {0, 100};
  list.items.push_back(item);
  eng::backend::TextStyle style;
  style.font = font;
  style.size = 20;
  item.kind = eng::backend::DrawItem::Kind::Text;
  item.source = "text";
  item.style = &style;
  list.items.push_back(item);
  eng::sdl::SdlText text(assets);
  for (int i = 0; i < 2; ++i) {
    painter.paint(list);
    text.measure(style, "text");
  }
  EXPECT_EQ(log.mentions("\"" + image + "\""), 1);
  EXPECT_EQ(log.mentions("\"" + font + "\""), 2) << "once for the painter, once for the measure";

  eng::sdl::SdlAudio audio(assets);
  if (!audio.available()) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(audio.playEffect(sound, false, 1, 0, 1), -1);
    audio.playMusic(music, true);
  }
  EXPECT_EQ(log.mentions("\"" + sound + "\""), 1);
  EXPECT_EQ(log.mentions("\"" + music + "\""), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, BadFilesForSdl,
                         ::testing::Values(Bad::Folder, Bad::Empty, Bad::Fifo, Bad::Device, Bad::Garbage),
                         [](const auto& info) { return std::string(kBadNames[static_cast<int>(info.param)]); });
#endif

}  // namespace
