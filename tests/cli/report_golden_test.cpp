// The report's three forms over generated record files, byte for byte against the outputs kept in
// tests/cli/data/report_golden: every kind of field and line a record file holds (two stations
// with a COM3 each and clocks an hour apart, files out of time order, numbers as integers,
// fractions and out of range, times with and without offset, lines that are no records, keys
// given twice, nested values). A change of the reading or the figures that moves one byte of
// any output shows here. TVU_UPDATE_GOLDEN=1 writes the kept outputs anew.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/report/report_output.h"
#include "report/report_figures.h"
#include "report/record_files.h"
#include "report/report_records.h"

namespace tvu::report {
namespace {

// The same numbers on every machine (the library's distributions are not).
class Numbers {
 public:
  explicit Numbers(std::uint32_t seed) : state_(seed) {}
  std::uint32_t Next(std::uint32_t below) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33) % below;
  }

 private:
  std::uint64_t state_;
};

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// A station's record file: `units` records from `start_minute` on, a few minutes apart.
std::string StationRecords(Numbers& n, const std::string& host, const std::vector<std::string>& ports,
                           const std::string& offset, int start_minute, int units) {
  static const char* kResults[] = {"success", "success", "success", "success", "success", "success",
                                   "timeout", "port-lost", "verify-failed", "stopped", "refused", "timeout\x1b"};
  static const char* kInputs[] = {"/fw/modem-3.1.h86", "/first/name.h86", "/fw/modem-3.2.h86", ""};
  static const char* kDigests[] = {"aa11", "aa11", "bb22", ""};
  std::string text, previous;
  int minute = start_minute;
  for (int i = 0; i < units; ++i) {
    minute += 1 + static_cast<int>(n.Next(4));
    // Now and then a clock set back half an hour, or two units started in the same second.
    const bool set_back = n.Next(40) == 0, same_second = !previous.empty() && n.Next(10) == 0;
    if (set_back) minute -= 30;
    const std::string port = ports[n.Next(static_cast<std::uint32_t>(ports.size()))];
    const std::string result = kResults[n.Next(12)];
    const std::uint32_t input = n.Next(4);
    const int day = 20 + minute / 1440, hour = minute / 60 % 24, min = minute % 60;
    std::string started = "2026-12-" + TwoDigits(day) + "T" + TwoDigits(hour) + ":" + TwoDigits(min);
    switch (n.Next(8)) {
      case 0: started += offset == "+00:00" ? "Z" : offset; break;       // no seconds
      case 1: started += ":" + TwoDigits(static_cast<int>(n.Next(60))); break;  // no offset
      default: started += ":" + TwoDigits(static_cast<int>(n.Next(60))) + offset;
    }
    if (same_second) started = previous;
    previous = started;
    if (set_back) minute += 30;
    std::string line = "{\"program\":\"tvuflash 3.0\",\"host\":\"" + host + "\",\"port\":\"" + port + "\"";
    line += ",\"kind\":\"main\"";
    if (*kInputs[input] != '\0') line += ",\"input\":\"" + std::string(kInputs[input]) + "\"";
    if (input == 1) {
      line += ",\"input\":\"C:\\\\fw\\\\modem-3.1a.h86\"";  // the key given twice: the last counts
    }
    if (*kDigests[input] != '\0') line += ",\"input_sha256\":\"" + std::string(kDigests[input]) + "\"";
    line += ",\"blocks\":" + std::string(n.Next(10) == 0 ? "2112.0" : "2112");
    const std::uint32_t resends = n.Next(5) == 0 ? n.Next(400) : n.Next(3);
    line += ",\"resends\":" + std::to_string(resends);
    switch (n.Next(6)) {
      case 0: line += ",\"verified\":\"yes\""; break;
      case 1: break;
      default: line += std::string(",\"verified\":") + (result == "success" ? "true" : "false");
    }
    line += ",\"result\":\"" + (result == "timeout\x1b" ? std::string("timeout\\u001b") : result) + "\"";
    line += ",\"started\":\"" + started + "\"";
    const std::uint32_t tenths = 500 + n.Next(1200);
    line += ",\"seconds\":" + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    switch (n.Next(5)) {
      case 0: line += ",\"unit_serial\":null"; break;
      case 1: break;
      default: line += ",\"unit_serial\":\"SN" + std::to_string(4700 + n.Next(60)) + "\"";
    }
    if (result != "success") line += ",\"message\":\"Upload ended at block " + std::to_string(n.Next(2112)) + "\"";
    if (n.Next(7) == 0) line += ",\"hook\":{\"result\":\"fail\",\"seconds\":99999,\"port\":\"X\"}";
    if (n.Next(9) == 0) line += ",\"notes\":[\"a\",1,{\"started\":\"x\"}]";
    line += "}";
    text += line + (n.Next(15) == 0 ? "\r\n" : "\n");
    switch (n.Next(60)) {
      case 0: text += "a note by hand\n"; break;
      case 1: text += "[1,2,3]\n"; break;
      case 2: text += "\n   \n"; break;
      case 3: text += "{\"result\":\"success\",\"started\":\"soon\"}\n"; break;
      case 4: text += "{\"port\":\"COM3\",\"started\":\"2026-12-22T09:00:00Z\"}\n"; break;
      case 5: text += "{\"result\":\"success\",\"started\":\"2026-12-22T09:00:00Z\",\"resends\":-1}\n"; break;
      case 6: text += "{\"result\":\"success\",\"started\":\"2026-12-22T09:00:00Z\",\"seconds\":1e308}\n"; break;
      case 7: text += "{\"result\":\"success\",\"started\":\"2026-12-22T09:00:00Z\",\"blocks\":2.5}\n"; break;
      case 8: text += "{\"result\":\"success\",\"started\":\"2026-12-22T09:00:00Z\"} trailing\n"; break;
      case 9: text += std::string(70 * 1024, 'x') + "\n"; break;
      case 10: text += "{\"result\":\"success\",\"started\":\"2026-12-22T09:0"; text += "\n"; break;
      default: break;
    }
  }
  return text;
}

struct Outputs {
  std::string text, json, html;
};

Outputs Report(const std::vector<std::string>& files, const RecordFilter& filter = {}) {
  const Figures f = ComputeFigures(ReadRecordFiles(files, filter));
  std::ostringstream text;
  PrintText(text, f);
  return {text.str(), ReportJson(f).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n",
          ReportHtml(f, "golden")};
}

class ReportGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tvu-report-golden-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    const char* source = std::getenv("TVU_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "TVU_SOURCE_DIR names the source tree";
    golden_ = std::filesystem::path(source) / "tests" / "cli" / "data" / "report_golden";
  }
  void TearDown() override {
    std::filesystem::current_path(dir_.parent_path());
    std::filesystem::remove_all(dir_);
  }
  // The files are named as they are given, in the test's own folder, so that the outputs that
  // name them are the same in every run.
  std::string Write(const std::string& name, const std::string& text) {
    std::filesystem::current_path(dir_);
    std::ofstream(name, std::ios::binary) << text;
    return name;
  }
  // The output against the one kept, or kept anew when asked.
  void Compare(const std::string& name, const std::string& got) {
    const std::filesystem::path kept = golden_ / name;
    if (std::getenv("TVU_UPDATE_GOLDEN") != nullptr) {
      std::filesystem::create_directories(golden_);
      std::ofstream(kept, std::ios::binary) << got;
      return;
    }
    std::ifstream in(kept, std::ios::binary);
    ASSERT_TRUE(in) << "no kept output " << kept;
    std::ostringstream want;
    want << in.rdbuf();
    if (want.str() == got) return;
    std::size_t at = 0;
    while (at < got.size() && at < want.str().size() && got[at] == want.str()[at]) ++at;
    const std::size_t from = at > 80 ? at - 80 : 0;
    ADD_FAILURE() << name << " differs at byte " << at << "\nkept: " << want.str().substr(from, 200)
                  << "\nnow:  " << got.substr(from, 200);
  }
  std::filesystem::path dir_, golden_;
};

TEST_F(ReportGolden, TwoStationsFilesMatchTheKeptOutputs) {
  Numbers n(33);
  // The rack's file first, though its units started later; the bench's clock is an hour ahead.
  const std::string rack = Write("rack.jsonl", StationRecords(n, "rack", {"COM3", "COM12", "COM5", "COM4"}, "+00:00", 600, 1200));
  const std::string bench = Write("bench.jsonl", StationRecords(n, "bench", {"COM3", "ttyUSB0", "ttyUSB1"}, "+01:00", 0, 1500));
  const Outputs o = Report({rack, bench});
  Compare("two_stations.txt", o.text);
  Compare("two_stations.json", o.json);
  Compare("two_stations.html", o.html);
}

TEST_F(ReportGolden, OneStationsMorningMatchesTheKeptOutputs) {
  Numbers n(29);
  const std::string bench = Write("bench.jsonl", StationRecords(n, "bench", {"COM3", "COM4"}, "-05:00", 480, 60));
  const Outputs o = Report({bench});
  Compare("one_station.txt", o.text);
  Compare("one_station.json", o.json);
  Compare("one_station.html", o.html);
}

}  // namespace
}  // namespace tvu::report
