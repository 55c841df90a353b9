// A hand-packed argument list for calling a routine entry directly: the
// packed buffer laid out slot by slot (8-byte units, arguments in order,
// inputs first), the offsets with the form's index base (1 Fortran, 0 C),
// the dimension sizes, and the other addresses of the fourteen- and
// sixteen-argument lists.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "zebexp/routines.h"

namespace routine_test {

class Frame {
 public:
  // form 'F' or 'C'.
  explicit Frame(char form = 'F') : form_(form) {}

  // Inputs, in order. Arrays here are of one dimension unless dims is given.
  Frame& Real(double v) { return Add(true, 4, {}, {v}, {}, {}); }
  Frame& Int(int v) { return Add(true, 2, {}, {}, {v}, {}); }
  Frame& Text(const std::string& t) { return Add(true, 5, {}, {}, {}, {t}); }
  Frame& Reals(const std::vector<double>& v) {
    return Add(true, 4, {static_cast<int>(v.size())}, v, {}, {});
  }
  Frame& RealsShaped(const std::vector<int>& dims, const std::vector<double>& v) {
    return Add(true, 4, dims, v, {}, {});
  }
  Frame& Texts(const std::vector<std::string>& t) {
    return Add(true, 5, {static_cast<int>(t.size())}, {}, {}, t);
  }
  // Outputs, in order: a scalar or an array of n reals, preset to `fill`.
  Frame& Out(double fill = kFill) { return Add(false, 4, {}, {fill}, {}, {}); }
  Frame& Outs(int n, double fill = kFill) {
    return Add(false, 4, {n}, std::vector<double>(n, fill), {}, {});
  }

  // Lays the arguments out. Called by the Call functions; call it yourself
  // to change the layout before a call.
  void Build();

  int Call14(zebexp::Routine14 routine, int callType = 0, int listId = 0);
  int Call16(zebexp::Routine16 routine, int callType = 0, int listId = 0);

  // Output k, element e, as the routine left it.
  double Output(int k, long e = 0) const;
  std::vector<double> Outputs(int k) const;
  // Each argument's type code (2, 4, 5) and number of dimensions, in order.
  std::vector<std::pair<int, int>> Shapes() const {
    std::vector<std::pair<int, int>> shapes;
    for (const Arg& a : args_) shapes.emplace_back(a.type, static_cast<int>(a.dims.size()));
    return shapes;
  }
  int Arguments() const { return static_cast<int>(args_.size()); }

  // Element counts as the routine's extents count them.
  int InputElements() const;
  int OutputElements() const;

  static constexpr double kFill = -12345.25;

  // The list, open for tests that change it.
  std::vector<double> buffer;
  std::vector<int> offsets;  // inputs then outputs, base added
  std::vector<int> dims;     // inputs' sizes then outputs'
  int inputDims = 0;
  int nIn = 0;
  int failure = 1;
  int hostInteger = 0;
  std::vector<double> hostReals = std::vector<double>(4, 0.0);
  int hostRealCount = 4;
  int scratch = 0;
  // Derivatives: the block, its extents (fourteen) or count and index
  // lists (sixteen). Call14 sizes the block output by input unless
  // derivatives was set before.
  std::vector<double> derivatives;
  int derivativeOutputs = -1;
  int derivativeInputs = -1;
  int derivativeCount = -1;
  std::vector<int> rows;
  std::vector<int> cols;

 private:
  struct Arg {
    bool input;
    int type;
    std::vector<int> dims;
    std::vector<double> reals;
    std::vector<int> ints;
    std::vector<std::string> texts;
    long Count() const {
      long n = 1;
      for (int d : dims) n *= d;
      return n;
    }
  };
  Frame& Add(bool input, int type, std::vector<int> d, std::vector<double> r, std::vector<int> i,
             std::vector<std::string> t) {
    args_.push_back(Arg{input, type, std::move(d), std::move(r), std::move(i), std::move(t)});
    if (input) ++nIn;
    built_ = false;
    return *this;
  }
  int Base() const { return form_ == 'C' ? 0 : 1; }
  unsigned char* Bytes(long unit) {
    return reinterpret_cast<unsigned char*>(buffer.data()) + 8 * unit;
  }

  char form_;
  bool built_ = false;
  std::vector<Arg> args_;
};

inline void Frame::Build() {
  // Units per argument.
  long next = 0;
  std::vector<long> start;
  for (const Arg& a : args_) {
    start.push_back(next);
    const long n = a.Count();
    if (a.type == 4) next += n;
    if (a.type == 2) next += (4 * n + 7) / 8;
    if (a.type == 5) {
      if (form_ == 'C' && !a.dims.empty()) next += (8 * n + 7) / 8;  // address table
      next += (40 * n + 7) / 8;
    }
  }
  buffer.assign(static_cast<std::size_t>(next), 0.0);
  offsets.clear();
  dims.clear();
  inputDims = 0;
  for (std::size_t k = 0; k < args_.size(); ++k) {
    const Arg& a = args_[k];
    offsets.push_back(static_cast<int>(start[k]) + Base());
    for (int d : a.dims) dims.push_back(d);
    if (a.input) inputDims += static_cast<int>(a.dims.size());
    unsigned char* at = Bytes(start[k]);
    for (std::size_t e = 0; e < a.reals.size(); ++e) std::memcpy(at + 8 * e, &a.reals[e], 8);
    for (std::size_t e = 0; e < a.ints.size(); ++e) std::memcpy(at + 4 * e, &a.ints[e], 4);
    if (a.type == 5) {
      unsigned char* texts = at;
      if (form_ == 'C' && !a.dims.empty()) texts = at + 8 * a.Count();
      for (std::size_t e = 0; e < a.texts.size(); ++e) {
        char* field = reinterpret_cast<char*>(texts + 40 * e);
        if (form_ == 'C') {
          std::strncpy(field, a.texts[e].c_str(), 39);
          if (!a.dims.empty()) {
            const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(field);
            std::memcpy(at + sizeof address * e, &address, sizeof address);
          }
        } else {
          std::memset(field, ' ', 40);
          std::memcpy(field, a.texts[e].data(), std::min<std::size_t>(40, a.texts[e].size()));
        }
      }
    }
  }
  dims.push_back(0);  // the entry an empty output list starts at
  built_ = true;
}

inline int Frame::InputElements() const {
  long n = 0;
  for (const Arg& a : args_) n += a.input ? a.Count() : 0;
  return static_cast<int>(n);
}

inline int Frame::OutputElements() const {
  long n = 0;
  for (const Arg& a : args_) n += a.input ? 0 : a.Count();
  return static_cast<int>(n);
}

inline int Frame::Call14(zebexp::Routine14 routine, int callType, int listId) {
  if (!built_) Build();
  if (derivativeOutputs < 0) derivativeOutputs = OutputElements();
  if (derivativeInputs < 0) derivativeInputs = InputElements();
  if (derivatives.empty()) {
    derivatives.assign(static_cast<std::size_t>(OutputElements()) * InputElements() + 1, 0.0);
  }
  failure = 1;
  hostInteger = listId;
  int type = callType;
  routine(buffer.data(), dims.data(), buffer.data(), dims.data() + inputDims, offsets.data(),
          offsets.data() + nIn, &failure, &hostInteger, hostReals.data(), &hostRealCount,
          derivatives.data(), &derivativeOutputs, &derivativeInputs, &type);
  return failure;
}

inline int Frame::Call16(zebexp::Routine16 routine, int callType, int listId) {
  if (!built_) Build();
  if (derivativeCount < 0) derivativeCount = OutputElements() * InputElements();
  if (derivatives.size() < static_cast<std::size_t>(derivativeCount) + 1) {
    derivatives.assign(static_cast<std::size_t>(derivativeCount) + 1, 0.0);
  }
  failure = 1;
  hostInteger = listId;
  int type = callType;
  routine(&type, buffer.data(), dims.data(), buffer.data(), dims.data() + inputDims, offsets.data(),
          offsets.data() + nIn, &hostInteger, hostReals.data(), &hostRealCount, &derivativeCount,
          rows.empty() ? nullptr : rows.data(), cols.empty() ? nullptr : cols.data(), &scratch,
          derivatives.data(), &failure);
  return failure;
}

inline double Frame::Output(int k, long e) const {
  double v;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(buffer.data());
  std::memcpy(&v, at + 8 * (offsets[static_cast<std::size_t>(nIn + k)] - Base() + e), 8);
  return v;
}

inline std::vector<double> Frame::Outputs(int k) const {
  std::vector<double> out;
  const Arg* a = nullptr;
  int seen = 0;
  for (const Arg& arg : args_) {
    if (!arg.input && seen++ == k) a = &arg;
  }
  for (long e = 0; a != nullptr && e < a->Count(); ++e) out.push_back(Output(k, e));
  return out;
}

// The derivatives a routine returns (call type 4) against central
// differences of its own values, for its first `reals` input elements (all
// when negative), which must be reals laid out first, so that input element
// j is unit j of the buffer; output element o is unit o of the output run.
inline void CheckDerivatives(zebexp::Routine14 routine, int list,
                             const std::function<void(Frame&)>& build, int reals = -1) {
  Frame f;
  build(f);
  f.Build();
  const int nIn = f.InputElements();
  const int nOut = f.OutputElements();
  f.derivatives.assign(static_cast<std::size_t>(nIn * nOut), 99.0);  // stale values
  ASSERT_EQ(0, f.Call14(routine, 4, list));
  const std::vector<double> analytic = f.derivatives;
  const long firstOut = f.offsets[static_cast<std::size_t>(f.nIn)] - 1;
  for (int j = 0; j < (reals < 0 ? nIn : reals); ++j) {
    const double x = f.buffer[static_cast<std::size_t>(j)];
    const double h = 1e-6 * std::max(1.0, std::fabs(x));
    Frame up = f;
    Frame down = f;
    up.buffer[static_cast<std::size_t>(j)] = x + h;
    down.buffer[static_cast<std::size_t>(j)] = x - h;
    ASSERT_EQ(0, up.Call14(routine, 0, list));
    ASSERT_EQ(0, down.Call14(routine, 0, list));
    for (int o = 0; o < nOut; ++o) {
      const double fd = (up.buffer[static_cast<std::size_t>(firstOut + o)] -
                         down.buffer[static_cast<std::size_t>(firstOut + o)]) /
                        (2 * h);
      const double got = analytic[static_cast<std::size_t>(o * nIn + j)];
      EXPECT_NEAR(fd, got, 1e-6 * std::max(1.0, std::fabs(fd)) + 1e-12)
          << "output " << o << ", input " << j;
    }
  }
}

}  // namespace routine_test
