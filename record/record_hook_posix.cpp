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
  pid_t pid = -1;
};

void RecordHook::ChildEnd::operator()(Child* child) const { delete child; }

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
  // Standard input is the record; standard output joins standard error, so that a hook's words
  // never mix with the program's --json output; no other file of the program (a port, the
  // record file) reaches the hook.
  posix_spawn_file_actions_adddup2(&actions, sv[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!directory_.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory_.c_str());
  // Its own process group: a time limit stops the shell and whatever it started; the terminal's
  // Ctrl-C is for the program, which then lets the hook finish within its limit.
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
  if (rc != 0) {
    ::close(sv[0]);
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
  return child;
}

bool RecordHook::Ended(Child& child, std::string& why) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(child.pid, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  if (r < 0) {
    why = std::string("cannot be followed: ") + std::strerror(errno);
    return true;
  }
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) != 0) why = "the command ended with status " + std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    why = "the command was ended by signal " + std::to_string(WTERMSIG(status));
  }
  return true;
}

void RecordHook::Kill(Child& child) {
  ::kill(-child.pid, SIGKILL);
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace tvu
