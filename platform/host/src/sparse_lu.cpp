#include "sparse_lu.h"

#include <klu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace zebexp::detail {

namespace {

// KLU's objects, each freed with its own function.
struct SymbolicFree {
  void operator()(klu_symbolic* s) const {
    klu_common common;
    klu_defaults(&common);
    klu_free_symbolic(&s, &common);
  }
};
struct NumericFree {
  void operator()(klu_numeric* f) const {
    klu_common common;
    klu_defaults(&common);
    klu_free_numeric(&f, &common);
  }
};
using Symbolic = std::unique_ptr<klu_symbolic, SymbolicFree>;
using Numeric = std::unique_ptr<klu_numeric, NumericFree>;

bool AllFinite(const double* values, std::size_t count) {
  for (std::size_t p = 0; p < count; ++p)
    if (!std::isfinite(values[p])) return false;
  return true;
}

// A value of a column no column of a matrix depends on: distinct, far from
// any simple ratio, the same in every run.
double Generic(std::size_t i) {
  const double golden = 0.6180339887498949;
  const double f = static_cast<double>(i + 1) * golden;
  return 0.5 + (f - std::floor(f));
}

// U and the column order of P R A Q = L U (U by compressed columns, its row
// indices steps).
struct Factors {
  std::vector<int> uStart, uRow, q;
  std::vector<double> uValue;
};

// The null vector of the first k steps' columns with step k's: U z = 0 with
// z_k = 1 over steps 0..k (U's diagonal is nonzero before k). Its
// coefficients above 1e-9 of the largest, step k's own among them, go into
// `found` with their columns (through Q, ascending); columns from `limit`
// on are passed over.
void Dependency(const Factors& f, int k, int limit, SparseLU::Dependency* found) {
  const auto at = [](int i) { return static_cast<std::size_t>(i); };
  std::vector<double> z(at(k) + 1, 0.0);
  z[at(k)] = 1.0;
  for (int e = f.uStart[at(k)]; e < f.uStart[at(k) + 1]; ++e)
    if (f.uRow[at(e)] < k) z[at(f.uRow[at(e)])] = -f.uValue[at(e)];
  for (int m = k - 1; m >= 0; --m) {
    double diagonal = 0.0;
    for (int e = f.uStart[at(m)]; e < f.uStart[at(m) + 1]; ++e)
      if (f.uRow[at(e)] == m) diagonal = f.uValue[at(e)];
    double& zm = z[at(m)];
    zm /= diagonal;
    for (int e = f.uStart[at(m)]; e < f.uStart[at(m) + 1]; ++e)
      if (f.uRow[at(e)] < m) z[at(f.uRow[at(e)])] -= f.uValue[at(e)] * zm;
  }
  double largest = 0.0;
  for (double v : z)
    if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
  found->column = f.q[at(k)];
  std::vector<std::pair<int, double>> terms;
  for (int m = 0; m <= k; ++m)
    if ((m == k || std::fabs(z[at(m)]) > 1e-9 * largest) && f.q[at(m)] < limit)
      terms.emplace_back(f.q[at(m)], z[at(m)]);
  std::sort(terms.begin(), terms.end());
  for (const auto& [column, coefficient] : terms) {
    found->columns.push_back(column);
    found->coefficients.push_back(coefficient);
  }
}

}  // namespace

struct SparseLU::Impl {
  int n = 0;
  std::vector<int> starts, rows;
  klu_common common{};
  Symbolic symbolic;
  Numeric numeric;  // the last factorisation; null: none

  Impl() {
    klu_defaults(&common);
    common.halt_if_singular = 1;
    common.scale = 0;  // rows unscaled: a step the elimination gives exactly stays exact
  }
};

SparseLU::SparseLU() : m_impl(std::make_unique<Impl>()) {}
SparseLU::~SparseLU() = default;

void SparseLU::Analyse(int n, std::vector<int> starts, std::vector<int> rows) {
  Impl& s = *m_impl;
  s.numeric.reset();
  s.symbolic.reset();
  s.n = n;
  starts.resize(static_cast<std::size_t>(n) + 1);
  s.starts = std::move(starts);
  s.rows = std::move(rows);
  if (n > 0) s.symbolic.reset(klu_analyze(n, s.starts.data(), s.rows.data(), &s.common));
}

bool SparseLU::Factorise(const double* values, std::string* why) {
  Impl& s = *m_impl;
  auto fail = [&](const char* text) {
    s.numeric.reset();
    if (why != nullptr) *why = text;
    return false;
  };
  if (s.n > 0 && s.symbolic == nullptr) return fail("no pattern to factorise");
  if (!AllFinite(values, s.rows.size())) return fail("a derivative is not finite");
  if (s.n == 0) return true;
  // Pivots of the last factorisation while they serve; else pivots afresh.
  auto* x = const_cast<double*>(values);
  if (s.numeric != nullptr) {
    const bool kept = klu_refactor(s.starts.data(), s.rows.data(), x, s.symbolic.get(),
                                   s.numeric.get(), &s.common) != 0 &&
                      s.common.status == KLU_OK &&
                      klu_rcond(s.symbolic.get(), s.numeric.get(), &s.common) != 0 &&
                      s.common.rcond >= kFreshPivotsBelow;
    if (kept) return true;
    s.numeric.reset();
  }
  s.numeric.reset(klu_factor(s.starts.data(), s.rows.data(), x, s.symbolic.get(), &s.common));
  if (s.numeric == nullptr || s.common.status != KLU_OK)
    return fail(s.common.status == KLU_OUT_OF_MEMORY ? "no room to factorise the Jacobian"
                                                     : "the Jacobian is singular");
  // Pivots found, but a diagonal of U that is infinite (an elimination
  // that overflowed: entries near the largest double) makes the estimate
  // 0 or NaN, and the factors would solve for a wrong step.
  if (klu_rcond(s.symbolic.get(), s.numeric.get(), &s.common) == 0 || !(s.common.rcond > 0.0))
    return fail("the Jacobian's elimination overflows");
  return true;
}

namespace {

// The rank check of one square matrix in compressed columns (n columns,
// starts ap, rows ai, values ax): adds each dependency to `found`. False
// when KLU fails.
bool FindDependencies(int n, const int* ap, const int* ai, const double* ax,
                      std::vector<SparseLU::Dependency>* found) {
  // The elimination runs without stopping at a column that finds no pivot.
  // Such a column depends on the columns pivoted before it (its null vector
  // comes from U); it then gives way to a column of a new row of its own,
  // and a new column of generic values over the original rows takes the
  // row the elimination would leave without a pivot, so that the next
  // round finds the next dependency among the other columns. A generic
  // column lies in the span of no set of the matrix's columns while they do
  // not span every row, which they do not while one depends on others.
  //
  // The matrix of the round: the one given, then copies with the columns
  // that gave way.
  std::vector<int> starts, rows;
  std::vector<double> entries;
  klu_common common;
  klu_defaults(&common);
  common.halt_if_singular = 0;
  common.btf = 0;  // one block: the factors hold every column's elimination
  for (int size = n; size > 0; ++size) {
    const auto at = [](int i) { return static_cast<std::size_t>(i); };
    Symbolic symbolic(klu_analyze(size, const_cast<int*>(ap), const_cast<int*>(ai), &common));
    if (symbolic == nullptr) return false;
    Numeric numeric(klu_factor(const_cast<int*>(ap), const_cast<int*>(ai), const_cast<double*>(ax),
                               symbolic.get(), &common));
    if (numeric == nullptr) return false;
    // The first step without a pivot: a zero on U's diagonal, or one that
    // is rounding left by cancellation (scaled rows: 1e-14 of the column's
    // largest scaled entry).
    const auto* diagonal = static_cast<const double*>(numeric->Udiag);
    const double* scale = numeric->Rs;
    int k = -1;
    for (int step = 0; step < size && k < 0; ++step) {
      const int j = symbolic->Q[step];
      double largest = 0.0;
      for (int e = ap[j]; e < ap[j + 1]; ++e) {
        const double sc = scale != nullptr && scale[ai[e]] != 0.0 ? scale[ai[e]] : 1.0;
        largest = std::max(largest, std::fabs(ax[e] / sc));
      }
      if (!std::isfinite(diagonal[step]) || std::fabs(diagonal[step]) <= 1e-14 * largest) k = step;
    }
    if (k < 0) break;
    Factors f;
    f.uStart.resize(at(size) + 1);
    f.uRow.resize(at(numeric->unz));
    f.uValue.resize(at(numeric->unz));
    f.q.resize(at(size));
    if (klu_extract(numeric.get(), symbolic.get(), nullptr, nullptr, nullptr, f.uStart.data(),
                    f.uRow.data(), f.uValue.data(), nullptr, nullptr, nullptr, nullptr, f.q.data(),
                    nullptr, nullptr, &common) == 0)
      return false;
    if (starts.empty()) {
      starts.assign(ap, ap + n + 1);
      rows.assign(ai, ai + ap[n]);
      entries.assign(ax, ax + ap[n]);
    }
    const int j = f.q[at(k)];
    if (j >= n) break;  // a column of generic values: no dependency of the matrix's
    found->emplace_back();
    Dependency(f, k, n, &found->back());
    // Column j becomes the new row's unit column; the new column holds
    // generic values over the original rows.
    const int removed = starts[at(j) + 1] - starts[at(j)];
    rows.erase(rows.begin() + starts[at(j)], rows.begin() + starts[at(j) + 1]);
    entries.erase(entries.begin() + starts[at(j)], entries.begin() + starts[at(j) + 1]);
    rows.insert(rows.begin() + starts[at(j)], size);
    entries.insert(entries.begin() + starts[at(j)], 1.0);
    for (int c = j + 1; c <= size; ++c) starts[at(c)] += 1 - removed;
    for (int r = 0; r < n; ++r) {
      rows.push_back(r);
      entries.push_back(Generic(at(r) + at(size) * 7919u));
    }
    starts.push_back(static_cast<int>(rows.size()));
    ap = starts.data();
    ai = rows.data();
    ax = entries.data();
  }
  return true;
}

// The connected parts of a matrix's pattern: columns that share a row are in
// one part. Gives each column's part and the number of parts, or 0 when a
// part does not hold as many rows as columns (an empty row or column among
// them); every row is in the part of its columns.
int Parts(int n, const std::vector<int>& starts, const std::vector<int>& rows,
          std::vector<int>* columnPart, std::vector<int>* rowPart) {
  const auto at = [](int i) { return static_cast<std::size_t>(i); };
  // Union-find over the columns; a row joins the columns it appears in.
  std::vector<int> parent(at(n));
  for (int j = 0; j < n; ++j) parent[at(j)] = j;
  const auto root = [&](int j) {
    while (parent[at(j)] != j) {
      parent[at(j)] = parent[at(parent[at(j)])];
      j = parent[at(j)];
    }
    return j;
  };
  std::vector<int> rowColumn(at(n), -1);  // a column the row appears in
  for (int j = 0; j < n; ++j)
    for (int e = starts[at(j)]; e < starts[at(j) + 1]; ++e) {
      const int r = rows[at(e)];
      if (rowColumn[at(r)] < 0) {
        rowColumn[at(r)] = j;
        continue;
      }
      const int a = root(rowColumn[at(r)]), b = root(j);
      if (a != b) parent[at(std::max(a, b))] = std::min(a, b);
    }
  columnPart->assign(at(n), -1);
  rowPart->assign(at(n), -1);
  std::vector<int> balance;  // columns less rows, by part
  int parts = 0;
  for (int j = 0; j < n; ++j) {
    const int r = root(j);
    if ((*columnPart)[at(r)] < 0) {
      (*columnPart)[at(r)] = parts++;
      balance.push_back(0);
    }
    (*columnPart)[at(j)] = (*columnPart)[at(r)];
    ++balance[at((*columnPart)[at(j)])];
  }
  for (int r = 0; r < n; ++r) {
    if (rowColumn[at(r)] < 0) return 0;  // an empty row
    (*rowPart)[at(r)] = (*columnPart)[at(rowColumn[at(r)])];
    --balance[at((*rowPart)[at(r)])];
  }
  for (int b : balance)
    if (b != 0) return 0;
  return parts;
}

}  // namespace

bool SparseLU::Dependencies(const double* values, std::vector<Dependency>* found) const {
  const Impl& s = *m_impl;
  found->clear();
  if ((s.n > 0 && s.symbolic == nullptr) || !AllFinite(values, s.rows.size())) return false;
  ReleaseFactors();  // their room serves the check's own
  const int n = s.n;
  const auto at = [](int i) { return static_cast<std::size_t>(i); };
  // A matrix of independent square parts is checked part by part: the
  // dependencies of each lie within it, and each elimination holds only its
  // own part's factors.
  std::vector<int> columnPart, rowPart;
  const int parts = n > 0 ? Parts(n, s.starts, s.rows, &columnPart, &rowPart) : 0;
  if (parts <= 1) {
    if (!FindDependencies(n, s.starts.data(), s.rows.data(), values, found)) return false;
  } else {
    // Each part's columns and rows keep their order. The columns are laid
    // out part by part (`order`, part p's from partStart[p]); each row's
    // part number gives way to its number within its part. The check holds
    // little beside the factors: two numbers a column and one a part, and
    // room for the largest part's copy, taken once.
    std::vector<int> partStart(at(parts) + 1, 0);
    for (int j = 0; j < n; ++j) ++partStart[at(columnPart[at(j)]) + 1];
    for (int p = 0; p < parts; ++p) partStart[at(p) + 1] += partStart[at(p)];
    std::vector<int> order(at(n));
    {
      std::vector<int> next(partStart.begin(), partStart.end() - 1);
      for (int j = 0; j < n; ++j) order[at(next[at(columnPart[at(j)])]++)] = j;
      std::vector<int> partRows(at(parts), 0);
      for (int r = 0; r < n; ++r) rowPart[at(r)] = partRows[at(rowPart[at(r)])]++;
    }
    std::vector<int>().swap(columnPart);
    const std::vector<int>& localRow = rowPart;
    std::size_t mostColumns = 0, mostEntries = 0;
    for (int p = 0; p < parts; ++p) {
      std::size_t entries = 0;
      for (int c = partStart[at(p)]; c < partStart[at(p) + 1]; ++c)
        entries += at(s.starts[at(order[at(c)]) + 1] - s.starts[at(order[at(c)])]);
      mostColumns = std::max(mostColumns, at(partStart[at(p) + 1] - partStart[at(p)]));
      mostEntries = std::max(mostEntries, entries);
    }
    std::vector<int> starts, rows;
    std::vector<double> entries;
    starts.reserve(mostColumns + 1);
    rows.reserve(mostEntries);
    entries.reserve(mostEntries);
    for (int p = 0; p < parts; ++p) {
      const int* columns = order.data() + partStart[at(p)];
      const int count = partStart[at(p) + 1] - partStart[at(p)];
      starts.assign(1, 0);
      rows.clear();
      entries.clear();
      for (int c = 0; c < count; ++c) {
        const int j = columns[c];
        for (int e = s.starts[at(j)]; e < s.starts[at(j) + 1]; ++e) {
          rows.push_back(localRow[at(s.rows[at(e)])]);
          entries.push_back(values[e]);
        }
        starts.push_back(static_cast<int>(rows.size()));
      }
      const std::size_t first = found->size();
      if (!FindDependencies(count, starts.data(), rows.data(), entries.data(), found)) return false;
      // The part's own column numbers: ascending within it, ascending here.
      for (std::size_t d = first; d < found->size(); ++d) {
        Dependency& dependency = (*found)[d];
        dependency.column = columns[dependency.column];
        for (int& c : dependency.columns) c = columns[c];
      }
    }
  }
  return true;
}

bool SparseLU::ClearlyRegular(const double* values, std::vector<double>& v,
                              std::vector<double>& rowScale) const {
  Impl& s = *m_impl;
  if (s.n == 0) return true;
  if (s.numeric == nullptr || !AllFinite(values, s.rows.size())) return false;
  const auto n = static_cast<std::size_t>(s.n);
  const auto row = [&](int e) {
    return static_cast<std::size_t>(s.rows[static_cast<std::size_t>(e)]);
  };
  // M = D^-1 A C with D the rows' largest magnitudes and C making M's
  // column sums of magnitudes 1, so that |M|_1 = 1 and the estimate of
  // |M^-1|_1 = |C^-1 A^-1 D|_1 is M's condition number (Hager's method with
  // Higham's refinements: a few products with M^-1 and its transpose).
  rowScale.assign(n, 0.0);
  for (std::size_t j = 0; j < n; ++j)
    for (int e = s.starts[j]; e < s.starts[j + 1]; ++e)
      rowScale[row(e)] = std::max(rowScale[row(e)], std::fabs(values[e]));
  for (double d : rowScale)
    if (!(d > 0.0)) return false;  // an empty row: the matrix is singular
  // 1 / C's entry for column j: the column's sum of scaled magnitudes.
  const auto columnSum = [&](std::size_t j) {
    double sum = 0.0;
    for (int e = s.starts[j]; e < s.starts[j + 1]; ++e)
      sum += std::fabs(values[e]) / rowScale[row(e)];
    return sum;
  };
  for (std::size_t j = 0; j < n; ++j) {
    const double sum = columnSum(j);
    if (!(sum > 0.0) || !std::isfinite(sum)) return false;
  }
  v.resize(n);
  // v becomes M^-1 v, or M^-T v; false when a result is not finite.
  auto inverse = [&](bool transposed) {
    if (!transposed) {
      for (std::size_t i = 0; i < n; ++i) v[i] *= rowScale[i];
      if (klu_solve(s.symbolic.get(), s.numeric.get(), s.n, 1, v.data(), &s.common) == 0)
        return false;
      for (std::size_t j = 0; j < n; ++j) v[j] *= columnSum(j);
    } else {
      for (std::size_t j = 0; j < n; ++j) v[j] *= columnSum(j);
      if (klu_tsolve(s.symbolic.get(), s.numeric.get(), s.n, 1, v.data(), &s.common) == 0)
        return false;
      for (std::size_t i = 0; i < n; ++i) v[i] *= rowScale[i];
    }
    return AllFinite(v.data(), n);
  };
  auto norm1 = [&] {
    double sum = 0.0;
    for (double x : v) sum += std::fabs(x);
    return sum;
  };
  // x, the point of each product: every entry 1/n at first, then the
  // unit vector of the entry where the transposed product is largest.
  std::size_t unit = n;  // n: the first x
  double estimate = 0.0;
  for (int iteration = 0; iteration < 5; ++iteration) {
    if (unit == n) {
      std::fill(v.begin(), v.end(), 1.0 / static_cast<double>(n));
    } else {
      std::fill(v.begin(), v.end(), 0.0);
      v[unit] = 1.0;
    }
    if (!inverse(false)) return false;
    const double next = norm1();
    if (iteration > 0 && next <= estimate) break;
    estimate = next;
    for (double& y : v) y = y < 0.0 ? -1.0 : 1.0;
    if (!inverse(true)) return false;
    std::size_t largest = 0;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (std::fabs(v[i]) > std::fabs(v[largest])) largest = i;
      sum += v[i];
    }
    const double zx = unit == n ? sum / static_cast<double>(n) : v[unit];
    if (iteration > 0 && std::fabs(v[largest]) <= zx) break;
    unit = largest;
  }
  // Higham's alternating vector catches what the iteration can miss.
  for (std::size_t i = 0; i < n; ++i)
    v[i] = (i % 2 == 0 ? 1.0 : -1.0) *
           (1.0 + (n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0));
  if (!inverse(false)) return false;
  estimate = std::max(estimate, 2.0 * norm1() / (3.0 * static_cast<double>(n)));
  return estimate <= kRegularUpTo;
}

void SparseLU::ReleaseFactors() const { m_impl->numeric.reset(); }

bool SparseLU::Solve(std::vector<double>& b) const {
  Impl& s = *m_impl;
  if (static_cast<int>(b.size()) != s.n) return false;
  if (s.n == 0) return true;
  if (s.numeric == nullptr) return false;
  if (klu_solve(s.symbolic.get(), s.numeric.get(), s.n, 1, b.data(), &s.common) == 0) return false;
  return AllFinite(b.data(), b.size());
}

void SparseLU::Multiply(const double* values, const std::vector<double>& x,
                        std::vector<double>& y) const {
  const Impl& s = *m_impl;
  y.assign(static_cast<std::size_t>(s.n), 0.0);
  for (std::size_t j = 0; j < static_cast<std::size_t>(s.n) && j < x.size(); ++j)
    for (int e = s.starts[j]; e < s.starts[j + 1]; ++e)
      y[static_cast<std::size_t>(s.rows[static_cast<std::size_t>(e)])] +=
          values[static_cast<std::size_t>(e)] * x[j];
}

}  // namespace zebexp::detail
