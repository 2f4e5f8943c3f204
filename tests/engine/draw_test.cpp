/*
 * Checks what a frame hands to the renderer: which items are drawn, in what order, and with which
 * texture handle. The scene tests build small sprite trees on the shared test world and read the
 * resulting draw list, either by drawing at once or from the last frame stepped. The final test
 * leaves the scene out and drives DrawContext directly through begin, add and finish, comparing
 * its order with a standard stable sort.
 */
#include "engine/scene/draw_context.hpp"

#include <algorithm>
#include <random>
#include <set>

#include "engine/scene/particles.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/scene/texture_cache.hpp"
#include "tests/engine/world.hpp"

namespace {

class DrawOrder : public test::World {
 protected:
  // Registers a 10 by 10 picture under the name before creating the sprite, so no image file is
  // needed and the name later identifies the sprite in the draw list.
  eng::RefPtr<eng::Sprite> sprite(const char* image, eng::Node* parent, int z = 0, float gz = 0) {
    h.assets.overrideImage(image, {10, 10});
    auto s = eng::Sprite::create(image);
    s->setGlobalZOrder(gz);
    parent->addChild(s, z);
    return s;
  }
  // Draws immediately, without stepping the engine, and lists the sources from first drawn to
  // last. Hidden sprites are simply absent.
  std::vector<std::string> drawn() {
    std::vector<std::string> names;
    for (const auto& item : h.stage().drawNow().items) names.emplace_back(item.source);
    return names;
  }
};

// A child with negative z is drawn before its parent, others after it, and equal z keeps the order
// of adding. Global z outranks the tree, so both sprites at 3 come last, in the order they were
// visited.
TEST_F(DrawOrder, LocalZThenArrivalThenAStableGlobalZ) {
  auto parent = sprite("parent.png", scene.get());
  sprite("above.png", parent.get(), 1);
  sprite("below.png", parent.get(), -1);
  sprite("front.png", scene.get(), 0, 3);
  auto late = sprite("late.png", parent.get(), 1);
  sprite("second.png", scene.get());
  sprite("front2.png", scene.get(), 0, 3);
  EXPECT_EQ(drawn(), (std::vector<std::string>{"below.png", "parent.png", "above.png", "late.png", "second.png",
                                               "front.png", "front2.png"}));
  late->setVisible(false);
  // The whole subtree moves with its parent, while the sprites at global z 3 stay in front despite
  // the local 5.
  parent->setLocalZOrder(5);  // now after "second"
  EXPECT_EQ(drawn(), (std::vector<std::string>{"second.png", "below.png", "parent.png", "above.png", "front.png",
                                               "front2.png"}));
}

TEST_F(DrawOrder, HiddenParentHidesItsChildrenAndMissingImagesDrawNothing) {
  auto parent = sprite("parent.png", scene.get());
  sprite("child.png", parent.get());
  auto missing = eng::Sprite::create("no-such-file.png");
  scene->addChild(missing);
  EXPECT_EQ(missing->contentSize(), (eng::Size{0, 0}));
  parent->setVisible(false);
  // The sprite with no picture is itself visible, so an empty list proves both halves of the test.
  EXPECT_TRUE(drawn().empty());
  EXPECT_TRUE(h.assets.missing().count("no-such-file.png"));
}

TEST_F(DrawOrder, RetexturingWithTheSameFileOpensNothing) {
  auto s = sprite("a.png", scene.get());
  h.assets.overrideImage("b.png", {20, 30});
  // Counted once a.png is in use, so only loads caused by the loop are measured: the first
  // setImage loads b.png and the other 99 reuse it.
  const auto loads = h.runtime().textures().loads();
  for (int i = 0; i < 100; ++i) {
    s->setImage("b.png");
    h.step();
  }
  EXPECT_EQ(h.runtime().textures().loads(), loads + 1);
  EXPECT_EQ(s->contentSize(), (eng::Size{20, 30}));
}

// Each file has one handle, which every item drawing it carries: two sprites of a file share
// it, a missing file has its own, a sprite given another picture draws with that picture's,
// and particles carry their list's.
TEST_F(DrawOrder, EachFileHasOneHandleThatItsItemsCarry) {
  sprite("a.png", scene.get());
  auto second = sprite("a.png", scene.get());
  auto other = sprite("b.png", scene.get());
  eng::TextureCache& cache = h.runtime().textures();
  // Kept as a reference and read again after c.png has been loaded, so it relies on the cache
  // leaving existing entries in place.
  const eng::Texture& missing = cache.get("no-such-file.png");
  const eng::backend::TextureId a = cache.get("a.png").id, b = cache.get("b.png").id;
  EXPECT_EQ(&cache.get("a.png"), &cache.get("a.png"));

  // Reads the last frame the renderer received, so a change shows up only after another step.
  auto handles = [&] {
    std::vector<std::pair<std::string, eng::backend::TextureId>> out;
    for (const auto& item : h.renderer.last().items) out.emplace_back(item.source, item.texture);
    return out;
  };
  using Seen = std::vector<std::pair<std::string, eng::backend::TextureId>>;
  h.step();
  EXPECT_EQ(handles(), (Seen{{"a.png", a}, {"a.png", a}, {"b.png", b}}));
  second->setImage("b.png");
  h.assets.overrideImage("c.png", {10, 10});
  other->setImage("c.png");
  h.step();
  const eng::backend::TextureId c = cache.get("c.png").id;
  EXPECT_EQ(handles(), (Seen{{"a.png", a}, {"b.png", b}, {"c.png", c}}));
  // A set drops duplicates, so five entries mean that none of the handles equals another or
  // kNoTexture.
  EXPECT_EQ((std::set<eng::backend::TextureId>{eng::backend::kNoTexture, a, b, c, missing.id}.size()), 5u)
      << "each file, the missing one too, a handle of its own";

  other->setVisible(false);
  auto sparkles = eng::ParticleEmitter::create("sparkles.plist");
  scene->addChild(sparkles);
  h.step(10);
  // Without this, a run with no particles would pass the final comparison as 0 == 0.
  ASSERT_GT(sparkles->liveParticles(), 0u);
  const eng::backend::TextureId sparkle = cache.get(sparkles->config().texture).id;
  std::size_t particles = 0;
  for (auto [file, id] : handles()) {
    // The visible sprites are in the same list, so only items drawn from the particle picture are
    // counted, one for each live particle.
    if (file != sparkles->config().texture) continue;
    EXPECT_EQ(id, sparkle);
    ++particles;
  }
  EXPECT_EQ(particles, sparkles->liveParticles());
}

// The frame's order by global z is a stable sort's, for frames of a few z values (each item
// copied once to its place) and of many (taken in turn), with and without values below 0,
// -0 and 0 being one value. One list and one context serve every frame, as the stage's do.
TEST(FrameOrder, IsAStableSortByGlobalZ) {
  // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
  std::mt19937 gen(3);
  const float few[] = {0.0f, -0.0f, 3.0f, 2.5f, -1.0f};
  eng::backend::DrawList list;
  eng::DrawContext ctx(list);
  for (int round = 0; round < 200; ++round) {
    ctx.begin({768, 1024});
    // Sizes vary between 1 and 598: round 85 gives 596, and round 86 wraps round to 3.
    const std::size_t n = 1 + static_cast<std::size_t>(round) * 7 % 600;
    const bool below = round % 2 == 0;  // whether values below 0 come
    std::uniform_int_distribution<int> pick(0, below ? 4 : 3), many(below ? -40 : 0, 40);
    // Rounds go in groups of four: the first two pick from the short list and the last two use
    // quarter steps up to 10. Even rounds include negative values; odd ones leave out -1 by
    // narrowing pick, or start many at 0.
    auto z = [&] { return round % 4 >= 2 ? static_cast<float>(many(gen)) / 4 : few[pick(gen)]; };
    std::vector<eng::backend::DrawItem> expected;
    for (std::size_t i = 0; i < n; ++i) {
      eng::backend::DrawItem& item = ctx.add(z());
      item.u0 = static_cast<float>(i);  // the visit order
      // Copied at once, since a later add may grow the list and move its items.
      expected.push_back(item);
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.globalZ < b.globalZ; });
    ctx.finish();
    // Also shows that begin emptied the list left by the previous round.
    ASSERT_EQ(list.items.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
      // u0 is unique within a round, so a swap between items of equal z is caught, which comparing
      // z alone would miss.
      ASSERT_EQ(list.items[i].u0, expected[i].u0) << "round " << round << " item " << i;
      ASSERT_EQ(list.items[i].globalZ, expected[i].globalZ) << "round " << round << " item " << i;
    }
  }
}

}  // namespace
