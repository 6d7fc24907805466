// What the window does at the start and the end of a run: the colours a new run starts with, the
// remembered port when its file cannot be written or the port has no COM number, and the
// question before Close stops an upload.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <iterator>

#include "app/data_dir.h"
#include "app/installed_program.h"
#include "app/tform1.h"
#include "base/platform_paths.h"
#include "tests/support/test_comm_driver.h"
#include "tests/support/env_guard.h"
#include "tests/support/run_fixture.h"
#include "tvu_build_info.h"

namespace tvu {
namespace {

using testing::TempDir;

class RunStart : public ::testing::Test {
 protected:
  RunStart() {
    setup.driver = &driver;
    setup.clock = &clock;
    setup.program_path = "/nonexistent/bin/tvuflash";
    setup.data_dir_override = data.path();
    setup.settings_dir = settings.path();
  }
  void Start() {
    form = std::make_unique<TForm1>(setup);
    form->ShowError = [this](const std::string& m) { errors.push_back(m); };
    form->ShowWarning = [this](const std::string& m) { warnings.push_back(m); };
    form->ProcessMessages = [this] { driver.DeliverPending(); };
    form->ShowForm2Modal = [this] {
      form->Form2->Show();
      form->Form2->FileNameBox.SetText(choice);
      form->Form2->BtnOKClick();
    };
    form->FormActivate();
  }
  void TicksUntilIdle(int limit = 100) {
    for (int i = 0; i < limit && form->v.RunState != State::Idle; ++i) form->Timer1Timer();
  }

  TempDir data, settings, files;
  TestCommDriver driver;
  ManualClock clock;
  Form1Setup setup;
  std::unique_ptr<TForm1> form;
  std::vector<std::string> errors, warnings;
  std::string choice;
};

TEST_F(RunStart, ANewRunShowsItsPortReportInTheStartUpColour) {
  Start();
  form->Btn2UploadClick();
  TicksUntilIdle();
  // A refused file ends this run with its reason in red on the port line.
  files.Write("empty.bin", "");
  choice = files.File("empty.bin");
  form->Guarded([this] { form->BtnChooseFileClick(); });
  TicksUntilIdle();
  ASSERT_EQ(form->ui.Label12.font.color, kRed);
  form->BtnBackToStartClick();

  form->Btn2UploadClick();
  EXPECT_EQ(form->ui.Label12.font.color, kBlue);
  TicksUntilIdle();
  EXPECT_EQ(form->ui.Label12.caption, "Port is open on Com 1 at 38400 baud");
  EXPECT_EQ(form->ui.Label12.font.color, kBlue);
}

TEST_F(RunStart, AFactoryRunAlsoStartsWithTheStartUpColours) {
  Start();
  form->ui.Label12.font.color = kRed;
  form->ui.Label14.font.color = kBlack;
  form->BtnBootClick();
  EXPECT_EQ(form->ui.Label12.font.color, kBlue);
  EXPECT_EQ(form->ui.Label14.font.color, kBlue);
}

// commsUP.txt cannot be written when a directory stands at its place (root writes anywhere else).
TEST_F(RunStart, PortFileThatCannotBeWrittenIsReportedOnceAndTheUploadGoesOn) {
  std::filesystem::create_directory(data.File("commsUP.txt"));
  Start();
  form->ui.CommPortBox.SelectText("2");
  form->Btn2UploadClick();
  TicksUntilIdle();
  EXPECT_EQ(form->ui.Label12.caption, "Port is open on Com 2 at 38400 baud");
  EXPECT_EQ(form->ui.Label12.font.color, kBlue);
  EXPECT_TRUE(form->ui.BtnChooseFile.visible);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("commsUP.txt"), std::string::npos) << warnings[0];

  // The next run fails to write it again; the operator has been told already.
  form->BtnBackToStartClick();
  form->Btn2UploadClick();
  TicksUntilIdle();
  EXPECT_TRUE(form->ui.BtnChooseFile.visible);
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(RunStart, PortFileThatCannotBeWrittenLeavesTheFactoryInstructions) {
  std::filesystem::create_directory(data.File("commsUP.txt"));
  Start();
  form->ui.CommPortBox.SelectText("3");
  form->BtnBootClick();
  TicksUntilIdle();
  EXPECT_TRUE(form->ui.BtnGoOn.visible);
  EXPECT_FALSE(form->ui.Label1.caption.empty());
  EXPECT_EQ(form->ui.FUpHist.lines.back(), "Port is open on Com 3 at 19200 baud");
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(RunStart, APortWithoutACOMNumberIsNotRemembered) {
  setup.remember_port = false;
  Start();
  form->ui.CommPortBox.SelectText("2");
  form->Btn2UploadClick();
  TicksUntilIdle();
  EXPECT_TRUE(form->ui.BtnChooseFile.visible);
  EXPECT_FALSE(std::filesystem::exists(data.File("commsUP.txt")));
}

// A run that waits for the unit writes nothing new for many ticks; the log on the disk must
// still show what was sent last.
TEST_F(RunStart, TicksHandTheCaptureLogToTheDiskDuringAStall) {
  Start();
  form->BtnCaptureFileClick();
  form->capture->CaptureWrite("resend", "[out]");
  const std::string log = data.File("Capture.txt");
  auto read = [&log] {
    std::ifstream in(log, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (int i = 0; i < 19; ++i) {
    form->Timer1Timer();
    clock.AdvanceSeconds(0.05);
  }
  EXPECT_EQ(read().find("resend"), std::string::npos);
  clock.AdvanceSeconds(0.05);
  form->Timer1Timer();
  EXPECT_NE(read().find("[out]resend"), std::string::npos);
}

struct CloseCase {
  const char* name;
  std::int16_t state;
  bool asks;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseDuringARun : public RunStart, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringARun, AsksFirstWhileTheUnitIsBeingWritten) {
  const CloseCase& c = GetParam();
  Start();
  form->BtnCaptureFileClick();
  int closes = 0;
  std::vector<std::string> questions;
  bool answer = false;
  form->CloseWindow = [&] { ++closes; };
  form->AskYesNo = [&](const std::string& q) {
    questions.push_back(q);
    return answer;
  };
  form->v.RunState = State{c.state};

  form->BtnCloseClick();
  if (c.asks) {
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("without working firmware"), std::string::npos) << questions[0];
    // "No": the upload goes on, with its log.
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(form->capture->On());
    EXPECT_EQ(form->v.RunState, State{c.state});
    answer = true;
    form->BtnCloseClick();
  }
  EXPECT_EQ(questions.size(), c.asks ? 2u : 0u);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(form->capture->On());
}

INSTANTIATE_TEST_SUITE_P(
    States, CloseDuringARun,
    ::testing::Values(CloseCase{"Idle", 0, false}, CloseCase{"OpeningThePort", 6, false},
                      CloseCase{"Converting", 124, false}, CloseCase{"Handshake", 45, true},
                      CloseCase{"Erasing", 57, true}, CloseCase{"Blocks", 67, true}, CloseCase{"Resend", 999, true},
                      CloseCase{"ClosingWords", 74, true}, CloseCase{"RebootWait", 76, false},
                      CloseCase{"ChecksumQuery", 80, false}, CloseCase{"Bootstrap", 552, true},
                      CloseCase{"BootBlockLines", 573, true}, CloseCase{"FactoryComplete", 599, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunStart, FlashIsBeingWrittenFromGoUntilThankYou) {
  Start();
  for (const std::int16_t s : {0, 5, 42, 44, 45, 76, 82, 544, 576, 599}) {
    form->v.RunState = State{s};
    EXPECT_FALSE(form->FlashBeingWritten()) << s;
  }
  for (const std::int16_t s : {54, 57, 59, 66, 67, 73, 74, 75, 999}) {
    form->v.RunState = State{s};
    EXPECT_TRUE(form->FlashBeingWritten()) << s;
  }
}

}  // namespace
}  // namespace tvu

namespace tvu {
namespace {

// The file chooser changes the working directory before the data directory is looked at; a
// relative one, given on the command line or in the environment, is the start directory's.
TEST(DataDir, RelativeDirectoriesAreTakenAgainstTheStartDirectory) {
  const std::string start = StartDirectory();
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  EXPECT_EQ(ResolveDataDir("rel", "/nonexistent/bin/"), start + "/rel/");
  EXPECT_EQ(ResolveDataDir("/abs/dir", "/nonexistent/bin/"), "/abs/dir/");
  const char* old = std::getenv("TVUFLASH_DATA_DIR");
  const std::optional<std::string> saved = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TVUFLASH_DATA_DIR", "env-rel", 1);
  EXPECT_EQ(ResolveDataDir("", "/nonexistent/bin/"), start + "/env-rel/");
  EXPECT_EQ(ResolveDataDir("cli", "/nonexistent/bin/"), start + "/cli/");  // --data-dir wins
  if (saved) ::setenv("TVUFLASH_DATA_DIR", saved->c_str(), 1); else ::unsetenv("TVUFLASH_DATA_DIR");
  std::filesystem::current_path(before);
}

// A program running from a system program directory is installed: its files go to the per-user
// data directory even where it could write beside itself (root and /usr/local/bin). A program in
// a build tree or an unpacked folder keeps them beside itself, as a portable program always did.
TEST(DataDir, InstalledProgramUsesThePerUserDataDirectoryAndAPortableOneItsOwn) {
  testing::EnvGuard env;
  const TempDir temp;
  const std::filesystem::path tmp(temp.path());
  std::filesystem::create_directories(tmp / "build-tree" / "cli");
  std::filesystem::create_directories(tmp / "xdg-data");
  env.Set("TVUFLASH_DATA_DIR", std::nullopt);
  env.Set("XDG_DATA_HOME", (tmp / "xdg-data").string());
  const std::string per_user = (tmp / "xdg-data" / "tvuflash").string() + "/";

  const std::string build_tree = (tmp / "build-tree" / "cli").string() + "/";
  EXPECT_FALSE(IsInstalledProgramDir(build_tree));
  EXPECT_EQ(ResolveDataDir("", build_tree), build_tree);

  for (const std::string& installed : {std::string("/usr/bin/"), std::string("/usr/local/bin/"),
                                      std::string("/usr/local/bin"), std::string(kInstallBinDir) + "/"}) {
    EXPECT_TRUE(IsInstalledProgramDir(installed)) << installed;
    EXPECT_EQ(ResolveDataDir("", installed), per_user) << installed;
  }
  EXPECT_TRUE(std::filesystem::is_directory(per_user));
  // A link to a system program directory is that directory.
  std::filesystem::create_directory_symlink("/usr/bin", tmp / "bin-link");
  EXPECT_TRUE(IsInstalledProgramDir((tmp / "bin-link").string()));
  // A package unpacked somewhere else (dpkg -x into a folder) is not installed.
  EXPECT_FALSE(IsInstalledProgramDir((tmp / "root" / "usr" / "bin").string()));
  // --data-dir and TVUFLASH_DATA_DIR still win for an installed program.
  EXPECT_EQ(ResolveDataDir("/abs/dir", "/usr/bin/"), "/abs/dir/");
}

}  // namespace
}  // namespace tvu
