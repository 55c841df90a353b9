// The last answers of the flashes that search (PH, PV, TV: a root over TP
// flashes), by their exact inputs. The host asks again where it asked
// before (a request after a failed one, a finite-difference pass back at
// its point, steps of a search that leave the routine's inputs where they
// were), and each answer, or refusal with the reason it gives (Explain),
// is found once: the flashes read nothing but their inputs and the fixed
// component table, so a kept answer is the one the search would find. The
// host calls from one thread (as TestLiquidStability's memo).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "call.h"
#include "thermo.h"

namespace qzr::thermo {

// The exact inputs of one flash: the form, the mixture (members and
// fractions), then the form's own values, each as its bits.
class FlashInputs {
 public:
  FlashInputs(int form, const Mixture& m) {
    Add(form);
    Add(m.n);
    Add(m.present);
    for (int i = 0; i < m.n; ++i) {
      Add(reinterpret_cast<std::uintptr_t>(m.c[i]));
      Add(m.z[i]);
    }
  }
  void Add(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Add(bits);
  }
  void Add(int v) { Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
  void Add(bool v) { Add(static_cast<std::uint64_t>(v ? 1 : 0)); }
  void Add(std::uint64_t bits) {
    if (count_ < kWords) words_[count_] = bits;
    ++count_;
  }
  // False where the inputs did not fit (such a flash is not kept).
  bool Fits() const { return count_ <= kWords; }
  bool Same(const FlashInputs& other) const {
    return count_ == other.count_ && Fits() &&
           std::memcmp(words_, other.words_, sizeof(std::uint64_t) * count_) == 0;
  }

 private:
  static constexpr int kWords = 4 * kListCapacity + 8;
  std::uint64_t words_[kWords] = {};
  int count_ = 0;
};

template <class Answer>
class Remembered {
 public:
  // `solve(out)`'s status and answer at `inputs`, kept or found; the reason
  // it gave, given again.
  template <class Solve>
  int Find(const FlashInputs& inputs, Answer& out, Solve solve) {
    if (!inputs.Fits()) return solve(out);
    for (Entry& e : entries_) {
      if (!e.used || !e.inputs.Same(inputs)) continue;
      out = e.answer;
      if (e.explained) Explain("%s", e.reason);
      return e.status;
    }
    // What the call was told before the flash, kept where it says nothing.
    char before[sizeof Entry::reason];
    std::snprintf(before, sizeof before, "%s", Explanation());
    Explain("%s", "");
    const int status = solve(out);
    Entry& e = entries_[next_];
    next_ = (next_ + 1) % kEntries;
    e.used = true;
    e.inputs = inputs;
    e.answer = out;
    e.status = status;
    e.explained = Explanation()[0] != '\0';
    std::snprintf(e.reason, sizeof e.reason, "%s", Explanation());
    if (!e.explained) Explain("%s", before);
    return status;
  }

 private:
  static constexpr int kEntries = 8;
  struct Entry {
    bool used = false;
    FlashInputs inputs{0, Mixture{}};
    Answer answer;
    int status = kOk;
    bool explained = false;
    char reason[512] = "";
  };
  Entry entries_[kEntries];
  int next_ = 0;
};

}  // namespace qzr::thermo
