/*
 * Drives CaptureLog against a real file in a temporary directory, with a clock moved by hand, so
 * that whole file contents can be compared to the byte. A line's path is followed from
 * CaptureWrite through cutting, annotation, repeat check and time stamp to the output buffer and
 * then the disk. The fixture's Capture helper wraps a block of writes between switching on and
 * off; tests of flushing and of failures call ToggleCapture themselves, because they must look at
 * the file or the state in between. A table at the end checks AnnotateText with no log involved.
 */
#include "capture/capture_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/file_error.h"

namespace tvu {
namespace {

namespace fs = std::filesystem;

// A fresh directory for one test, removed afterwards; its path ends in '/' like DataDir.
class CaptureLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "tvu-capture-XXXXXX").string();
    // mkdtemp replaces the X's inside the buffer it is given, so templ holds the real name only
    // after this call and root_ and dir_ are taken from it afterwards.
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
    dir_ = templ + "/";
    clock_.Set(0.5);  // 12:00:00
  }
  void TearDown() override {
    // With an error code remove_all reports a failure instead of throwing, so a failed cleanup
    // does not fail the test.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::string LogPath() const { return dir_ + "Capture.txt"; }
  // Reads through a stream of its own, so while capture is on it shows only what the log has
  // already flushed. The flush tests rely on this.
  std::string ReadLog() const {
    std::ifstream in(LogPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Replaces the whole file, so it is for use before capture is switched on.
  void WriteLog(const std::string& content) const {
    std::ofstream(LogPath(), std::ios::binary) << content;
  }
  // The log's writes go to /dev/full (every write fails with ENOSPC), its name staying LogPath().
  void WriteToFullDevice() {
    log_.open_file = [](const std::string&) { return std::fopen("/dev/full", "ab"); };
  }
  // Switches capture on, runs `body`, switches it off and returns the whole file.
  template <typename Body>
  std::string Capture(Body body) {
    log_.ToggleCapture(dir_);
    EXPECT_TRUE(log_.On());
    body();
    log_.ToggleCapture(dir_);
    EXPECT_FALSE(log_.On());
    return ReadLog();
  }

  std::string root_;
  std::string dir_;
  ManualClock clock_;
  // Declared after clock_, because members are built in declaration order and destroyed in
  // reverse: the clock the log reads from then outlives it.
  CaptureLog log_{clock_};
};

TEST_F(CaptureLogTest, RecordLineIsTimeThenTagAndTextWithCrLf) {
  const std::string content = Capture([&] {
    log_.CaptureWrite("5", "[pn]");
    // 61 seconds move both the minute and the second, from 12:00:00 to 12:01:01.
    clock_.AdvanceSeconds(61);
    log_.CaptureWrite("U", "[out]");
  });
  EXPECT_EQ(content, "[start]\r\n12:00:00[pn]5\r\n12:01:01[out]U\r\n");
  EXPECT_EQ(log_.path(), LogPath());
  EXPECT_EQ(log_.LastCaptureText().str(), "[out]U");
}

TEST_F(CaptureLogTest, SwitchingOnAppendsToAnExistingLog) {
  WriteLog("earlier run\r\n");
  const std::string content = Capture([&] { log_.CaptureWrite("6", "[pn]"); });
  EXPECT_EQ(content, "earlier run\r\n[start]\r\n12:00:00[pn]6\r\n");
}

TEST_F(CaptureLogTest, OnlyARepeatOfTheImmediatelyPrecedingLineIsDropped) {
  const std::string content = Capture([&] {
    log_.CaptureWrite("44", "[pn]");
    log_.CaptureWrite("44", "[pn]");
    log_.CaptureWrite("U", "[out]");
    log_.CaptureWrite("44", "[pn]");
  });
  EXPECT_EQ(content, "[start]\r\n12:00:00[pn]44\r\n12:00:00[out]U\r\n12:00:00[pn]44\r\n");
}

TEST_F(CaptureLogTest, RepeatCheckIsOnTheAnnotatedTextNotOnTheTime) {
  const std::string content = Capture([&] {
    log_.CaptureWrite("44", "[pn]");
    clock_.AdvanceSeconds(5);
    log_.CaptureWrite("44", "[pn]");
    // Same annotated text from a different split of tag and text.
    log_.CaptureWrite("n]44", "[p");
  });
  EXPECT_EQ(content, "[start]\r\n12:00:00[pn]44\r\n");
}

TEST_F(CaptureLogTest, LastLineIsRememberedAcrossSwitchingOffAndOn) {
  Capture([&] { log_.CaptureWrite("0", "[pn]"); });
  // The second run adds only its "[start]": that marker does not count as the preceding line, so
  // "[pn]0" is still a repeat.
  const std::string content = Capture([&] { log_.CaptureWrite("0", "[pn]"); });
  EXPECT_EQ(content, "[start]\r\n12:00:00[pn]0\r\n[start]\r\n");
}

TEST_F(CaptureLogTest, EmptyTagAndTextWriteNothing) {
  const std::string content = Capture([&] {
    log_.CaptureWrite("1", "[pn]");
    log_.CaptureWrite("", "");
  });
  EXPECT_EQ(content, "[start]\r\n12:00:00[pn]1\r\n");
  EXPECT_EQ(log_.LastCaptureText().str(), "[pn]1");
}

TEST_F(CaptureLogTest, WithCaptureOffNothingIsTouched) {
  log_.CaptureWrite("5", "[pn]");
  EXPECT_FALSE(fs::exists(LogPath()));
  EXPECT_TRUE(log_.LastCaptureText().empty());

  const std::string before = Capture([&] { log_.CaptureWrite("5", "[pn]"); });
  log_.CaptureWrite("6", "[pn]");
  EXPECT_EQ(ReadLog(), before);
  EXPECT_EQ(log_.LastCaptureText().str(), "[pn]5");
}

TEST_F(CaptureLogTest, CloseCaptureFlushesEveryLine) {
  log_.ToggleCapture(dir_);
  for (int i = 0; i < 2000; ++i) log_.CaptureWrite(std::to_string(i), "[pn]");
  log_.CloseCapture();
  EXPECT_FALSE(log_.On());
  const std::string content = ReadLog();
  // "[start]" with CR LF is 9 bytes. A record has 8 for the time, 4 for "[pn]" and 2 for CR LF, 14
  // in all, plus its digits: 10 numbers of one digit, 90 of two, 900 of three and 1000 of four.
  // The numbers all differ, so none is dropped as a repeat.
  EXPECT_EQ(content.size(), 9u + 2000u * 14u + (10 + 90 * 2 + 900 * 3 + 1000 * 4));
  EXPECT_EQ(content.substr(content.size() - 18), "12:00:00[pn]1999\r\n");
}

// What another reader of the file (an operator's `tail -f`) sees while capture is on.
TEST_F(CaptureLogTest, LinesReachTheFileWithinASecond) {
  log_.ToggleCapture(dir_);
  log_.CaptureWrite("resend", "[out]");
  clock_.AdvanceSeconds(0.9);
  log_.FlushIfDue();
  EXPECT_EQ(ReadLog().find("resend"), std::string::npos) << "lines are not flushed one by one";
  clock_.AdvanceSeconds(0.1);
  log_.FlushIfDue();
  EXPECT_EQ(ReadLog(), "[start]\r\n12:00:00[out]resend\r\n");

  // A line written a second after the last flush goes out with its own write.
  clock_.AdvanceSeconds(0.5);
  log_.CaptureWrite("resend again", "[out]");
  EXPECT_EQ(ReadLog().find("resend again"), std::string::npos);
  // The last flush was at 1.0 s. The write at 1.5 s is only 0.5 s later and stays in the buffer;
  // the one at 2.1 s is 1.1 s later and takes the waiting line out with it.
  clock_.AdvanceSeconds(0.6);
  log_.CaptureWrite("67", "[pn]");
  EXPECT_NE(ReadLog().find("[pn]67\r\n"), std::string::npos);
  log_.CloseCapture();
}

TEST_F(CaptureLogTest, FlushAfterMidnightIsNotPutOff) {
  // The clock's value is a fraction of a day, so it falls from almost 1 to almost 0 at midnight.
  // Only 0.7 s really pass here, but the plain difference is about -86399 s. A clock that has gone
  // back must count as due, or the line would wait nearly a day.
  clock_.Set(1.0 - 0.5 / 86400.0);  // 23:59:59.5
  log_.ToggleCapture(dir_);
  log_.CaptureWrite("U", "[out]");
  clock_.Set(0.2 / 86400.0);  // 00:00:00.2
  log_.FlushIfDue();
  EXPECT_NE(ReadLog().find("[out]U"), std::string::npos);
  log_.CloseCapture();
}

TEST_F(CaptureLogTest, FailingFlushIsReportedOnceAndSwitchesCaptureOff) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteToFullDevice();
  std::vector<std::string> reports;
  log_.on_write_error = [&](const std::string& m) { reports.push_back(m); };
  log_.ToggleCapture(dir_);
  log_.CaptureWrite("U", "[out]");
  // The write itself went into the buffer, so capture is still on; the failure belongs to the
  // flush a second later.
  ASSERT_TRUE(log_.On());
  clock_.AdvanceSeconds(1);
  log_.FlushIfDue();
  EXPECT_FALSE(log_.On());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(LogPath()), std::string::npos) << reports[0];
  log_.FlushIfDue();
  EXPECT_EQ(reports.size(), 1u);
}

// A port waiting for a unit: after the first pass only the count of passes is written, until
// something comes from the line, which is logged with what follows it.
TEST_F(CaptureLogTest, HeldWaitingPassesAreCountedUntilTheLineAnswers) {
  const std::string content = Capture([&] {
    log_.CaptureWrite("U", "[out]");
    log_.CountWaitingPasses(1);
    log_.HoldWaiting();
    for (int pass = 2; pass <= 3; ++pass) {
      // "45" and "U" alternate, so neither repeats the line just before it and the repeat check
      // alone would let all 200 writes of a pass through. It is the hold that keeps them out.
      for (int i = 0; i < 100; ++i) {
        log_.CaptureWrite("45", "[pn]");
        log_.CaptureWrite("U", "[out]");
      }
      log_.CountWaitingPasses(pass);
      log_.HoldWaiting();
    }
    // Still held, as it is output and not an answer; the "[in]" line after it ends the hold and is
    // itself logged.
    log_.CaptureWrite("U", "[out]");
    log_.CaptureWrite("READY\r", "[in]");
    log_.CaptureWrite("54", "[pn]");
  });
  EXPECT_EQ(content,
            "[start]\r\n12:00:00[out]U\r\n"
            "12:00:00[wait]no unit answered; handshake passes so far: 1\r\n"
            "12:00:00[wait]no unit answered; handshake passes so far: 2 (the repeats are not logged)\r\n"
            "12:00:00[wait]no unit answered; handshake passes so far: 3 (the repeats are not logged)\r\n"
            "12:00:00[in]READY[cr]\r\n12:00:00[pn]54\r\n");
  EXPECT_FALSE(log_.holding());
}

TEST_F(CaptureLogTest, BytesAreWrittenAsHeld) {
  // The length is given because the text contains a zero byte, at which a plain C string would
  // end.
  const std::string text("\x06\x00\x7f\x80\xff\t\x1b", 7);
  const std::string content = Capture([&] { log_.CaptureWrite(text, "[in]"); });
  EXPECT_EQ(content, "[start]\r\n12:00:00[in]" + text + "\r\n");
}

TEST_F(CaptureLogTest, FifthLineFeedStaysRawAndBreaksTheRecord) {
  const std::string content = Capture([&] { log_.CaptureWrite("a\nb\nc\nd\ne\nf", "[in]"); });
  EXPECT_EQ(content, "[start]\r\n12:00:00[in]a[lf]b[lf]c[lf]d[lf]e\nf\r\n");
}

TEST_F(CaptureLogTest, FactoryModeAnswerReplacesTheWholeRecordTagIncluded) {
  const std::string content = Capture([&] {
    log_.CaptureWrite(">0000/FAC=E \r\n", "[in]");
    log_.CaptureWrite(">0000/FAC=D \r\n", "[in]");
    log_.CaptureWrite(">0000/FAC=1\r\n", "[in]");
  });
  EXPECT_EQ(content,
            "[start]\r\n12:00:00 Factory mode enabled\r\n12:00:00 Factory mode disabled\r\n"
            "12:00:00 Factory mode message accepted\r\n");
}

// No line of the file is longer than 255 characters before its CR LF, however the markers and
// the time text push it.
TEST_F(CaptureLogTest, NoLineExceeds255Characters) {
  // The cases go over the limit at different steps. 4 + 251 is exactly 255 until the time adds 8;
  // 4 + 4 + 246 is 254 until four "[cr]" markers add 12; others are too long from the start, one
  // by its tag alone.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[in]", std::string(300, 'x')},
      {"[in]", std::string(251, 'y')},
      {"[in]", std::string(4, '\r') + std::string(246, 'z')},
      {"[B0-128]", std::string(128, '0') + std::string(128, '1')},
      {std::string(260, 't'), "text"},
      {"[in]", std::string(6, '\n') + std::string(245, 'w')},
  };
  const std::string content = Capture([&] {
    for (const auto& [tag, text] : cases) log_.CaptureWrite(text, tag);
  });
  std::size_t start = 0;
  int lines = 0;
  while (start < content.size()) {
    const auto end = content.find("\r\n", start);
    // Has to stop the test: npos + 2 wraps round to 1, and the loop would scan the same text
    // again.
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start, 255u) << "line " << lines;
    start = end + 2;
    ++lines;
  }
  // "[start]" and six records (a raw line feed does not end a CR LF line).
  EXPECT_EQ(lines, 7);
}

TEST_F(CaptureLogTest, LongTagAndTextAreCutBeforeAnnotationAndAfterTheTime) {
  // Tag + text is cut at 255 first: the CR at position 256 never reaches the file.
  const std::string text = std::string(251, 'a') + "\rb";
  const std::string content = Capture([&] { log_.CaptureWrite(text, "[in]"); });
  EXPECT_EQ(content, "[start]\r\n12:00:00[in]" + std::string(243, 'a') + "\r\n");
  EXPECT_EQ(log_.LastCaptureText().str(), "[in]" + std::string(251, 'a'));
}

TEST_F(CaptureLogTest, LogThatCannotBeCreatedThrowsAndCaptureStaysOff) {
  const std::string missing = dir_ + "no-such-dir/";
  EXPECT_THROW(log_.ToggleCapture(missing), FileError);
  EXPECT_FALSE(log_.On());
  log_.CaptureWrite("5", "[pn]");
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(log_.LastCaptureText().empty());
}

TEST_F(CaptureLogTest, FailingWriteIsReportedOnceAndSwitchesCaptureOff) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteToFullDevice();
  std::vector<std::string> reports;
  log_.on_write_error = [&](const std::string& m) { reports.push_back(m); };
  log_.ToggleCapture(dir_);
  ASSERT_TRUE(log_.On());

  // The lines go through the output buffer; the failure shows once it has to be emptied.
  int written = 0;
  std::string last_before_failure;
  // The clock stands still, so no flush falls due and only a full buffer can bring out the error.
  // The number at the end makes each line differ from the last, which keeps the repeat check from
  // dropping it. The bound ends the loop if no failure ever comes.
  for (; written < 10000 && log_.On(); ++written) {
    // Taken before each write, so when the loop ends it holds the text from before the write that
    // failed.
    last_before_failure = log_.LastCaptureText();
    EXPECT_NO_THROW(log_.CaptureWrite(std::string(200, 'x') + std::to_string(written), "[in]"));
  }
  EXPECT_FALSE(log_.On());
  EXPECT_LT(written, 10000);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(LogPath()), std::string::npos) << reports[0];
  // The line that failed is not taken as written.
  EXPECT_EQ(log_.LastCaptureText().str(), last_before_failure);

  // Capture is off: later writes neither report nor throw.
  EXPECT_NO_THROW(log_.CaptureWrite("7", "[pn]"));
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(CaptureLogTest, FailureAtSwitchingOffThrowsAndLeavesCaptureOff) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteToFullDevice();
  log_.ToggleCapture(dir_);
  log_.CaptureWrite("5", "[pn]");
  // The short line is still in the buffer, so closing is the first real write. Here the caller
  // gets an exception, whereas a failure during CaptureWrite or FlushIfDue goes to on_write_error.
  EXPECT_THROW(log_.ToggleCapture(dir_), FileError);
  EXPECT_FALSE(log_.On());
}

// AnnotateText on its own.
struct AnnotateCase {
  std::string in;
  std::string out;
};

class AnnotateTextTest : public ::testing::TestWithParam<AnnotateCase> {};

TEST_P(AnnotateTextTest, MarksAndReplaces) {
  EXPECT_EQ(AnnotateText(GetParam().in).str(), GetParam().out);
}

// Line feeds and carriage returns are counted apart: the first four LF and the first six CR get
// markers, later ones stay raw. For the factory answers the space after the letter matters: "FAC=E
// " means enabled, "FAC=E\r" is merely accepted. Enabled is tried before disabled, wherever each
// stands in the text, and "FAC" without "=" changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnnotateTextTest,
    ::testing::Values(
        AnnotateCase{"", ""},
        AnnotateCase{"READY\r\n", "READY[cr][lf]"},
        AnnotateCase{"\n\n\n\n\n", "[lf][lf][lf][lf]\n"},
        AnnotateCase{"\r\r\r\r\r\r\r", "[cr][cr][cr][cr][cr][cr]\r"},
        AnnotateCase{"1\n2\r3\n4\r", "1[lf]2[cr]3[lf]4[cr]"},
        AnnotateCase{std::string("\x01\x7f\xfe", 3), std::string("\x01\x7f\xfe", 3)},
        // Each insertion keeps the text within 255: what is pushed past the end is lost.
        AnnotateCase{std::string(253, 'a') + "\nb", std::string(253, 'a') + "[l"},
        AnnotateCase{"\n" + std::string(254, 'c'), "[lf]" + std::string(251, 'c')},
        AnnotateCase{std::string(300, 'd'), std::string(255, 'd')},
        // The factory-mode answers: an ordered choice, the first match wins.
        AnnotateCase{"[in]>0000/FAC=E \r", " Factory mode enabled"},
        AnnotateCase{"[in]>0000/FAC=D \r", " Factory mode disabled"},
        AnnotateCase{"[in]FAC=D FAC=E ", " Factory mode enabled"},
        AnnotateCase{"[in]>0000/FAC=E\r", " Factory mode message accepted"},
        AnnotateCase{"[out]<0000/FAC=?\r", " Factory mode message accepted"},
        AnnotateCase{"[in]FAC", "[in]FAC"}));

}  // namespace
}  // namespace tvu
