// The host's sparse LU factorisation, behind a small interface so that only
// one translation unit compiles the linear-algebra library.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zebexp::detail {

// An n x n matrix of a fixed pattern in compressed columns: the pattern is
// analysed once (the fill-reducing column ordering and what follows from
// it), then factorised numerically as often as its values change.
class SparseLU {
 public:
  SparseLU();
  ~SparseLU();
  SparseLU(const SparseLU&) = delete;
  SparseLU& operator=(const SparseLU&) = delete;

  // The pattern of a square matrix: column j holds the rows rows[starts[j]] to
  // rows[starts[j + 1] - 1], ascending, each once. Forgets the last factorisation.
  void Analyse(int n, const std::vector<int>& starts, const std::vector<int>& rows);
  // Factorises the analysed pattern with one value per entry, in the order
  // of the pattern's entries. False, with `why`, when a value is not finite
  // or the matrix is singular.
  bool Factorise(const double* values, std::string* why);
  // The rank check: factorises as Factorise does, but a column without a
  // pivot is passed over instead of ending the factorisation. Gives the
  // columns of each such dependency (the column without a pivot and those
  // its null vector combines it with; ascending, each once; empty: the
  // matrix is regular), or {-1} when a value is not finite or nothing is
  // analysed. Leaves nothing factorised.
  std::vector<int> DeficientColumns(const double* values);
  // Solves A x = b for the last factorised A; b becomes x. False when the
  // result is not finite or nothing is factorised.
  bool Solve(std::vector<double>& b) const;
  // Gives the factors' storage back (the analysis stays): a factorisation
  // is needed again before the next Solve, and it takes room for factors
  // as large as the last at once.
  void ReleaseFactors() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zebexp::detail
