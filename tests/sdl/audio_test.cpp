// Sound through SDL_mixer, and silence (one log line, no stop) when no device opens.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/backend/headless/headless.hpp"
#include "platform/sdl/audio.hpp"
#include "tests/sdl/sdl_support.hpp"

namespace {

// A tenth of a second of 16-bit mono silence as a WAV file.
void writeWav(const std::string& path) {
  // 22050 / 10 gives 2205 samples, and at two bytes each 4410 bytes of data.
  const std::uint32_t rate = 22050, samples = rate / 10, bytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  // WAV fields are little-endian and these helpers write the machine's own byte order, so they
  // need a little-endian host.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  // The RIFF size counts everything after its first 8 bytes: 36 of headers plus 4410 of data,
  // 4446.
  out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate), u32(rate * 2),
      u16(2), u16(16), out.write("data", 4), u32(bytes);
  const std::string zeros(bytes, '\0');
  out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { sdltest::useDummyDrivers(); }
  // The test changes this process-wide variable, so the dummy driver is put back for whatever runs
  // next.
  void TearDown() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(AudioTest, PlaysThroughTheDeviceOrStaysSilentWithOneLogLine) {
  struct Case {
    const char* driver;
    bool heard;
    int deviceLines;  // log lines about the device
  };
  const Case cases[] = {{"dummy", true, 0}, {"no-such-sound-driver", false, 1}};
  sdltest::ScratchFolder folder;
  writeWav(folder.file("Tap (2).wav"));
  eng::headless::FolderAssets assets(folder.str());
  for (const Case& c : cases) {
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    // Created before the audio object, so that a line logged while the device is being opened is
    // caught too.
    sdltest::LogCapture logs;
    eng::sdl::SdlAudio audio(assets);
    EXPECT_EQ(audio.available(), c.heard) << c.driver;
    audio.setMusicVolume(0.1f);
    audio.playMusic("Tap (2).wav", true);
    audio.setEffectsVolume(0.00001f);
    // The fourth argument runs through -1, 0 and 1, and the repeats show that a missing file is
    // logged once, not three times.
    for (int i = 0; i < 3; ++i) {
      const int played = audio.playEffect("Tap (2).wav", false, 1.0f, i - 1.0f, 1.0f);
      EXPECT_EQ(played >= 0, c.heard) << c.driver << " effect " << i;
      EXPECT_EQ(audio.playEffect("Missing Sound.mp3", false, 1.0f, 0.0f, 1.0f), -1) << c.driver;
    }
    EXPECT_EQ(logs.count("no audio device"), c.deviceLines) << c.driver << "\n" << logs.all();
    // Without a device the missing file is not even reported, so the count is 0.
    EXPECT_EQ(logs.count("Missing Sound.mp3"), c.heard ? 1 : 0) << "a missing file logs once\n" << logs.all();
    EXPECT_EQ(logs.count("Tap (2).wav"), 0) << logs.all();
  }
}

}  // namespace
