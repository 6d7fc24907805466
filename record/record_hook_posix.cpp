#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "record/record_hook.h"

extern char** environ;

namespace tvu {

struct RecordHook::Child {
  pid_t pid = -1;  // the shell's, and its group's
  int output = -1;  // the read end of the pipe the group writes to; -1 once all have closed it
  bool ended = false;
  int wait_error = 0;  // the process could not be followed (errno)
  ~Child() {
    if (output >= 0) ::close(output);
  }
};

void RecordHook::ChildEnd::operator()(Child* child) const { delete child; }

namespace {

// A hook's words go to the program's standard error as they came; a standard error that takes
// nothing more loses them.
void WriteToStandardError(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDERR_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

RecordHook::ChildPtr RecordHook::Start(const std::string& line,
                                                     const std::vector<std::pair<std::string, std::string>>& env,
                                                     std::string& error) {
  // The record goes through a socket rather than a pipe, so that a hook that exits without
  // reading it costs this program no SIGPIPE.
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  // The hook's output comes back through a pipe of its own: a process it leaves behind then
  // holds that pipe, never the program's standard error (a `... | cat` would wait for it).
  int out[2];
  if (::pipe(out) != 0 || ::fcntl(out[0], F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(out[1], F_SETFD, FD_CLOEXEC) != 0 ||
      ::fcntl(out[0], F_SETFL, O_NONBLOCK) != 0) {
    error = std::strerror(errno);
    ::close(sv[0]);
    ::close(sv[1]);
    return nullptr;
  }
  // The program's environment, the record's fields replacing any of the same name.
  std::vector<std::string> texts;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string text(*e);
    bool replaced = false;
    for (const auto& [name, value] : env) replaced = replaced || text.rfind(name + "=", 0) == 0;
    if (!replaced) texts.push_back(text);
  }
  for (const auto& [name, value] : env) texts.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& t : texts) envp.push_back(t.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // Standard input is the record; standard output and standard error are the pipe, whose words
  // the program passes on to its standard error, so that they never mix with the program's
  // --json output; no other file of the program (a port, the record file) reaches the hook.
  posix_spawn_file_actions_adddup2(&actions, sv[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!directory_.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory_.c_str());
  // Its own process group: its end and its time limit end the shell and whatever it started; the
  // terminal's Ctrl-C is for the program, which then lets the hook finish within its limit.
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2, SIGCHLD}) sigaddset(&defaults, s);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char sh[] = "/bin/sh", dash_c[] = "-c";
  std::string command = command_;
  char* argv[] = {sh, dash_c, command.data(), nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(sv[1]);
  ::close(out[1]);
  if (rc != 0) {
    ::close(sv[0]);
    ::close(out[0]);
    error = std::strerror(rc);
    return nullptr;
  }
  // One record is far below what the socket holds: it is handed over at once, whether the hook
  // reads it or not, and the end of input follows.
  std::size_t sent = 0;
  while (sent < line.size()) {
    const ssize_t n = ::send(sv[0], line.data() + sent, line.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the hook is gone or takes no more: what it read is what it wanted
    sent += static_cast<std::size_t>(n);
  }
  ::close(sv[0]);
  ChildPtr child(new Child);
  child->pid = pid;
  child->output = out[0];
  return child;
}

bool RecordHook::MainEnded(Child& child) {
  if (child.ended) return true;
  // WNOWAIT: the shell stays a zombie, so no new process can get its number (the group's) before
  // the group has been ended.
  siginfo_t info{};
  int r;
  do {
    r = ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    child.wait_error = errno;
    child.ended = true;
  } else {
    child.ended = info.si_pid == child.pid;
  }
  return child.ended;
}

bool RecordHook::Relay(Child& child) {
  // At most 64 KiB a call, so that a hook that writes without end cannot hold the program here.
  char buf[4096];
  for (int round = 0; round < 16 && child.output >= 0; ++round) {
    const ssize_t n = ::read(child.output, buf, sizeof buf);
    if (n > 0) {
      WriteToStandardError(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    ::close(child.output);  // end of file: no process of the hook holds its output any more
    child.output = -1;
  }
  return child.output < 0;
}

void RecordHook::EndGroup(Child& child, bool force) {
  if (child.wait_error != 0) return;  // the number may be another process's by now
  ::kill(-child.pid, force ? SIGKILL : SIGTERM);
}

std::string RecordHook::Reap(Child& child) {
  if (child.wait_error != 0) return std::string("cannot be followed: ") + std::strerror(child.wait_error);
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(child.pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return std::string("cannot be followed: ") + std::strerror(errno);
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    return "the command ended with status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) return "the command was ended by signal " + std::to_string(WTERMSIG(status));
  return {};
}

}  // namespace tvu
