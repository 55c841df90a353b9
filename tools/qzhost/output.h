// What becomes of qzhost's output (output.cpp): a run whose standard output
// was lost fails, and the text a run writes on standard error can be kept
// for a JSON document.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace qzhost {

// Ends a run's output, in every mode: flushes standard output and returns
// `code`, or, when anything written there was lost (a full disk, a closed
// or broken standard output), writes one line on stderr and returns
// kFailed. Once it has reported a loss it reports no more (later calls
// return kFailed).
int FinishOutput(int code);

// Whatever qzhost writes on stderr through C's stdio is written once stdout
// is flushed (output.cpp makes stderr so before main runs): a message
// follows the lines printed before it.
//
// While it lives, what the process writes on stderr through C's stdio (every
// message of qzhost's) is kept as well as written: Finish gives the text.
// Without a stream for it (none can be made) nothing is kept.
class ErrorCapture {
 public:
  ErrorCapture();
  ~ErrorCapture();
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  // Stderr as it was; returns the kept text (as much of it as memory held).
  std::string Finish();
  // The text kept so far.
  const std::string& Text() const { return text_; }

 private:
  static ssize_t Write(void* self, const char* data, std::size_t size);
  std::FILE* file_ = nullptr;      // stands for stderr while it lives
  std::FILE* original_ = nullptr;  // stderr
  std::string text_;
  bool keep_ = true;
};

}  // namespace qzhost
