// The convergence test: residual measures, the pieces the unknowns select
// and the one-sided probes of a routine's corners.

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
#include "solver/steps.h"
#include "solver/system_state.h"
#include "zebexp/procedures.h"
#include "zebexp/testing.h"

namespace zebexp {

double LargestScaled(const std::vector<double>& r, const std::vector<double>& scales) {
  double largest = 0.0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const double x = std::fabs(r[i]) / scales[i];
    if (std::isnan(x)) return x;
    largest = std::max(largest, x);
  }
  return largest;
}

double SumOfSquares(const std::vector<double>& r, const std::vector<double>& scales) {
  double sum = 0.0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const double x = r[i] / scales[i];
    sum += x * x;
  }
  return std::isnan(sum) ? kInfinity : sum;
}

void Largest(const SteadyStateSystem& system, const std::vector<double>& r,
             const std::vector<double>& scales, int count, SolveReport& report) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < r.size(); ++i)
    if (r[i] != 0.0) order.push_back(i);
  auto size = [&](std::size_t i) {
    const double x = std::fabs(r[i]) / (i < scales.size() ? scales[i] : 1.0);
    return std::isnan(x) ? kInfinity : x;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return size(a) > size(b); });
  if (order.size() > static_cast<std::size_t>(std::max(count, 0)))
    order.resize(static_cast<std::size_t>(std::max(count, 0)));
  for (std::size_t i : order)
    report.largest.push_back({system.EquationName(static_cast<int>(i)), r[i],
                              r[i] / (i < scales.size() ? scales[i] : 1.0)});
}

// Small residuals are a solution only where the unknowns have settled:
// the Newton step there (into dx, from the factors of `derivatives`,
// `factorsHere` whether they factorised) moves no unknown by more than
// `tolerance` of max(1, |x|). False, naming the unknown that would move
// most in `unsettled`, where one would move more.
bool Settled(SteadyStateSystem& system, const std::vector<double>& x, const std::vector<double>& r,
             const std::vector<double>& derivatives, double tolerance, std::vector<double>& dx,
             bool& factorsHere, std::string& unsettled) {
  const CompiledSystem& c = detail::SystemAccess::Of(system).C();
  bool stepReady = false;
  {
    dx.resize(r.size());
    for (std::size_t i = 0; i < r.size(); ++i) dx[i] = -r[i];
    std::string singular;
    factorsHere = c.lu.Factorise(derivatives.data(), &singular);
    if (factorsHere && c.lu.Solve(dx)) {
      std::size_t moving = x.size();
      double most = 0.0;
      for (std::size_t col = 0; col < x.size(); ++col) {
        const double relative = std::fabs(dx[col]) / std::max(1.0, std::fabs(x[col]));
        if (relative > most) {
          most = relative;
          moving = col;
        }
      }
      if (most > tolerance) {
        stepReady = true;
        unsettled =
            system.UnknownName(static_cast<int>(moving)) + " would move by " + Short(dx[moving]);
      }
    }
  }
  return !stepReady;
}

// Of the dependencies a rank check found where the residuals vanish,
// those along which the equations leave the unknowns free: on one side
// of x or the other, a move along the null vector changes no scaled
// residual to first order (at twice the move, each change at most
// rounding or more than 3 times the first). A corner of a piecewise
// function can make the checked Jacobian singular where its pieces
// determine every unknown: the one-sided slopes of a phase factor
// complementarity at VF = VFACTOR = 0 (a bubble point), both 0, fit no
// piece. Along such a dependency the corner's residual grows in
// proportion on both sides, and it is no dependency of the equations.
// The move: 1e-5 of max(1, |x|) on the unknown that moves most.
void FreeOnly(SystemState& s, const std::vector<double>& x, const std::vector<double>& r,
              const std::vector<double>& scales,
              std::vector<detail::SparseLU::Dependency>& dependencies) {
  std::vector<double> moved, near, far;
  auto freeAlong = [&](const detail::SparseLU::Dependency& d) {
    double most = 0.0;
    for (std::size_t k = 0; k < d.columns.size(); ++k)
      most =
          std::max(most, std::fabs(d.coefficients[k]) /
                             std::max(1.0, std::fabs(x[static_cast<std::size_t>(d.columns[k])])));
    if (!(most > 0.0) || !std::isfinite(most)) return true;
    const double h = 1e-5 / most;
    auto at = [&](double t, std::vector<double>& rt) {
      moved = x;
      for (std::size_t k = 0; k < d.columns.size(); ++k)
        moved[static_cast<std::size_t>(d.columns[k])] += t * d.coefficients[k];
      s.SetUnknowns(moved.data(), moved.size());
      return s.Residuals(rt, nullptr);
    };
    for (const double side : {h, -h}) {
      if (!at(side, near) || !at(2.0 * side, far)) continue;
      bool first = false;
      for (std::size_t i = 0; i < r.size() && !first; ++i) {
        const double dNear = std::fabs(near[i] - r[i]) / scales[i];
        const double dFar = std::fabs(far[i] - r[i]) / scales[i];
        if (!std::isfinite(dNear) || !std::isfinite(dFar))
          first = true;
        else if (std::max(dNear, dFar) > 1e-12 && dFar < 3.0 * dNear)
          first = true;
      }
      if (!first) return true;
    }
    return false;
  };
  dependencies.erase(
      std::remove_if(dependencies.begin(), dependencies.end(),
                     [&](const detail::SparseLU::Dependency& d) { return !freeAlong(d); }),
      dependencies.end());
  s.SetUnknowns(x.data(), x.size());
}

// Small residuals are not a solution when the equations leave some
// unknowns free there (a phase factor at its kink, say): the rank check at
// the point names them in `free`. A Jacobian whose factors show it far
// from singular (`factorsHere`: the factors held are of `derivatives`)
// has none to name, and is spared the check's own elimination. The
// one-sided derivatives are checked the same way. False when a derivative
// is not finite; dx and trial serve as room.
bool RankCheck(SteadyStateSystem& system, const std::vector<double>& x,
               const std::vector<double>& r, const std::vector<double>& scales,
               const std::vector<double>& derivatives, bool factorsHere, std::vector<double>& dx,
               std::vector<double>& trial, std::vector<detail::SparseLU::Dependency>& free) {
  SystemState& s = detail::SystemAccess::Of(system);
  const CompiledSystem& c = s.C();
  bool checked = true;
  // (dx and trial serve no more: the estimate's room.)
  if (!factorsHere || !c.lu.ClearlyRegular(derivatives.data(), dx, trial)) {
    checked = c.lu.Dependencies(derivatives.data(), &free);
    FreeOnly(s, x, r, scales, free);
  }
  // The one-sided derivatives are checked the same way: factorised
  // afresh (the factors at the point give their room to the probes
  // first), and the rank check only when that leaves doubt.
  c.lu.ReleaseFactors();
  std::vector<double> probed;
  if (checked && free.empty() && detail::OneSided(system, x, r, derivatives, probed)) {
    std::string singular;
    if (!c.lu.Factorise(probed.data(), &singular) ||
        !c.lu.ClearlyRegular(probed.data(), dx, trial)) {
      checked = c.lu.Dependencies(probed.data(), &free);
      FreeOnly(s, x, r, scales, free);
    }
  }
  return checked;
}

namespace detail {
// ProbeWholeSystemAtCorners (zebexp/testing.h).
bool g_probeWholeSystem = false;
}  // namespace detail

void ProbeWholeSystemAtCorners(bool on) { detail::g_probeWholeSystem = on; }

namespace detail {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// A use of an unknown: an entry of a call row it enters, with its row.
struct Use {
  std::uint32_t row;
  int entry;
};

// One walk of OneSided's probes at `x`: per unknown, what its move
// reaches and the slopes it gives, and the Jacobian with the slopes that
// differ from the routine's (`probed`).
class CornerProbes {
 public:
  CornerProbes(SystemState& s, const std::vector<double>& x, const std::vector<double>& r,
               const std::vector<double>& derivatives, std::vector<double>& probed)
      : s_(s), c_(s.C()), n_(x.size()), x_(x), r_(r), derivatives_(derivatives), probed_(probed) {}

  // The residuals at `x` into rt: false when they fail.
  bool EvaluateAtX() { return s_.Residuals(rt_, nullptr); }
  void IndexUses();
  void StartProbed() { probed_ = derivatives_; }
  bool ProbeWholeSystem();
  bool ProbeReached();

 private:
  template <class Visit>
  void EachUse(Visit&& visit);
  template <class Visit>
  void EachReader(Visit&& visit);
  void IndexReaders();
  void NoteBranches();
  void NoteStateless();
  void Compare(std::size_t col, double h);
  double Step(std::size_t col) const;
  std::pair<const int*, const int*> Readers(std::size_t col) const;
  void Place(std::size_t col, double value);
  void Choose(std::size_t col);
  void RowsReached(std::size_t col);
  bool Evaluate();
  void ProbeColumn(std::size_t col);
  void BackAtX(std::size_t col);

  SystemState& s_;
  const CompiledSystem& c_;
  const std::size_t n_;
  const std::vector<double>& x_;
  const std::vector<double>& r_;
  const std::vector<double>& derivatives_;
  std::vector<double>& probed_;
  std::vector<double> rt_;
  bool differs_ = false;
  // Per unknown: the entries of the call rows it enters, with their rows
  // (each pair once, in row order), in one block: unknown i's from
  // useStart[i] to useEnd[i].
  std::vector<std::uint32_t> useStart_, useEnd_;
  std::vector<Use> uses_;
  // Per unknown: the models whose conditions read it (each once,
  // ascending), in one block like the uses: unknown i's from blockStart[i]
  // to blockEnd[i]; none without such models.
  std::vector<std::uint32_t> blockStart_, blockEnd_;
  std::vector<int> blocks_;
  std::vector<int> chosen_;  // the rows' branches at x
  // Per model: whether a row of it is without its equation.
  std::vector<char> unrowedIn_;
  int unrowed_ = 0;
  const Groups* groups_ = nullptr;
  // A probe's rows and calls; per call, the last probe that evaluated it.
  std::vector<int> rows_, calls_;
  std::vector<std::uint32_t> seen_;
  // The calls that need no evaluation back at x after a probe: a
  // repeatable routine without a pre-call step leaves nothing behind that
  // another call or the next probe reads (each probe evaluates its own
  // calls anew), and a call at x again would only repeat one made there.
  std::vector<char> stateless_;
  std::uint32_t probe_ = 0;
};

// Every (unknown, row, entry) of the procedure calls' rows, the unknown a
// slot of the system.
template <class Visit>
void CornerProbes::EachUse(Visit&& visit) {
  for (std::size_t row = 0; row < c_.Rows(); ++row) {
    const CompiledSystem::Equation* e = s_.Held(row, nullptr);
    if (e == nullptr || e->Call() < 0) continue;
    for (int k = 0; k < e->operandCount; ++k) {
      const int slot = c_.operandSlot[At(e->operands + k)];
      const int entry = c_.operandEntry[At(e->operands + k)];
      if (entry < 0 || slot < 0 || static_cast<std::size_t>(slot) >= n_) continue;
      visit(At(slot), static_cast<std::uint32_t>(row), entry);
    }
  }
}

// The uses' blocks: counted first, then filled.
void CornerProbes::IndexUses() {
  useStart_.assign(n_ + 1, 0);
  EachUse([&](std::size_t slot, std::uint32_t, int) { ++useStart_[slot + 1]; });
  for (std::size_t i = 0; i < n_; ++i) useStart_[i + 1] += useStart_[i];
  useEnd_.assign(useStart_.begin(), useStart_.end() - 1);
  uses_.resize(useStart_[n_]);
  EachUse([&](std::size_t slot, std::uint32_t row, int entry) {
    // A pair repeats only within its row, whose pairs come last.
    for (std::uint32_t p = useEnd_[slot]; p > useStart_[slot] && uses_[p - 1].row == row; --p)
      if (uses_[p - 1].entry == entry) return;
    uses_[useEnd_[slot]++] = Use{row, entry};
  });
}

// The slope of each use of a moved unknown against the routine's.
void CornerProbes::Compare(std::size_t col, double h) {
  for (std::uint32_t p = useStart_[col]; p < useEnd_[col]; ++p) {
    const std::size_t row = uses_[p].row;
    const int entry = uses_[p].entry;
    const double slope = (rt_[row] - r_[row]) / h;
    const double given = derivatives_[static_cast<std::size_t>(entry)];
    if (!std::isfinite(slope) ||
        !(std::fabs(slope - given) > 0.1 * std::max(std::fabs(slope), std::fabs(given))))
      continue;
    probed_[static_cast<std::size_t>(entry)] =
        std::fabs(slope) < 1e-6 * std::max(1.0, std::fabs(given)) ? 0.0 : slope;
    differs_ = true;
  }
}

// The move of unknown col: 1e-7 of max(1, |x|), down where up leaves its
// bounds.
double CornerProbes::Step(std::size_t col) const {
  double h = 1e-7 * std::max(1.0, std::fabs(x_[col]));
  const CompiledSystem::Bounds& b = c_.BoundsOf(col);
  if (b.lower <= b.upper && x_[col] + h > b.upper) h = -h;
  return h;
}

// Every row evaluated at every probe.
bool CornerProbes::ProbeWholeSystem() {
  std::vector<double> moved = x_;
  for (std::size_t col = 0; col < n_; ++col) {
    if (useStart_[col] == useEnd_[col]) continue;
    const double h = Step(col);
    moved[col] = x_[col] + h;
    s_.SetUnknowns(moved.data(), n_);
    const bool ok = s_.Residuals(rt_, nullptr);
    moved[col] = x_[col];
    if (ok) Compare(col, h);
  }
  s_.SetUnknowns(x_.data(), n_);
  return differs_;
}

// Only what a moved unknown reaches is evaluated again: the rows of the
// calls it is an input of, and the rows of a model whose run-time
// conditions read it when its branches change (a row without its
// equation, or a call that fails there, fails the probe as a failure
// anywhere would). Other rows and calls read what they read at `x`.
bool CornerProbes::ProbeReached() {
  IndexReaders();
  NoteBranches();
  groups_ = &s_.workspace->groups;
  NoteStateless();
  s_.Flush();
  for (std::size_t col = 0; col < n_; ++col) {
    if (useStart_[col] == useEnd_[col]) continue;
    ProbeColumn(col);
  }
  s_.ForgetCalls();
  s_.SetUnknowns(x_.data(), n_);
  return differs_;
}

// Every (unknown, model) where the model's run-time conditions read the
// unknown, a slot of the system.
template <class Visit>
void CornerProbes::EachReader(Visit&& visit) {
  for (std::size_t d = 0; d < c_.dynamic.size(); ++d) {
    const CompiledSystem::Dynamic& dyn = c_.dynamic[d];
    for (int i = dyn.items; i < dyn.items + dyn.itemCount; ++i) {
      const CompiledSystem::Item& item = c_.items[At(i)];
      if (item.kind != PatternItem::kBlock) continue;
      const CompiledSystem::Equation& e = c_.equations[At(item.value)];
      for (int k = e.operands; k < e.operands + e.operandCount; ++k) {
        const int slot = c_.operandSlot[At(k)];
        if (slot < 0 || static_cast<std::size_t>(slot) >= n_) continue;
        visit(At(slot), static_cast<int>(d));
      }
    }
  }
}

// The readers' blocks, where a model has run-time conditions.
void CornerProbes::IndexReaders() {
  if (c_.dynamic.empty()) return;
  // Counted with blockEnd holding each unknown's last model + 1.
  blockStart_.assign(n_ + 1, 0);
  blockEnd_.assign(n_, 0);
  EachReader([&](std::size_t slot, int d) {
    if (blockEnd_[slot] == static_cast<std::uint32_t>(d) + 1) return;
    blockEnd_[slot] = static_cast<std::uint32_t>(d) + 1;
    ++blockStart_[slot + 1];
  });
  for (std::size_t i = 0; i < n_; ++i) blockStart_[i + 1] += blockStart_[i];
  blockEnd_.assign(blockStart_.begin(), blockStart_.end() - 1);
  blocks_.resize(blockStart_[n_]);
  EachReader([&](std::size_t slot, int d) {
    if (blockEnd_[slot] > blockStart_[slot] && blocks_[blockEnd_[slot] - 1] == d) return;
    blocks_[blockEnd_[slot]++] = d;
  });
}

// The models whose conditions read unknown col.
std::pair<const int*, const int*> CornerProbes::Readers(std::size_t col) const {
  return blocks_.empty() ? std::pair<const int*, const int*>{nullptr, nullptr}
                         : std::pair<const int*, const int*>{blocks_.data() + blockStart_[col],
                                                             blocks_.data() + blockEnd_[col]};
}

// The rows' branches at x, and the models with a row without its equation
// there.
void CornerProbes::NoteBranches() {
  chosen_ = s_.current;
  unrowedIn_.assign(c_.dynamic.size(), 0);
  for (std::size_t d = 0; d < c_.dynamic.size(); ++d) {
    unrowedIn_[d] = s_.ChooseIn(c_.dynamic[d]) ? 1 : 0;
    unrowed_ += unrowedIn_[d];
  }
}

// Which calls are stateless (of a repeatable routine), and room for a
// probe's calls.
void CornerProbes::NoteStateless() {
  seen_.assign(c_.calls.size(), 0);
  stateless_.assign(c_.calls.size(), 0);
  for (std::size_t i = 0; i < c_.calls.size(); ++i)
    stateless_[i] = s_.Repeatable(static_cast<int>(i)) ? 1 : 0;
}

// The unknown and every variable of its group at `value` (a change of
// the unknowns, told as Touch tells one).
void CornerProbes::Place(std::size_t col, double value) {
  s_.x[col] = value;
  ++s_.generation;
  const int g = c_.unknownGroup[col];
  if (g < 0) {
    c_.unknown[col]->SetCurrentValue(value);
  } else {
    for (auto m = groups_->Begin(g); m != groups_->End(g); ++m) (*m)->SetCurrentValue(value);
  }
}

// The branches of the models whose conditions read unknown col, chosen
// anew.
void CornerProbes::Choose(std::size_t col) {
  for (auto [d, end] = Readers(col); d != end; ++d) {
    const char now = s_.ChooseIn(c_.dynamic[At(*d)]) ? 1 : 0;
    unrowed_ += now - unrowedIn_[At(*d)];
    unrowedIn_[At(*d)] = now;
  }
}

// The rows unknown col reaches: those of the calls it enters, and those
// of its readers whose branch the move changed (each once, ascending).
void CornerProbes::RowsReached(std::size_t col) {
  rows_.clear();
  for (std::uint32_t p = useStart_[col]; p < useEnd_[col]; ++p) rows_.push_back(uses_[p].row);
  for (auto [d, end] = Readers(col); d != end; ++d) {
    const CompiledSystem::Dynamic& dyn = c_.dynamic[At(*d)];
    for (int k = dyn.rows; k < dyn.rows + dyn.rowCount; ++k) {
      const std::size_t row = At(c_.dynamicRows[At(k)]);
      if (s_.current[row] != chosen_[row]) rows_.push_back(row);
    }
  }
  std::sort(rows_.begin(), rows_.end());
  rows_.erase(std::unique(rows_.begin(), rows_.end()), rows_.end());
}

// The rows' residuals into rt after their calls' pre-call steps; false
// when one fails.
bool CornerProbes::Evaluate() {
  ++probe_;
  calls_.clear();
  for (std::size_t row : rows_) {
    const CompiledSystem::Equation* e = s_.Held(row, nullptr);
    if (e == nullptr || e->Call() < 0 || seen_[At(e->Call())] == probe_) continue;
    seen_[At(e->Call())] = probe_;
    calls_.push_back(e->Call());
  }
  std::sort(calls_.begin(), calls_.end());
  for (int call : calls_) {
    s_.residualStatus[At(call)] = SystemState::kNotCalled;
    s_.jacobianStatus[At(call)] = SystemState::kNotCalled;
    c_.calls[At(call)]->Precall(true);
    if (c_.calls[At(call)]->LastCall(QZ_ProcedureType::CallTypePrecall)) stateless_[At(call)] = 0;
  }
  bool ok = unrowed_ == 0;
  for (std::size_t row : rows_) {
    rt_[row] = kNaN;
    const CompiledSystem::Equation* e = s_.Held(row, nullptr);
    if (e == nullptr) {
      ok = false;
    } else if (e->Call() < 0) {
      rt_[row] = s_.Run(*e);
    } else if (const std::vector<double>* values = s_.CallResiduals(e->Call(), nullptr)) {
      if (e->extra >= 0 && static_cast<std::size_t>(e->extra) < values->size())
        rt_[row] = (*values)[static_cast<std::size_t>(e->extra)];
    } else {
      ok = false;
    }
  }
  return ok;
}

// One probe: unknown col moved, what it reaches evaluated there and
// compared, and back at x.
void CornerProbes::ProbeColumn(std::size_t col) {
  const double h = Step(col);
  Place(col, x_[col] + h);
  Choose(col);
  RowsReached(col);
  if (Evaluate()) Compare(col, h);
  BackAtX(col);
}

// Back at x: the branches, and the calls that may have left something
// behind evaluated there again.
void CornerProbes::BackAtX(std::size_t col) {
  Place(col, x_[col]);
  Choose(col);
  for (int call : calls_) {
    s_.residualStatus[At(call)] = SystemState::kNotCalled;
    s_.jacobianStatus[At(call)] = SystemState::kNotCalled;
    if (stateless_[At(call)]) continue;
    c_.calls[At(call)]->Precall(true);
    s_.CallResiduals(call, nullptr);
  }
}

}  // namespace

// A routine's derivatives can hide a corner of its function: where the
// function has one, the routine gives one slope of it (the phase factor
// 1 + a + b - sqrt(a^2 + b^2) at a = b = 0 gives 1 - 1/sqrt(2) for both),
// and the Jacobian looks regular where the equations leave an unknown free.
// Forward differences of the procedure calls' rows at the solution give the
// slopes on the side of growing unknowns; `probed` is the Jacobian with them
// wherever they differ from the routine's (a difference below 1e-6 of the
// routine's slope reads 0). False when none differs: the routine's
// derivatives stand. Leaves the unknowns at `x`.
bool OneSided(SteadyStateSystem& system, const std::vector<double>& x, const std::vector<double>& r,
              const std::vector<double>& derivatives, std::vector<double>& probed) {
  SystemState& s = detail::SystemAccess::Of(system);
  s.SetUnknowns(x.data(), x.size());
  CornerProbes probes(s, x, r, derivatives, probed);
  // Every call evaluated at `x` first, so that each probe's pre-call
  // steps run at the probe's point.
  if (!probes.EvaluateAtX()) return false;
  probes.IndexUses();
  probes.StartProbed();
  if (g_probeWholeSystem) return probes.ProbeWholeSystem();
  return probes.ProbeReached();
}

// The pieces of the piecewise functions that the unknowns' values select:
// per row, the equation a run-time condition holds, and in its expression
// the value of each operator whose value steps (truncation, rounding,
// comparison, logic: each such node's subtree is a program of its own). `rows`, when given,
// gets per entry the row it belongs to.
void Pieces(SteadyStateSystem& system, std::vector<double>& pieces, std::vector<int>* rows) {
  SystemState& s = detail::SystemAccess::Of(system);
  const CompiledSystem& c = s.C();
  s.Begin(nullptr);
  pieces.clear();
  if (rows != nullptr) rows->clear();
  auto add = [&](std::size_t r, double v) {
    pieces.push_back(v);
    if (rows != nullptr) rows->push_back(static_cast<int>(r));
  };
  for (std::size_t r = 0; r < c.Rows(); ++r) {
    add(r, s.current[r]);
    const CompiledSystem::Equation* e = s.Held(r, nullptr);
    if (e == nullptr || e->Call() >= 0) continue;
    const int root = e->Root();
    const int count = static_cast<int>(c.programs.nodes[static_cast<std::size_t>(root)].size);
    for (int i = 0; i < count; ++i) {
      const detail::ProgramNode& node = c.programs.nodes[static_cast<std::size_t>(root + i)];
      if (detail::PieceKindOf(node.op) == detail::PieceKind::kSTEP)
        add(r, s.runner.Value(c.programs, root + i, static_cast<int>(node.size), s.OperandsOf(*e)));
    }
  }
}

}  // namespace detail

}  // namespace zebexp
