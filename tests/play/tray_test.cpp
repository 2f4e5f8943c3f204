// The tray: where a taken tile lands, triples, win and loss, on the virtual clock.
#include <optional>

#include "screens/level_complete.hpp"
#include "screens/level_failed.hpp"
#include "tests/play/play_world.hpp"

namespace {

using test::Frames;

class TrayRules : public test::PlayWorld {};

constexpr int X = 1, Y = 2, Z = 3;
constexpr int kSpare = 20;  // a board tile nobody takes, so that no case is won

struct TrayCase {
  const char* name;
  std::vector<int> before;         // kinds taken first, one by one, and left to settle
  std::vector<int> taps;           // kinds then tapped in consecutive frames
  std::vector<int> trayAfterTaps;  // tray right after the last tap
  std::vector<int> trayAtEnd;      // tray once everything has settled
  double settledAt;                // seconds after the last take when the tray reads trayAtEnd
  std::vector<double> cutsAt;      // seconds after the last take when "Tile_Cut.mp3" plays
  std::optional<double> lostAt;    // seconds after the last take when the loss popup opens
  int refused;                     // trailing taps whose tile stays on the board
};

void PrintTo(const TrayCase& c, std::ostream* os) { *os << c.name; }

class TrayCases : public test::PlayWorld, public ::testing::WithParamInterface<TrayCase> {};

TEST_P(TrayCases, TileLandsNextToItsKindAndTriplesVanishOnTime) {
  const TrayCase& c = GetParam();
  Play(2);
  std::vector<int> kinds = c.before;
  kinds.insert(kinds.end(), c.taps.begin(), c.taps.end());
  kinds.push_back(kSpare);
  Arrange(kinds);

  int tile = 1;
  for (std::size_t i = 0; i < c.before.size(); ++i) TapTile(tile++);
  h.runFor(0.5);
  ASSERT_EQ(Tray(), c.before);

  const std::size_t tapSoundsBefore = SoundFrames("Tap (2).mp3").size();
  const int firstTapped = tile;
  std::uint64_t lastTakeBase = 0;  // end of the frame before the last take
  for (std::size_t i = 0; i < c.taps.size(); ++i) {
    if (i + c.refused < c.taps.size()) lastTakeBase = Frame();
    TapTile(tile++);
  }
  EXPECT_EQ(Tray(), c.trayAfterTaps);
  EXPECT_EQ(SoundFrames("Tap (2).mp3").size() - tapSoundsBefore, c.taps.size()) << "every tap on a free tile sounds";
  for (int r = 0; r < c.refused; ++r) {
    const int t = tile - 1 - r;
    EXPECT_NE(area->tileBox[t]->name(), kTileTaken) << "tile " << t << " was taken into a full tray";
    EXPECT_EQ(area->tileBox[t]->localZOrder(), kTakenTileZ);
  }

  std::vector<int> endSlots = c.trayAtEnd;
  endSlots.resize(kTraySlots, 0);
  std::optional<long> settled, lost;
  for (long f = static_cast<long>(Frame() - lastTakeBase); f <= Frames(1.5); ++f) {
    if (!settled && TraySlots() == endSlots) settled = f;
    if (!lost && ChildOf<LevelFailed>()) lost = f;
    h.step();
  }
  EXPECT_EQ(Tray(), c.trayAtEnd);
  EXPECT_EQ(settled, Frames(c.settledAt)) << "frames after the last take";
  for (int s = 1; s <= kTraySlots; ++s) {
    EXPECT_EQ(area->trayPos[s], (eng::Vec2{102.0f + 70.0f * static_cast<float>(s), 872}));
    if (area->trayTile[s]) {
      EXPECT_EQ(area->tileBox[area->trayTile[s]]->position(), area->trayPos[s]) << "slot " << s;
    }
  }
  if (c.lostAt) {
    ASSERT_TRUE(lost);
    EXPECT_EQ(*lost, Frames(*c.lostAt));
    EXPECT_EQ(ChildOf<LevelFailed>()->localZOrder(), 1000);
  } else {
    EXPECT_FALSE(lost);
  }
  std::vector<long> cuts;
  for (std::uint64_t f : SoundFrames("Tile_Cut.mp3"))
    if (f > lastTakeBase) cuts.push_back(static_cast<long>(f - lastTakeBase));
  std::vector<long> expectedCuts;
  for (double s : c.cutsAt) expectedCuts.push_back(Frames(s));
  EXPECT_EQ(cuts, expectedCuts);
  EXPECT_EQ(area->tileBox[firstTapped]->localZOrder(), kTakenTileZ);
}

// The tray is read in the frame of the take and at every frame end after it. A take at
// time T flies for 0.1 s; packing, the triple and the loss test run at T + 0.1 s, the cut
// sound 0.1 s later, the second packing pass at T + 0.3 s.
INSTANTIATE_TEST_SUITE_P(
    Edges, TrayCases,
    ::testing::Values(
        TrayCase{"XYPlusX", {X, Y}, {X}, {X, X, Y}, {X, X, Y}, 1.0 / 60, {}, {}, 0},
        TrayCase{"XXYPlusX", {X, X, Y}, {X}, {X, X, X, Y}, {Y}, 0.3, {0.2}, {}, 0},
        TrayCase{"SixKindsPlusASeventh",
                 {1, 2, 3, 4, 5, 6},
                 {7},
                 {1, 2, 3, 4, 5, 6, 7},
                 {1, 2, 3, 4, 5, 6, 7},
                 1.0 / 60,
                 {},
                 0.1,
                 0},
        TrayCase{"XXYYZZPlusX", {X, X, Y, Y, Z, Z}, {X}, {X, X, X, Y, Y, Z, Z}, {Y, Y, Z, Z}, 0.3, {0.2}, {}, 0},
        TrayCase{"TwoTriplesByQuickTaps", {X, X, Y, Y}, {X, Y}, {X, X, X, Y, Y, Y}, {}, 0.3, {0.2, 0.4}, {}, 0},
        TrayCase{"FullTrayRefusesATile",
                 {1, 2, 3, 4, 5, 6},
                 {7, 8},
                 {1, 2, 3, 4, 5, 6, 7},
                 {1, 2, 3, 4, 5, 6, 7},
                 2.0 / 60,
                 {},
                 0.1,
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayRules, TakingTheLastTileWinsAfterOneSecond) {
  Play(2);
  Arrange({X, X, X});
  TapTile(1);
  TapTile(2);
  const std::uint64_t base = Frame();
  TapTile(3);
  h.runFor(0.1 - 1.0 / 60);
  ASSERT_EQ(SoundFrames("Level Complete.mp3").size(), 1u);
  EXPECT_EQ(static_cast<long>(SoundFrames("Level Complete.mp3")[0] - base), Frames(0.1));
  EXPECT_FALSE(h.runtime().input().isEnabled());
  h.runFor(1.0 - 1.0 / 60);
  EXPECT_EQ(ChildOf<LevelComplete>(), nullptr);
  h.step();
  ASSERT_NE(ChildOf<LevelComplete>(), nullptr);
  EXPECT_EQ(ChildOf<LevelComplete>()->localZOrder(), 1000);
  EXPECT_EQ(SelectedPlayArea, 3) << "the win popup advances the level";
  EXPECT_EQ(h.store().getInt(key::LevelOpen), 3);
}

TEST_F(TrayRules, EveryTakeRestartsThePendingPackingAndWinTest) {
  Play(2);
  Arrange({X, Y, X, X, kSpare});
  TapTile(1);
  h.runFor(0.05);
  TapTile(2);
  EXPECT_TRUE(area->isScheduled<&PlayArea::PanelArrange>());
  h.runFor(0.05);
  TapTile(3);
  h.runFor(0.05);
  const std::uint64_t base = Frame();
  TapTile(4);
  h.runFor(0.1 - 2.0 / 60);
  EXPECT_EQ(Tray(), (std::vector<int>{X, X, X, Y})) << "nothing vanishes before d after the latest take";
  h.step();
  EXPECT_EQ(static_cast<long>(Frame() - base), Frames(0.1));
  EXPECT_EQ(Tray(), (std::vector<int>{Y}));
  EXPECT_FALSE(area->isScheduled<&PlayArea::CheckLevelComplete>());
}

}  // namespace
