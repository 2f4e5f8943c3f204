/*
 * Checks the path of a desktop script from text to effect: lines are read whole, parsed into timed
 * events and fed to a Runner, which advances a headless engine while a Trace reports what happens
 * as text. The parsing tests call the reader and parser directly and need no engine. The playing
 * tests share a fixture that collects the trace in memory and shows a small screen for the script
 * to act on. A Trace here asks its Runner for the time, so the Runner has to outlive it, and the
 * sinks are detached before either goes away.
 */
#include "desktop/runner.hpp"

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/trace.hpp"
#include "engine/backend/headless/harness.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/menu.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/audio.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "tests/helpers/scratch_folder.hpp"

namespace {

using corvalen::ScriptEvent;

struct LineCase {
  const char* line;
  bool ok;
  // Compared only when ok is true, so refused lines leave it as {}.
  ScriptEvent::Kind kind;
};

class ScriptLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScriptLines, ParseOrReportTheLine) {
  std::string error;
  // The 7 is an arbitrary line number that a refusal has to repeat in its message.
  auto e = corvalen::parseScriptLine(GetParam().line, 7, error);
  EXPECT_EQ(e.has_value(), GetParam().ok) << GetParam().line;
  if (e) {
    EXPECT_EQ(e->kind, GetParam().kind);
  } else {
    EXPECT_NE(error.find("line 7"), std::string::npos);
  }
}

// The two large times sit on either side of the limit. At 60,000 ticks a second, 7.6e13 s is
// 4.56e18 ticks, below 2^62 (about 4.61e18), while 7.7e13 s is 4.62e18 and is refused. The shot
// path may contain spaces, but other trailing words make a line malformed.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptLines,
                         ::testing::Values(LineCase{"at 1.5 tap 100 200", true, ScriptEvent::Kind::Tap},
                                           LineCase{"at 0 down 1 2  # press", true, ScriptEvent::Kind::Down},
                                           LineCase{"at 3 shot /tmp/a b.png", true, ScriptEvent::Kind::Shot},
                                           LineCase{"at 2 reward", true, ScriptEvent::Kind::Reward},
                                           LineCase{"at 2 tap 100", false, {}}, LineCase{"at -1 back", false, {}},
                                           LineCase{"at 1 jump", false, {}}, LineCase{"tap 1 2", false, {}},
                                           LineCase{"at 1 back now", false, {}}, LineCase{"at 1 shot", false, {}},
                                           LineCase{"at 1 exitpopup yes", true, ScriptEvent::Kind::ExitAnswer},
                                           LineCase{"at 1 exitpopup no", true, ScriptEvent::Kind::ExitAnswer},
                                           LineCase{"at 1 exitpopup", false, {}},
                                           LineCase{"at 1 exitpopup Yes", false, {}},
                                           LineCase{"at 1 exitpopup yes no", false, {}},
                                           // Times the clock cannot hold (2^62 ticks, about 7.7e13 s).
                                           LineCase{"at 76000000000000 quit", true, ScriptEvent::Kind::Quit},
                                           LineCase{"at 7.7e13 quit", false, {}},
                                           LineCase{"at 1e15 tap 1 2", false, {}}, LineCase{"at 1e17 quit", false, {}},
                                           LineCase{"at 1e400 quit", false, {}}, LineCase{"at inf quit", false, {}},
                                           LineCase{"at nan quit", false, {}}, LineCase{"at -1e-9 quit", false, {}}));

// An empty result alone does not mean a bad line: the caller tells a skipped line from a refused
// one by whether error holds text.
TEST(ScriptLines, BlankAndCommentLinesAreSkippedQuietly) {
  std::string error;
  EXPECT_FALSE(corvalen::parseScriptLine("   # nothing", 1, error));
  EXPECT_TRUE(error.empty());
  EXPECT_FALSE(corvalen::parseScriptLine("", 2, error));
  EXPECT_TRUE(error.empty());
}

struct ReadCase {
  const char* name;
  std::string text;
  std::vector<std::pair<int, ScriptEvent::Kind>> events;  // line number and kind of each event
  // Numbers of the lines refused with an error, in reading order. Blank and comment lines appear
  // in neither list.
  std::vector<int> errorLines;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the short name; otherwise
// it would fall back to dumping the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ScriptReading : public ::testing::TestWithParam<ReadCase> {};

// Reads the text as a script file line by line, as the program does.
TEST_P(ScriptReading, LinesOfAnyLengthAreReadWholeAndCounted) {
  const ReadCase& c = GetParam();
  // The stream reads the string's own memory, so the text has to outlive it, as the test parameter
  // does. Mode "r" never writes, which is what makes the const_cast acceptable, and the explicit
  // size means no terminator is relied on.
  std::FILE* in = fmemopen(const_cast<char*>(c.text.data()), c.text.size(), "r");
  ASSERT_NE(in, nullptr);
  std::vector<std::pair<int, ScriptEvent::Kind>> events;
  std::vector<int> errorLines;
  std::string line, error;
  for (int n = 1; corvalen::readScriptLine(in, line) == corvalen::ScriptRead::Line; ++n) {
    if (auto e = corvalen::parseScriptLine(line, n, error)) {
      events.emplace_back(e->line, e->kind);
    } else if (!error.empty()) {
      errorLines.push_back(n);
      // rfind with position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(error.rfind("line " + std::to_string(n) + ": ", 0), 0u) << error;
    }
  }
  std::fclose(in);
  EXPECT_EQ(events, c.events);
  EXPECT_EQ(errorLines, c.errorLines);
}

// Text that would run as a script line if a reader cut the comment at 4,095 bytes.
std::string LongComment(std::size_t length) {
  // Adds 11-byte pieces while they leave room, then pads with x to the exact length. For 4095, 372
  // pieces bring the 2-byte start to 4094 and one x completes it. The length must be at least 2,
  // or the unsigned subtraction below would wrap.
  std::string s = "# ";
  while (s.size() + 11 < length) s += "at 1 back  ";
  return s.append(length - s.size(), 'x');
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptReading,
    ::testing::Values(
        ReadCase{
            "ShortLines", "at 1 back\n\nat 2 quit\n", {{1, ScriptEvent::Kind::Back}, {3, ScriptEvent::Kind::Quit}}, {}},
        ReadCase{"NoNewlineAtTheEnd",
                 "at 1 back\nat 2 quit",
                 {{1, ScriptEvent::Kind::Back}, {2, ScriptEvent::Kind::Quit}},
                 {}},
        ReadCase{"CommentOf4095Bytes", LongComment(4095) + "\nat 2 quit\n", {{2, ScriptEvent::Kind::Quit}}, {}},
        ReadCase{"CommentOf4096Bytes", LongComment(4096) + "\nat 2 quit\n", {{2, ScriptEvent::Kind::Quit}}, {}},
        ReadCase{"CommentOfAMegabyte", LongComment(1 << 20) + "\nat 2 quit\n", {{2, ScriptEvent::Kind::Quit}}, {}},
        ReadCase{"LongLineAfterItsEvent",
                 "at 1 tap 10 20" + std::string(10000, ' ') + "# end\nat 2 bogus\nat 3 quit\n",
                 {{1, ScriptEvent::Kind::Tap}, {3, ScriptEvent::Kind::Quit}},
                 {2}},
        ReadCase{"MalformedLongLine",
                 "at 1 back " + std::string(9000, 'y') + "\nat 1e15 tap 1 2\nat 2 quit\n",
                 {{3, ScriptEvent::Kind::Quit}},
                 {1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// --seconds takes the script lines' range: a length the clock cannot hold is refused.
TEST(Options, SecondsWithinTheClocksRange) {
  // 7e13 s is 4.2e18 ticks and still fits under 2^62; 1e15 s does not.
  for (const auto& [value, ok] : std::vector<std::pair<std::string, bool>>{
           {"10", true}, {"0", true}, {"7e13", true}, {"-1", false}, {"nan", false}, {"inf", false}, {"1e15", false}}) {
    std::string error;
    EXPECT_EQ(corvalen::parseOptions({"--headless", "--seconds", value}, error).has_value(), ok) << value;
  }
}

// A screen with one button that plays a sound and stores a counter, and a back key that logs.
class TestScreen : public eng::Layer {
 public:
  // With the menu at the origin, the item's position is also its world position. Its 50 by 40
  // picture, centred on (100,100), covers x 75 to 125 and y 80 to 120, so a tap at 100 100 hits
  // it. The callback's three calls should appear in the trace in the same order.
  TestScreen() {
    auto item = eng::MenuItemImage::create("button.png", "button.png", [] {
      eng::audio::playEffect("tap button.mp3");
      eng::Runtime::get().store().setInt("Taps", 1);
      eng::Runtime::get().store().flush();
    });
    item->setPosition(100, 100);
    item->setTag(7);
    auto menu = eng::Menu::create({item});
    menu->setPosition(0, 0);
    addChild(menu);
    addChild(eng::Label::createTtf("Hi", "font.ttf", 20));
    setBackKeyEnabled(true);
  }
  // The number goes through the format string, so the trace must show the finished text "back 6".
  // The key itself is not examined.
  void onKeyReleased(eng::KeyCode) override { eng::logLine("back %d", 6); }
};

// Holds one engine and one memory stream for the whole test, so output from successive plays
// accumulates in the same buffer.
class Trace : public ::testing::Test {
 protected:
  Trace() {
    // Set before TestScreen is built, so that its button gets this size without a real picture
    // file.
    h.assets.overrideImage("button.png", {50, 40});
    out = open_memstream(&buffer, &size);
    auto scene = eng::Scene::create();
    scene->addChild(eng::RefPtr<TestScreen>(new TestScreen()));
    h.stage().runWithScene(scene);
  }
  ~Trace() override {
    // Closing comes first because it flushes and may still move the buffer; the memory then
    // belongs to the caller and needs free. The harness is destroyed after this body, so no sink
    // may still be writing to the stream by then.
    std::fclose(out);
    std::free(buffer);
  }
  // Plays script text with both sinks attached, so sounds and store writes are traced as well as
  // log lines. The runner is declared before the trace because the trace's clock callback refers
  // to it.
  std::vector<std::string> run(const std::string& script) {
    corvalen::Runner runner(h.runtime(), {}, out);
    corvalen::Trace trace(out, [&runner] { return runner.traceTime(); });
    h.runtime().setEventSink(&trace);
    eng::setLogSink(&trace);
    std::vector<std::string> errors;
    for (const auto& e : corvalen::parseScript(script, errors)) runner.feed(e);
    // Feeding an input stops one frame short with the input still queued, so the last one takes
    // effect only when finish runs the remaining time.
    runner.finish();
    // The trace is a local object, so both sinks are cleared before it goes out of scope and
    // leaves them dangling.
    eng::setLogSink(nullptr);
    h.runtime().setEventSink(nullptr);
    return lines();
  }
  // Plays a script file as the program does: whether it played, and the trace.
  std::pair<bool, std::vector<std::string>> play(const std::string& path) {
    corvalen::Runner runner(h.runtime(), {}, out);
    corvalen::Trace trace(out, [&runner] { return runner.traceTime(); });
    // Only log lines are routed to this trace, which is enough to see a failure message or the
    // back key.
    eng::setLogSink(&trace);
    const bool played = runner.playScript(path, {});
    eng::setLogSink(nullptr);
    return {played, lines()};
  }
  // Returns everything written since the fixture was built, not just the latest play.
  std::vector<std::string> lines() {
    // The buffer pointer and size are valid only after a flush, and later writes may change both,
    // so they are read afresh here and copied.
    std::fflush(out);
    std::vector<std::string> lines;
    std::istringstream in(std::string(buffer, size));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  eng::headless::Harness h;
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = nullptr;
};

TEST_F(Trace, ScriptDrivesTheSceneAndTheTraceReportsItAtFrameTimes) {
  const auto lines =
      run("# a tap on the button, then a dump and the back key\n"
          "at 0.5 tap 100 100\n"
          "at 1 dump\n"
          "at 1.5 back\n");
  const std::vector<std::string> expected = {
      "0.517 sound \"tap button.mp3\"",
      "0.517 store Taps=1",
      "0.517 store flush",
      "dump begin",
      "Scene \"\" pos=(0,0) scale=(1,1) rot=0 anchor=(0.5,0.5) size=(768,1024) wbox=(0,0,768,1024) visible=1 "
      "opacity=255 tag=-1 name=\"\" z=0 gz=0 actions=0",
      "  TestScreen \"\" pos=(0,0) scale=(1,1) rot=0 anchor=(0.5,0.5) size=(0,0) wbox=(0,0,0,0) visible=1 "
      "opacity=255 tag=-1 name=\"\" z=0 gz=0 actions=0",
      "    Menu \"\" pos=(0,0) scale=(1,1) rot=0 anchor=(0.5,0.5) size=(768,1024) wbox=(0,0,768,1024) visible=1 "
      "opacity=255 tag=-1 name=\"\" z=0 gz=0 actions=0",
      "      MenuItemImage \"button.png\" pos=(100,100) scale=(1,1) rot=0 anchor=(0.5,0.5) size=(50,40) "
      "wbox=(75,80,125,120) visible=1 opacity=255 tag=7 name=\"\" z=0 gz=0 actions=0",
      "    Label \"Hi\" pos=(0,0) scale=(1,1) rot=0 anchor=(0.5,0.5) size=(22,25) wbox=(-11,-12.5,11,12.5) visible=1 "
      "opacity=255 tag=-1 name=\"\" z=0 gz=0 actions=0",
      "dump end",
      "1.500 log \"back 6\"",
  };
  EXPECT_EQ(lines, expected);
}

// A script that cannot be opened or read is a failure with one log line naming it (the
// program then exits 1); a readable one plays.
TEST_F(Trace, UnreadableScriptFailsWithOneLine) {
  const test::ScratchFolder folder("script");
  ASSERT_TRUE(folder.ok()) << folder.error();
  const std::string script = folder.file("back.script");
  std::FILE* f = std::fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("at 1 back\n", f);
  std::fclose(f);
  const std::string missing = folder.file("absent.script");
  struct Case {
    std::string path;
    bool played;
    std::string line;
  };
  // A folder can be opened for reading on Linux and fails only at the first read, which gives the
  // second message its different wording. Both failures are logged at 0.000 because no time has
  // been played.
  for (const Case& c : {Case{missing, false, "0.000 log \"cannot open " + missing + "\""},
                        Case{folder.str(), false, "0.000 log \"cannot read " + folder.str() + "\""},
                        Case{script, true, "1.000 log \"back 6\""}}) {
    // The stream keeps the earlier cases' output, so only lines past this count belong to the
    // current play.
    const auto before = static_cast<std::ptrdiff_t>(lines().size());
    const auto [played, trace] = play(c.path);
    EXPECT_EQ(played, c.played) << c.path;
    EXPECT_EQ(std::vector<std::string>(trace.begin() + before, trace.end()), std::vector<std::string>{c.line})
        << c.path;
  }
}

TEST_F(Trace, InputTakesTheFrameEndingAtItsTimeAndDumpsWaitForTheirs) {
  eng::RefPtr<eng::Scene> next = eng::Scene::create();
  corvalen::Runner runner(h.runtime(), {}, out);
  corvalen::ScriptEvent e;
  e.kind = ScriptEvent::Kind::Down;
  e.time = 1.0;
  runner.feed(e);
  // A frame is 1,000 ticks, so the clock stands at 59,000 of 60,000 and the press will be part of
  // the frame that ends at 1.0.
  EXPECT_EQ(runner.clock(), eng::toTicks(1.0) - 1000);  // stopped one frame short, the press queued
  e.kind = ScriptEvent::Kind::Dump;
  e.time = 1.0;
  runner.feed(e);
  // A dump at the same time needs that frame finished first, so that it shows the scene with the
  // press already handled.
  EXPECT_EQ(runner.clock(), eng::toTicks(1.0));
}

}  // namespace
