// What becomes of qzhost's output: a lost standard output fails the run;
// standard error kept for a JSON document.

#include "output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>

#include "qzhost.h"

namespace qzhost {
namespace {

// Writes on file descriptor 2 what stderr is given, once what stdout holds
// is written: a message lands after the lines printed before it, never
// inside one, however stdout is buffered.
void WriteError(const char* data, std::size_t size) {
  std::fflush(stdout);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(STDERR_FILENO, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

ssize_t ErrorWrite(void*, const char* data, std::size_t size) {
  WriteError(data, size);
  return static_cast<ssize_t>(size);
}

// Made before main runs: stderr is a stream that writes through
// WriteError, unbuffered as stderr is.
struct FlushBeforeErrors {
  FlushBeforeErrors() {
    cookie_io_functions_t functions = {};
    functions.write = &ErrorWrite;
    std::FILE* file = fopencookie(nullptr, "w", functions);
    if (file == nullptr) return;
    std::setvbuf(file, nullptr, _IONBF, 0);
    stderr = file;
  }
} g_flushBeforeErrors;

}  // namespace

int FinishOutput(int code) {
  static bool reported = false;
  if (reported) return kFailed;
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0;
  const int error = flushed ? 0 : errno;
  if (flushed && !std::ferror(stdout) && std::cout.good()) return code;
  reported = true;
  std::fprintf(stderr, "qzhost: the output could not be written to standard output%s%s\n",
               error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
  return kFailed;
}

ErrorCapture::ErrorCapture() {
  cookie_io_functions_t functions = {};
  functions.write = &ErrorCapture::Write;
  std::FILE* file = fopencookie(this, "w", functions);
  if (file == nullptr) return;
  // Unbuffered as stderr is: each message is written at once, so that a
  // run that ends abruptly has written it.
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::fflush(stderr);
  file_ = file;
  original_ = stderr;
  stderr = file;
}

ErrorCapture::~ErrorCapture() { Finish(); }

ssize_t ErrorCapture::Write(void* self, const char* data, std::size_t size) {
  auto* capture = static_cast<ErrorCapture*>(self);
  WriteError(data, size);
  if (capture->keep_) {
    try {
      capture->text_.append(data, size);
    } catch (const std::bad_alloc&) {
      capture->keep_ = false;
    }
  }
  return static_cast<ssize_t>(size);
}

std::string ErrorCapture::Finish() {
  if (file_ != nullptr) {
    stderr = original_;
    std::fclose(file_);
    file_ = nullptr;
  }
  return std::move(text_);
}

}  // namespace qzhost
