// The trace of the game's store writes when the store file can be written and when it cannot:
// a flush that failed prints its log line and never "store flush".
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_application.hpp"
#include "desktop/trace.hpp"
#include "engine/backend/headless/harness.hpp"
#include "engine/services/store.hpp"
#include "tests/app/shared_state.hpp"
#include "tests/helpers/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

// The game's first launch on a store file, traced.
class StoreTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok()) << dir_.error();
    test::ResetSharedState();
  }
  void TearDown() override { test::ResetSharedState(); }

  std::vector<std::string> launchTraced(const fs::path& storeFile) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    {
      corvalen::Trace trace(out, [] { return 0.0; });
      eng::setLogSink(&trace);
      eng::headless::Harness h(1, std::make_unique<eng::Store>(storeFile));
      h.runtime().setEventSink(&trace);
      corvalen_app_init(nullptr);
      CurrentGameApplication()->engineApplication().didFinishLaunching();
      h.runtime().setEventSink(nullptr);
      eng::setLogSink(nullptr);
    }
    std::fclose(out);
    std::vector<std::string> lines;
    std::istringstream in(std::string(buffer, size));
    std::free(buffer);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  static std::vector<std::string> storeLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind("0.000 store ", 0) == 0 || l.find("store not saved") != std::string::npos) out.push_back(l);
    return out;
  }

  test::ScratchFolder dir_{"store_trace"};
};

TEST_F(StoreTrace, EachWriteIsFollowedByItsFlushOrByTheFailure) {
  // A regular file where the store's folder should be: every flush fails, whoever runs the test.
  const fs::path blocker = dir_ / "blocker";
  std::ofstream(blocker) << "not a folder";
  const fs::path blocked = blocker / "store.json";
  const std::string failure =
      "0.000 log \"cannot create folder '" + blocker.string() + "': Not a directory; store not saved\"";

  const std::vector<std::string> saved = storeLines(launchTraced(dir_ / "store.json"));
  const std::vector<std::string> failed = storeLines(launchTraced(blocked));
  ASSERT_EQ(saved.size(), 26u);
  ASSERT_EQ(failed.size(), saved.size()) << ::testing::PrintToString(failed);
  for (std::size_t i = 0; i < saved.size(); i += 2) {
    EXPECT_EQ(failed[i], saved[i]) << "the same write";
    EXPECT_EQ(saved[i + 1], "0.000 store flush");
    EXPECT_EQ(failed[i + 1], failure);
  }
}

}  // namespace
