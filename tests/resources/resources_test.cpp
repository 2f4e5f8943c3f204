// Checks the asset folder that the game loads its pictures, sounds, font and
// particle effects from: the manifest, the files behind it, and the image sizes
// that the game's rules depend on (tile hit boxes, dimmers that must cover the
// window, level-list grid, booster hit boxes), read from the PNG files themselves, and that
// shadows fade out inside their pictures.
#include <gtest/gtest.h>
#ifdef CORVALEN_HAS_SDL
#include <SDL2/SDL.h>

#include "platform/sdl/png_reader.hpp"
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path resourceDir() {
#ifdef CORVALEN_RESOURCES
  return fs::path(CORVALEN_RESOURCES);
#else
  return fs::path(__FILE__).parent_path() / ".." / ".." / "resources";
#endif
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> manifest() {
  std::istringstream in(readFile(resourceDir() / "manifest.txt"));
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) names.push_back(line);
  return names;
}

std::string expand(const char* pattern, int n) {
  char buf[128];
  std::snprintf(buf, sizeof buf, pattern, n);
  return buf;
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct Size {
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  bool operator==(const Size&) const = default;
};

std::uint32_t bigEndian32(const std::string& b, std::size_t at) {
  return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

// Width and height from the IHDR chunk, which a valid PNG has first, right after its signature.
std::optional<Size> pngSize(const std::string& bytes) {
  static const std::string signature("\x89PNG\r\n\x1a\n", 8);
  if (bytes.size() < 33 || bytes.compare(0, 8, signature) != 0) return std::nullopt;
  if (bigEndian32(bytes, 8) != 13 || bytes.compare(12, 4, "IHDR") != 0) return std::nullopt;
  Size s{bigEndian32(bytes, 16), bigEndian32(bytes, 20)};
  if (s.w == 0 || s.h == 0) return std::nullopt;
  return s;
}

Size sizeOf(const std::string& name) {
  auto s = pngSize(readFile(resourceDir() / name));
  return s.value_or(Size{});
}

// Every file name the game's code loads, with the ranges its number patterns take.
struct NamePattern {
  const char* pattern;
  int first;
  int last;
};

const NamePattern kNumberedNames[] = {
    {"QX_PA_Icon_%d.png", 1, 65},  // tile kinds: start kind 1..50, up to 16 kinds
    {"QX_BG_%d.png", 1, 6},        // one background per theme
    {"Theme_Item_%d.png", 1, 6},
    {"Theme_Item_Selected_%d.png", 1, 6},
    {"QX_PA_instruction_%d.png", 1, 3},  // how-to-play pages of undo, hint, shuffle
    {"PA_Hand_%d.png", 1, 2},            // tutorial hand animation frames
    {"RS_Text_%d.png", 1, 4},
    {"RS_WatchAds_%d.png", 1, 3},
    {"RS_GiftBox_%d.png", 1, 2},
    {"PA_Panel_Icon_%d.png", 1, 3},
    {"Theme_Lock_%d.png", 1, 2},
    {"QX_PA_Title_%d.png", 1, 2},
};

const char* const kNames[] = {
    "Ad_BlackPart_120.png",
    "BlackBG.png",
    "LF_loading.png",
    "MS_MoreGame.png",
    "MS_Music_ON.png",
    "MS_Music_Off.png",
    "MS_Play.png",
    "MS_Sound_ON.png",
    "MS_Sound_Off.png",
    "MS_Title.png",
    "PA_Panel.png",
    "QX_LCS_Claim.png",
    "QX_LCS_Gift.png",
    "QX_LCS_NEXT.png",
    "QX_LCS_Popup.png",
    "QX_LCS_Progress.png",
    "QX_LCS_ProgressBG.png",
    "QX_LF_Popup.png",
    "QX_LF_Restart.png",
    "QX_LS_BG.png",
    "QX_LS_Back.png",
    "QX_LS_Lock.png",
    "QX_LS_Selected.png",
    "QX_LS_Title.png",
    "QX_LS_UnLock.png",
    "QX_PA_Black_Box.png",
    "QX_PA_Box.png",
    "QX_PA_Get.png",
    "QX_PA_Gift.png",
    "QX_PA_Hint.png",
    "QX_PA_Lock_Item.png",
    "QX_PA_Panel_2.png",
    "QX_PA_Ray.png",
    "QX_PA_Replay.png",
    "QX_PA_Setting.png",
    "QX_PA_Undo.png",
    "RS_Claim.png",
    "RS_Close.png",
    "RS_Ray.png",
    "SS_Close.png",
    "Setting_Continue.png",
    "Setting_Home.png",
    "Setting_Popup.png",
    "Setting_Restart.png",
    "Setting_Theme.png",
    "SpaceScreenLandscape.png",
    "SpaceScreenPortrait.png",
    "Theme_Popup.png",
    // sounds, with their spaces and letter case exactly as the code names them
    "Gralvik_BG_Music.mp3",
    "Level Complete.mp3",
    "PopupCloseSound.mp3",
    "PopupOpenSound.mp3",
    "Tap (2).mp3",
    "Tile_Cut.mp3",
    "tap button.mp3",
    "PellwinRounded-Bold.ttf",
    "full_particle2.plist",
    "sparkles.plist",
};

TEST(Manifest, ListsEveryFileTheGameLoads) {
  const auto names = manifest();
  const std::set<std::string> listed(names.begin(), names.end());
  std::vector<std::string> expected(std::begin(kNames), std::end(kNames));
  for (const auto& p : kNumberedNames)
    for (int n = p.first; n <= p.last; ++n) expected.push_back(expand(p.pattern, n));
  for (const auto& name : expected) EXPECT_TRUE(listed.count(name)) << "not in manifest.txt: " << name;
}

TEST(Manifest, IsSortedAndMatchesTheFolder) {
  const auto names = manifest();
  ASSERT_FALSE(names.empty());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a name is listed twice";
  for (const auto& name : names) {
    const auto path = resourceDir() / name;
    ASSERT_TRUE(fs::is_regular_file(path)) << "listed but missing: " << name;
    EXPECT_GT(fs::file_size(path), 0u) << name;
  }
  const std::set<std::string> listed(names.begin(), names.end());
  for (const auto& entry : fs::directory_iterator(resourceDir())) {
    const auto file = entry.path().filename().string();
    if (file == "manifest.txt" || file == "LICENSES") continue;
    EXPECT_TRUE(listed.count(file)) << "shipped but not listed: " << file;
  }
  EXPECT_TRUE(fs::is_directory(resourceDir() / "LICENSES"));
}

// Bounds on an image's size, in pixels; 0 in a maximum means no bound.
struct SizeRule {
  std::string name;
  std::uint32_t minW, maxW, minH, maxH;
};

std::vector<SizeRule> sizeRules() {
  std::vector<SizeRule> rules = {
      // the tap box and the covering rule; the layouts assume a box exactly one pitch wide
      {"QX_PA_Box.png", 100, 100, 100, 100},
      {"QX_PA_Black_Box.png", 100, 100, 100, 100},
      // drawn at twice its size (2.4 x 1.92 on some roots) it must cover the window to swallow touches
      {"BlackBG.png", 384, 0, 586, 0},
      // four columns inside the window, rows inside the list's content
      {"QX_LS_Selected.png", 1, 124, 117, 175},
      {"QX_LS_UnLock.png", 1, 124, 117, 175},
      {"QX_LS_Lock.png", 1, 124, 117, 175},
      // booster hit boxes stay below the lowest tile on screen
      {"QX_PA_Hint.png", 1, 0, 1, 88},
      {"QX_PA_Undo.png", 1, 0, 1, 88},
      {"QX_PA_Replay.png", 1, 0, 1, 88},
      {"QX_PA_Lock_Item.png", 1, 0, 1, 88},
      // pause buttons are one menu with rows 80 apart
      {"Setting_Continue.png", 1, 0, 1, 80},
      {"Setting_Restart.png", 1, 0, 1, 80},
      {"Setting_Theme.png", 1, 0, 1, 80},
      {"Setting_Home.png", 1, 0, 1, 80},
      // the back button stays above the top of the level list
      {"QX_LS_Back.png", 1, 0, 1, 354},
      {"SpaceScreenPortrait.png", 768, 768, 1024, 1024},
      {"SpaceScreenLandscape.png", 1024, 1024, 768, 768},
  };
  for (int n = 1; n <= 6; ++n) {
    rules.push_back({expand("QX_BG_%d.png", n), 768, 768, 1024, 1024});
    // neighbouring theme buttons must not overlap
    rules.push_back({expand("Theme_Item_%d.png", n), 1, 150, 1, 214});
    rules.push_back({expand("Theme_Item_Selected_%d.png", n), 1, 150, 1, 214});
  }
  // drawn at 0.8 inside the 100 px box
  for (int n = 1; n <= 65; ++n) rules.push_back({expand("QX_PA_Icon_%d.png", n), 72, 88, 72, 88});
  return rules;
}

TEST(Pictures, EveryPngIsValidAndSizesTheRulesNeedHold) {
  std::map<std::string, Size> sizes;
  for (const auto& name : manifest()) {
    if (!endsWith(name, ".png")) continue;
    const auto s = pngSize(readFile(resourceDir() / name));
    EXPECT_TRUE(s.has_value()) << "not a PNG with a valid IHDR: " << name;
    if (s) sizes[name] = *s;
  }
  for (const auto& r : sizeRules()) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(sizes.count(r.name));
    const Size s = sizes[r.name];
    EXPECT_GE(s.w, r.minW);
    EXPECT_GE(s.h, r.minH);
    if (r.maxW) {
      EXPECT_LE(s.w, r.maxW);
    }
    if (r.maxH) {
      EXPECT_LE(s.h, r.maxH);
    }
  }
}

TEST(Pictures, ImagesThatReplaceEachOtherShareASize) {
  // A sprite or button retextured with another image takes that image's size,
  // and with it its hit box; frames of one animation must line up.
  std::vector<std::vector<std::string>> groups = {
      {"QX_LS_Selected.png", "QX_LS_UnLock.png", "QX_LS_Lock.png"},
      {"QX_PA_Hint.png", "QX_PA_Undo.png", "QX_PA_Replay.png", "QX_PA_Lock_Item.png"},
      {"MS_Music_ON.png", "MS_Music_Off.png"},
      {"MS_Sound_ON.png", "MS_Sound_Off.png"},
      {"QX_PA_Box.png", "QX_PA_Black_Box.png"},
      {"PA_Hand_1.png", "PA_Hand_2.png"},
      {"RS_GiftBox_1.png", "RS_GiftBox_2.png"},
  };
  for (int n = 1; n <= 6; ++n)
    groups.push_back({expand("Theme_Item_%d.png", n), expand("Theme_Item_Selected_%d.png", n)});
  std::vector<std::string> icons;
  for (int n = 1; n <= 65; ++n) icons.push_back(expand("QX_PA_Icon_%d.png", n));
  groups.push_back(icons);
  for (const auto& group : groups) {
    const Size first = sizeOf(group.front());
    EXPECT_NE(first, Size{}) << group.front();
    for (const auto& name : group) EXPECT_EQ(sizeOf(name), first) << name << " differs from " << group.front();
  }
}

TEST(Pictures, MainMenuButtonsDoNotOverlap) {
  // centres at x 301 (more games), 464 (sound) and 615 (music), on one row
  for (const char* sound : {"MS_Sound_ON.png", "MS_Sound_Off.png"}) {
    EXPECT_LE(sizeOf("MS_MoreGame.png").w / 2.0 + sizeOf(sound).w / 2.0, 464.0 - 301.0) << sound;
    for (const char* music : {"MS_Music_ON.png", "MS_Music_Off.png"})
      EXPECT_LE(sizeOf(sound).w / 2.0 + sizeOf(music).w / 2.0, 615.0 - 464.0) << sound << " " << music;
  }
}

#ifdef CORVALEN_HAS_SDL
TEST(Pictures, OutermostPixelsAreClearUnlessDrawnToTheEdge) {
  // A shadow or shape cut by its picture's edge shows as a hard-edged band along that edge:
  // every picture's outermost pixels are fully transparent, but for these, drawn to the edge.
  std::set<std::string> toTheEdge = {
      "QX_LS_BG.png",
      "SpaceScreenPortrait.png",
      "SpaceScreenLandscape.png",  // opaque backgrounds
      "Ad_BlackPart_120.png",
      "BlackBG.png",  // the vignette and the dimmer fill the window
      "QX_PA_Box.png",
      "QX_PA_Black_Box.png",  // one pitch wide: neighbouring tiles touch
      "QX_PA_Title_1.png",
      "QX_PA_Title_2.png",  // bars that run off the window's sides
      "QX_LCS_ProgressBG.png",
      "QX_LCS_Progress.png",  // track and fill, the fill cut from its left
      "QX_PA_Ray.png",
      "particle_sparkle.png",  // light that runs out faintly to the rim
  };
  for (int n = 1; n <= 6; ++n) toTheEdge.insert(expand("QX_BG_%d.png", n));
  const auto names = manifest();
  for (const auto& name : toTheEdge)
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << "listed but not shipped: " << name;

  for (const auto& name : names) {
    if (!endsWith(name, ".png") || toTheEdge.count(name)) continue;
    SCOPED_TRACE(name);
    const std::string file = readFile(resourceDir() / name);
    const eng::sdl::ShippedPng png = eng::sdl::decodeShippedPng(file);
    ASSERT_NE(png.surface, nullptr) << "not an 8-bit RGB or RGBA PNG the game's reader takes";
    ASSERT_TRUE(png.alpha) << "opaque to its edge but not listed as drawn to it";
    const SDL_Surface& s = *png.surface;
    auto alphaAt = [&](int x, int y) { return static_cast<const std::uint8_t*>(s.pixels)[y * s.pitch + 4 * x + 3]; };
    struct Side {
      const char* name;
      int x0, y0, dx, dy, count;
    };
    const Side sides[] = {{"top", 0, 0, 1, 0, s.w},
                          {"bottom", 0, s.h - 1, 1, 0, s.w},
                          {"left", 0, 0, 0, 1, s.h},
                          {"right", s.w - 1, 0, 0, 1, s.h}};
    for (const auto& side : sides) {
      int most = 0, at = 0;
      for (int i = 0; i < side.count; ++i) {
        const int a = alphaAt(side.x0 + i * side.dx, side.y0 + i * side.dy);
        if (a > most) most = a, at = i;
      }
      EXPECT_EQ(most, 0) << side.name << " edge has alpha " << most << " at " << at;
    }
  }
}
#endif

// Walks the MPEG audio frames of a file and returns its length in seconds, or
// nothing when the frames do not run cleanly from the start (after an optional
// ID3v2 tag) to the end (or an ID3v1 tag).
std::optional<double> mp3Seconds(const std::string& b) {
  std::size_t at = 0;
  if (b.size() >= 10 && b.compare(0, 3, "ID3") == 0) {
    const std::size_t tag = (std::size_t(b[6] & 0x7f) << 21) | (std::size_t(b[7] & 0x7f) << 14) |
                            (std::size_t(b[8] & 0x7f) << 7) | std::size_t(b[9] & 0x7f);
    at = 10 + tag;
  }
  static const int kMpeg1Kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int kMpeg2Kbps[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
  static const int kRates[3] = {44100, 48000, 32000};
  double seconds = 0;
  int frames = 0;
  while (at + 4 <= b.size()) {
    if (b.size() - at == 128 && b.compare(at, 3, "TAG") == 0) break;
    const auto h1 = std::uint8_t(b[at + 1]), h2 = std::uint8_t(b[at + 2]);
    if (std::uint8_t(b[at]) != 0xff || (h1 & 0xe0) != 0xe0) return std::nullopt;
    const int version = (h1 >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (h1 >> 1) & 3;    // 1: Layer III
    const int bitrateIndex = h2 >> 4, rateIndex = (h2 >> 2) & 3, padding = (h2 >> 1) & 1;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return std::nullopt;
    const bool mpeg1 = version == 3;
    const int rate = kRates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    const int kbps = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[bitrateIndex];
    const std::size_t length = std::size_t((mpeg1 ? 144000 : 72000) * kbps / rate + padding);
    at += length;
    seconds += double(mpeg1 ? 1152 : 576) / rate;
    ++frames;
  }
  const bool atEnd = at == b.size() || (at + 128 == b.size() && b.compare(at, 3, "TAG") == 0);
  if (frames == 0 || !atEnd) return std::nullopt;
  return seconds;
}

TEST(Sounds, AreWholeMp3StreamsOfFittingLength) {
  struct Case {
    const char* name;
    double minSeconds, maxSeconds;
  };
  const Case cases[] = {
      {"Gralvik_BG_Music.mp3", 20.0, 120.0},  // a loop long enough not to tire
      {"tap button.mp3", 0.03, 1.0},         {"Tap (2).mp3", 0.03, 1.0},         {"Tile_Cut.mp3", 0.1, 2.0},
      {"PopupOpenSound.mp3", 0.05, 1.5},     {"PopupCloseSound.mp3", 0.05, 1.5}, {"Level Complete.mp3", 0.5, 4.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto seconds = mp3Seconds(readFile(resourceDir() / c.name));
    ASSERT_TRUE(seconds.has_value()) << "not a clean MPEG Layer III stream";
    EXPECT_GE(*seconds, c.minSeconds);
    EXPECT_LE(*seconds, c.maxSeconds);
  }
}

TEST(Font, IsATrueTypeOrOpenTypeFontWithACharacterMap) {
  const auto b = readFile(resourceDir() / "PellwinRounded-Bold.ttf");
  ASSERT_GE(b.size(), 12u);
  const std::string magic = b.substr(0, 4);
  EXPECT_TRUE(magic == std::string("\0\1\0\0", 4) || magic == "OTTO" || magic == "true");
  const int tables = (std::uint8_t(b[4]) << 8) | std::uint8_t(b[5]);
  ASSERT_GT(tables, 0);
  ASSERT_GE(b.size(), 12u + 16u * tables);
  std::set<std::string> tags;
  for (int i = 0; i < tables; ++i) tags.insert(b.substr(12 + 16 * i, 4));
  EXPECT_TRUE(tags.count("cmap"));
  EXPECT_TRUE(tags.count("glyf") || tags.count("CFF "));
}

TEST(Particles, PropertyListsGiveEveryKeyAndAShippedTexture) {
  const std::set<std::string> numeric = {"maxParticles",
                                         "duration",
                                         "particleLifespan",
                                         "particleLifespanVariance",
                                         "angle",
                                         "angleVariance",
                                         "speed",
                                         "speedVariance",
                                         "gravityx",
                                         "gravityy",
                                         "sourcePositionVariancex",
                                         "sourcePositionVariancey",
                                         "startParticleSize",
                                         "startParticleSizeVariance",
                                         "finishParticleSize",
                                         "startColorRed",
                                         "startColorGreen",
                                         "startColorBlue",
                                         "startColorAlpha",
                                         "finishColorRed",
                                         "finishColorGreen",
                                         "finishColorBlue",
                                         "finishColorAlpha",
                                         "rotationStart",
                                         "rotationEnd",
                                         "emissionRate"};
  const auto names = manifest();
  const std::set<std::string> listed(names.begin(), names.end());
  for (const char* file : {"full_particle2.plist", "sparkles.plist"}) {
    SCOPED_TRACE(file);
    const auto text = readFile(resourceDir() / file);
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    ASSERT_TRUE(std::regex_search(text, std::regex(R"(<plist[^>]*>\s*<dict>)")));
    ASSERT_TRUE(std::regex_search(text, std::regex(R"(</dict>\s*</plist>\s*$)")));
    std::map<std::string, std::string> values;
    const std::regex pair(R"(<key>([A-Za-z]+)</key>\s*<(real|integer|string)>([^<]*)</\2>)");
    for (std::sregex_iterator it(text.begin(), text.end(), pair), end; it != end; ++it) {
      EXPECT_FALSE(values.count((*it)[1])) << "key given twice: " << (*it)[1];
      values[(*it)[1]] = (*it)[3];
      if (numeric.count((*it)[1])) {
        EXPECT_NE((*it)[2], "string") << (*it)[1];
      }
    }
    for (const auto& key : numeric) EXPECT_TRUE(values.count(key)) << "missing key " << key;
    const auto texture = values["textureFileName"];
    EXPECT_TRUE(endsWith(texture, ".png") && listed.count(texture)) << "texture not shipped: " << texture;
    auto num = [&](const char* key) { return values.count(key) ? std::stod(values[key]) : 0.0; };
    EXPECT_GT(num("maxParticles"), 0);
    EXPECT_GT(num("emissionRate"), 0);
    EXPECT_GT(num("particleLifespan"), 0);
    EXPECT_TRUE(num("duration") == -1.0 || num("duration") > 0) << "duration is -1 (forever) or seconds";
    for (const char* key : {"startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha", "finishColorRed",
                            "finishColorGreen", "finishColorBlue", "finishColorAlpha"}) {
      EXPECT_GE(num(key), 0.0) << key;
      EXPECT_LE(num(key), 1.0) << key;
    }
  }
}

}  // namespace
