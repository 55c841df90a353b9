#include "sparse_lu.h"

#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#include <cmath>

namespace zebexp::detail {

struct SparseLU::Impl {
  using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
  Matrix matrix;
  Eigen::SparseLU<Matrix, Eigen::COLAMDOrdering<int>> lu;
  bool factorised = false;
};

SparseLU::SparseLU() : m_impl(std::make_unique<Impl>()) {}
SparseLU::~SparseLU() = default;

bool SparseLU::Factorise(int n, const std::vector<SteadyStateSystem::Entry>& entries,
                         std::string* why) {
  Impl& s = *m_impl;
  s.factorised = false;
  std::vector<Eigen::Triplet<double, int>> triplets;
  triplets.reserve(entries.size());
  for (const SteadyStateSystem::Entry& e : entries) {
    if (e.row < 0 || e.row >= n || e.column < 0 || e.column >= n) continue;
    if (!std::isfinite(e.value)) {
      if (why != nullptr) *why = "a derivative is not finite";
      return false;
    }
    triplets.emplace_back(e.row, e.column, e.value);
  }
  s.matrix.resize(n, n);
  s.matrix.setFromTriplets(triplets.begin(), triplets.end());
  s.matrix.makeCompressed();
  s.lu.analyzePattern(s.matrix);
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
