// A test hook (QZHOST_TEST_SERVE): qzhost as a fork server, so that a shell
// test pays the loading and relocation of the host and the plug-in once,
// not once a case. Each case runs in a child forked before anything of a
// job has run, which goes on through main() with the case's argument
// vector, environment, folder and standard files, exactly as a fresh
// process would, and ends in exit() with main's status, so that everything
// at exit (atexit handlers, the streams' flushing, the sanitizers' checks)
// runs for each case.
//
// A request on stdin is a run of fields, each ended by a NUL byte: the
// number of arguments, the arguments (argv[1] on), the number of
// environment entries, the entries (NAME=VALUE), the working folder, and
// the paths the child opens as its stdin, stdout and stderr; an empty path
// leaves that descriptor closed, and the same path for stdout and stderr
// opens one file for both, so that their lines keep their order as with
// 2>&1. The answer on stdout is one line: the child's exit status, or
// 128 + the signal that ended it. At the end of input the server exits 0.
// It reads and writes its own descriptors without stdio, whose buffers a
// child would inherit.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qzhost.h"

extern char** environ;

namespace qzhost {
namespace {

const char kServe[] = "QZHOST_TEST_SERVE";

// A count field as a number; false for none.
bool ToCount(const std::string& field, std::size_t& count) {
  if (field.empty() || field.size() > 9 ||
      field.find_first_not_of("0123456789") != std::string::npos)
    return false;
  count = std::strtoull(field.c_str(), nullptr, 10);
  return true;
}

// The fields of the requests on stdin, read without stdio.
class Requests {
 public:
  // The next field into `field`; false at the end of input.
  bool Next(std::string& field) {
    field.clear();
    for (;;) {
      if (at_ == size_) {
        const ssize_t n = read(STDIN_FILENO, buffer_, sizeof buffer_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at_ = 0;
        size_ = static_cast<std::size_t>(n);
      }
      const char* end = static_cast<const char*>(std::memchr(buffer_ + at_, '\0', size_ - at_));
      const std::size_t stop = end == nullptr ? size_ : static_cast<std::size_t>(end - buffer_);
      field.append(buffer_ + at_, stop - at_);
      at_ = stop;
      if (end != nullptr) {
        ++at_;
        return true;
      }
    }
  }

 private:
  char buffer_[4096];
  std::size_t at_ = 0, size_ = 0;
};

// One case. Static: the child's argv and environ point into it until exit.
struct Case {
  std::vector<std::string> arguments, environment;
  std::string folder, files[3];
  std::vector<char*> argv, envp;
} g_case;

// The rest of a request of `count` arguments into g_case.
bool ReadRest(Requests& requests, std::size_t count) {
  g_case.arguments.assign(count, "");
  for (std::string& argument : g_case.arguments)
    if (!requests.Next(argument)) return false;
  std::string field;
  if (!requests.Next(field) || !ToCount(field, count)) return false;
  g_case.environment.assign(count, "");
  for (std::string& entry : g_case.environment)
    if (!requests.Next(entry)) return false;
  if (!requests.Next(g_case.folder)) return false;
  for (std::string& file : g_case.files)
    if (!requests.Next(file)) return false;
  return true;
}

enum class Read { kCase, kEnd, kCutShort };

// Reads a whole request into g_case.
Read ReadCase(Requests& requests) {
  std::string first;
  std::size_t count = 0;
  if (!requests.Next(first)) return first.empty() ? Read::kEnd : Read::kCutShort;
  return ToCount(first, count) && ReadRest(requests, count) ? Read::kCase : Read::kCutShort;
}

[[noreturn]] void Fail(const char* what, const std::string& path) {
  const int error = errno;
  std::fprintf(stderr, "qzhost: serve: %s %s: %s\n", what, path.c_str(), std::strerror(error));
  _exit(125);
}

// `path` opened for the child's standard input or output, on a descriptor
// above 2. Opened without waiting for a pipe's other end; a pipe with no
// reader left gives a descriptor that writes fail on, as the caller's own.
int OpenFile(const std::string& path, bool input) {
  int fd = open(path.c_str(), (input ? O_RDONLY : O_WRONLY | O_APPEND) | O_NONBLOCK);
  if (fd < 0 && errno == ENXIO && !input) {
    int ends[2];
    if (pipe(ends) != 0) Fail("cannot open", path);
    close(ends[0]);
    fd = ends[1];
  }
  if (fd < 0) Fail("cannot open", path);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const int high = fcntl(fd, F_DUPFD, 3);
  if (high < 0) Fail("cannot open", path);
  close(fd);
  return high;
}

// In the child: the case's standard files, folder, environment and
// arguments. Every file is opened, and the folder entered, before the
// standard descriptors change, so that a failure is told on the server's.
void EnterCase(int& argc, char**& argv) {
  int opened[3];
  for (int fd = 0; fd < 3; ++fd) {
    const std::string& path = g_case.files[fd];
    opened[fd] = path.empty()                         ? -1
                 : fd == 2 && path == g_case.files[1] ? opened[1]
                                                      : OpenFile(path, fd == 0);
  }
  if (chdir(g_case.folder.c_str()) != 0) Fail("cannot enter", g_case.folder);
  for (int fd = 0; fd < 3; ++fd)
    if (opened[fd] < 0)
      close(fd);
    else
      dup2(opened[fd], fd);
  for (int fd = 0; fd < 3; ++fd)
    if (opened[fd] >= 0 && (fd < 2 || opened[fd] != opened[1])) close(opened[fd]);

  const std::string serve = std::string(kServe) + "=";
  g_case.envp.clear();
  for (std::string& entry : g_case.environment)
    if (entry.compare(0, serve.size(), serve) != 0) g_case.envp.push_back(entry.data());
  g_case.envp.push_back(nullptr);
  environ = g_case.envp.data();

  g_case.argv.assign(1, argv[0]);
  for (std::string& argument : g_case.arguments) g_case.argv.push_back(argument.data());
  g_case.argv.push_back(nullptr);
  argc = static_cast<int>(g_case.arguments.size() + 1);
  argv = g_case.argv.data();
}

void Answer(int status) {
  char line[16];
  const int size = std::snprintf(line, sizeof line, "%d\n", status);
  for (int done = 0; done < size;) {
    const ssize_t n = write(STDOUT_FILENO, line + done, static_cast<std::size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::exit(1);
    done += static_cast<int>(n);
  }
}

}  // namespace

void ServeIfAsked(int& argc, char**& argv) {
  if (std::getenv(kServe) == nullptr) return;
  Requests requests;
  for (;;) {
    const Read read = ReadCase(requests);
    if (read == Read::kEnd) std::exit(0);
    if (read == Read::kCutShort) {
      std::fprintf(stderr, "qzhost: serve: a request cut short\n");
      std::exit(1);
    }
    const pid_t child = fork();
    if (child < 0) {
      std::fprintf(stderr, "qzhost: serve: cannot fork: %s\n", std::strerror(errno));
      std::exit(1);
    }
    if (child == 0) {
      EnterCase(argc, argv);
      return;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
      if (errno != EINTR) std::exit(1);
    Answer(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
  }
}

}  // namespace qzhost
