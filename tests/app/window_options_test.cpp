// The window programs' command line and set-up, shared by the Qt window and the Win32 window: the
// same options and defaults on both; what differs is only what the host can do.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/window/window_options.h"
#include "app/window/window_program.h"
#include "base/file_error.h"
#include "tests/support/run_fixture.h"
#include "tests/support/test_comm_driver.h"

namespace tvu {
namespace {

using testing::TempDir;

constexpr WindowHost kToolkitHost{.toolkit_takes_other_words = true, .virtual_unit = true};
constexpr WindowHost kPlainHost{.slash_question_is_help = true};

struct ParseCase {
  const char* name;
  WindowHost host;
  std::vector<std::string> args;
  bool ok;
  std::string error;
  bool help = false;
};

class ParseWindowOptionsCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseWindowOptionsCases, ParsesOrSaysWhy) {
  const ParseCase& c = GetParam();
  WindowOptions o;
  std::string error;
  bool help = true;
  EXPECT_EQ(ParseWindowOptions(c.args, c.host, o, error, help), c.ok) << error;
  EXPECT_EQ(error, c.error);
  if (c.ok) {
    EXPECT_EQ(help, c.help);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, ParseWindowOptionsCases,
    ::testing::Values(
        ParseCase{"toolkit_words_go_to_the_toolkit", kToolkitHost, {"-platform", "offscreen"}, true, ""},
        ParseCase{"plain_host_refuses_other_words", kPlainHost, {"-platform", "offscreen"}, false,
                  "unknown option -platform"},
        ParseCase{"unknown_long_option_on_both", kToolkitHost, {"--simulated"}, false, "unknown option --simulated"},
        ParseCase{"simulate_with_a_pty", kToolkitHost, {"--simulate"}, true, ""},
        ParseCase{"simulate_without_one", kPlainHost, {"--simulate"}, false,
                  "--simulate is not available on Windows: start tvuflash-sim and reach it through its COM port"},
        ParseCase{"slash_question_is_help_on_windows", kPlainHost, {"/?"}, true, "", true},
        ParseCase{"slash_question_is_a_toolkit_word_elsewhere", kToolkitHost, {"/?"}, true, "", false},
        ParseCase{"on_record_on_both", kPlainHost, {"--on-record", "mes-send --line 3"}, true, ""},
        ParseCase{"on_record_needs_a_command", kPlainHost, {"--on-record"}, false, "--on-record needs a value"},
        ParseCase{"reconnect_bounded", kPlainHost, {"--reconnect-within=86401"}, false,
                  "--reconnect-within needs a whole number of seconds from 0 to 86400"},
        ParseCase{"reconnect_whole_seconds", kToolkitHost, {"--reconnect-within", "2.5"}, false,
                  "--reconnect-within needs a whole number of seconds from 0 to 86400"},
        ParseCase{"forward_with_its_record_file", kPlainHost, {"--forward=https://mes/units", "--record", "u.jsonl"},
                  true, ""},
        ParseCase{"forward_needs_a_record_file", kToolkitHost, {"--forward", "postgresql://db/factory"}, false,
                  "--forward needs --record FILE: the local record file is what is forwarded, and the copy that "
                  "keeps the records while the server cannot be reached"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// -V is --version on both hosts, never a word for the toolkit: the Qt window would open (or fail
// for want of a display) instead of printing the version.
TEST(WindowOptions, ShortVersionIsTheVersionOnBothHosts) {
  for (const WindowHost& host : {kToolkitHost, kPlainHost}) {
    for (const char* word : {"-V", "--version"}) {
      WindowOptions o;
      std::string error;
      bool help = false;
      ASSERT_TRUE(ParseWindowOptions({word}, host, o, error, help)) << error;
      EXPECT_TRUE(o.version) << word;
    }
  }
}

// Both hosts wait for a lost line as long as the command line does unless told otherwise.
TEST(WindowOptions, BothHostsTakeTheSameWaitForALostLine) {
  for (const WindowHost& host : {kToolkitHost, kPlainHost}) {
    WindowOptions o;
    std::string error;
    bool help = false;
    ASSERT_TRUE(ParseWindowOptions({}, host, o, error, help));
    EXPECT_EQ(o.reconnect_within, 30);
    ASSERT_TRUE(ParseWindowOptions({"--reconnect-within", "0", "--on-record-timeout=2.5"}, host, o, error, help));
    EXPECT_EQ(o.reconnect_within, 0);
    EXPECT_EQ(o.on_record_timeout, 2.5);
  }
}

// --station PROFILE on both hosts: the path is kept as given, beside the options that override
// the profile's keys; the profile itself is read by the station view.
TEST(WindowOptions, BothHostsTakeAStationProfileBesideTheOptionsThatOverrideIt) {
  for (const WindowHost& host : {kToolkitHost, kPlainHost}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--station", "lines/line 3.json", "--record", "b.jsonl"},
          std::vector<std::string>{"--record=b.jsonl", "--station=lines/line 3.json"}}) {
      WindowOptions o;
      std::string error;
      bool help = false;
      ASSERT_TRUE(ParseWindowOptions(args, host, o, error, help)) << error;
      EXPECT_EQ(o.station, "lines/line 3.json");
      EXPECT_EQ(o.record, "b.jsonl");
    }
    WindowOptions o;
    std::string error;
    bool help = false;
    EXPECT_FALSE(ParseWindowOptions({"--station"}, host, o, error, help));
    EXPECT_EQ(error, "--station needs a value");
    EXPECT_NE(WindowUsage(host).find("--station PROFILE"), std::string::npos);
  }
}

// The usage names what the host takes: --simulate only where a virtual unit can be started.
TEST(WindowOptions, UsageNamesWhatTheHostTakes) {
  const std::string with_pty = WindowUsage(kToolkitHost), without = WindowUsage(kPlainHost);
  for (const std::string& usage : {with_pty, without}) {
    EXPECT_NE(usage.find("--reconnect-within SECONDS"), std::string::npos) << usage;
    EXPECT_NE(usage.find("--on-record COMMAND"), std::string::npos) << usage;
    EXPECT_NE(usage.find("--record FILE"), std::string::npos) << usage;
  }
  EXPECT_NE(with_pty.find("--simulate "), std::string::npos);
  EXPECT_EQ(without.find("--simulate"), std::string::npos);
}

class WindowProgramSetUp : public ::testing::Test {
 protected:
  WindowProgramSetUp() {
    options.data_dir = data.path();
    options.settings_dir = settings.path();
    options.program_path = "/nonexistent/bin/tvuflash-gui";
  }
  TempDir data, settings;
  TestCommDriver driver;
  WindowOptions options;
};

// The form both windows drive gets the options' limits: the wait for a lost line included.
TEST_F(WindowProgramSetUp, TheFormWaitsForALostLineAsTheOptionsSay) {
  {
    WindowProgram program(options, driver, [](int) { return std::string(); });
    EXPECT_EQ(program.form().ctx->limits.reconnect_within_seconds, 30);
    EXPECT_FALSE(program.HasHooks());
    EXPECT_EQ(program.form().ctx->events, nullptr);
  }
  options.reconnect_within = 5;
  options.record = data.File("units.jsonl");
  options.on_record = "true";
  WindowProgram program(options, driver, [](int) { return std::string(); });
  EXPECT_EQ(program.form().ctx->limits.reconnect_within_seconds, 5);
  EXPECT_TRUE(program.HasHooks());
  EXPECT_NE(program.form().ctx->events, nullptr);
}

// A record file that cannot be written stops the program before a form (and a unit) is there.
TEST_F(WindowProgramSetUp, ARecordFileThatCannotBeWrittenStopsTheStart) {
  options.record = data.path();  // a directory
  EXPECT_THROW(WindowProgram(options, driver, [](int) { return std::string(); }), FileError);
}

// The window forwards what its record file holds: records an earlier run left waiting and each
// record the window writes, and its line says how many wait while the server cannot be reached.
TEST_F(WindowProgramSetUp, TheRecordsLineCountsWhatWaitsForTheServer) {
  options.record = data.File("units.jsonl");
  {
    std::ofstream earlier(options.record);
    earlier << R"({"record_id":"a","result":"success"})" << '\n' << R"({"record_id":"b","result":"timeout"})" << '\n';
  }
  // Nothing listens on port 9 of this machine: every delivery fails.
  options.forward = "http://127.0.0.1:9/records";
  WindowProgram program(options, driver, [](int) { return std::string(); });
  ASSERT_TRUE(program.Forwarding());
  auto waiting_line = [&](const std::string& count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string line;
    while (std::chrono::steady_clock::now() < until) {
      line = program.RecordsWaiting();
      if (line.rfind("records: " + count + " waiting for http://127.0.0.1:9/records (", 0) == 0) return line;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "not shown; last: " + line;
  };
  EXPECT_EQ(waiting_line("2").substr(0, 10), "records: 2");
  RunOutcome outcome;
  outcome.end = RunEnd::PortNotOpened;
  outcome.message = "COM1 did not open";
  program.form().ctx->events->Finished(outcome);
  EXPECT_EQ(waiting_line("3").substr(0, 10), "records: 3");
}

TEST_F(WindowProgramSetUp, AnAddressThatCannotBeUsedStopsTheStart) {
  options.record = data.File("units.jsonl");
  options.forward = "ftp://mes/units";
  EXPECT_THROW(WindowProgram(options, driver, [](int) { return std::string(); }), std::invalid_argument);
}

}  // namespace
}  // namespace tvu
