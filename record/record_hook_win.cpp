#include <windows.h>

#include "record/record_hook.h"

namespace tvu {

struct RecordHook::Child {
  HANDLE process = nullptr;
  HANDLE job = nullptr;  // the command and every process it starts; closing it ends them all
  ~Child() {
    if (process != nullptr) CloseHandle(process);
    if (job != nullptr) CloseHandle(job);
  }
};

namespace {

// A job object whose processes all end when its last handle is closed; nullptr where the system
// gives none (the hook then runs as a single process).
HANDLE NewHookJob() {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

}  // namespace

void RecordHook::ChildEnd::operator()(Child* child) const { delete child; }

RecordHook::ChildPtr RecordHook::Start(const std::string& line,
                                                     const std::vector<std::pair<std::string, std::string>>& env,
                                                     std::string& error) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, static_cast<DWORD>(line.size() + 4096))) {
    error = "no pipe for its input";
    return nullptr;
  }
  SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
  // The program's environment with the record's fields, as one block of NAME=value texts.
  std::string block;
  if (LPCH own = GetEnvironmentStringsA()) {
    for (LPCH e = own; *e != '\0'; e += lstrlenA(e) + 1) {
      const std::string text(e);
      bool replaced = false;
      for (const auto& [name, value] : env) replaced = replaced || text.rfind(name + "=", 0) == 0;
      if (!replaced) block += text + '\0';
    }
    FreeEnvironmentStringsA(own);
  }
  for (const auto& [name, value] : env) block += name + "=" + value + '\0';
  block += '\0';
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = read_end;
  si.hStdOutput = GetStdHandle(STD_ERROR_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  // The operator's command as written, run by the system's command interpreter. It starts
  // suspended, so that it is in its job before it can start anything.
  std::string command_line = "cmd.exe /c " + command_;
  const BOOL ok = CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                                 CREATE_NO_WINDOW | CREATE_SUSPENDED, block.data(),
                                 directory_.empty() ? nullptr : directory_.c_str(), &si, &pi);
  CloseHandle(read_end);
  if (!ok) {
    CloseHandle(write_end);
    error = "CreateProcess failed (" + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  HANDLE job = NewHookJob();
  if (job != nullptr && !AssignProcessToJobObject(job, pi.hProcess)) {
    CloseHandle(job);
    job = nullptr;
  }
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  // The pipe holds the whole line: this write does not wait for the hook to read it.
  DWORD written = 0;
  WriteFile(write_end, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(write_end);
  ChildPtr child(new Child);
  child->process = pi.hProcess;
  child->job = job;
  return child;
}

bool RecordHook::MainEnded(Child& child) { return WaitForSingleObject(child.process, 0) == WAIT_OBJECT_0; }

// The hook writes to the program's standard error itself; ending its job frees that.
bool RecordHook::Relay(Child&) { return true; }

// Windows has no request to end that a console program without a window must heed: the job's
// processes are ended at once, asked or forced.
void RecordHook::EndGroup(Child& child, bool) {
  if (child.job != nullptr) {
    TerminateJobObject(child.job, 1);
  } else if (!MainEnded(child)) {
    TerminateProcess(child.process, 1);
  }
}

std::string RecordHook::Reap(Child& child) {
  WaitForSingleObject(child.process, 5000);
  DWORD code = 0;
  GetExitCodeProcess(child.process, &code);
  if (code != 0) return "the command ended with status " + std::to_string(code);
  return {};
}

}  // namespace tvu
