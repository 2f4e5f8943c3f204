#include "engine/scene/particles.hpp"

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
  auto c = eng::parseParticleList(xml);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->texture, "star.png");
  EXPECT_EQ(c->maxParticles, 40);
  EXPECT_FLOAT_EQ(c->gravity.y, -120.5f);
  EXPECT_FLOAT_EQ(c->endColor[3], 0.25f);
  EXPECT_FALSE(eng::parseParticleList("not a property list"));
  EXPECT_FALSE(eng::parseParticleList("<plist><dict></dict></plist>"));
}

class Particles : public test::World {};

TEST_F(Particles, ShippedEmittersRunWithoutDrawingFromTheGamesRandomSources) {
  for (const char* file : {"full_particle2.plist", "sparkles.plist"}) {
    auto e = eng::ParticleEmitter::create(file);
    scene->addChild(e);
    h.step(30);
    EXPECT_GT(e->liveParticles(), 0u) << file;
  }
  h.entropy.arc4Script = {7};
  h.step(30);
  EXPECT_EQ(h.entropy.arc4Script.size(), 1u);
}

TEST_F(Particles, MissingListShowsNothing) {
  auto e = eng::ParticleEmitter::create("missing.plist");
  scene->addChild(e);
  h.step(10);
  EXPECT_EQ(e->liveParticles(), 0u);
}

}  // namespace
