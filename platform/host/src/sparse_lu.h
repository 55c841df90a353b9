// The host's sparse LU factorisation (the sparse direct solver KLU), behind a
// small interface so that only one translation unit includes its header.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zebexp::detail {

// An n x n matrix of a fixed pattern in compressed columns: the pattern is
// analysed once (block triangular form, fill-reducing ordering), then
// factorised numerically as often as its values change. A factorisation
// reuses the pivots of the one before (a refactorisation) and pivots afresh
// when there is none, when the refactorisation meets a zero pivot, or when
// its reciprocal condition estimate (the smallest over the largest
// magnitude on U's diagonal; the rows are not scaled) falls below
// kFreshPivotsBelow.
class SparseLU {
 public:
  static constexpr double kFreshPivotsBelow = 1e-12;

  SparseLU();
  ~SparseLU();
  SparseLU(const SparseLU&) = delete;
  SparseLU& operator=(const SparseLU&) = delete;

  // The pattern of a square matrix: column j holds the rows rows[starts[j]] to
  // rows[starts[j + 1] - 1], ascending, each once. Forgets the last
  // factorisation. Keeps the lists (moved in, they are not copied).
  void Analyse(int n, std::vector<int> starts, std::vector<int> rows);
  // Factorises the analysed pattern with one value per entry, in the order
  // of the pattern's entries. False, with `why`, when a value is not finite,
  // the matrix is singular, or its elimination overflows (an infinite
  // pivot).
  bool Factorise(const double* values, std::string* why);
  // One dependency among the columns: a column the elimination finds no
  // pivot for, and the null vector that combines it with columns pivoted
  // before it (its coefficient 1), as the columns of its coefficients
  // above 1e-9 of the largest (ascending, the column among them) and
  // those coefficients. Each dependency's column has coefficient 0 in the
  // dependencies found after it: fixing the columns removes every one.
  struct Dependency {
    int column = -1;
    std::vector<int> columns;
    std::vector<double> coefficients;
  };
  // The rank check: the dependencies among the columns (none: the matrix is
  // regular). False when a value is not finite or nothing is analysed.
  // Gives the last factorisation's storage back first (ReleaseFactors).
  bool Dependencies(const double* values, std::vector<Dependency>* found) const;
  // Whether the matrix of `values`, whose factors this holds (the last
  // Factorise was of these values and succeeded), is so far from singular
  // that the rank check could find no dependency: the estimated 1-norm
  // condition number of the matrix with its rows scaled to a largest
  // magnitude of 1 and its columns then to a sum of magnitudes of 1 (the
  // scalings that leave the rank check's pivots alone) is at most
  // kRegularUpTo, 10^4 below what a pivot the check finds missing implies.
  // The estimate takes a few solves with the factors held; `work` and
  // `rowScale` are the caller's room (n values each, contents lost). False
  // when unsure: nothing factorised, a value or a result not finite.
  static constexpr double kRegularUpTo = 1e10;
  bool ClearlyRegular(const double* values, std::vector<double>& work,
                      std::vector<double>& rowScale) const;
  // Solves A x = b for the last factorised A; b becomes x. False when the
  // result is not finite or nothing is factorised.
  bool Solve(std::vector<double>& b) const;
  // y = A x for the matrix of the analysed pattern with `values` (one per
  // entry, as Factorise takes them); x and y of n values.
  void Multiply(const double* values, const std::vector<double>& x, std::vector<double>& y) const;
  // Gives the factors' storage back (the analysis stays): the next
  // factorisation pivots afresh.
  void ReleaseFactors() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zebexp::detail
