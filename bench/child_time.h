// CPU time of a program run in a child process (user and system, from the
// child's own usage: the machine may be shared), its output discarded.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace bench {

// What ChildSeconds returns for a run stopped at its CPU limit.
constexpr double kPastLimit = -2.0;

// The CPU seconds of `program arguments...`; a negative value when it did
// not start or did not exit with one of `exits` (0 alone by default; a run
// whose problem ends in a refusal exits 1 by design), kPastLimit when it
// ran past `cpuLimit` CPU seconds (0: no limit) and was stopped there.
inline double ChildSeconds(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<int>& exits = {0}, int cpuLimit = 0) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1.0;
  // The limit counts all the child's CPU time, so it may be set once the
  // child runs: SIGXCPU at the limit, SIGKILL a little after.
  const rlimit limit{static_cast<rlim_t>(cpuLimit), static_cast<rlim_t>(cpuLimit) + 5};
  if (cpuLimit > 0) prlimit(child, RLIMIT_CPU, &limit, nullptr);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return -1.0;
  if (cpuLimit > 0 && WIFSIGNALED(status) &&
      (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
    return kPastLimit;
  if (!WIFEXITED(status)) return -1.0;
  bool expected = false;
  for (int code : exits) expected = expected || WEXITSTATUS(status) == code;
  if (!expected) return -1.0;
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace bench
