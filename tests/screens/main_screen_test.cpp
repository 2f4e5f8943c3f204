#include "screens/main_screen.hpp"

#include <ostream>
#include <string>
#include <vector>

#include "app/game_application.hpp"
#include "app/globals.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/stage/stage.hpp"
#include "screens/level_screen.hpp"
#include "tests/app/game_world.hpp"

namespace {

using eng::headless::AudioCall;

class MainMenu : public test::GameWorld {
 protected:
  MainMenu() {
    Scale_XY = 0.8f;
    h.store().setInt(key::LevelOpen, 1);
    corvalen_app_init(nullptr);  // the link opener goes through the application object
  }
  // Runs a new main menu as the first scene, then `wait` seconds (1.0: until its input is on).
  MainScreen* open(double wait = 1.0) {
    h.stage().runWithScene(MainScreen::createScene());
    h.runFor(wait);
    return menu();
  }
  MainScreen* menu() { return dynamic_cast<MainScreen*>(h.stage().runningScene()->children().front().get()); }
  bool onLevelSelection() {
    return dynamic_cast<LevelScreen*>(h.stage().runningScene()->children().front().get()) != nullptr;
  }
  bool inputOn() { return h.runtime().input().isEnabled(); }
  int tapSounds() {
    int n = 0;
    for (const AudioCall& c : h.audio.calls) n += c.kind == AudioCall::Kind::Effect && c.file == "tap button.mp3";
    return n;
  }
  void touch(eng::Vec2 down, eng::Vec2 up) {
    h.touchDown(down);
    h.step();
    h.touchUp(up);
    h.step();
  }
};

constexpr eng::Vec2 kPlay{384, 432};
constexpr eng::Vec2 kMusic{615, 202};
constexpr eng::Vec2 kSound{500, 202};

enum class Acts { Nothing, MoreGames, Play, Music, Sound };

struct HitCase {
  const char* name;
  eng::Vec2 down, up;
  Acts acts;
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class MainMenuHits : public MainMenu, public ::testing::WithParamInterface<HitCase> {};

TEST_P(MainMenuHits, FirstButtonInOrderWhoseCurrentBoxHoldsTheEndPointActs) {
  // A wider more-games picture makes its box overlap the sound switch's (x 404 to 426).
  h.assets.overrideImage("MS_MoreGame.png", {250, 150});
  open();
  const HitCase& c = GetParam();
  touch(c.down, c.up);
  EXPECT_EQ(h.host.links.size(), c.acts == Acts::MoreGames ? 1u : 0u);
  EXPECT_EQ(isMusic, c.acts == Acts::Music ? 0 : 1);
  EXPECT_EQ(isVocal, c.acts == Acts::Sound ? 0 : 1);
  EXPECT_EQ(tapSounds(), c.acts == Acts::Nothing ? 0 : 1);
  EXPECT_EQ(inputOn(), c.acts != Acts::Play);
  h.runFor(0.3);
  EXPECT_EQ(onLevelSelection(), c.acts == Acts::Play);
}

INSTANTIATE_TEST_SUITE_P(Cases, MainMenuHits,
                         ::testing::Values(HitCase{"InsideMoreGamesAndSound", {415, 200}, {415, 200}, Acts::MoreGames},
                                           HitCase{"SoundBesideTheOverlap", kSound, kSound, Acts::Sound},
                                           HitCase{"BeganOnPlayEndedOnMusic", kPlay, kMusic, Acts::Music},
                                           HitCase{"BeganOnMusicEndedOnPlay", kMusic, kPlay, Acts::Play},
                                           // The play button's box is 140 x 0.8 = 112 high: y 376 to 488.
                                           HitCase{"InsidePlayAtRestScale", {384, 486}, {384, 486}, Acts::Play},
                                           HitCase{"OutsidePlayAtRestScale", {384, 492}, {384, 492}, Acts::Nothing},
                                           HitCase{"Title", {399, 742}, {399, 742}, Acts::Nothing}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenu, PlayButtonShrunkByItsBeatMissesATouchNearItsRestingRim) {
  MainScreen* m = open();
  // Rest box x 234 to 534; at 0.9 of it, x 249 to 519.
  const eng::Vec2 rim{240, 432};
  h.touchDown(rim);
  int frames = 0;
  while (m->playButton->scaleX() != PressedScale(1.0f) && frames++ < 300) h.step();
  ASSERT_EQ(m->playButton->scaleX(), PressedScale(1.0f));
  EXPECT_EQ(m->playButton->scaleY(), PressedScale(0.8f));
  h.touchUp(rim);
  h.step();
  EXPECT_EQ(tapSounds(), 0);
  EXPECT_TRUE(inputOn());

  h.runFor(0.5);  // back at rest
  ASSERT_EQ(m->playButton->scaleX(), 1.0f);
  touch(rim, rim);
  EXPECT_FALSE(inputOn());
  EXPECT_EQ(tapSounds(), 1);
}

struct SwitchCase {
  const char* name;
  eng::Vec2 at;
  int* flag;
  AudioCall::Kind volumeKind;
  float offVolume, onVolume;
  const char* offImage;
  const char* onImage;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class MainMenuSwitches : public MainMenu, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  eng::Sprite* switchOf(MainScreen* m) { return GetParam().flag == &isMusic ? m->musicSwitch : m->soundSwitch; }
  // The calls since `from`, as "volume V" and "tap V" (V = effects volume in force).
  std::vector<std::string> callsSince(std::size_t from) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < h.audio.calls.size(); ++i) {
      const AudioCall& c = h.audio.calls[i];
      if (c.kind == GetParam().volumeKind) out.push_back("volume " + std::to_string(c.volume));
      if (c.kind == AudioCall::Kind::Effect) out.push_back("tap " + std::to_string(c.volume));
    }
    return out;
  }
};

TEST_P(MainMenuSwitches, EachTapTogglesFlagImageAndVolumeThenTaps) {
  const SwitchCase& c = GetParam();
  MainScreen* m = open();
  EXPECT_EQ(switchOf(m)->image(), c.onImage);

  std::size_t from = h.audio.calls.size();
  touch(c.at, c.at);
  EXPECT_EQ(*c.flag, 0);
  EXPECT_EQ(switchOf(m)->image(), c.offImage);
  const float tapOff = c.volumeKind == AudioCall::Kind::EffectsVolume ? c.offVolume : 1.0f;
  EXPECT_EQ(callsSince(from),
            (std::vector<std::string>{"volume " + std::to_string(c.offVolume), "tap " + std::to_string(tapOff)}));
  EXPECT_TRUE(inputOn());

  // A later main menu shows the switch as the player left it.
  h.runFor(0.3);
  h.stage().replaceScene(MainScreen::createScene());
  h.step();  // the new menu starts at the end of this frame
  h.runFor(1.0);
  m = menu();
  EXPECT_EQ(switchOf(m)->image(), c.offImage);

  from = h.audio.calls.size();
  touch(c.at, c.at);
  EXPECT_EQ(*c.flag, 1);
  EXPECT_EQ(switchOf(m)->image(), c.onImage);
  EXPECT_EQ(callsSince(from), (std::vector<std::string>{"volume " + std::to_string(c.onVolume), "tap 1.000000"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, MainMenuSwitches,
                         ::testing::Values(SwitchCase{"Music", kMusic, &isMusic, AudioCall::Kind::MusicVolume, 0.0f,
                                                      0.1f, "MS_Music_Off.png", "MS_Music_ON.png"},
                                           SwitchCase{"Sound", kSound, &isVocal, AudioCall::Kind::EffectsVolume,
                                                      0.00001f, 1.0f, "MS_Sound_Off.png", "MS_Sound_ON.png"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenu, MoreGamesOpensTheStorePageOnEveryPressWithoutGating) {
  open();
  touch({301, 209}, {301, 209});
  h.runFor(0.3);
  touch({301, 209}, {301, 209});
  EXPECT_EQ(h.host.links, (std::vector<std::string>{kMoreGamesAddress, kMoreGamesAddress}));
  EXPECT_EQ(tapSounds(), 2);
  EXPECT_TRUE(inputOn());
}

TEST_F(MainMenu, TouchesAndBackKeyCountFromOneSecondOnAndTheKeyOnlyAsksTheHost) {
  open(0.5);
  EXPECT_FALSE(inputOn());
  touch(kMusic, kMusic);
  h.key(eng::KeyCode::Back);
  h.step();
  EXPECT_TRUE(h.host.calls.empty());
  EXPECT_EQ(isMusic, 1);
  EXPECT_EQ(tapSounds(), 0);

  h.runFor(0.5);
  h.key(eng::KeyCode::Back);
  h.step();
  ASSERT_EQ(h.host.calls.size(), 1u);
  EXPECT_EQ(h.host.calls[0].classPath, AppActivityClassName);
  EXPECT_EQ(h.host.calls[0].method, "exitpopup");
  EXPECT_EQ(h.host.calls[0].signature, "()V");
  EXPECT_EQ(tapSounds(), 0);
  EXPECT_TRUE(inputOn());

  // The player declined: the menu goes on working.
  touch(kMusic, kMusic);
  EXPECT_EQ(isMusic, 0);
}

TEST_F(MainMenu, PlayKeepsEveryInputOffUntilTheLevelSelectionsFadeEnds) {
  MainScreen* m = open();
  touch(kPlay, kPlay);  // the press lands in frame P, taken at the end of frame P - 1
  EXPECT_FALSE(inputOn());
  EXPECT_FALSE(m->isBackKeyEnabled());
  // A second tap and the back key during the press animation are lost.
  touch(kPlay, kPlay);
  h.key(eng::KeyCode::Back);
  h.step(8);
  EXPECT_FALSE(h.stage().inTransition());
  h.step();  // P + 11: 0.2 s after the press
  EXPECT_TRUE(h.stage().inTransition());
  EXPECT_TRUE(onLevelSelection());
  // ... and during the 0.5 s fade.
  touch(kMusic, kMusic);
  h.step(27);
  EXPECT_FALSE(inputOn());
  h.step();
  EXPECT_FALSE(h.stage().inTransition());
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(tapSounds(), 1);
  EXPECT_EQ(isMusic, 1);
  EXPECT_TRUE(h.host.calls.empty());
}

TEST_F(MainMenu, PlayKeepsInputOffAlsoWhenTheMenuCameInThroughAFade) {
  // Back from the level selection the menu fades in: input is back at the fade's end while
  // the menu's own Touch_Enable is pending for 1.0 s; it must not reopen input during Play.
  h.stage().runWithScene(eng::Scene::create());
  h.stage().replaceSceneWithFade(MainScreen::createScene(), 0.5);
  h.step(51);  // 0.83 s: the press animation runs past 1.0 s
  ASSERT_TRUE(inputOn());
  touch(kPlay, kPlay);
  while (!h.stage().inTransition()) {
    ASSERT_FALSE(inputOn());
    touch(kPlay, kPlay);
  }
  h.runFor(1.0);
  EXPECT_EQ(tapSounds(), 1);
  EXPECT_FALSE(h.stage().hasPendingOperation());
  EXPECT_TRUE(onLevelSelection());
}

}  // namespace
