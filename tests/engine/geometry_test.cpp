/*
 * Pins down the engine's geometry: hit tests on rectangles, the box a node takes up in its
 * parent's space, and the maps between node and drawing space. Two tables run through
 * parameterised fixtures; tests that need a scene take it, with the harness h, from test::World.
 * The last two tests guard nodeToParent(): one compares it bit by bit with the full turn formula,
 * the other compares a node that was asked before a change with one that was not.
 */
#include "engine/core/geometry.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/scene/layer.hpp"
#include "engine/scene/sprite.hpp"
#include "tests/engine/world.hpp"

using eng::Rect;
using eng::Vec2;

namespace {

// One row of the table; name becomes the end of the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct CircleCase {
  const char* name;
  Vec2 centre;
  float radius;
  bool hits;
};

class RectCircle : public ::testing::TestWithParam<CircleCase> {};

// A circle hits when the rectangle's point closest to its centre is no further away than the
// radius, equality included. For {101, 50} that point is {100, 50}, exactly 1 away, so it hits.
TEST_P(RectCircle, ClosestPointWithinTheRadius) {
  const Rect r{{0, 0}, {100, 100}};
  EXPECT_EQ(r.intersectsCircle(GetParam().centre, GetParam().radius), GetParam().hits);
}

// The corner rows tell a true distance from a test per axis: 0.7 past the corner both ways is
// about 0.99 away and hits, 0.8 both ways is about 1.13 and misses, though each axis alone is
// within 1.
INSTANTIATE_TEST_SUITE_P(Cases, RectCircle,
                         ::testing::Values(CircleCase{"Inside", {50, 50}, 1, true},
                                           CircleCase{"OnTheEdge", {100, 50}, 1, true},
                                           CircleCase{"OneAwayFromTheEdge", {101, 50}, 1, true},
                                           CircleCase{"JustPastTheEdge", {101.01f, 50}, 1, false},
                                           CircleCase{"NearTheCornerDiagonal", {100.7f, 100.7f}, 1, true},
                                           CircleCase{"PastTheCornerDiagonal", {100.8f, 100.8f}, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RectContains, EdgesAreInside) {
  // The second pair is a size, not a corner: the far corner is {10 + 30, 20 + 40} = {40, 60}.
  const Rect r{{10, 20}, {30, 40}};
  EXPECT_TRUE(r.contains({10, 20}));
  EXPECT_TRUE(r.contains({40, 60}));
  EXPECT_FALSE(r.contains({40.001f, 60}));
  EXPECT_FALSE(r.contains({9.999f, 30}));
}

class Transforms : public test::World {};

struct BoxCase {
  const char* name;
  Vec2 anchor;
  float sx, sy;
  float rotation;
  Rect expected;
};

// World already brings the ::testing::Test base, so the rows come through WithParamInterface;
// TestWithParam would add a second one.
class BoundingBoxes : public test::World, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoundingBoxes, InTheParentsSpaceWithTheCurrentTransform) {
  const BoxCase c = GetParam();
  // Fixes the picture at 100 x 100, so that the expected boxes follow from the table alone.
  h.assets.overrideImage("box.png", {100, 100});
  auto s = eng::Sprite::create("box.png");
  s->setPosition(200, 300);
  s->setAnchorPoint(c.anchor);
  s->setScale(c.sx, c.sy);
  s->setRotation(c.rotation);
  const Rect b = s->boundingBox();
  // The turn by 90 degrees and the scale 0.8f are not exact in floating point, hence the
  // tolerance.
  EXPECT_NEAR(b.minX(), c.expected.minX(), 1e-3);
  EXPECT_NEAR(b.minY(), c.expected.minY(), 1e-3);
  EXPECT_NEAR(b.size.width, c.expected.size.width, 1e-3);
  EXPECT_NEAR(b.size.height, c.expected.size.height, 1e-3);
}

// Expected boxes are a lower corner and a size about the position {200, 300}. TopAnchor: the
// height shrinks to 80 and hangs wholly below y = 300, so it starts at 220. QuarterTurn: 200 x 100
// turns into 100 x 200 about its centre, so it starts at {150, 200}.
INSTANTIATE_TEST_SUITE_P(Cases, BoundingBoxes,
                         ::testing::Values(BoxCase{"CentreAnchor", {0.5f, 0.5f}, 1, 1, 0, {{150, 250}, {100, 100}}},
                                           BoxCase{"TileScale", {0.5f, 0.5f}, 0.8f, 0.8f, 0, {{160, 260}, {80, 80}}},
                                           BoxCase{"TopAnchor", {0.5f, 1}, 1, 0.8f, 0, {{150, 220}, {100, 80}}},
                                           BoxCase{"LowerLeftAnchor", {0, 0}, 2, 1, 0, {{200, 300}, {200, 100}}},
                                           BoxCase{"QuarterTurn", {0.5f, 0.5f}, 2, 1, 90, {{150, 200}, {100, 200}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Transforms, WindowSizedLayerScalesAboutTheWindowCentre) {
  auto board = eng::Layer::create();
  board->setScale(1.2f, 0.96f);
  board->setPosition(10, 0);
  scene->addChild(board);
  auto child = eng::Node::create();
  child->setPosition(100, 700);
  board->addChild(child);
  const Vec2 p = child->toDrawingSpace({0, 0});
  // The pivot is the window's centre {384, 512} and the position shifts the result: x = 384 -
  // 340.8 + 10 = 53.2, y = 512 + 180.48 = 692.48.
  EXPECT_FLOAT_EQ(p.x, 384 + 1.2f * (100 - 384) + 10);
  EXPECT_FLOAT_EQ(p.y, 512 + 0.96f * (700 - 512));
  // Going back through the inverse map must give the child's position in the board.
  const auto back = board->toNodeSpace(p);
  ASSERT_TRUE(back);
  EXPECT_NEAR(back->x, 100, 1e-3);
  EXPECT_NEAR(back->y, 700, 1e-3);
}

// Made with new rather than Layer::create(), so it does not get the window-sized pivot the test
// above relies on.
class BareLayer : public eng::Layer {};

TEST_F(Transforms, BareLayerScalesAboutItsOrigin) {
  eng::RefPtr<BareLayer> layer(new BareLayer());
  layer->setPosition(0, 113);
  layer->setScale(1.0f, 0.78f);
  scene->addChild(layer);
  auto child = eng::Node::create();
  child->setPosition(384, 512);
  layer->addChild(child);
  const Vec2 p = child->toDrawingSpace({0, 0});
  EXPECT_FLOAT_EQ(p.x, 384);
  // Scaled about the origin: 113 + 0.78 * 512 = 512.36. A pivot at the window's centre would give
  // 625 instead.
  EXPECT_NEAR(p.y, 512.36f, 1e-3);
}

TEST_F(Transforms, ScaleZeroMakesTheNodeUnhittable) {
  auto n = eng::Node::create();
  n->setScale(0);
  scene->addChild(n);
  // Scale 0 squeezes the node to a point, so its map has no inverse; the empty optional says so,
  // and a caller must check it before use.
  EXPECT_FALSE(n->toNodeSpace({10, 10}).has_value());
}

// An unturned node skips the sine and cosine; its map must still be the turn formula's to the
// bit, the sign of every zero included (a dump prints -0).
TEST(UnturnedNodes, MapAsTheTurnFormulaToTheBit) {
  // Rebuilds the map in doubles from the node's getters, with the sine and cosine worked out
  // whatever the rotation is.
  auto expected = [](const eng::Node& n) {
    const double pivotX = static_cast<double>(n.anchorPoint().x) * n.contentSize().width;
    const double pivotY = static_cast<double>(n.anchorPoint().y) * n.contentSize().height;
    // Rotation 0 gives -0.0 here, whose sine is -0.0 too; with a positive scaleX, m.b is then
    // -0.0. A shortcut that filled in plain zeros would differ in that sign bit.
    const double rad = -static_cast<double>(n.rotation()) * std::numbers::pi / 180.0;
    const double cs = std::cos(rad), sn = std::sin(rad);
    eng::Affine m{cs * n.scaleX(), sn * n.scaleX(), -sn * n.scaleY(), cs * n.scaleY(), 0, 0};
    double tx = n.position().x, ty = n.position().y;
    // Such a node's position names its unscaled corner, so the pivot lies further in by the
    // anchor's share of the size: {48, 20} for a 96 x 40 node anchored at its middle.
    if (n.positionIsCorner()) {
      tx += pivotX;
      ty += pivotY;
    }
    // Chosen so that the pivot lands on {tx, ty}. A plain node at y = 12.5, unscaled and anchored
    // at its middle, gets ty = 12.5 - 20 = -7.5.
    m.tx = tx - (m.a * pivotX + m.c * pivotY);
    m.ty = ty - (m.b * pivotX + m.d * pivotY);
    return m;
  };
  // Compared as integers because == on doubles holds 0.0 and -0.0 to be equal.
  auto bits = [](const eng::Affine& m) {
    return std::vector<std::uint64_t>{std::bit_cast<std::uint64_t>(m.a),  std::bit_cast<std::uint64_t>(m.b),
                                      std::bit_cast<std::uint64_t>(m.c),  std::bit_cast<std::uint64_t>(m.d),
                                      std::bit_cast<std::uint64_t>(m.tx), std::bit_cast<std::uint64_t>(m.ty)};
  };
  // Declared before the nodes, so it is destroyed after them.
  eng::headless::Harness h;
  const eng::RefPtr<eng::Node> nodes[] = {eng::Node::create(), eng::Layer::create()};
  for (const auto& n : nodes) {
    n->setContentSize({96, 40});
    // Both zeros may take the short way; 1e-30f must not, since its sine is not zero although its
    // cosine rounds to 1.
    for (float rotation : {0.0f, -0.0f, 90.0f, 1e-30f})
      for (float sx : {1.0f, 0.8f, -1.0f, 0.0f, -0.0f})
        for (float sy : {1.0f, -0.7f, 0.0f, -0.0f})
          for (eng::Vec2 anchor : {eng::Vec2{0.5f, 0.5f}, eng::Vec2{0, 0}, eng::Vec2{1, -0.0f}}) {
            n->setRotation(rotation);
            n->setScale(sx, sy);
            n->setAnchorPoint(anchor);
            // The negative zero shows in tx: anchored at {0, 0} with scale 1 and no turn, a plain
            // node must give -0.0, not 0.0.
            n->setPosition(-0.0f, 12.5f);
            EXPECT_EQ(bits(n->nodeToParent()), bits(expected(*n)))
                << n->className() << " rot " << rotation << " scale " << sx << "," << sy << " anchor " << anchor.x;
          }
  }
}

// The map to the parent is kept between frames: after each setter it must be that of a node
// set up the same way that was never asked before.
TEST(KeptTransforms, EverySetterTakesEffect) {
  using Setter = void (*)(eng::Node&);
  // A new setter that changes the map or the box needs a row here to be covered; the lambdas
  // capture nothing, so they fit a plain function pointer.
  const Setter setters[] = {
      [](eng::Node& n) { n.setPosition({3, -4}); },     [](eng::Node& n) { n.setPosition(7, 8); },
      [](eng::Node& n) { n.setPositionX(11); },         [](eng::Node& n) { n.setPositionY(-12); },
      [](eng::Node& n) { n.setScale(0.5f); },           [](eng::Node& n) { n.setScale(2, -3); },
      [](eng::Node& n) { n.setScaleX(1.5f); },          [](eng::Node& n) { n.setScaleY(0.25f); },
      [](eng::Node& n) { n.setRotation(33); },          [](eng::Node& n) { n.setAnchorPoint({0, 1}); },
      [](eng::Node& n) { n.setContentSize({50, 20}); },
  };
  eng::headless::Harness h;
  auto setUp = [](eng::Node& n) {
    n.setContentSize({10, 30});
    n.setPosition(100, 200);
  };
  for (std::size_t k = 0; k < std::size(setters); ++k) {
    const eng::RefPtr<eng::Node> asked = eng::Node::create(), fresh = eng::Node::create();
    // Both nodes start alike, but only asked works out its map and box before the setter runs. A
    // setter that fails to drop the kept map leaves asked with the old one, while fresh works out
    // the new.
    setUp(*asked);
    setUp(*fresh);
    (void)asked->nodeToParent();
    (void)asked->boundingBox();
    setters[k](*asked);
    setters[k](*fresh);
    const eng::Affine a = asked->nodeToParent(), b = fresh->nodeToParent();
    EXPECT_TRUE(a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty) << "setter " << k;
    EXPECT_EQ(asked->boundingBox(), fresh->boundingBox()) << "setter " << k;
  }
  // A sprite's new image changes its size, and so its box; a label's new text too.
  auto sprite = eng::Sprite::create("QX_PA_Box.png");
  const eng::Rect before = sprite->boundingBox();
  sprite->setImage("Ad_BlackPart_120.png");
  EXPECT_NE(sprite->boundingBox(), before);
  // Unscaled and unturned, the sprite's box has just the size of its new image.
  EXPECT_EQ(sprite->boundingBox().size, sprite->contentSize());
}

}  // namespace
