/*
 * Covers the particle emitters from the text of a property list to running frames. The first tests
 * give parseParticleList() strings and check which values it takes, clamps, reports or leaves at
 * their defaults. The Particles tests then add emitters to a scene and look at how often files are
 * read, how many particles live and whether the game's random source is touched.
 */
#include "engine/scene/particles.hpp"

#include <string>
#include <vector>

#include "engine/services/runtime.hpp"
#include "tests/engine/world.hpp"

namespace {

TEST(ParticleList, ReadsTheSupportedKeysAndRejectsWhatIsNotAList) {
  const char* xml = R"(<?xml version="1.0"?><plist version="1.0"><dict>
      <key>textureFileName</key><string>star.png</string>
      <key>maxParticles</key><integer>40</integer>
      <key>flag</key><true/>
      <key>gravityy</key><real>-120.5</real>
      <key>finishColorAlpha</key><real> 0.25 </real>
    </dict></plist>)";
  // Keys the emitter does not know, such as flag, are passed over, and spaces around a number do
  // not spoil it.
  auto c = eng::parseParticleList(xml);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->texture, "star.png");
  EXPECT_EQ(c->maxParticles, 40);
  EXPECT_FLOAT_EQ(c->gravity.y, -120.5f);
  EXPECT_FLOAT_EQ(c->endColor[3], 0.25f);
  EXPECT_FALSE(eng::parseParticleList("not a property list"));
  // A well-formed list without a single key is refused like text that is no list, so a caller must
  // check the result for both.
  EXPECT_FALSE(eng::parseParticleList("<plist><dict></dict></plist>"));
}

struct NumberCase {
  const char* text;
  int maxParticles;  // what maxParticles holds after reading the text under it
  bool usable;
};

class ParticleNumbers : public ::testing::TestWithParam<NumberCase> {};

// A count is range-checked as a float before it becomes an int; what is no finite number
// keeps the default and is reported.
TEST_P(ParticleNumbers, CountsAreRangeCheckedAndUnusableNumbersKeepTheDefault) {
  const NumberCase& n = GetParam();
  // The same text goes under a count and a plain float, so one row checks the clamping and the
  // reporting of both.
  const std::string xml = std::string("<plist><dict><key>maxParticles</key><real>") + n.text +
                          "</real><key>speed</key><real>" + n.text + "</real></dict></plist>";
  std::vector<std::string> unusable;
  auto c = eng::parseParticleList(xml, &unusable);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->maxParticles, n.maxParticles);
  const std::vector<std::string> reported =
      n.usable ? std::vector<std::string>() : std::vector<std::string>({"maxParticles", "speed"});
  // Unusable keys are reported by name in the order they stand in the list.
  EXPECT_EQ(unusable, reported);
  if (!n.usable) {
    EXPECT_FLOAT_EQ(c->speed, eng::ParticleConfig{}.speed);
  }
}

// 2.9 is cut to 2, and counts are held between 0 and 2000. 2147483648 is one more than a 32-bit
// int holds, and C++ leaves such a conversion undefined, so the clamp must come first. 1e39 is
// beyond a float and counts as unusable, which leaves the default 50.
INSTANTIATE_TEST_SUITE_P(Table, ParticleNumbers,
                         ::testing::Values(NumberCase{"40", 40, true}, NumberCase{"2.9", 2, true},
                                           NumberCase{"-7", 0, true}, NumberCase{"1e30", 2000, true},
                                           NumberCase{"-1e30", 0, true}, NumberCase{"2147483648", 2000, true},
                                           NumberCase{"nan", 50, false}, NumberCase{"-inf", 50, false},
                                           NumberCase{"1e39", 50, false}, NumberCase{"lots", 50, false},
                                           NumberCase{"", 50, false}));

TEST(ParticleList, TagsLeftOpenOrNestedBelongToNoKey) {
  // An array under a key is a value the emitter does not read; the keys inside a nested dict
  // are not the root's.
  auto c = eng::parseParticleList(R"(<plist><dict><key>colors</key><array><real>1</real></array>
      <key>inner</key><dict><key>maxParticles</key><integer>7</integer></dict>
      <key>maxParticles</key><integer>9</integer></dict></plist>)");
  ASSERT_TRUE(c);
  // 9 is the root's own value; 7 would mean that the inner dict's key had leaked out.
  EXPECT_EQ(c->maxParticles, 9);
  // A megabyte of tags that never close reads in one pass and yields nothing.
  std::string open = "<plist><dict>";
  while (open.size() < (1u << 20)) open += "<key>";
  EXPECT_FALSE(eng::parseParticleList(open));
  auto cut = eng::parseParticleList("<plist><dict><key>speed</key><real>5");
  // One closed key is enough for a config to come back, even though its value is missing.
  ASSERT_TRUE(cut);
  EXPECT_FLOAT_EQ(cut->speed, eng::ParticleConfig{}.speed) << "a value cut off is no value";
}

class Particles : public test::World {};

TEST_F(Particles, ListIsReadOnceAndSharedByEveryEmitterOfThatFile) {
  for (const char* file : {"sparkles.plist", "missing.plist"}) {
    // Counters are read before each file, so only the differences matter and earlier reads do not
    // count.
    const std::size_t opens = h.assets.fileOpens(), loads = h.runtime().particleLists().loads();
    for (int i = 0; i < 3; ++i) scene->addChild(eng::ParticleEmitter::create(file));
    // Three emitters cost one load even for the missing file: the failure is kept as well, and not
    // tried again by each emitter.
    EXPECT_EQ(h.runtime().particleLists().loads() - loads, 1u) << file;
    EXPECT_LE(h.assets.fileOpens() - opens, 2u) << file << ": the list and its texture, once";
  }
}

TEST_F(Particles, ShippedEmittersRunWithoutDrawingFromTheGamesRandomSources) {
  for (const char* file : {"full_particle2.plist", "sparkles.plist"}) {
    auto e = eng::ParticleEmitter::create(file);
    scene->addChild(e);
    h.step(30);
    EXPECT_GT(e->liveParticles(), 0u) << file;
  }
  // One scripted value is laid out as bait; a draw by the emitter in the next 30 frames would use
  // it up, so it must still be there.
  h.entropy.arc4Script = {7};
  h.step(30);
  EXPECT_EQ(h.entropy.arc4Script.size(), 1u);
}

TEST_F(Particles, MissingListShowsNothing) {
  // create() still returns an emitter that can join the scene and be stepped; it just has no
  // particles.
  auto e = eng::ParticleEmitter::create("missing.plist");
  scene->addChild(e);
  h.step(10);
  EXPECT_EQ(e->liveParticles(), 0u);
}

}  // namespace
