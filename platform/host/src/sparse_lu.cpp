#include "sparse_lu.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>
#include <algorithm>
#include <cmath>

namespace zebexp::detail {

// The factorisation P A Q = L U of a matrix in compressed columns, left
// looking, column by column of A Q (Gilbert and Peierls): each column's
// pattern in L U is the set its entries reach through the columns of L
// before it, found by a depth-first search, and its values follow in that
// order; the row of the largest remaining value is its pivot (partial
// pivoting). The column ordering Q is COLAMD's, made once per pattern; the
// factors' storage is kept from one factorisation to the next (until
// ReleaseFactors; the next takes room for factors as large at once).
struct SparseLU::Impl {
  int n = 0;
  bool analysed = false;
  std::vector<int> starts, rows;  // the pattern by columns
  std::vector<int> order;         // Q: the column of A taken at step k
  bool factorised = false;

  // L: unit lower triangular, its diagonal first in each column; row
  // indices are steps once factorised. U: upper triangular, its diagonal
  // last in each column; row indices are steps.
  std::vector<int> lStart, lRow, uStart, uRow;
  std::vector<double> lValue, uValue;
  std::vector<int> pivotStep;  // per row of A: the step it is the pivot of; -1 before
  // Factorise; with `deficient`, columns without a pivot are listed there
  // and passed over.
  bool Factorise(const double* values, std::string* why, std::vector<int>* deficient);
  // Step k found no pivot: its U column expresses A's column as L times it.
  // Solving the earlier steps' U for it gives the null vector; its columns
  // (those of a coefficient above 1e-9 of the largest) and the step's own
  // go into `columns`.
  void Dependency(int k, std::vector<int>* columns) const {
    std::vector<double> z(static_cast<std::size_t>(k), 0.0);
    for (int q = uStart[static_cast<std::size_t>(k)]; q < uStart[static_cast<std::size_t>(k) + 1]; ++q)
      z[static_cast<std::size_t>(uRow[static_cast<std::size_t>(q)])] = uValue[static_cast<std::size_t>(q)];
    for (int m = k - 1; m >= 0; --m) {
      const int first = uStart[static_cast<std::size_t>(m)];
      const int last = uStart[static_cast<std::size_t>(m) + 1] - 1;  // the diagonal, if any
      double& zm = z[static_cast<std::size_t>(m)];
      if (last < first || uRow[static_cast<std::size_t>(last)] != m) {
        zm = 0.0;  // a step without a pivot takes no part
        continue;
      }
      zm /= uValue[static_cast<std::size_t>(last)];
      for (int q = first; q < last; ++q)
        z[static_cast<std::size_t>(uRow[static_cast<std::size_t>(q)])] -= uValue[static_cast<std::size_t>(q)] * zm;
    }
    double largest = 1.0;  // the step's own coefficient
    for (double v : z) largest = std::max(largest, std::fabs(v));
    columns->push_back(order[static_cast<std::size_t>(k)]);
    for (int m = 0; m < k; ++m)
      if (std::fabs(z[static_cast<std::size_t>(m)]) > 1e-9 * largest)
        columns->push_back(order[static_cast<std::size_t>(m)]);
  }
  // The factors' sizes at the last factorisation, for the room of the next.
  std::size_t lastL = 0, lastU = 0;

  // Working storage of one factorisation.
  std::vector<double> x;
  std::vector<int> reach;   // 2n: the reach, from `top` on, and the search's stack
  std::vector<int> marked;  // per row: the step that last reached it

  // The rows of L's columns that the entries of A's column j reach, in
  // topological order, at reach[top .. n).
  int Reach(int j, int step) {
    int top = n;
    int* stack = reach.data() + n;
    for (int p = starts[static_cast<std::size_t>(j)]; p < starts[static_cast<std::size_t>(j) + 1];
         ++p) {
      const int root = rows[static_cast<std::size_t>(p)];
      if (marked[static_cast<std::size_t>(root)] == step) continue;
      // Depth first from the root; a row already pivoted leads on through
      // its column of L.
      int head = 0;
      reach[0] = root;
      while (head >= 0) {
        const int r = reach[static_cast<std::size_t>(head)];
        const int column = pivotStep[static_cast<std::size_t>(r)];
        if (marked[static_cast<std::size_t>(r)] != step) {
          marked[static_cast<std::size_t>(r)] = step;
          stack[head] = column < 0 ? 0 : lStart[static_cast<std::size_t>(column)];
        }
        bool done = true;
        const int end = column < 0 ? 0 : lStart[static_cast<std::size_t>(column) + 1];
        for (int p2 = stack[head]; p2 < end; ++p2) {
          const int next = lRow[static_cast<std::size_t>(p2)];
          if (marked[static_cast<std::size_t>(next)] == step) continue;
          stack[head] = p2;
          reach[static_cast<std::size_t>(++head)] = next;
          done = false;
          break;
        }
        if (done) {
          --head;
          reach[static_cast<std::size_t>(--top)] = r;
        }
      }
    }
    return top;
  }
};

SparseLU::SparseLU() : m_impl(std::make_unique<Impl>()) {}
SparseLU::~SparseLU() = default;

void SparseLU::Analyse(int n, const std::vector<int>& starts, const std::vector<int>& rows) {
  Impl& s = *m_impl;
  s.factorised = false;
  s.analysed = false;
  s.n = n;
  s.starts.assign(starts.begin(), starts.begin() + n + 1);
  s.rows = rows;
  s.order.resize(static_cast<std::size_t>(n));
  if (n > 0) {
    Eigen::SparseMatrix<double, Eigen::ColMajor, int> pattern(n, n);
    pattern.resizeNonZeros(static_cast<Eigen::Index>(rows.size()));
    std::copy(s.starts.begin(), s.starts.end(), pattern.outerIndexPtr());
    std::copy(s.rows.begin(), s.rows.end(), pattern.innerIndexPtr());
    std::fill(pattern.valuePtr(), pattern.valuePtr() + rows.size(), 1.0);
    Eigen::COLAMDOrdering<int> colamd;
    Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> permutation;
    colamd(pattern, permutation);
    // Column j of A is column permutation(j) of A Q.
    for (int j = 0; j < n; ++j) s.order[static_cast<std::size_t>(permutation.indices()(j))] = j;
  }
  s.pivotStep.assign(static_cast<std::size_t>(n), -1);
  s.analysed = true;
}

bool SparseLU::Factorise(const double* values, std::string* why) {
  return m_impl->Factorise(values, why, nullptr);
}

std::vector<int> SparseLU::DeficientColumns(const double* values) {
  std::vector<int> deficient;
  if (!m_impl->Factorise(values, nullptr, &deficient)) deficient.assign(1, -1);
  m_impl->factorised = false;
  std::sort(deficient.begin(), deficient.end());
  deficient.erase(std::unique(deficient.begin(), deficient.end()), deficient.end());
  return deficient;
}

bool SparseLU::Impl::Factorise(const double* values, std::string* why, std::vector<int>* deficient) {
  Impl& s = *this;
  s.factorised = false;
  const int n = s.n;
  if (!s.analysed) {
    if (why != nullptr) *why = "no pattern to factorise";
    return false;
  }
  for (std::size_t p = 0; p < s.rows.size(); ++p)
    if (!std::isfinite(values[p])) {
      if (why != nullptr) *why = "a derivative is not finite";
      return false;
    }
  auto singular = [&] {
    if (why != nullptr) *why = "the Jacobian is singular";
    return false;
  };
  std::fill(s.pivotStep.begin(), s.pivotStep.end(), -1);
  // The working storage lives for the factorisation only: the factors stay.
  s.x.assign(static_cast<std::size_t>(n), 0.0);
  s.reach.assign(2 * static_cast<std::size_t>(n), 0);
  s.marked.assign(static_cast<std::size_t>(n), -1);
  struct Release {
    Impl& s;
    ~Release() {
      std::vector<double>().swap(s.x);
      std::vector<int>().swap(s.reach);
      std::vector<int>().swap(s.marked);
    }
  } release{s};
  s.lStart.assign(1, 0);
  s.uStart.assign(1, 0);
  s.lStart.reserve(static_cast<std::size_t>(n) + 1);
  s.uStart.reserve(static_cast<std::size_t>(n) + 1);
  s.lRow.clear();
  s.lValue.clear();
  s.uRow.clear();
  s.uValue.clear();
  s.lRow.reserve(s.lastL);
  s.lValue.reserve(s.lastL);
  s.uRow.reserve(s.lastU);
  s.uValue.reserve(s.lastU);
  for (int k = 0; k < n; ++k) {
    const int j = s.order[static_cast<std::size_t>(k)];
    // x = L \ A(:, j) over the rows the column reaches.
    const int top = s.Reach(j, k);
    for (int p = top; p < n; ++p) s.x[static_cast<std::size_t>(s.reach[static_cast<std::size_t>(p)])] = 0.0;
    for (int p = s.starts[static_cast<std::size_t>(j)]; p < s.starts[static_cast<std::size_t>(j) + 1]; ++p)
      s.x[static_cast<std::size_t>(s.rows[static_cast<std::size_t>(p)])] = values[p];
    for (int p = top; p < n; ++p) {
      const int r = s.reach[static_cast<std::size_t>(p)];
      const int column = s.pivotStep[static_cast<std::size_t>(r)];
      if (column < 0) continue;
      const double xr = s.x[static_cast<std::size_t>(r)];  // L's diagonal is 1
      for (int q = s.lStart[static_cast<std::size_t>(column)] + 1;
           q < s.lStart[static_cast<std::size_t>(column) + 1]; ++q)
        s.x[static_cast<std::size_t>(s.lRow[static_cast<std::size_t>(q)])] -=
            s.lValue[static_cast<std::size_t>(q)] * xr;
    }
    // U's column: the pivoted rows; the pivot: the largest of the rest.
    int pivot = -1;
    double largest = -1.0;
    for (int p = top; p < n; ++p) {
      const int r = s.reach[static_cast<std::size_t>(p)];
      const int column = s.pivotStep[static_cast<std::size_t>(r)];
      if (column >= 0) {
        s.uRow.push_back(column);
        s.uValue.push_back(s.x[static_cast<std::size_t>(r)]);
      } else if (std::fabs(s.x[static_cast<std::size_t>(r)]) > largest) {
        largest = std::fabs(s.x[static_cast<std::size_t>(r)]);
        pivot = r;
      }
    }
    if (pivot < 0 || !(largest > 0.0)) {
      if (deficient == nullptr) return singular();
      // No pivot for this column: it depends on the columns before it.
      // The step keeps its (empty) place in L so that later steps line up.
      s.uStart.push_back(static_cast<int>(s.uRow.size()));
      s.Dependency(k, deficient);
      for (int p = top; p < n; ++p) s.x[static_cast<std::size_t>(s.reach[static_cast<std::size_t>(p)])] = 0.0;
      s.lStart.push_back(static_cast<int>(s.lRow.size()));
      continue;
    }
    const double diagonal = s.x[static_cast<std::size_t>(pivot)];
    s.uRow.push_back(k);
    s.uValue.push_back(diagonal);
    s.uStart.push_back(static_cast<int>(s.uRow.size()));
    s.pivotStep[static_cast<std::size_t>(pivot)] = k;
    s.lRow.push_back(pivot);
    s.lValue.push_back(1.0);
    for (int p = top; p < n; ++p) {
      const int r = s.reach[static_cast<std::size_t>(p)];
      if (s.pivotStep[static_cast<std::size_t>(r)] < 0) {
        s.lRow.push_back(r);
        s.lValue.push_back(s.x[static_cast<std::size_t>(r)] / diagonal);
      }
      s.x[static_cast<std::size_t>(r)] = 0.0;
    }
    s.lStart.push_back(static_cast<int>(s.lRow.size()));
  }
  for (int& r : s.lRow) r = s.pivotStep[static_cast<std::size_t>(r)];
  s.lastL = s.lRow.size();
  s.lastU = s.uRow.size();
  // The factors of the next factorisation are as large: no room to spare.
  for (auto* list : {&s.lRow, &s.uRow})
    if (list->capacity() > list->size() + list->size() / 4) list->shrink_to_fit();
  for (auto* list : {&s.lValue, &s.uValue})
    if (list->capacity() > list->size() + list->size() / 4) list->shrink_to_fit();
  s.factorised = true;
  return true;
}

void SparseLU::ReleaseFactors() const {
  Impl& s = *m_impl;
  s.factorised = false;
  std::vector<int>().swap(s.lStart);
  std::vector<int>().swap(s.lRow);
  std::vector<int>().swap(s.uStart);
  std::vector<int>().swap(s.uRow);
  std::vector<double>().swap(s.lValue);
  std::vector<double>().swap(s.uValue);
}

bool SparseLU::Solve(std::vector<double>& b) const {
  const Impl& s = *m_impl;
  const int n = s.n;
  if (!s.factorised || static_cast<int>(b.size()) != n) return false;
  std::vector<double> z(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r)
    z[static_cast<std::size_t>(s.pivotStep[static_cast<std::size_t>(r)])] = b[static_cast<std::size_t>(r)];
  for (int k = 0; k < n; ++k) {
    const double zk = z[static_cast<std::size_t>(k)];
    for (int q = s.lStart[static_cast<std::size_t>(k)] + 1; q < s.lStart[static_cast<std::size_t>(k) + 1]; ++q)
      z[static_cast<std::size_t>(s.lRow[static_cast<std::size_t>(q)])] -= s.lValue[static_cast<std::size_t>(q)] * zk;
  }
  for (int k = n - 1; k >= 0; --k) {
    const int last = s.uStart[static_cast<std::size_t>(k) + 1] - 1;
    z[static_cast<std::size_t>(k)] /= s.uValue[static_cast<std::size_t>(last)];
    const double zk = z[static_cast<std::size_t>(k)];
    for (int q = s.uStart[static_cast<std::size_t>(k)]; q < last; ++q)
      z[static_cast<std::size_t>(s.uRow[static_cast<std::size_t>(q)])] -= s.uValue[static_cast<std::size_t>(q)] * zk;
  }
  for (int k = 0; k < n; ++k) {
    const double value = z[static_cast<std::size_t>(k)];
    if (!std::isfinite(value)) return false;
    b[static_cast<std::size_t>(s.order[static_cast<std::size_t>(k)])] = value;
  }
  return true;
}

}  // namespace zebexp::detail
