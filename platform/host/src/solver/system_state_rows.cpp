// A row read alone at the problem's values: its value and slopes at given
// columns (Newton's held answer serving where it stands), an unknown solved
// from one row, and the starts taken equation by equation.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "equation_state.h"
#include "solver/system_state.h"
#include "zebexp/evaluate.h"
#include "zebexp/messages.h"
#include "zebexp/procedures.h"

namespace zebexp {

bool SteadyStateSystem::State::RowAt(std::size_t r, int column, double& value, double& slope) {
  return RowAt(r, column, value, &slope);
}

bool SteadyStateSystem::State::RowAt(std::size_t r, int column, double& value, double* slope) {
  double d = 0.0;
  if (!RowSlopes(r, &column, slope != nullptr ? 1 : 0, value, &d)) return false;
  if (slope != nullptr) *slope = d;
  return std::isfinite(value) && std::isfinite(d);
}

namespace {

// Newton's evaluation at these very values (RowSlopes, the answer held):
// the row's residual, and each column's entry in it (the entries of its
// operands summed).
bool SlopesAtAnswer(const detail::SystemAccess::State& s, std::size_t r, const int* columns,
                    std::size_t count, double& value, double* slopes) {
  const CompiledSystem& c = s.C();
  const CompiledSystem::Equation* e = s.Held(r, nullptr);
  if (e == nullptr) return false;
  value = s.answer.residuals[r];
  for (std::size_t j = 0; j < count; ++j) {
    slopes[j] = 0.0;
    for (int k = e->operands; k < e->operands + e->operandCount; ++k) {
      const int entry = c.operandEntry[static_cast<std::size_t>(k)];
      if (entry >= 0 && c.operandSlot[static_cast<std::size_t>(k)] == columns[j]) {
        slopes[j] = s.answer.jacobian[static_cast<std::size_t>(entry)];
        break;
      }
    }
  }
  return true;
}

}  // namespace

bool SteadyStateSystem::State::RowSlopes(std::size_t r, const int* columns, std::size_t count,
                                         double& value, double* slopes) {
  const CompiledSystem& c = C();
  if (readAnswer && AtAnswer()) return SlopesAtAnswer(*this, r, columns, count, value, slopes);
  Refresh();
  const CompiledSystem::Equation* e = Held(r, nullptr);
  if (e == nullptr) return false;
  // Each column's slope: the sum of the entries of the operands it is.
  auto sum = [&](std::size_t operands, const double* entries) {
    for (std::size_t j = 0; j < count; ++j) {
      double d = 0.0;
      for (std::size_t k = 0; k < operands; ++k)
        if (c.operandSlot[static_cast<std::size_t>(e->operands) + k] == columns[j]) d += entries[k];
      slopes[j] = d;
    }
  };
  if (const CompiledSystem::Mixing* m = e->Call() < 0 ? Absent(*e) : nullptr) {
    value = Operand(*e, m->own) - Operand(*e, m->liquid);
    for (std::size_t j = 0; j < count; ++j) {
      double d = 0.0;
      for (const auto& [k, by] : {std::pair{m->own, 1.0}, std::pair{m->liquid, -1.0}})
        if (c.operandSlot[static_cast<std::size_t>(e->operands + k)] == columns[j]) d += by;
      slopes[j] = d;
    }
  } else if (e->Call() < 0) {
    const int nodes = static_cast<int>(c.programs.nodes[static_cast<std::size_t>(e->Root())].size);
    value = runner.Value(c.programs, e->Root(), nodes, OperandsOf(*e));
    if (count > 0) {
      partials.assign(static_cast<std::size_t>(e->operandCount), 0.0);
      runner.Partials(c.programs, e->Root(), nodes, partials.data(), nullptr);
      sum(static_cast<std::size_t>(e->operandCount), partials.data());
    }
  } else {
    const std::vector<double>* values = CallResiduals(e->Call(), nullptr);
    if (values == nullptr || e->extra < 0 || static_cast<std::size_t>(e->extra) >= values->size())
      return false;
    value = (*values)[static_cast<std::size_t>(e->extra)];
    if (count > 0) {
      const std::vector<double>* block = CallJacobian(e->Call(), nullptr);
      QZ_ProcedureType* p = c.calls[static_cast<std::size_t>(e->Call())];
      const std::size_t width = static_cast<std::size_t>(std::max(p->m_nSolverInputs, 0)) + 1;
      if (block == nullptr || static_cast<std::size_t>(e->operandCount) != width ||
          (static_cast<std::size_t>(e->extra) + 1) * width > block->size())
        return false;
      sum(width, block->data() + static_cast<std::size_t>(e->extra) * width);
    }
  }
  return true;
}

namespace {

// Unknown `column` solved from row r alone (SolveAlone): the row's residual
// f and slope at the unknown's value, and the secant's last point.
//
// A procedure call's row whose routine gives no derivatives (its
// adapter's derivative rows are finite differences, one call for each of
// its inputs) and answers from its inputs alone takes its slope by one
// difference in this unknown alone, and after it the secant through the
// last two points: one call a step. Where the secant's slope leaves the
// first one's sign, or its step meets nothing better, the slope is taken
// anew. Other rows (a routine that keeps state, such as a local set
// refitted at each call) step by their derivative rows.
class AloneWalk {
 public:
  using State = detail::SystemAccess::State;

  AloneWalk(State& s, std::size_t r, int column)
      : s_(s),
        c_(s.C()),
        r_(r),
        column_(column),
        col_(static_cast<std::size_t>(column)),
        held_(s.Held(r, nullptr)),
        routine_(held_ != nullptr && held_->Call() >= 0
                     ? c_.calls[static_cast<std::size_t>(held_->Call())]
                     : nullptr) {}

  // The residual and slope at the unknown's value: by the secant through
  // the last point where it keeps the first slope's sign, else measured
  // (`derivative`). False where the row has none.
  bool Slope(bool& derivative) {
    derivative = true;
    if (Differenced() && std::isfinite(lastF_) && first_ != 0.0) {
      if (!s_.RowAt(r_, column_, f_, nullptr)) return false;
      slope_ = (f_ - lastF_) / (s_.x[col_] - lastX_);
      derivative = !(std::isfinite(slope_) && slope_ != 0.0 && (slope_ > 0.0) == (first_ > 0.0));
    }
    if (derivative) {
      if (!Measured(f_, slope_)) return false;
      first_ = slope_;
    }
    return true;
  }

  bool Flat() const { return slope_ == 0.0; }
  bool Met() const {
    return std::fabs(f_) <= 1e-12 * std::max(1.0, std::fabs(slope_ * s_.x[col_]));
  }

  // Newton's step, halved until the residual falls; false, the unknown
  // back where it was, where no step meets a smaller one.
  bool Step() {
    const double from = s_.x[col_], full = -f_ / slope_;
    lastX_ = from;
    lastF_ = f_;
    if (Halving(from, full, false)) return true;
    // A slope all but flat (a T that stands while a binary's three phases
    // change their amounts) sends the full step to a bound, its side set by
    // rounding: where that side holds nothing better, the other one.
    if (Clip(from + full) != from + full && Halving(from, full, true)) return true;
    s_.Set(column_, from);
    return false;
  }

  // The secant's step failed: the slope anew at this point.
  void Remeasure() { lastF_ = kNaN; }

 private:
  double Clip(double v) const { return c_.Clip(col_, v); }

  bool Differenced() {
    if (routine_ == nullptr || routine_->m_pJacobianBlock == nullptr) return false;
    if (!repeatable_) repeatable_ = s_.Repeatable(held_->Call());
    return repeatable_;
  }

  // The residual, and its slope by one difference in the unknown where
  // the row is differenced (by its derivative rows where that difference
  // is not finite, or flat, or lies beyond a bound on both sides).
  bool Measured(double& value, double& d) {
    if (!Differenced()) return s_.RowAt(r_, column_, value, d);
    if (!s_.RowAt(r_, column_, value, nullptr)) return false;
    const double here = s_.x[col_];
    double h = std::fabs(here) > 1.0 ? 1e-6 * std::fabs(here) : 1e-6;
    if (Clip(here + h) != here + h) h = -h;
    double moved = 0.0;
    if (Clip(here + h) == here + h) {
      s_.Set(column_, here + h);
      const bool probed = s_.RowAt(r_, column_, moved, nullptr);
      s_.Set(column_, here);
      d = (moved - value) / ((here + h) - here);
      if (probed && std::isfinite(d) && d != 0.0) return true;
    }
    return s_.RowAt(r_, column_, value, d);
  }

  // The step `full` from `from` (`back`: against it), halved up to ten
  // times until the residual falls below |f|.
  bool Halving(double from, double full, bool back) {
    bool better = false;
    for (int k = 0; k <= 10 && !better; ++k) {
      s_.Set(column_, Clip(back ? from - std::ldexp(full, -k) : from + std::ldexp(full, -k)));
      // A trial is judged by its residual alone: its slope is asked for
      // only where it is kept.
      double ft = 0.0;
      better = s_.RowAt(r_, column_, ft, nullptr) && std::fabs(ft) < std::fabs(f_);
    }
    return better;
  }

  State& s_;
  const CompiledSystem& c_;
  const std::size_t r_;
  const int column_;
  const std::size_t col_;
  const CompiledSystem::Equation* const held_;
  QZ_ProcedureType* const routine_;
  // Known after the adapter's first derivative rows (and the routine's
  // library loaded).
  bool repeatable_ = false;
  double f_ = 0.0, slope_ = 0.0, first_ = 0.0, lastX_ = kNaN, lastF_ = kNaN;
};

}  // namespace

bool SteadyStateSystem::State::SolveAlone(std::size_t r, int column) {
  const double start = x[static_cast<std::size_t>(column)];
  AloneWalk walk(*this, r, column);
  for (int iteration = 0; iteration < 40; ++iteration) {
    bool derivative = true;
    if (!walk.Slope(derivative)) break;
    // Met where the equation determines the unknown: a flat one there (a
    // phase factor at a kink) leaves it to Newton.
    if (walk.Flat()) break;
    if (walk.Met()) return true;
    if (walk.Step()) continue;
    if (derivative) break;
    walk.Remeasure();
  }
  Set(column, start);
  return false;
}

void SteadyStateSystem::State::UnknownsOf(std::size_t r, std::vector<int>& columns) const {
  columns.clear();
  const int id = current[r];
  if (id < 0) return;
  const CompiledSystem::Equation& e = C().equations[static_cast<std::size_t>(id)];
  for (int k = e.operands; k < e.operands + e.operandCount; ++k) {
    const int slot = C().operandSlot[static_cast<std::size_t>(k)];
    if (slot < C().n && std::find(columns.begin(), columns.end(), slot) == columns.end())
      columns.push_back(slot);
  }
}

int SteadyStateSystem::State::StartFromEquations(std::vector<char>& known,
                                                 const std::vector<char>* rows) {
  int started = 0;
  std::vector<int> columns;
  for (bool more = true; more;) {
    more = false;
    Refresh();
    for (std::size_t r = 0; r < C().Rows(); ++r) {
      if (rows != nullptr && !(*rows)[r]) continue;
      UnknownsOf(r, columns);
      int open = -1, count = 0;
      for (int col : columns)
        if (!known[static_cast<std::size_t>(col)]) {
          open = col;
          ++count;
        }
      if (count != 1 || !SolveAlone(r, open)) continue;
      known[static_cast<std::size_t>(open)] = 1;
      ++started;
      more = true;
    }
  }
  Flush();
  return started;
}

}  // namespace zebexp
