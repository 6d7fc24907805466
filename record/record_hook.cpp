#include "record/record_hook.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace tvu {

std::vector<std::pair<std::string, std::string>> HookEnvironment(const nlohmann::ordered_json& record,
                                                                 const std::string& record_file) {
  std::vector<std::pair<std::string, std::string>> env;
  for (const auto& [key, value] : record.items()) {
    std::string name = "TVUFLASH_";
    // The key "usb_serial" becomes TVUFLASH_USB_SERIAL, and a character that is not alphanumeric
    // becomes an underscore. The unsigned char casts matter because a negative char is undefined
    // for these functions.
    for (const char c : key) name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : '_';
    std::string text;
    if (value.is_string()) {
      // Strings go in without JSON quotes; other values keep their JSON form, so 38400 becomes
      // "38400".
      text = value.get<std::string>();
    } else if (!value.is_null()) {
      text = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    // An environment value ends at its first zero byte; a record's texts hold none that matter.
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    env.emplace_back(std::move(name), std::move(text));
  }
  env.emplace_back("TVUFLASH_RECORD_FILE", record_file);
  return env;
}

RecordHook::RecordHook(std::string command, double timeout_seconds, std::string record_file, Report report,
                       std::string directory)
    : command_(std::move(command)),
      timeout_(static_cast<long long>(std::llround(timeout_seconds * 1000))),
      record_file_(std::move(record_file)),
      report_(std::move(report)),
      directory_(std::move(directory)) {
  std::error_code ec;
  // With the error code this does not throw when the current directory cannot be read; directory_
  // then stays empty.
  if (directory_.empty()) directory_ = std::filesystem::current_path(ec).string();
}

RecordHook::~RecordHook() { Finish(); }

void RecordHook::Failed(const std::string& label, const std::string& why) {
  ++failed_;
  if (report_) report_(label, why);
}

void RecordHook::Run(const nlohmann::ordered_json& record, const std::string& label) {
  ++started_;
  const std::string line = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  std::string error;
  ChildPtr child = Start(line, HookEnvironment(record, record_file_), error);
  if (!child) {
    Failed(label, "the command could not be started: " + error);
    return;
  }
  Running r;
  r.child = std::move(child);
  r.label = label;
  r.deadline = std::chrono::steady_clock::now() + timeout_;
  running_.push_back(std::move(r));
}

void RecordHook::Poll() {
  // The time a group asked to end has before it is forced.
  constexpr std::chrono::seconds kGrace{1};
  const auto now = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < running_.size();) {
    Running& r = running_[i];
    bool quiet = Relay(*r.child);
    if (!r.ending) {
      const bool ended = MainEnded(*r.child);
      if (!ended && now < r.deadline) {
        ++i;
        continue;
      }
      // The command ended or ran out of time: what it started in the background goes too.
      r.timed_out = !ended;
      r.ending = true;
      r.force_at = now + kGrace;
      EndGroup(*r.child, false);
      quiet = Relay(*r.child);
    }
    // Over once the command has ended and nothing of its group holds the output, or at the force.
    if ((!quiet || !MainEnded(*r.child)) && now < r.force_at) {
      ++i;
      continue;
    }
    EndGroup(*r.child, true);
    std::string why = Reap(*r.child);
    if (r.timed_out) {
      char limit[32];
      std::snprintf(limit, sizeof limit, "%g", static_cast<double>(timeout_.count()) / 1000);
      why = std::string("stopped after ") + limit + " s, its time limit (--on-record-timeout)";
    }
    if (!why.empty()) Failed(r.label, why);
    running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void RecordHook::Finish() {
  while (!running_.empty()) {
    Poll();
    if (!running_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace tvu
