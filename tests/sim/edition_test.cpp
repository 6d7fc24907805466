// The edition the program was built as (TVU_EDITION), seen through the window and a whole
// factory run against the virtual unit: the caption, the Cable Detail button, the JP3 hint with
// the jumper instructions, and the flash code the unit's flash holds at the end. What is expected
// comes from the build's configuration, not from the program, so a build that compiled the other
// edition's file fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/edition.h"
#include "firmware/unit_images.h"
#include "tests/support/hex_expect.h"
#include "tests/support/sim_harness.h"

namespace tvu {
namespace {

using testing::HexBytes;
using testing::HexData;
using testing::SimulatedRun;

struct EditionLook {
  std::string name;              // the value of TVU_EDITION
  bool converter;
  std::string caption_end;       // appended to the caption at start-up
  bool cable_button;             // "Cable Detail" offered on the opening panel
  bool jp3_hint;                 // LblConvJP3 shown with the factory jumper instructions
  const std::vector<std::string>& (*flash_code)();   // the image the factory run loads
};

const std::vector<EditionLook>& Editions() {
  static const std::vector<EditionLook> editions = {
      {"modem", false, " - 740T, 740R, RiX-740 Modems & Switches", true, false,
       firmware::FlashCodeModemLines},
      {"converter", true, " - Converters", false, true, firmware::FlashCodeConverterLines},
  };
  return editions;
}

const EditionLook& Built() {
  for (const EditionLook& e : Editions()) {
    if (e.name == TVU_BUILT_EDITION) return e;
  }
  throw std::runtime_error(std::string("no such edition: ") + TVU_BUILT_EDITION);
}

// A unit with the bootstrap jumpers fitted that runs the loaders the program carries.
sim::UnitOptions JumperedUnit() {
  sim::UnitOptions o;
  o.jumpers_fitted = true;
  o.loader1 = HexBytes(firmware::Loader1Hex());
  for (const std::string& piece : firmware::Loader2Pieces()) {
    const auto bytes = HexBytes(piece);
    o.loader2.insert(o.loader2.end(), bytes.begin(), bytes.end());
  }
  return o;
}

TEST(Edition, IsTheOneTheBuildWasConfiguredFor) {
  SimulatedRun run;
  EXPECT_EQ(kConverterEdition, Built().converter);
  EXPECT_EQ(run.form->v.ConverterEdition, Built().converter);
}

TEST(Edition, CaptionAndCableDetailButton) {
  SimulatedRun run;
  EXPECT_EQ(run.form->ui.Caption,
            "FIRMWARE UPLOAD UTILITY FOR TARVINE FLASH-UPLOAD DEVICES" + Built().caption_end);
  EXPECT_EQ(run.form->ui.BtnCable.visible, Built().cable_button);
}

TEST(Edition, JumperInstructionsShowTheJP3HintOnlyInTheConverterEdition) {
  SimulatedRun run(JumperedUnit());
  const Form1Controls& ui = run.form->ui;
  EXPECT_FALSE(ui.LblConvJP3.visible) << "shown before the factory upload";
  ASSERT_TRUE(run.PrepareFactory());
  EXPECT_EQ(ui.LblConvJP3.visible, Built().jp3_hint);
  EXPECT_EQ(ui.LblConvJP3.caption, "(If you want to force RS232, attach a jumper to JP3)");
  if (Built().jp3_hint) {
    EXPECT_EQ(ui.LblConvJP3.font.color, kRed);
    EXPECT_EQ(ui.LblConvJP3.font.size_pt, 11);
  }
  // "&Proceed" takes the instructions away.
  run.Factory();
  EXPECT_FALSE(ui.LblConvJP3.visible);
}

TEST(Edition, FactoryRunLeavesTheEditionsFlashCodeInTheUnit) {
  const auto own = HexData(Built().flash_code());
  for (const EditionLook& other : Editions()) {
    if (other.name == Built().name) continue;
    ASSERT_NE(own, HexData(other.flash_code())) << "the editions' images must differ";
  }
  SimulatedRun run(JumperedUnit());
  ASSERT_TRUE(run.PrepareFactory());
  run.Factory();
  ASSERT_EQ(run.form->v.RunState, State::Idle);
  ASSERT_TRUE(run.errors.empty()) << run.errors.front();
  EXPECT_EQ(run.form->ui.FUpHist.lines.at(run.form->ui.FUpHist.lines.size() - 3), "FlashCode Upload complete");

  // The flash holds the edition's flash code in its first 64 KiB and is erased everywhere else.
  std::vector<std::uint8_t> expected(run.unit.Flash().size(), 0xFF);
  for (const auto& [address, byte] : own) expected.at(address) = byte;
  EXPECT_TRUE(run.unit.Flash() == expected) << "the unit's flash is not the " << Built().name
                                            << " edition's flash code";
}

}  // namespace
}  // namespace tvu
