/*
 * Fills the window's control models with their starting names, parents, places, texts and
 * visibility. The constructor goes panel by panel through small helpers that write the common
 * Control fields first and the label or button extras after them. A parent is given by name, not
 * by pointer, and a place counts from that parent's corner. The three list methods return pointers
 * to the members, for code that handles all controls of one kind alike.
 */
#include "ui/form1_controls.h"

namespace tvu {
namespace {

// The flag covers the control itself and not its parent: Label12 starts visible although MainBox,
// which holds it, starts hidden.
void Init(Control& c, const char* name, const char* parent, Place p, bool visible = true) {
  c.name = name;
  c.parent = parent;
  c.place = p;
  c.visible = visible;
}

// There is no visibility argument, so a label that starts hidden is switched off after the call,
// as Label10 is. The font keeps its defaults unless it is set separately.
void InitLabel(TLabel& l, const char* name, const char* parent, Place p, const char* caption,
               Align align = Align::Left, bool wrap = false) {
  Init(l, name, parent, p);
  l.caption = caption;
  l.align = align;
  l.word_wrap = wrap;
}

void InitButton(TButton& b, const char* name, const char* parent, Place p, const char* caption,
                bool glyph, bool visible = true) {
  Init(b, name, parent, p, visible);
  b.caption = caption;
  b.has_glyph = glyph;
}

}  // namespace

Form1Controls::Form1Controls() {
  Caption = "FIRMWARE UPLOAD UTILITY FOR TARVINE FLASH-UPLOAD DEVICES";
  const auto C = Align::Center;

  InitLabel(Label5, "Label5", "", {168, 92, 457, 34}, "Flash Upload", C);
  Label5.font.height_px = 32;
  Label5.font.bold = true;
  Label5.font.italic = true;
  Init(Image1, "Image1", "", {216, 1, 361, 87});
  Image1.resource = "logo";

  // These three memos lie across the area of OpeningBox, so they have to start hidden.
  Init(MemoBoot, "MemoBoot", "", {34, 192, 625, 89}, false);
  MemoBoot.font.name = "Courier New";
  MemoBoot.font.height_px = 15;
  Init(MemoFlshCode, "MemoFlshCode", "", {21, 211, 624, 88}, false);
  Init(MemoConvFlash, "MemoConvFlash", "", {5, 227, 624, 88}, false);

  Init(OpeningBox, "OpeningBox", "", {105, 130, 577, 343});
  InitLabel(Label6, "Label6", "OpeningBox", {132, 24, 313, 41},
            "Utility to Upload unit Firmware into Flash memory, via a serial port", C, true);
  InitLabel(Label13, "Label13", "OpeningBox", {148, 88, 281, 33},
            "Attach the Unit Remote Control Port to the Computer Serial Port", C, true);
  InitLabel(Label3, "Label3", "OpeningBox", {158, 141, 119, 18}, "Select Com Port:", Align::Right);
  Init(CommPortBox, "CommPortBox", "OpeningBox", {288, 137, 49, 24});
  CommPortBox.items = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  // Nothing is selected yet: item_index stays -1, and the control's own name stands as text until
  // a selection or an edit replaces it.
  CommPortBox.text = "CommPortBox";
  InitLabel(Label7, "Label7", "OpeningBox", {156, 182, 265, 27}, "Select type of Upload", C, true);
  Init(GroupBox1, "GroupBox1", "OpeningBox", {304, 208, 265, 129});
  InitLabel(Label9, "Label9", "GroupBox1", {7, 17, 103, 16}, "Baud Rate:", Align::Right);
  Init(BaudRateBox, "BaudRateBox", "GroupBox1", {120, 14, 73, 24});
  BaudRateBox.items = {"38400", "57600"};
  BaudRateBox.text = "BaudRateBox";
  BaudRateBox.drop_down_count = 6;
  InitLabel(Label22, "Label22", "GroupBox1", {16, 47, 233, 33},
            "Leave at 38400 baud, unless instructed by Tarvine", C);
  InitButton(Btn2Upload, "Btn2Upload", "GroupBox1", {56, 88, 153, 33}, "&Software Upload", true);
  Init(GroupBox3, "GroupBox3", "OpeningBox", {8, 208, 289, 129});
  InitLabel(Label21, "Label21", "GroupBox3", {9, 24, 271, 57},
            "DO NOT CARRY OUT THIS PROCEDURE UNLESS SPECIFICALLY INSTRUCTED BY TARVINE", C);
  Label21.font.color = kRed;
  Label21.font.height_px = 12;
  InitButton(BtnBoot, "BtnBoot", "GroupBox3", {44, 88, 201, 33}, "Factory Bootstrap Upload", true);
  InitButton(BtnCable, "BtnCable", "OpeningBox", {464, 88, 97, 33}, "Cable Detail", false);
  // The memo covers the port box and the labels beside it, so it starts hidden; BtnCable, at left
  // 464, stays clear of its right edge at 441.
  Init(MemoCable, "MemoCable", "OpeningBox", {128, 15, 313, 191}, false);

  // MainBox, OpeningBox and FactoryBox share the same part of the window. Only OpeningBox starts
  // visible.
  Init(MainBox, "MainBox", "", {165, 144, 453, 321}, false);
  InitLabel(Label12, "Label12", "MainBox", {36, 24, 365, 16}, "Port open", C);
  InitLabel(Label8, "Label8", "MainBox", {3, 48, 447, 16}, "Label8", C);
  // The button lies inside the area that RunBox takes up, and both start hidden.
  InitButton(BtnChooseFile, "BtnChooseFile", "MainBox", {144, 128, 153, 33}, "Choose File", true, false);
  InitLabel(Label14, "Label14", "MainBox", {52, 256, 357, 37}, "Checking comms", C, true);
  Init(RunBox, "RunBox", "MainBox", {7, 68, 440, 225}, false);
  InitLabel(Label15, "Label15", "RunBox", {11, 28, 417, 21}, "filename", C);
  InitLabel(Label4, "Label4", "RunBox", {8, 65, 425, 24}, "time", C);
  InitLabel(Label2, "Label2", "RunBox", {12, 105, 417, 32}, "block no", C, true);
  InitButton(BtnStartRun, "BtnStartRun", "RunBox", {156, 132, 129, 33}, "Start &Upload", true);
  // The gauge overlaps BtnStartRun, so only the button is visible at first.
  Init(Gauge, "Gauge", "RunBox", {104, 140, 233, 33}, false);
  InitLabel(Label10, "Label10", "RunBox", {8, 185, 425, 37}, "DO NOT INTERRUPT UPLOAD", C);
  Label10.visible = false;

  Init(FactoryBox, "FactoryBox", "", {128, 130, 529, 343}, false);
  FactoryBox.caption = "Factory Bootstrap Upload";
  InitLabel(Label19, "Label19", "FactoryBox", {82, 24, 365, 16}, "Port open", C);
  InitLabel(Label18, "Label18", "FactoryBox", {76, 50, 201, 17}, "Factory Upload History:");
  Init(FUpHist, "FUpHist", "FactoryBox", {76, 70, 377, 115});
  FUpHist.vertical_scroll_bar = true;
  InitLabel(Label1, "Label1", "FactoryBox", {20, 191, 489, 41}, "Port open", C, true);
  InitLabel(LblConvJP3, "LblConvJP3", "FactoryBox", {12, 234, 505, 16},
            "(If you want to force RS232, attach a jumper to JP3)", C);
  LblConvJP3.visible = false;
  InitLabel(Label16, "Label16", "FactoryBox", {12, 265, 505, 16}, "Port open", C);
  InitButton(BtnGoOn, "BtnGoOn", "FactoryBox", {200, 296, 129, 32}, "&Proceed", true, false);

  // The two last arguments are the glyph and the visibility, in that order.
  InitButton(BtnRepeatUpload, "BtnRepeatUpload", "", {624, 55, 121, 33}, "&Repeat Upload", true, false);
  InitButton(BtnBackToStart, "BtnBackToStart", "", {616, 96, 137, 33}, "&Go Back to Start", true, false);
  InitButton(BtnCaptureFile, "BtnCaptureFile", "", {83, 482, 153, 33}, "&Enable Capture File", false);
  InitLabel(Label11, "Label11", "", {243, 491, 212, 17}, "Disabled");
  InitButton(BtnHelp, "BtnHelp", "", {528, 482, 89, 33}, "&Help", true);
  InitButton(BtnClose, "BtnClose", "", {622, 482, 89, 33}, "&Close", true);
  Init(GroupBox2, "GroupBox2", "", {83, 518, 628, 53});
  InitLabel(Title1, "Title1", "GroupBox2", {7, 13, 615, 16},
            "Tarvine Ltd, Unit 4, Riverside Business Park, Tarvin, Cheshire CH3 8XX, England", C);
  InitLabel(Title2, "Title2", "GroupBox2", {76, 32, 476, 16},
            "Tel: +44 1829 000000   Fax: +44 1829 000001   Doc: TVU-UPL-01   Version 3.0", C);
}

// The pointers lead into this object, so they hold only while it lives, and a copy needs a list of
// its own. A new label has to be added here to reach callers that go by this list.
std::vector<TLabel*> Form1Controls::Labels() {
  return {&Label5, &Label6, &Label13, &Label3, &Label7, &Label9, &Label22, &Label21, &Label12, &Label8,
          &Label14, &Label15, &Label4, &Label2, &Label10, &Label19, &Label18, &Label1, &LblConvJP3,
          &Label16, &Label11, &Title1, &Title2};
}

std::vector<TButton*> Form1Controls::Buttons() {
  return {&Btn2Upload, &BtnBoot, &BtnCable, &BtnChooseFile, &BtnStartRun, &BtnGoOn,
          &BtnRepeatUpload, &BtnBackToStart, &BtnCaptureFile, &BtnHelp, &BtnClose};
}

// A box comes before the boxes inside it, such as MainBox before RunBox.
std::vector<TGroupBox*> Form1Controls::GroupBoxes() {
  return {&OpeningBox, &GroupBox1, &GroupBox3, &MainBox, &RunBox, &FactoryBox, &GroupBox2};
}

}  // namespace tvu
