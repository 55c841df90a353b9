// The stand-in host's record of the calls made on it, in order. Tests read
// it to see what a plug-in asked of the host.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zebexp {

struct HostCall {
  std::string op;               // host operation, e.g. "AddProperty"
  const void* self = nullptr;   // object the operation ran on
  const void* other = nullptr;  // second object involved (owner, value ...), or null
  std::string text;             // arguments rendered as text
};

class CallLog {
 public:
  static CallLog& Get();

  void Record(std::string_view op, const void* self, const void* other, std::string text);
  // The same with the text made by `text()`, which runs only while
  // recording is on: a call whose text costs more than its own work leaves
  // that cost out of runs that do not record (benchmarks, long solutions).
  template <class MakeText, class = std::enable_if_t<std::is_invocable_r_v<std::string, MakeText&>>>
  void Record(std::string_view op, const void* self, const void* other, MakeText&& text) {
    if (enabled_) Record(op, self, other, std::string(text()));
  }
  const std::vector<HostCall>& Calls() const { return calls_; }
  std::size_t Count(std::string_view op) const;
  void Clear() { calls_.clear(); }
  // Recording can be switched off for long runs (a solution calls the host
  // many times); it is on by default.
  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }

 private:
  std::vector<HostCall> calls_;
  bool enabled_ = true;
};

}  // namespace zebexp
