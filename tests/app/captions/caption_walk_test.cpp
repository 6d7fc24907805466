// The window's control models through whole runs against the virtual unit: after every handler
// and tick, each property that changed (captions, colours, sizes, visibility, the history, the
// gauge; visible meaning shown on the screen) is written as one line with the state it changed in, and the walk is compared with a
// stored one. What the operator sees at every state stays as it was.
// TVU_UPDATE_GOLDEN=1 rewrites the stored walk from the current program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/byte_file.h"
#include "tests/support/sim_harness.h"

namespace tvu {
namespace {

using testing::SimulatedRun;
using testing::WriteHexFirmware;

std::string ColourText(const Rgb& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Shown on the screen: the control and every box around it are visible.
class Shown {
 public:
  explicit Shown(Form1Controls& ui) {
    for (const TLabel* l : ui.Labels()) controls_[l->name] = l;
    for (const TButton* b : ui.Buttons()) controls_[b->name] = b;
    for (const TGroupBox* g : ui.GroupBoxes()) controls_[g->name] = g;
  }
  std::string operator()(const Control& c) const {
    for (const Control* at = &c; at != nullptr;) {
      if (!at->visible) return "0";
      const auto parent = controls_.find(at->parent);
      at = parent == controls_.end() ? nullptr : parent->second;
    }
    return "1";
  }

 private:
  std::map<std::string, const Control*> controls_;
};

// Every property the views draw, by name.
std::map<std::string, std::string> Snapshot(Form1Controls& ui) {
  const Shown shown(ui);
  std::map<std::string, std::string> s;
  s["Caption"] = ui.Caption;
  s["ActiveControl"] = ui.ActiveControl;
  for (const TLabel* l : ui.Labels()) {
    s[l->name + ".caption"] = l->caption;
    s[l->name + ".visible"] = shown(*l);
    s[l->name + ".color"] = ColourText(l->font.color);
    s[l->name + ".size"] = std::to_string(l->font.size_pt);
  }
  for (const TButton* b : ui.Buttons()) {
    s[b->name + ".caption"] = b->caption;
    s[b->name + ".visible"] = shown(*b);
  }
  for (const TGroupBox* g : ui.GroupBoxes()) {
    s[g->name + ".caption"] = g->caption;
    s[g->name + ".visible"] = shown(*g);
  }
  for (const TMemo* m : {&ui.FUpHist, &ui.MemoCable}) {
    s[m->name + ".visible"] = shown(*m);
    s[m->name + ".lines"] = std::to_string(m->lines.size());
  }
  for (std::size_t i = 0; i < ui.FUpHist.lines.size(); ++i) s["FUpHist." + std::to_string(i)] = ui.FUpHist.lines[i];
  s["Gauge.visible"] = shown(ui.Gauge);
  s["Gauge.progress"] = std::to_string(ui.Gauge.progress);
  s["Gauge.max"] = std::to_string(ui.Gauge.max_value);
  s["CommPortBox.text"] = ui.CommPortBox.text;
  s["BaudRateBox.text"] = ui.BaudRateBox.text;
  return s;
}

// Writes what changed since the last look, each line "scenario state: property=value".
class Walk {
 public:
  Walk(std::vector<std::string>& out, std::string scenario, TForm1& form, std::string dir)
      : out_(out), scenario_(std::move(scenario)), form_(form), dir_(std::move(dir)), last_(Snapshot(form.ui)) {
    out_.push_back("== " + scenario_);
  }
  void Look(const std::string& after) {
    std::map<std::string, std::string> now = Snapshot(form_.ui);
    // The middle of a long block transfer only counts up: its first and last blocks are enough.
    const RunVars& v = form_.v;
    const bool counting = (v.RunState == State::BlockDialogue || v.RunState == State::ResendBlock) &&
                          v.BlockNumber > 3 && v.BlockNumber + 2 < v.BlockTotal;
    if (!counting) {
      for (const auto& [name, value] : now) {
        const auto was = last_.find(name);
        if (was != last_.end() && was->second == value) continue;
        out_.push_back(after + " " + std::to_string(StateNumber(v.RunState)) + ": " + name + "=" + Neutral(value));
      }
      for (const auto& [name, value] : last_) {
        if (now.count(name) == 0) out_.push_back(after + " " + std::to_string(StateNumber(v.RunState)) + ": -" + name);
      }
    }
    last_ = std::move(now);
  }

 private:
  std::vector<std::string>& out_;
  // The run's temporary directory, which differs from run to run, as "DIR/".
  std::string Neutral(std::string text) const {
    for (std::size_t at; (at = text.find(dir_)) != std::string::npos;) text.replace(at, dir_.size(), "DIR/");
    return text;
  }
  std::string scenario_;
  TForm1& form_;
  std::string dir_;
  std::map<std::string, std::string> last_;
};

// Drives a simulated run's form as the window does, looking at the controls after every handler
// and tick.
struct WalkedRun {
  WalkedRun(std::vector<std::string>& out, const std::string& name, sim::UnitOptions unit = {}, bool connect = true)
      : run(std::move(unit), connect), walk(out, name, *run.form, run.dir.path()) {
    run.form->ShowForm2Modal = [this] {
      run.form->Form2->Show();
      run.form->Form2->FileNameBox.SetText(choice);
      run.form->Form2->BtnOKClick();
    };
  }
  void Click(void (TForm1::*handler)(), const char* name) {
    run.form->Guarded([&] { (run.form.get()->*handler)(); });
    walk.Look(name);
  }
  void TicksUntilIdle(int limit = 2'000'000) {
    for (int n = 0; n < limit; ++n) {
      run.TicksUntilIdle(1);
      walk.Look("tick");
      if (run.form->Idle()) break;
    }
  }
  void Choose(const std::string& path) {
    choice = path;
    Click(&TForm1::BtnChooseFileClick, "choose");
    TicksUntilIdle();
  }
  void OpenMain(const char* baud = "38400") {
    run.form->ui.BaudRateBox.SelectText(baud);
    Click(&TForm1::Btn2UploadClick, "upload");
    TicksUntilIdle();
  }
  void Upload(const std::string& path) {
    OpenMain();
    Choose(path);
    Click(&TForm1::BtnStartRunClick, "start");
    TicksUntilIdle();
  }
  void Factory() {
    Click(&TForm1::BtnBootClick, "boot");
    TicksUntilIdle();
    Click(&TForm1::BtnGoOnClick, "proceed");
    TicksUntilIdle();
  }
  SimulatedRun run;
  Walk walk;
  std::string choice;
};

sim::UnitOptions Quick() {
  sim::UnitOptions o;
  o.pacing = false;
  return o;
}

std::vector<std::string> WalkAll() {
  std::vector<std::string> out;
  {
    WalkedRun r(out, "small upload, then repeat, back to start and the factory run");
    const std::string hex = r.run.dir.File("small.h86");
    WriteHexFirmware(hex, 3, 7);
    r.Upload(hex);
    r.Click(&TForm1::BtnRepeatUploadClick, "repeat");
    r.TicksUntilIdle();
    r.Click(&TForm1::BtnStartRunClick, "start");
    r.TicksUntilIdle();
    r.Click(&TForm1::BtnBackToStartClick, "back");
    r.Click(&TForm1::BtnCableClick, "cable");
    r.Click(&TForm1::BtnCableClick, "cable");
    r.Click(&TForm1::BtnCaptureFileClick, "capture");
    r.Click(&TForm1::BtnCaptureFileClick, "capture");
  }
  {
    sim::UnitOptions o = Quick();
    o.jumpers_fitted = true;
    WalkedRun r(out, "factory run", o);
    r.Factory();
    r.Click(&TForm1::BtnBackToStartClick, "back");
  }
  for (const bool wrong : {false, true}) {
    sim::UnitOptions o = Quick();
    o.wrong_flash_checksum = wrong;
    o.erase_errors = 1;
    o.corrupt_block_n = 2;
    o.drop_reply_n = 4;
    o.unknown_line_at_block = 6;
    WalkedRun r(out, wrong ? "checksums different" : "checksums match, with erase errors and resends", o);
    const std::string hex = r.run.dir.File("big.h86");
    WriteHexFirmware(hex, 2001, 3);
    r.Upload(hex);
    // The converted block file, chosen as it is.
    r.Click(&TForm1::BtnBackToStartClick, "back");
    r.OpenMain("57600");
    r.Choose(r.run.dir.File("big.TVU"));
  }
  {
    sim::UnitOptions o = Quick();
    o.fail_upload_at_block = 2;
    WalkedRun r(out, "upload failed", o);
    const std::string hex = r.run.dir.File("fail.h86");
    WriteHexFirmware(hex, 4, 5);
    r.Upload(hex);
  }
  {
    WalkedRun r(out, "no unit", Quick(), /*connect=*/false);
    const std::string hex = r.run.dir.File("none.h86");
    WriteHexFirmware(hex, 2, 5);
    r.Upload(hex);
  }
  {
    WalkedRun r(out, "line lost in the transfer", Quick());
    const std::string hex = r.run.dir.File("lost.h86");
    WriteHexFirmware(hex, 40, 5);
    r.OpenMain();
    r.Choose(hex);
    r.Click(&TForm1::BtnStartRunClick, "start");
    for (int n = 0; n < 100000 && r.run.form->v.BlockNumber < 20; ++n) {
      r.run.TicksUntilIdle(1);
      r.walk.Look("tick");
    }
    r.run.driver.LoseLine();
    r.TicksUntilIdle();
  }
  {
    WalkedRun r(out, "refused inputs", Quick());
    r.OpenMain();
    r.Choose(r.run.dir.File("missing.h86"));
    r.run.dir.Write("notes.txt", "x");
    r.Choose(r.run.dir.File("notes.txt"));
    r.run.dir.Write("bad.h86", ":10000000ZZ\r\n");
    r.Choose(r.run.dir.File("bad.h86"));
    r.run.dir.Write("short.tvu", "abc");
    r.Choose(r.run.dir.File("short.tvu"));
    r.run.dir.Write("image.bin", std::string(300, '\x11'));
    r.Choose(r.run.dir.File("image.bin"));
    r.run.dir.Write("empty.bin", "");
    r.Choose(r.run.dir.File("empty.bin"));
  }
  {
    sim::UnitOptions o = Quick();
    o.silent_chip = true;
    o.jumpers_fitted = true;
    WalkedRun r(out, "factory: silent chip", o);
    r.Factory();
  }
  {
    sim::UnitOptions o = Quick();
    o.wrong_loader_answer = 2;
    o.jumpers_fitted = true;
    WalkedRun r(out, "factory: wrong loader answer", o);
    r.Factory();
  }
  {
    WalkedRun r(out, "ports that do not open", Quick());
    r.run.driver.open_failures["COM1"] = -2;
    r.run.driver.open_failures["COM2"] = -2;
    for (const char* port : {"1", "2", "x"}) {
      r.run.form->ui.CommPortBox.SelectText(port);
      r.run.form->ui.CommPortBox.text = port;  // typed into the box
      r.Click(&TForm1::Btn2UploadClick, "upload");
      r.TicksUntilIdle();
      r.Click(&TForm1::BtnBackToStartClick, "back");
      r.Click(&TForm1::BtnBootClick, "boot");
      r.TicksUntilIdle();
      r.Click(&TForm1::BtnBackToStartClick, "back");
    }
  }
  return out;
}

std::string WalkPath() {
  const char* src = std::getenv("TVU_SOURCE_DIR");
  return std::string(src != nullptr ? src : ".") + "/tests/app/captions/caption_walk.txt";
}

TEST(CaptionWalk, EveryStateShowsWhatItAlwaysShowed) {
  const std::vector<std::string> lines = WalkAll();
  const std::string path = WalkPath();
  if (std::getenv("TVU_UPDATE_GOLDEN") != nullptr) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines) out << l << "\n";
    GTEST_SKIP() << "rewrote " << path;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no stored walk " << path;
  std::vector<std::string> stored;
  for (std::string l; std::getline(in, l);) stored.push_back(l);
  const std::size_t n = std::min(stored.size(), lines.size());
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(lines[i], stored[i]) << "line " << i + 1 << " differs";
  }
  EXPECT_EQ(lines.size(), stored.size());
}

}  // namespace
}  // namespace tvu
