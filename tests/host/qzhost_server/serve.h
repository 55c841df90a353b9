// The shell tests' case server (qzhost_test_server --serve SOCKET) and its
// client (qzhost_test_client): test executables built only with the
// tests, never part of the qzhost a user runs. The server is the tests'
// build of qzhost (test_seams.cpp) with a serving loop before main's job,
// so that a shell test pays the loading and relocation of the host and the
// plug-in once, not once a case.
//
// A case is one connection to the server's Unix socket (SOCK_SEQPACKET)
// and one message on it: its fields, each ended by a NUL byte, are the
// number of arguments, the arguments (argv[1] on), the number of
// environment entries, the entries (NAME=VALUE), the working folder, and
// three characters telling which of the client's standard descriptors 0, 1
// and 2 are open ('1') or closed ('-'); the open ones ride with the message
// themselves (SCM_RIGHTS), in that order, so that the case writes through
// the caller's own open files, offsets and all. The answer is one line on
// the connection: the case's exit status, or 128 + the signal that ended
// it.

#ifndef QZHOST_SERVE_H
#define QZHOST_SERVE_H

#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstring>

namespace qzhost {

// The longest request the server takes, in bytes (a seqpacket message
// longer than the socket's send buffer cannot be sent at all).
constexpr std::size_t kLargestRequest = std::size_t{128} << 10;

// The status the client and the server give for a case they could not run
// (a request refused, a server gone, a folder not found): never one of
// qzhost's own (0, 1, 2, or 128 + a signal).
constexpr int kNotRun = 125;

// The address of the socket at `path`; false when the path is too long
// for one.
inline bool SocketAddress(const char* path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path);
  return true;
}

// Serves cases on the socket argv[2] (argv[1] is --serve) until standard
// input ends (exit 0). In the child of each case it returns, argc and argv
// the case's, its descriptors, folder and environment in place, for main
// to go on as a fresh process would. A malformed request ends the server:
// one line on stderr, exit 2.
void Serve(int& argc, char**& argv);

}  // namespace qzhost

#endif  // QZHOST_SERVE_H
