#include "sparse_lu.h"

#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#include <algorithm>
#include <cmath>

namespace zebexp::detail {

namespace {

using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// The factorisation with its first guess of the factors' size at the
// matrix's own size (the library's default reserves twenty times as much;
// the factors grow when they need to).
class LeanLU : public Eigen::SparseLU<Matrix, Eigen::COLAMDOrdering<int>> {
 public:
  LeanLU() { this->m_perfv.fillfactor = 1; }
};

}  // namespace

struct SparseLU::Impl {
  Matrix matrix;
  LeanLU lu;
  bool analysed = false;
  bool factorised = false;
};

SparseLU::SparseLU() : m_impl(std::make_unique<Impl>()) {}
SparseLU::~SparseLU() = default;

void SparseLU::Analyse(int n, const std::vector<int>& starts, const std::vector<int>& rows) {
  Impl& s = *m_impl;
  s.factorised = false;
  s.matrix = Matrix(n, n);
  s.matrix.resizeNonZeros(static_cast<Eigen::Index>(rows.size()));
  std::copy(starts.begin(), starts.begin() + n + 1, s.matrix.outerIndexPtr());
  std::copy(rows.begin(), rows.end(), s.matrix.innerIndexPtr());
  std::fill(s.matrix.valuePtr(), s.matrix.valuePtr() + rows.size(), 1.0);
  s.lu.analyzePattern(s.matrix);
  s.analysed = true;
}

bool SparseLU::Factorise(const double* values, std::string* why) {
  Impl& s = *m_impl;
  s.factorised = false;
  if (!s.analysed) {
    if (why != nullptr) *why = "no pattern to factorise";
    return false;
  }
  double* into = s.matrix.valuePtr();
  for (Eigen::Index p = 0, nnz = s.matrix.nonZeros(); p < nnz; ++p) {
    if (!std::isfinite(values[p])) {
      if (why != nullptr) *why = "a derivative is not finite";
      return false;
    }
    into[p] = values[p];
  }
  s.lu.factorize(s.matrix);
  if (s.lu.info() != Eigen::Success) {
    if (why != nullptr) *why = "the Jacobian is singular";
    return false;
  }
  s.factorised = true;
  return true;
}

bool SparseLU::Solve(std::vector<double>& b) const {
  const Impl& s = *m_impl;
  if (!s.factorised || static_cast<Eigen::Index>(b.size()) != s.matrix.rows()) return false;
  const Eigen::Map<const Eigen::VectorXd> rhs(b.data(), static_cast<Eigen::Index>(b.size()));
  const Eigen::VectorXd x = s.lu.solve(rhs);
  for (Eigen::Index i = 0; i < x.size(); ++i) {
    if (!std::isfinite(x[i])) return false;
    b[static_cast<std::size_t>(i)] = x[i];
  }
  return true;
}

}  // namespace zebexp::detail
