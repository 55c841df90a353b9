// qzhost_test_client SOCKET ARGS...: `qzhost ARGS...` run by the case
// server listening on SOCKET (serve.h), with this process's environment,
// folder and standard descriptors; exits with the case's status. A case
// that could not be run (no server, no answer) is told in one line on
// stderr and ends with kNotRun.
//
// qzhost_test_client --raw SOCKET: sends standard input, as it is, as one
// request without descriptors and prints the answer; for the tests of the
// server's refusals.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "serve.h"

extern char** environ;

namespace {

const char kName[] = "qzhost_test_client";

int NotRun(const char* what, const char* detail) {
  std::fprintf(stderr, "%s: %s%s%s\n", kName, what, detail[0] != '\0' ? ": " : "", detail);
  return qzhost::kNotRun;
}

void AddField(std::string& request, const char* field) {
  request += field;
  request += '\0';
}

// The request of a case: this process's arguments after the socket, its
// environment, its folder and which of its standard descriptors are open.
bool MakeRequest(int argc, char** argv, std::string& request, int fds[3], int& count) {
  AddField(request, std::to_string(argc - 2).c_str());
  for (int k = 2; k < argc; ++k) AddField(request, argv[k]);
  std::size_t entries = 0;
  for (char** entry = environ; *entry != nullptr; ++entry) ++entries;
  AddField(request, std::to_string(entries).c_str());
  for (char** entry = environ; *entry != nullptr; ++entry) AddField(request, *entry);
  char* folder = getcwd(nullptr, 0);
  if (folder == nullptr) return false;
  AddField(request, folder);
  std::free(folder);
  char files[4] = "---";
  count = 0;
  for (int fd = 0; fd < 3; ++fd)
    if (fcntl(fd, F_GETFD) != -1) {
      files[fd] = '1';
      fds[count++] = fd;
    }
  AddField(request, files);
  return true;
}

// Connects to the server at `path`; -1 with errno set when it cannot.
int Connect(const char* path) {
  sockaddr_un address;
  if (!qzhost::SocketAddress(path, address)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  // Above 2: a closed standard descriptor is not taken by the socket.
  const int low = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (low < 0) return -1;
  const int fd = low > 2 ? low : fcntl(low, F_DUPFD_CLOEXEC, 3);
  if (fd != low) close(low);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool Send(int socket, const std::string& request, const int* fds, int count) {
  iovec io{const_cast<char*>(request.data()), request.size()};
  msghdr message{};
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))] = {};
  if (count > 0) {
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(count * sizeof(int));
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(count * sizeof(int));
    std::memcpy(CMSG_DATA(c), fds, count * sizeof(int));
  }
  ssize_t n;
  while ((n = sendmsg(socket, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
  }
  return n == static_cast<ssize_t>(request.size());
}

// The server's answer: one line; empty when it gave none.
std::string Answer(int socket) {
  char line[32];
  ssize_t n;
  while ((n = recv(socket, line, sizeof line - 1, 0)) < 0 && errno == EINTR) {
  }
  return n > 0 ? std::string(line, static_cast<std::size_t>(n)) : std::string();
}

int Raw(const char* path) {
  std::string request;
  char block[4096];
  for (ssize_t n; (n = read(STDIN_FILENO, block, sizeof block)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return NotRun("cannot read the request", std::strerror(errno));
    request.append(block, static_cast<std::size_t>(n));
  }
  const int socket = Connect(path);
  if (socket < 0) return NotRun("cannot reach the case server", std::strerror(errno));
  if (!Send(socket, request, nullptr, 0))
    return NotRun("cannot send the request", std::strerror(errno));
  const std::string answer = Answer(socket);
  if (answer.empty()) return NotRun("the case server gave no answer", "");
  std::fputs(answer.c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--raw") == 0) return Raw(argv[2]);
  if (argc < 2) return NotRun("usage: qzhost_test_client SOCKET ARGS... (or --raw SOCKET)", "");
  std::string request;
  int fds[3], count = 0;
  if (!MakeRequest(argc, argv, request, fds, count))
    return NotRun("cannot read the working folder", std::strerror(errno));
  if (request.size() > qzhost::kLargestRequest)
    return NotRun("the case's arguments and environment are longer than the server takes",
                  std::to_string(request.size()).c_str());
  const int socket = Connect(argv[1]);
  if (socket < 0) return NotRun("cannot reach the case server", std::strerror(errno));
  if (!Send(socket, request, fds, count))
    return NotRun("cannot send the case", std::strerror(errno));
  const std::string answer = Answer(socket);
  char* end = nullptr;
  const long status = answer.empty() ? -1 : std::strtol(answer.c_str(), &end, 10);
  if (status < 0 || status > 255 || end == answer.c_str() || std::strcmp(end, "\n") != 0)
    return NotRun("the case server gave no status (its stderr tells why)", "");
  return static_cast<int>(status);
}
