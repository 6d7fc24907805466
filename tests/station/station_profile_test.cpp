// The station profile as both front ends read it: every key into its field, paths taken from the
// profile's own folder whatever the current directory, and the serial-number rule handed on as
// the station's SerialRule. The profiles that are refused are tested through the command line
// (tests/e2e/station_profile.sh), with the status and the line they are refused at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "station/station_profile.h"
#include "tests/support/run_fixture.h"

namespace tvu::testing {
namespace {

// The fixture with every key, copied into a folder of its own with the image it names (the
// end-of-file line alone, whose SHA-256 the fixture holds).
struct ProfileFolder {
  ProfileFolder() {
    const char* source = std::getenv("TVU_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/tests/station/data/every-key-profile.json");
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::create_directories(dir.File("line3/images"));
    dir.Write("line3/profile.json", text.str());
    dir.Write("line3/images/fw.h86", ":00000001FF\r\n");
  }
  TempDir dir;
};

// The same file, whichever separators the system writes.
::testing::AssertionResult SamePath(const std::string& got, const std::string& want) {
  if (std::filesystem::path(got) == std::filesystem::path(want).lexically_normal()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is not " << want;
}

TEST(StationProfile, EveryKeyIsReadAndRelativePathsAreTakenFromTheProfilesFolder) {
  ProfileFolder folder;
  // Read from elsewhere: the current directory plays no part.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder.dir.path());
  StationProfile p;
  std::string error;
  const bool loaded = LoadStationProfile("line3/profile.json", p, error);
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(loaded) << error;

  const std::string line3 = folder.dir.File("line3/");
  EXPECT_TRUE(SamePath(p.path, line3 + "profile.json"));
  EXPECT_EQ(p.name, "Line 3");
  EXPECT_TRUE(SamePath(p.image, line3 + "images/fw.h86"));
  EXPECT_EQ(p.image_sha256, "788e5ffc44ae4ee912fe01f495951f96b0accd5705e184dcaea197d8b64856a6");
  EXPECT_EQ(p.ports, (std::vector<std::string>{"COM3", "/dev/ttyUSB0"}));
  EXPECT_EQ(p.simulate, 0);
  EXPECT_EQ(p.baud, 57600);
  EXPECT_EQ(p.fast, true);
  EXPECT_EQ(p.capture, false);
  EXPECT_EQ(p.count, 0);
  EXPECT_EQ(p.give_up_after, 120);
  EXPECT_EQ(p.max_resends, 10);
  EXPECT_EQ(p.reconnect_within, 0);
  EXPECT_EQ(p.on_record_timeout, 2.5);
  EXPECT_TRUE(SamePath(p.record, line3 + "records/line3.jsonl"));
  EXPECT_EQ(p.forward, "https://mes.example/units");
  // The command is the operator's text, not a path.
  EXPECT_EQ(p.on_record, "mes-send --line 3");
  EXPECT_TRUE(SamePath(p.data_dir, folder.dir.File("line3-data")));
  EXPECT_TRUE(SamePath(p.require_signature, line3 + "keys/release.pub"));
  EXPECT_TRUE(SamePath(p.signature, line3 + "images/fw.h86.minisig"));
  ASSERT_TRUE(p.has_serials);
  EXPECT_TRUE(p.serials.ask);
  EXPECT_TRUE(p.serials.serials_file.empty());
  EXPECT_EQ(p.serials.pattern, "SN[0-9]{6}");
  EXPECT_TRUE(p.serials.allow_reflash);
  EXPECT_FALSE(p.sounds);
  EXPECT_TRUE(p.locked);
  EXPECT_EQ(ProfileHeadline(p), "Line 3 \u2014 fw.h86, SHA-256 788e5ffc\u2026");
}

// What a profile does not say stays unset, so that the defaults (or the command line) hold.
TEST(StationProfile, KeysNotGivenStayUnsetAndASerialsFileIsAPath) {
  TempDir dir;
  dir.Write("fw.h86", ":00000001FF\r\n");
  dir.Write("p.json", R"({ "image": "fw.h86", "simulate": 2, "record": "-", "serials": { "file": "sn.txt" } })");
  StationProfile p;
  std::string error;
  ASSERT_TRUE(LoadStationProfile(dir.File("p.json"), p, error)) << error;
  EXPECT_EQ(p.simulate, 2);
  EXPECT_FALSE(p.baud || p.fast || p.capture || p.count || p.give_up_after || p.max_resends || p.reconnect_within ||
               p.on_record_timeout);
  EXPECT_EQ(p.record, "-");  // standard output, not a file named "-"
  EXPECT_TRUE(p.image_sha256.empty());
  EXPECT_TRUE(SamePath(p.serials.serials_file, dir.File("sn.txt")));
  EXPECT_TRUE(p.serials.wanted());
  EXPECT_TRUE(p.sounds);
  EXPECT_FALSE(p.locked);
  EXPECT_EQ(ProfileHeadline(p), "p.json \u2014 fw.h86");
}

}  // namespace
}  // namespace tvu::testing
