#pragma once
// The main window's controls as models, with the names, texts, colours, sizes and initial
// visibility of the window's design. The Qt view lays them out; the engine only sets properties.
#include <string>
#include <vector>

#include "ui/controls.h"

namespace tvu {

struct Form1Controls {
  Form1Controls();

  std::string Caption;   // window caption; the edition text is appended at start-up
  bool Maximized = false;
  std::string ActiveControl = "BtnStartRun";

  TLabel Label5;
  TPicture Image1;
  // The unit images and the cable text are filled in by the window from the built-in data.
  TMemo MemoBoot, MemoFlshCode, MemoConvFlash;

  TGroupBox OpeningBox;
  TLabel Label6, Label13, Label3;
  TComboBox CommPortBox;
  TLabel Label7;
  TGroupBox GroupBox1;
  TLabel Label9;
  TComboBox BaudRateBox;
  TLabel Label22;
  TButton Btn2Upload;
  TGroupBox GroupBox3;
  TLabel Label21;
  TButton BtnBoot;
  TButton BtnCable;
  TMemo MemoCable;

  TGroupBox MainBox;
  TLabel Label12, Label8;
  TButton BtnChooseFile;
  TLabel Label14;
  TGroupBox RunBox;
  TLabel Label15, Label4, Label2;
  TButton BtnStartRun;
  TGauge Gauge;
  TLabel Label10;

  TGroupBox FactoryBox;
  TLabel Label19, Label18;
  TMemo FUpHist;
  TLabel Label1, LblConvJP3, Label16;
  TButton BtnGoOn;

  TButton BtnRepeatUpload, BtnBackToStart;
  TButton BtnCaptureFile;
  TLabel Label11;
  TButton BtnHelp, BtnClose;
  TGroupBox GroupBox2;
  TLabel Title1, Title2;

  // Every label, for front ends that render them all.
  std::vector<TLabel*> Labels();
  std::vector<TButton*> Buttons();
  std::vector<TGroupBox*> GroupBoxes();
};

}  // namespace tvu
