// --on-record: the operator's command run after each record, the record on its standard input
// and in its environment; a hook that succeeds, fails, hangs past its limit or reads nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "record/record_hook.h"

namespace tvu {
namespace {

// Runs shell commands through RecordHook and checks the traces they leave: files in a scratch
// directory, the hook's counters, and the lines its callback adds to reports_. SetUp makes the
// scratch directory current before a test builds its hook, so relative names in a command land
// where Read looks for them. Run only starts a command, so files, failures and reports are looked
// at after Finish.
class Hooks : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tvu-hook-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // The message carries a quote, a command substitution, a semicolon and backquotes, all of
    // which a shell would act on if the text were pasted into a command. The false, null and
    // number values cover fields that are not strings.
    record_ = {{"program", "tvuflash 3.0"}, {"port", "COM3"}, {"result", "timeout"}, {"verified", false},
               {"unit_checksum", nullptr}, {"blocks", 2112}, {"message", "it's \"$(touch no)\"; `x`"}};
  }
  void TearDown() override {
    // Step out first: the working directory must not be the one being deleted.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  RecordHook Hook(const std::string& command, double seconds = 5) {
    // The callback captures this, so a hook must not outlive its fixture; the tests keep theirs as
    // locals.
    return RecordHook(command, seconds, "/srv/units.jsonl",
                      [this](const std::string& label, const std::string& why) { reports_.push_back(label + ": " + why); });
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_, old_;
  nlohmann::ordered_json record_;
  std::vector<std::string> reports_;
};

TEST_F(Hooks, TheRecordIsOnStandardInputAndItsFieldsInTheEnvironment) {
  // The form ${NAME-unset}, without a colon, yields "unset" only when the variable does not exist.
  // An empty null.txt therefore shows that a null field is exported as an empty variable.
  RecordHook hook = Hook("cat > in.json; printf '%s|%s|%s|%s|%s' \"$TVUFLASH_PORT\" \"$TVUFLASH_RESULT\" "
                         "\"$TVUFLASH_VERIFIED\" \"$TVUFLASH_BLOCKS\" \"$TVUFLASH_RECORD_FILE\" > env.txt; "
                         "printf '%s' \"$TVUFLASH_MESSAGE\" > message.txt; printf '%s' \"${TVUFLASH_UNIT_CHECKSUM-unset}\" > null.txt");
  hook.Run(record_, "COM3 unit 1");
  hook.Finish();
  EXPECT_EQ(hook.started(), 1);
  EXPECT_EQ(hook.failed(), 0);
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(Read("in.json"), record_.dump() + "\n");
  EXPECT_EQ(Read("env.txt"), "COM3|timeout|false|2112|/srv/units.jsonl");
  // The record's texts reach the hook as data, never as shell words.
  EXPECT_EQ(Read("message.txt"), "it's \"$(touch no)\"; `x`");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no"));
  EXPECT_EQ(Read("null.txt"), "");
}

TEST_F(Hooks, AHookThatFailsIsReportedAndCounted) {
  RecordHook hook = Hook("cat > /dev/null; exit 3");
  hook.Run(record_, "COM3 unit 1");
  hook.Run(record_, "COM3 unit 2");
  hook.Finish();
  EXPECT_EQ(hook.failed(), 2);
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[0], "COM3 unit 1: the command ended with status 3");
}

TEST_F(Hooks, AHookThatHangsIsStoppedAtItsLimitWithoutHoldingTheCallerUp) {
  // Two sleeping processes, one in the background, so finishing early needs more than the shell
  // giving up one wait.
  RecordHook hook = Hook("sleep 60 & sleep 60", 0.3);
  const auto start = std::chrono::steady_clock::now();
  hook.Run(record_, "COM3 unit 1");
  // Run and Poll never wait for the hook.
  hook.Poll();
  // 200 ms is below the 300 ms limit, so a Run or Poll that sat out the limit would show here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(hook.running(), 1);
  hook.Finish();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(300));
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(hook.failed(), 1);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], "COM3 unit 1: stopped after 0.3 s, its time limit (--on-record-timeout)");
}

TEST_F(Hooks, AHookThatReadsNothingSucceeds) {
  RecordHook hook = Hook("exit 0");
  // The command may exit before the record is written to it. Twenty rounds give that race a chance
  // to happen, and an unread record must not count as a failure.
  for (int i = 0; i < 20; ++i) hook.Run(record_, "COM3 unit " + std::to_string(i));
  hook.Finish();
  EXPECT_EQ(hook.started(), 20);
  EXPECT_EQ(hook.failed(), 0);
}

TEST_F(Hooks, ACommandThatCannotRunIsAFailedHook) {
  RecordHook hook = Hook("/no/such/program");
  hook.Run(record_, "COM3 unit 1");
  hook.Finish();
  EXPECT_EQ(hook.failed(), 1);
  ASSERT_EQ(reports_.size(), 1u);
  // 127 is the shell's own status for a command it cannot find, so this failure arrives as an
  // ordinary exit status.
  EXPECT_EQ(reports_[0], "COM3 unit 1: the command ended with status 127");
}

TEST_F(Hooks, TheHookRunsWhereTheProgramStartedThoughTheDirectoryChangesLater) {
  RecordHook hook = Hook("pwd > where.txt");
  std::filesystem::create_directories(dir_ / "later");
  std::filesystem::current_path(dir_ / "later");
  hook.Run(record_, "COM3 unit 1");
  hook.Finish();
  // canonical resolves links in the temporary path, so the text agrees with a resolved path from
  // pwd.
  EXPECT_EQ(Read("where.txt"), std::filesystem::canonical(dir_).string() + "\n");
}

// A process that ends or has ended, one the system no longer runs (a zombie waiting for a
// parent that never collects it counts as ended).
bool Gone(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t paren = line.rfind(')');
  return paren != std::string::npos && line.size() > paren + 2 && line[paren + 2] == 'Z';
}

// What the hooks started write reaches this program's standard error, read back from a file.
class StandardErrorToFile {
 public:
  explicit StandardErrorToFile(const std::filesystem::path& file) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~StandardErrorToFile() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

// What a hook starts in the background ends with it: it neither outlives the program nor holds
// the program's standard error open (a `tvuflash ... 2>&1 | cat` would wait for it). The hook's
// words still reach standard error.
TEST_F(Hooks, WhatAHookLeftRunningEndsWithItAndItsWordsReachStandardError) {
  {
    StandardErrorToFile to("stderr.txt");
    RecordHook hook = Hook("sleep 1000 & echo $! > background.pid; echo said; echo also said >&2; exit 0");
    hook.Run(record_, "COM3 unit 1");
    hook.Finish();
    EXPECT_EQ(hook.failed(), 0);
  }
  const pid_t background = std::stoi(Read("background.pid"));
  for (int i = 0; i < 100 && !Gone(background); ++i) ::usleep(10000);
  EXPECT_TRUE(Gone(background)) << "the hook's background process " << background << " still runs";
  EXPECT_EQ(Read("stderr.txt"), "said\nalso said\n");
}

// At the time limit the whole group goes, what the command started too, and the program's own
// standard error was never the hook's.
TEST_F(Hooks, AtItsLimitAHookAndEverythingItStartedIsStopped) {
  RecordHook hook = Hook("sleep 1000 & echo $! > background.pid; trap '' TERM; sleep 1000", 0.2);
  hook.Run(record_, "COM3 unit 1");
  hook.Finish();
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], "COM3 unit 1: stopped after 0.2 s, its time limit (--on-record-timeout)");
  const pid_t background = std::stoi(Read("background.pid"));
  for (int i = 0; i < 100 && !Gone(background); ++i) ::usleep(10000);
  EXPECT_TRUE(Gone(background));
}

}  // namespace
}  // namespace tvu
