#pragma once
// --on-record COMMAND: after each unit's record is written, the operator's command runs with the
// record as one JSON line on its standard input and the record's fields in its environment
// (TVUFLASH_RESULT, TVUFLASH_PORT, ...), bounded by a time limit. This is how a factory's
// tracking system receives units.
//
// The command is the operator's own text, run by the system's shell as written; nothing of the
// record is ever put into it. Hooks run beside the program: a station goes on with its units
// while they run. One that fails, or runs past its limit (it is then stopped), is reported and
// counted; the record is in the file before the hook starts, whatever the hook does.
//
// Each hook runs in a group of its own (a process group; a job object on Windows), and the
// whole group is ended when the command's own process ends and at its time limit: what the
// command started in the background goes with it (asked first, SIGTERM, then forced, SIGKILL,
// a second later). What the hook writes reaches the program's standard error, on Linux and macOS
// passed on by the program through a pipe, so no process of the hook ever holds the program's
// own output open.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tvu {

inline constexpr double kDefaultHookSeconds = 30;

// The environment a hook gets for a record: TVUFLASH_<FIELD> for each field (null as empty text,
// true/false, numbers as JSON writes them), TVUFLASH_RECORD_FILE the record file (empty: none).
std::vector<std::pair<std::string, std::string>> HookEnvironment(const nlohmann::ordered_json& record,
                                                                 const std::string& record_file);

class RecordHook {
 public:
  using Report = std::function<void(const std::string& label, const std::string& why)>;

  // `report` receives what went wrong with a hook: the unit's label given to Run, and why. The
  // command runs in `directory`, by default the one that is current now (the window's file
  // chooser changes it later).
  RecordHook(std::string command, double timeout_seconds, std::string record_file, Report report,
             std::string directory = {});
  // Waits for the hooks still running (each up to its limit).
  ~RecordHook();
  RecordHook(const RecordHook&) = delete;
  RecordHook& operator=(const RecordHook&) = delete;

  // Starts the command for one record; `label` names the unit in reports ("COM3 unit 2").
  void Run(const nlohmann::ordered_json& record, const std::string& label);
  // Takes the hooks that have ended and stops those past their limit. Never blocks.
  void Poll();
  // Waits until every hook has ended or been stopped at its limit.
  void Finish();

  int started() const { return started_; }
  int failed() const { return failed_; }
  int running() const { return static_cast<int>(running_.size()); }
  const std::string& command() const { return command_; }

 private:
  struct Child;  // the platform's running process
  struct ChildEnd {
    void operator()(Child* child) const;  // the platform's part: frees what is left of it
  };
  using ChildPtr = std::unique_ptr<Child, ChildEnd>;
  void Failed(const std::string& label, const std::string& why);
  // The platform's part (record_hook_posix.cpp, record_hook_win.cpp).
  ChildPtr Start(const std::string& line, const std::vector<std::pair<std::string, std::string>>& env,
                 std::string& error);
  // True once the command's own process has ended. It is not reaped yet: its number, which is
  // the group's, stays taken until Reap.
  bool MainEnded(Child& child);
  // Passes on what the hook's processes wrote so far; true once none of them holds its output.
  bool Relay(Child& child);
  // Ends every process of the hook's group: asks them to end, or forces them.
  void EndGroup(Child& child, bool force);
  // After EndGroup(force): collects the command's process and says how it ended (empty: it
  // succeeded).
  std::string Reap(Child& child);
  std::string command_;
  std::chrono::milliseconds timeout_;
  std::string record_file_;
  Report report_;
  std::string directory_;
  struct Running {
    ChildPtr child;
    std::string label;
    std::chrono::steady_clock::time_point deadline;
    bool ending = false;     // the group was asked to end
    bool timed_out = false;  // ... because the limit came first
    std::chrono::steady_clock::time_point force_at;  // when it is forced
  };
  std::vector<Running> running_;
  int started_ = 0;
  int failed_ = 0;
};

}  // namespace tvu
