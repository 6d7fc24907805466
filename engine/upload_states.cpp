// The main software upload: handshake, erase, the block dialogue, the closing words, the
// reboot wait and the checksum queries, completion. The factory run joins at 44 and leaves at 75.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/states.h"
#include "engine/conversion_steps.h"
#include "link/blocks.h"
#include "link/commands.h"

namespace tvu {
namespace {

void SendU(RunContext& c) {
  c.Serial1.SendString("U");
  c.CaptureWrite("U", "[out]");
  ++c.v.TryCount;
}

void State44(RunContext& c) {
  SendU(c);
  c.v.RunState = 45;
}

void State45(RunContext& c) {
  c.v.WaitingFor = "waiting for response";
  if (c.v.RxText.contains("READY")) {
    c.ui.Label10.visible = true;
    c.v.RunState = 54;
    return;
  }
  SendU(c);
  if (c.v.TryCount > 250) c.v.RunState = 99;
}

void State54(RunContext& c) {
  c.v.BlockNumber = 0;
  c.ui.FUpHist.Add("Got U,READY handshake");
  c.ui.FUpHist.Add("Sending GO");
  c.ui.Label2.caption = "Got READY, sending GO...";
  SendCommand(c, "", "GO", false);
  c.v.ReplyTimeoutTicks = 1000;
}

// A line on the run panel. The factory run shares these states but shows the factory panel,
// so there the line goes into the history too: a failure must not end unseen.
void Report(RunContext& c, const std::string& text) {
  c.ui.Label2.caption = text;
  if (!c.v.MainUpload) c.ui.FUpHist.Add(text);
}

void Unexpected(RunContext& c) {
  Report(c, "unexpected response: " + c.v.LastReply.str());
  c.v.RunState = 0;
}

void State55(RunContext& c) {
  c.v.WaitingFor = "waiting for Erasing message";
  c.v.LastReply = AwaitReply(c, "ERASING", 99, 56);
}

void State56(RunContext& c) {
  if (c.v.LastReply.contains("ERASING")) {
    c.ui.FUpHist.Add("Erasing...");
    c.ui.Label2.caption = "Erasing...";
    c.v.ReplyWaitTicks = 0;
    c.v.RunState = 57;
  } else {
    Unexpected(c);
  }
}

void State57(RunContext& c) {
  c.v.WaitingFor = "waiting for Erase Complete/Timeout";
  c.v.LastReply = AwaitReply(c, "ERASE", 99, 58);
}

void State58(RunContext& c) {
  if (c.v.LastReply.contains("ERASE ERROR")) {
    c.ui.FUpHist.Add(c.v.LastReply);
    c.ui.Label2.caption = c.v.LastReply;
    c.v.ReplyWaitTicks = 0;
    c.v.RunState = 59;
  } else if (c.v.LastReply.contains("COMPLETE")) {
    c.ui.FUpHist.Add("Erase complete");
    c.ui.Label2.caption = "Erase complete...";
    c.v.RunState = 66;
  } else {
    Unexpected(c);
  }
}

void State59(RunContext& c) {
  c.v.WaitingFor = "waiting for Error Block";
  c.v.LastReply = AwaitReply(c, "BLOCK", 99, 60);
  c.CaptureWrite(c.v.LastReply, "[in]");
}

void State60(RunContext& c) {
  c.ui.FUpHist.Add(c.v.LastReply);
  c.ui.Label2.caption = c.v.LastReply;
  c.v.ReplyWaitTicks = 0;
  c.v.RunState = 57;
}

void State66(RunContext& c) {
  c.v.BlockFile.Seek(0);
  c.ui.Gauge.max_value = c.v.BlockTotal;
  c.ui.Gauge.visible = true;
  c.v.ReplyWaitTicks = 0;
  c.ui.FUpHist.Add("Sending FlashCode...");
  c.ui.FUpHist.Add("Sending Lines...");
  c.v.RunState = 67;
}

// Sends the current block again. Before the first block has gone out there is no current block
// (the request for it was lost or garbled): the unit is waiting for the first one, or, with an
// empty block file, for the closing words.
void SendAgain(RunContext& c) {
  if (c.v.BlockNumber > 0) {
    WriteBlock(c);
  } else if (c.v.BlockTotal > 0) {
    SendNextBlock(c);
  } else {
    c.v.RunState = 73;
  }
}

void State67(RunContext& c) {
  RunVars& v = c.v;
  v.WaitingFor = "waiting for SEND BLOCK message";
  v.LastReply = AwaitReply(c, "LO", 999, 68);
  if (v.RunState != 68) return;  // nothing yet (67) or a time-out (999)
  if (v.LastReply.contains("RESEND")) {
    SendAgain(c);
    v.ReplyWaitTicks = 0;
    if (v.RunState == 68) v.RunState = 67;
  } else if (v.LastReply.contains("SEND")) {
    if (v.BlockNumber == v.BlockTotal) {
      v.RunState = 73;
    } else {
      SendNextBlock(c);
      v.ReplyWaitTicks = 0;
      v.RunState = 67;
    }
  } else if (v.LastReply.contains("FAILED")) {
    Report(c, "Upload failed");
    c.ui.Label4.caption.clear();
    if (c.capture.On()) c.capture.CloseCapture();
    v.RunState = 83;
  } else {
    v.RunState = 999;
  }
}

void State999(RunContext& c) {
  c.v.RxText.clear();
  c.CaptureWrite("resend", "[out]");
  c.v.RunState = 67;
  SendAgain(c);
  c.v.ReplyWaitTicks = 0;
}

void State73(RunContext& c) {
  SendCommand(c, "", "UPLOAD DONE", false);
  c.ui.Label15.caption = "Upload done...";
}

void State74(RunContext& c) {
  c.v.WaitingFor = "waiting for Thank You";
  c.v.LastReply = AwaitReply(c, "THANK YOU", 99, 75);
}

void State75(RunContext& c) {
  RunVars& v = c.v;
  if (!v.MainUpload) {
    v.RunState = 599;
    return;
  }
  c.ui.Label2.caption.clear();
  c.ui.Gauge.visible = false;
  ReadFileChecksum(c);
  c.ui.Label15.caption = "Software Upload complete";
  v.BlockFile.Close();
  if (v.BlockTotal < 2000) {
    v.HelpTopic = 5;
    v.RunState = 82;
    return;
  }
  c.ui.Label4.caption = "Unit re-booting, wait ...";
  v.HelpTopic = 5;
  v.RunState = 76;
  v.RebootTicks = 0;
  c.Serial1.SetBaudrate(9600);
}

void State76(RunContext& c) {
  ++c.v.RebootTicks;
  if (c.v.RebootTicks >= 90) {
    c.v.ReplyTimeoutTicks = 100;
    c.ui.Label4.caption = "Querying unit memory checksum ...";
    c.v.RunState = 77;
    c.v.TryCount = 0;
  }
}

void State77(RunContext& c) {
  SendCommand(c, "0000", "SWR?", true);
  ++c.v.TryCount;
}

void State78(RunContext& c) {
  c.v.WaitingFor = "waiting for SWR=";
  c.v.LastReply = AwaitReplyLF(c, "SWR=", 77, 79);
  if (c.v.RunState == 77 && c.v.TryCount == 20) c.v.RunState = 99;
}

void State79(RunContext& c) {
  SendCommand(c, "0000", "FCS?", true);
  c.v.ReplyTimeoutTicks = 200;
}

void State80(RunContext& c) {
  c.v.WaitingFor = "waiting for FCS";
  c.v.LastReply = AwaitReplyLF(c, "FCS", 99, 81);
}

void State81(RunContext& c) {
  RunVars& v = c.v;
  const std::string& reply = v.LastReply.str();
  const std::size_t found = reply.find("Main");
  const std::size_t p = found == std::string::npos ? 0 : found + 1;  // 1-based, 0 when absent
  // The four characters from position p + 5 (1-based), i.e. just behind "Main:".
  const std::size_t from = p + 4;
  v.UnitChecksum = from < reply.size() ? reply.substr(from, 4) : std::string();
  c.ui.Label12.caption = "Unit memory checksum: " + v.UnitChecksum.str();
  c.ui.Label8.caption = "Upload file checksum: " + v.FileChecksum.str();
  c.ui.Label8.font.color = kBlack;
  if (v.UnitChecksum == v.FileChecksum) {
    c.ui.Label15.caption = "Checksums match, Upload successful";
    c.ui.Label15.font.color = kGreen;
  } else {
    c.ui.Label15.caption = "Checksums different, Upload failed";
    c.ui.Label15.font.color = kRed;
  }
  v.RunState = 82;
}

// Elapsed time as whole minutes (hours included, at least two digits) ":" seconds.
std::string UploadTime(double start, double now) {
  if (!(now > start)) return "unavailable";
  const long secs = static_cast<long>(std::floor((now - start) * 86400.0 + 1e-7));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld", secs / 60, secs % 60);
  return buf;
}

void State82(RunContext& c) {
  c.ui.BtnBackToStart.visible = true;
  c.ui.BtnRepeatUpload.visible = true;
  c.ui.Label10.font.size_pt = 12;
  c.ui.Label10.font.color = kBlue;
  c.ui.Label10.caption = "Program complete. <Go back to Start> or <Close>";
  c.ui.Label4.caption = "Upload time was " + UploadTime(c.v.StartTime, c.clock.TimeOfDay()) + " minutes";
  c.ui.Label4.font.color = kBlack;
  c.v.RunState = 0;
}

void State83(RunContext& c) {
  c.ui.Label15.caption = "Software upload halted";
  if (!c.v.MainUpload) c.ui.FUpHist.Add("Software upload halted");
  c.ui.Label10.font.size_pt = 12;
  c.ui.Label10.font.color = kBlue;
  c.ui.Label10.caption = "Click on <Close> button";
  // As after a time-out, a factory run is not repeated from here: its block file belongs to the
  // bootstrap that has to be done again.
  c.ui.BtnRepeatUpload.visible = c.v.MainUpload;
  c.ui.BtnBackToStart.visible = true;
  c.v.RunState = 0;
}

}  // namespace

bool PerformUploadState(RunContext& c, std::int16_t state) {
  switch (state) {
    case 44: State44(c); return true;
    case 45: State45(c); return true;
    case 54: State54(c); return true;
    case 55: State55(c); return true;
    case 56: State56(c); return true;
    case 57: State57(c); return true;
    case 58: State58(c); return true;
    case 59: State59(c); return true;
    case 60: State60(c); return true;
    case 66: State66(c); return true;
    case 67: State67(c); return true;
    case 73: State73(c); return true;
    case 74: State74(c); return true;
    case 75: State75(c); return true;
    case 76: State76(c); return true;
    case 77: State77(c); return true;
    case 78: State78(c); return true;
    case 79: State79(c); return true;
    case 80: State80(c); return true;
    case 81: State81(c); return true;
    case 82: State82(c); return true;
    case 83: State83(c); return true;
    case 999: State999(c); return true;
    default: return false;
  }
}

}  // namespace tvu
