// The shell tests' case server (serve.h): each case runs in a child forked
// before anything of a job has run, which goes on through main() with the
// case's argument vector, environment, folder and the caller's standard
// descriptors themselves, exactly as a fresh process would, and ends in
// exit() with main's status, so that everything at exit (atexit handlers,
// the streams' flushing, the sanitizers' checks) runs for each case. The
// server takes one case at a time and writes its own descriptors without
// stdio, whose buffers a child would inherit.

#include "serve.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace qzhost {
namespace {

const char kName[] = "qzhost_test_server";
const char* g_socket = nullptr;  // the socket's path, removed when the server ends

[[noreturn]] void End(int status) {
  if (g_socket != nullptr) unlink(g_socket);
  std::exit(status);
}

// One line on stderr, then the end of the server with `status`.
[[noreturn]] __attribute__((format(printf, 2, 3))) void Quit(int status, const char* format, ...) {
  std::fprintf(stderr, "%s: ", kName);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::fputc('\n', stderr);
  End(status);
}

bool WriteAll(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, text, size, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) return write(fd, text, size) == static_cast<ssize_t>(size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// One case. Static: the child's argv and environ point into its request
// until exit.
struct Case {
  std::vector<char> request;  // the message, its fields ended by NULs
  std::vector<char*> argv, envp;
  const char* folder = nullptr;
  const char* files = nullptr;  // '1' or '-' for descriptors 0, 1 and 2
  int received[3] = {-1, -1, -1};
  int count = 0;  // descriptors received
} g_case;

// The fields of a received request, in order.
class Fields {
 public:
  Fields(char* begin, char* end) : at_(begin) {
    for (char* c = begin; c != end; ++c) left_ += *c == '\0' ? 1 : 0;
  }
  std::size_t Left() const { return left_; }
  // The next field; the caller has checked that one is left.
  char* Next() {
    char* field = at_;
    at_ += std::strlen(at_) + 1;
    --left_;
    return field;
  }
  // A count of fields to follow (at most 9 digits), refused past what the
  // request holds after it.
  std::size_t Count(const char* what) {
    if (left_ == 0) Quit(2, "a request cut short before its number of %s", what);
    const char* field = Next();
    const std::size_t size = std::strlen(field);
    if (size == 0 || size > 9 || std::strspn(field, "0123456789") != size)
      Quit(2, "a request's number of %s is '%.20s', not a count", what, field);
    const std::size_t count = std::strtoull(field, nullptr, 10);
    if (count > left_)
      Quit(2, "a request names %zu %s but holds %zu more fields", count, what, left_);
    return count;
  }

 private:
  char* at_;
  std::size_t left_ = 0;
};

void CloseReceived() {
  for (int k = 0; k < g_case.count; ++k) close(g_case.received[k]);
  g_case.count = 0;
}

// The descriptors that rode with the message, moved above 2 so that
// putting them in place in the child never overwrites one of them.
void TakeDescriptors(msghdr& message) {
  g_case.count = 0;
  bool extra = (message.msg_flags & MSG_CTRUNC) != 0;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    const std::size_t n = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t k = 0; k < n; ++k) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(c) + k * sizeof(int), sizeof fd);
      if (g_case.count == 3) {
        close(fd);
        extra = true;
        continue;
      }
      if (fd < 3) {
        const int high = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        close(fd);
        if (high < 0) {
          CloseReceived();
          Quit(1, "cannot move a descriptor received: %s", std::strerror(errno));
        }
        fd = high;
      }
      g_case.received[g_case.count++] = fd;
    }
  }
  if (extra) {
    CloseReceived();
    Quit(2, "a request carries more than three descriptors");
  }
}

// Receives one request on `connection` into g_case; a malformed one ends
// the server.
void ReadCase(int connection) {
  if (g_case.request.empty()) g_case.request.resize(kLargestRequest + 1);
  alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))];
  iovec io{g_case.request.data(), g_case.request.size()};
  msghdr message{};
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t n;
  while ((n = recvmsg(connection, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  if (n < 0) Quit(1, "cannot receive a request: %s", std::strerror(errno));
  TakeDescriptors(message);
  const auto size = static_cast<std::size_t>(n);
  if ((message.msg_flags & MSG_TRUNC) != 0 || size > kLargestRequest)
    Quit(2, "a request longer than %zu bytes", kLargestRequest);
  if (size == 0) Quit(2, "a connection that sent no request");
  char* begin = g_case.request.data();
  if (begin[size - 1] != '\0') Quit(2, "a request whose last field is not ended by a NUL byte");

  Fields fields(begin, begin + size);
  const std::size_t arguments = fields.Count("arguments");
  g_case.argv.assign(1, nullptr);  // argv[0]: the server's, set by the child
  for (std::size_t k = 0; k < arguments; ++k) g_case.argv.push_back(fields.Next());
  g_case.argv.push_back(nullptr);
  const std::size_t entries = fields.Count("environment entries");
  g_case.envp.clear();
  for (std::size_t k = 0; k < entries; ++k) g_case.envp.push_back(fields.Next());
  g_case.envp.push_back(nullptr);
  if (fields.Left() != 2)
    Quit(2,
         "a request holds %zu fields after its environment, not 2 (the folder, the standard files)",
         fields.Left());
  g_case.folder = fields.Next();
  g_case.files = fields.Next();
  int open = 0;
  for (const char* c = g_case.files; *c != '\0'; ++c) open += *c == '1' ? 1 : 0;
  if (std::strlen(g_case.files) != 3 || std::strspn(g_case.files, "1-") != 3)
    Quit(2, "a request's standard files are '%.20s', not three of '1' (open) or '-' (closed)",
         g_case.files);
  if (open != g_case.count)
    Quit(2, "a request names %d open standard files but carries %d descriptors", open,
         g_case.count);
}

// In the child: the case's descriptors, folder, environment and arguments.
// The folder is entered before the standard descriptors change, so that a
// failure is told on the server's stderr.
void EnterCase(int connection, int& argc, char**& argv) {
  if (chdir(g_case.folder) != 0) {
    std::fprintf(stderr, "%s: cannot enter %s: %s\n", kName, g_case.folder, std::strerror(errno));
    _exit(kNotRun);
  }
  close(connection);
  for (int fd = 0, k = 0; fd < 3; ++fd)
    if (g_case.files[fd] == '1')
      dup2(g_case.received[k++], fd);
    else
      close(fd);
  CloseReceived();
  environ = g_case.envp.data();
  g_case.argv[0] = argv[0];
  argc = static_cast<int>(g_case.argv.size() - 1);
  argv = g_case.argv.data();
}

// Binds and listens on `path`; its descriptor.
int Listen(const char* path) {
  sockaddr_un address;
  if (!SocketAddress(path, address))
    Quit(2, "the socket path %s is longer than %zu bytes", path, sizeof address.sun_path - 1);
  const int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (listener < 0) Quit(1, "cannot make a socket: %s", std::strerror(errno));
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    Quit(1, "cannot bind %s: %s", path, std::strerror(errno));
  g_socket = path;
  if (listen(listener, 16) != 0) Quit(1, "cannot listen on %s: %s", path, std::strerror(errno));
  return listener;
}

// Whether standard input has ended; anything read on it ends the server.
bool InputEnded() {
  char byte;
  ssize_t n;
  while ((n = read(STDIN_FILENO, &byte, 1)) < 0 && errno == EINTR) {
  }
  if (n == 0) return true;
  if (n < 0) Quit(1, "cannot read its standard input: %s", std::strerror(errno));
  Quit(2, "reads no requests on its standard input, only its end (the cases come on %s)", g_socket);
}

}  // namespace

void Serve(int& argc, char**& argv) {
  if (argc != 3 || argv[2][0] == '\0')
    Quit(2, "usage: %s --serve SOCKET (serves qzhost's cases on SOCKET until stdin ends)", kName);
  const int listener = Listen(argv[2]);
  if (!WriteAll(STDOUT_FILENO, "ready\n", 6)) Quit(1, "cannot write to its standard output");
  for (;;) {
    pollfd watch[2] = {{STDIN_FILENO, POLLIN, 0}, {listener, POLLIN, 0}};
    if (poll(watch, 2, -1) < 0) {
      if (errno == EINTR) continue;
      Quit(1, "cannot wait for a case: %s", std::strerror(errno));
    }
    if (watch[0].revents != 0 && InputEnded()) End(0);
    if (watch[1].revents == 0) continue;
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      Quit(1, "cannot accept a case: %s", std::strerror(errno));
    }
    ReadCase(connection);
    const pid_t child = fork();
    if (child < 0) Quit(1, "cannot fork: %s", std::strerror(errno));
    if (child == 0) {
      close(listener);
      g_socket = nullptr;
      EnterCase(connection, argc, argv);
      return;
    }
    CloseReceived();
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
      if (errno != EINTR) Quit(1, "cannot wait for a case: %s", std::strerror(errno));
    char line[16];
    const int size =
        std::snprintf(line, sizeof line, "%d\n",
                      WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
    // A client gone before its answer has nothing left to tell.
    WriteAll(connection, line, static_cast<std::size_t>(size));
    close(connection);
  }
}

}  // namespace qzhost
