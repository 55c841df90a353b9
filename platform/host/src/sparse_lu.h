// The host's sparse LU factorisation, behind a small interface so that only
// one translation unit compiles the linear-algebra library.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zebexp/solver.h"

namespace zebexp::detail {

// Kept with its problem between solutions (Problem::Workspace): a new
// factorisation of the same size reuses the memory of the last.
class SparseLU : public Problem::Workspace {
 public:
  SparseLU();
  ~SparseLU() override;
  SparseLU(const SparseLU&) = delete;
  SparseLU& operator=(const SparseLU&) = delete;

  // Factorises the n x n matrix of the entries (repeats summed), with a
  // fill-reducing column ordering. False, with `why`, when it is singular.
  bool Factorise(int n, const std::vector<SteadyStateSystem::Entry>& entries, std::string* why);
  // Solves A x = b for the last factorised A; b becomes x. False when the
  // result is not finite.
  bool Solve(std::vector<double>& b) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zebexp::detail
