// The stability check of a converged answer's flash elements (the
// restart from the phase that would form stands in restart.cpp).
//
// An element with a phase absent is tested against the fugacities of its
// present phases. Its equilibrium relations hold for an absent phase too
// (an absent phase's fractions are the incipient ones, summing to at most
// 1), so the element's vapour Y (of two liquids without a vapour, its
// liquid 2) is, at the answer, the present phases' fugacity over P (over
// liquid 2's activity reference): d_i = ln y_i. A trial liquid w, read
// through the element's own relation y = K(w) x at x = w (the K-values its
// routines give there, the locks at 0), has the tangent-plane distance
// tm(W) = 1 + sum W_i (ln W_i + ln K_i(w) - d_i - 1); from each pure member
// the trial amounts follow W_i = exp(d_i - ln K_i(w)) to a stationary
// point, where tm = 1 - sum W. A vapour trial (ideal gas) stands at W = y:
// tm = 1 - sum y; free water (the water alone) at W = y_w / K2W.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "solver/flash_answer.h"
#include "solver/flash_members.h"
#include "solver/flash_split.h"
#include "solver/initialise.h"
#include "solver/steps.h"
#include "zebexp/procedures.h"

namespace zebexp {

using namespace flash;

namespace {

// A trial phase that lowers the Gibbs energy by more than this (its
// tangent-plane distance below -kStabilityTolerance) makes the answer no
// solution. The routines' own liquid test splits at -1e-9; the check
// leaves a margin for the answer's own tolerance.
constexpr double kStabilityTolerance = 1e-6;

// Two liquids whose fractions differ by at most this are one liquid (the
// trivial root of their equilibrium, which Newton can reach from liquids
// started alike).
constexpr double kOneComposition = 1e-6;

// The steps of the grid over free water, from a dry liquid to the
// answer's.
constexpr int kWaterGrid = 2000;

// The component's name of an index ("(\"WATER\")" gives WATER).
std::string ComponentOf(const std::string& index) {
  std::string name;
  for (char ch : index)
    if (ch != '(' && ch != ')' && ch != '"') name += ch;
  return name;
}

// Rows read from the answer held (SystemState::readAnswer) while it lives.
class ReadingAnswer {
 public:
  ReadingAnswer(SystemState& s, bool on) : m_s(s) { m_s.readAnswer = on; }
  ReadingAnswer(const ReadingAnswer&) = delete;
  ReadingAnswer& operator=(const ReadingAnswer&) = delete;
  ~ReadingAnswer() { m_s.readAnswer = false; }

 private:
  SystemState& m_s;
};

}  // namespace

namespace detail {

std::string Instability::Text() const {
  char distance[32];
  std::snprintf(distance, sizeof distance, "%.3g", this->distance);
  return element + " is not a stable phase state: a " + phase + " of mostly " + mostly +
         " would form (tangent-plane distance " + distance + ")";
}

std::string NearerDrop::Text() const {
  char far[32], near[32];
  std::snprintf(far, sizeof far, "%.3g", carried);
  std::snprintf(near, sizeof near, "%.3g", distance);
  return element + ": its vapour alone carries a drop farther from forming (tangent-plane " +
         "distance " + far + ") than a liquid of mostly " + mostly + " (" + near + ")";
}

namespace {

// The check over the initialisation step's reading of the flash elements
// (their members, the rows of their relations).
struct Check {
  // Every routine output is evaluated anew at a trial: a start value the
  // user gave one (KLW, K) is a start, not the answer's, and never holds
  // it at its value through the trials (which would switch the test off).
  explicit Check(SteadyStateSystem& system) : step(system), s(step.s) {
    step.AttachLayout();
    step.given.assign(static_cast<std::size_t>(step.c.n), 0);
  }

  InitialiseStep step;
  SystemState& s;
  // Where given, the elements whose vapour alone carries a drop other than
  // the nearest to forming.
  std::vector<NearerDrop>* nearer = nullptr;

  bool absent(const Roles& m, const Phase& p) { return Absent(step, m, p); }

  // Whether two liquids stand at one composition (each fraction within
  // kOneComposition of the other's): one liquid in two places.
  bool OneComposition(const Member& x1, const Member& x2) {
    if (x1.index != x2.index) return false;
    for (std::size_t i = 0; i < x1.index.size(); ++i)
      if (!(std::fabs(step.value(x1, i) - step.value(x2, i)) <= kOneComposition)) return false;
    return true;
  }

  // The columns ratio() reads of the relation ref = K(x) x: the phases'
  // compositions, and the phase fractions and ref's members, which move
  // rows that are no relation of a pair. An element's, found once (into
  // the check's room, which every element reuses).
  struct Relation {
    std::vector<int> phases, foreign;
  };
  Relation relationHere;
  static void RelationOf(const Roles& m, const Member& ref, Relation& r) {
    r.phases.clear();
    r.foreign.clear();
    for (const Phase& p : {kVapourPhase, kLiquidPhase, kLiquid1Phase, kLiquid2Phase}) {
      if (const Member* c = Find(m, p.composition))
        r.phases.insert(r.phases.end(), c->column.begin(), c->column.end());
      if (const Member* f = Find(m, p.fraction))
        for (int col : f->column)
          if (col >= 0) r.foreign.push_back(col);
    }
    for (int col : ref.column)
      if (col >= 0) r.foreign.push_back(col);
  }

  // The members whose routines give K-values, evaluated anew at a trial.
  struct Refreshed {
    Role roles[4];
    std::size_t count = 0;
    void Add(Role r) { roles[count++] = r; }
    const Role* begin() const { return roles; }
    const Role* end() const { return roles + count; }
  };
  // The room of each element's test: the vapour's ln y, ln K at the
  // answer's own liquid, the drop nearest to forming.
  std::vector<double> d, once, drop;

  // ln K_i(w) of the relation ref = K(x) x at x = w (at the liquid as it
  // stands where w is null), the locks at 0 and `refresh` (the parameter
  // set, the K-values) evaluated anew there.
  bool LnK(const Roles& m, const Member& liquid, const Member& ref, const Relation& relation,
           const Refreshed& refresh, const std::vector<double>* w, std::vector<double>& lnk) {
    const std::size_t nc = liquid.column.size();
    for (std::size_t i = 0; i < nc && w != nullptr; ++i)
      step.trial(liquid, i, std::max((*w)[i], 1e-12));
    for (const Role lock : {kLock1, kLock2})
      if (const Member* l = Find(m, lock); l != nullptr && l->column.size() == 1)
        step.trial(*l, 0, 0.0);
    for (const Role name : refresh)
      if (const Member* k = Find(m, name); k != nullptr && !step.refresh(*k)) return false;
    const std::vector<int>& phases = relation.phases;
    const std::vector<int>& foreign = relation.foreign;
    lnk.assign(nc, 0.0);
    for (std::size_t i = 0; i < nc; ++i) {
      const double k = step.ratio(ref.column[i], liquid.column[i], phases, foreign);
      if (!(std::isfinite(k) && k > 0.0)) return false;
      lnk[i] = std::log(k);
    }
    return true;
  }

  // Whether ln K(w) is one for every trial w: the members `refresh`
  // evaluates anew are outside the system, and each pair's relation is
  // read from rows that either hold a foreign member (a sum or a balance,
  // linear in it, which ratio() passes at every trial: the trial liquid's
  // fractions stay above 0) or are calls of routines that answer from
  // their inputs alone with K-values that do not follow the liquid's
  // composition (the routine library's traits, over the call's component
  // list). Found once per compiled system; none where a model has run-time
  // blocks (its rows may hold other equations later).
  bool FixedK(const Roles& m, const Member& x, const Member& ref, const Refreshed& refresh,
              const Relation& relation) {
    const FlashLayout& l = *step.layout;
    const CompiledSystem& c = step.c;
    if (!l.changing.empty()) return false;
    for (const Role name : refresh)
      if (const Member* k = Find(m, name))
        for (int col : k->column)
          if (col >= 0) return false;
    std::vector<std::size_t> ofY, both;
    std::vector<int> columns;
    for (std::size_t i = 0; i < x.column.size(); ++i) {
      if (ref.column[i] < 0 || x.column[i] < 0) continue;
      ofY = step.rowsOf(ref.column[i]);
      const std::vector<std::size_t>& ofX = step.rowsOf(x.column[i]);
      both.clear();
      std::set_intersection(ofY.begin(), ofY.end(), ofX.begin(), ofX.end(),
                            std::back_inserter(both));
      bool read = false;
      for (std::size_t r : both) {
        const int id = s.current[r];
        if (id < 0) continue;
        const int call = c.equations[static_cast<std::size_t>(id)].Call();
        if (call < 0) {
          s.UnknownsOf(r, columns);
          const bool moves = std::any_of(columns.begin(), columns.end(), [&](int col) {
            return col != ref.column[i] &&
                   std::find(relation.foreign.begin(), relation.foreign.end(), col) !=
                       relation.foreign.end();
          });
          if (!moves) return false;
          continue;
        }
        constexpr unsigned kFixed = SystemState::kRepeatable | SystemState::kCompositionFreeK;
        if ((s.Traits(call) & kFixed) != kFixed) return false;
        read = true;
      }
      if (!read) return false;
    }
    return true;
  }

  // The water's activity a_w = X2w / X1w x_w (the liquid-water relation
  // X2w = KLW EFF X1w over pure free water) of the liquid x, liquid 1 at x
  // and its parameter set and KLW evaluated anew there: ln a_w, NaN where
  // the relation cannot be read.
  double LnWaterActivity(const Roles& m, const Member& x1, const Member& x2,
                         const Relation& relation, std::size_t water,
                         const std::vector<double>& x) {
    for (std::size_t i = 0; i < x.size(); ++i) step.trial(x1, i, x[i]);
    for (const Role name : {kParameterSet, kWaterRatioLiquid})
      if (const Member* k = Find(m, name); k != nullptr && !step.refresh(*k)) return kNaN;
    const double k =
        step.ratio(x2.column[water], x1.column[water], relation.phases, relation.foreign);
    return k > 0.0 && std::isfinite(k) && x[water] > 0.0 ? std::log(k * x[water]) : kNaN;
  }

  // The trials over free water: the answer's liquid z (liquid 1's
  // fractions, normalised) and its organics' amount n_o, the relation of
  // the water's pair, and the grid in u (from `bottom`, steps of du).
  struct WaterWay {
    const Member* x1 = nullptr;
    const Member* x2 = nullptr;
    std::size_t nc = 0, water = 0;
    std::vector<double> z;
    double organic = 0.0, bottom = 0.0, du = 0.0;
    Relation relation;
  };

  // A liquid over free water (pure water, the liquid's water X2w = KLW EFF
  // X1w) with the free water absent: the free water cannot lower the
  // Gibbs energy (the complementarity holds X2w, its activity, at most 1),
  // but the liquid, rich in water, may stand where an organic liquid and
  // free water would. The element's liquids differ in their water alone,
  // so the trials are the answer's liquid z with less water: n_w of water
  // beside the organics' n_o = 1 - z_w. Over the water's chemical
  // potential (Gibbs-Duhem at fixed organics), such a trial's distance is
  // tm(n_w) = (int_{n_w}^{z_w} (ln a_w(z) - ln a_w(x(m))) dm) / (n_o + n_w),
  // taken on a grid even in u = ln(n_w / n_o) (dm = m du) from a dry
  // liquid (x_w 1e-12) to z.
  bool UnstableOverFreeWater(const std::string& owner, const Roles& m, Instability& found) {
    WaterWay way;
    if (!LiquidOverWater(m, way)) return false;
    WaterRelation(m, way);
    TrialScope scope(s);
    std::vector<double> x(way.nc), best;
    double lowest = -kStabilityTolerance;
    const double lnz = LnWaterActivity(m, *way.x1, *way.x2, way.relation, way.water, way.z);
    // Where no liquid on the way holds its water at a higher activity
    // than z (a coarse look, one point in 20), every trial lies above the
    // tangent plane: the usual case of a liquid with little water.
    const bool ok = std::isfinite(lnz) && SomeWaterHigher(m, way, lnz, x) &&
                    LowestOnWay(m, way, lnz, x, lowest, best);
    scope.End();
    if (!ok || best.empty()) return false;
    found = Instability();
    found.element = owner;
    found.phase = "liquid";
    found.slot = Name(kLiquid1Phase.composition);
    found.distance = lowest;
    found.trial = best;
    found.mostly = ComponentOf(way.x1->index[static_cast<std::size_t>(
        std::max_element(best.begin(), best.end()) - best.begin())]);
    return true;
  }

  // The liquid over free water the element holds: liquid 1 present, over
  // liquid 2's component list, holding water and organics, normalised
  // into z; and the grid from a dry liquid to z. False where there is none.
  bool LiquidOverWater(const Roles& m, WaterWay& way) {
    way.x1 = Find(m, kLiquid1);
    way.x2 = Find(m, kLiquid2);
    if (Find(m, kLiquid1Fraction) == nullptr || Find(m, kLiquid2Fraction) == nullptr ||
        way.x1->index != way.x2->index || absent(m, kLiquid1Phase))
      return false;
    const std::size_t nc = way.nc = way.x1->index.size();
    const std::size_t water = way.water = FreeWaterOf(step, m);
    if (water >= nc) return false;
    std::vector<double>& z = way.z;
    z.resize(nc);
    double total = 0.0;
    for (std::size_t i = 0; i < nc; ++i) total += z[i] = std::max(step.value(*way.x1, i), 0.0);
    if (!(total > 0.0)) return false;
    for (double& zi : z) zi /= total;
    const double organic = way.organic = 1.0 - z[water];
    if (!(z[water] > 0.0) || !(organic > 0.0)) return false;
    const double top = std::log(z[water] / organic), bottom = std::log(1e-12);
    way.bottom = bottom;
    way.du = (top - bottom) / kWaterGrid;
    return true;
  }

  // The liquids' compositions, and their fractions (which move rows
  // that are no relation of the water's pair).
  static void WaterRelation(const Roles& m, WaterWay& way) {
    Relation& relation = way.relation;
    relation.phases = way.x1->column;
    relation.phases.insert(relation.phases.end(), way.x2->column.begin(), way.x2->column.end());
    for (const Role name : {kLiquid1Fraction, kLiquid2Fraction})
      if (const Member* f = Find(m, name))
        for (int col : f->column)
          if (col >= 0) relation.foreign.push_back(col);
  }

  // The trial at u on the way (n_w = n_o e^u of water beside the
  // organics) into x: its ln a_w.
  double LnWaterActivityAt(const Roles& m, const WaterWay& way, double u, std::vector<double>& x) {
    const double n = way.organic * std::exp(u), sum = way.organic + n;
    for (std::size_t i = 0; i < way.nc; ++i) x[i] = i == way.water ? n / sum : way.z[i] / sum;
    return LnWaterActivity(m, *way.x1, *way.x2, way.relation, way.water, x);
  }

  // Whether a liquid on the way holds its water at a higher activity than
  // z (ln a_w above lnz), one point in 20, before a point that cannot be
  // read.
  bool SomeWaterHigher(const Roles& m, const WaterWay& way, double lnz, std::vector<double>& x) {
    for (int k = kWaterGrid - 1; k >= 0; k -= 20) {
      const double lna = LnWaterActivityAt(m, way, way.bottom + k * way.du, x);
      if (!std::isfinite(lna)) return false;
      if (lna > lnz) return true;
    }
    return false;
  }

  // The trials' distances down the way from z (the integral by trapezia
  // in u): the lowest below `lowest` and its trial into `best`. False
  // where a point cannot be read.
  bool LowestOnWay(const Roles& m, const WaterWay& way, double lnz, std::vector<double>& x,
                   double& lowest, std::vector<double>& best) {
    double integral = 0.0;
    double g = 0.0, n = way.z[way.water];  // the integrand's factors at the grid point above
    for (int k = kWaterGrid - 1; k >= 0; --k) {
      const double u = way.bottom + k * way.du, lna = LnWaterActivityAt(m, way, u, x);
      if (!std::isfinite(lna)) return false;
      const double nk = way.organic * std::exp(u), gk = lnz - lna;
      integral += 0.5 * way.du * (g * n + gk * nk);
      g = gk;
      n = nk;
      const double tm = integral / (way.organic + nk);
      if (tm < lowest) {
        lowest = tm;
        best = x;
      }
    }
    return true;
  }

  // The stationary trial of largest sum W (`amount`, normalised `drop`)
  // against the absent liquid x's drop: where it lies nearer to forming
  // than the carried drop (by more than the check's tolerance) and apart
  // from it, the element goes to `nearer`, unless its routine gives its
  // phases (a procedure basis's TP flash answers the nearest drop itself).
  void NearerOf(const std::string& owner, const Member& x, double amount,
                const std::vector<double>& drop) {
    const std::size_t nc = drop.size();
    double carried = 0.0;
    for (std::size_t i = 0; i < nc; ++i) carried += std::max(step.value(x, i), 0.0);
    if (!(carried > 0.0) || !(amount > carried + kStabilityTolerance)) return;
    bool apart = false;
    for (std::size_t i = 0; i < nc && !apart; ++i)
      apart = std::fabs(drop[i] - std::max(step.value(x, i), 0.0) / carried) > kOneComposition;
    if (!apart || x.column.empty() || x.column[0] < 0 || step.routineRow(x.column[0]) >= 0) return;
    NearerDrop found;
    found.element = owner;
    found.distance = 1.0 - amount;
    found.carried = 1.0 - carried;
    found.drop.resize(nc);
    for (std::size_t i = 0; i < nc; ++i) found.drop[i] = amount * drop[i];
    found.mostly = ComponentOf(x.index[static_cast<std::size_t>(
        std::max_element(drop.begin(), drop.end()) - drop.begin())]);
    nearer->push_back(std::move(found));
  }

  // One element's test: the liquid whose relation the trials read, its
  // reference and the members its K-values come from; where a liquid trial
  // goes; the lowest trials found.
  struct ElementTest {
    ElementTest(const std::string& owner, const Roles& m)
        : owner(owner),
          m(m),
          vapour(Find(m, kVapour) != nullptr && Find(m, kVapourFraction) != nullptr),
          twoLiquids(Find(m, kLiquid1) != nullptr && Find(m, kLiquid2) != nullptr) {}
    const std::string& owner;
    const Roles& m;
    const bool vapour, twoLiquids;
    const Phase* liquid = nullptr;
    const Member* ref = nullptr;
    const Member* x = nullptr;
    const Member* x2 = nullptr;
    const Member* k2w = nullptr;
    Refreshed refresh;
    bool freeWaterForm = false;
    std::size_t nc = 0, freeWater = 0;
    // A liquid trial goes into `into`, or where intoNearer, into the place
    // of the present liquid nearer to it.
    const Phase* into = nullptr;
    bool intoNearer = false, oneLiquid = false, waterInLiquid1 = false;
    // K does not follow the trial (one evaluation serves them all), and
    // that evaluation is the answer's own liquid's.
    bool fixedK = false, answerServes = false;
    // The lowest trial the element can add, and the lowest that would
    // take a present liquid's place.
    Instability worst, replacing;
    // The amount of the drop nearest to forming (the drop in `drop`).
    double nearest = 0.0;
  };

  // The element's lowest trial, when it lowers the Gibbs energy.
  bool Unstable(const std::string& owner, const Roles& m, std::size_t e, Instability& found) {
    ElementTest t(owner, m);
    if (!t.vapour && t.twoLiquids && Find(m, kWaterRatioLiquid) != nullptr &&
        Find(m, kRatio) == nullptr)
      return UnstableOverFreeWater(owner, m, found);
    if (!ChooseLiquid(t) || !ReadMembers(t)) return false;
    LnReference(t);
    PlaceLiquidTrials(t);
    OpenLowest(t);
    ConsiderVapour(t);
    ConsiderFreeWater(t);
    WalkFromPureMembers(t, e);
    return Verdict(t, found);
  }

  // The liquid whose relation the trials read and the members its K-values
  // come from, by the element's form: false where the form has none.
  static bool ChooseLiquid(ElementTest& t) {
    const Roles& m = t.m;
    t.refresh.Add(kParameterSet);
    if (t.vapour && Find(m, kLiquid) != nullptr && !t.twoLiquids && OneLiquidRelation(m)) {
      t.liquid = &kLiquidPhase;
      t.refresh.Add(kRatio);
    } else if (t.vapour && t.twoLiquids &&
               (Find(m, kRatio1) != nullptr || Find(m, kWaterRatio1) != nullptr)) {
      t.liquid = &kLiquid1Phase;
      for (const Role r : {kRatio, kRatio1, kWaterRatio1}) t.refresh.Add(r);
    } else if (!t.vapour && t.twoLiquids && Find(m, kRatio) != nullptr) {
      t.liquid = &kLiquid1Phase;
      t.refresh.Add(kRatio);
    } else {
      return false;
    }
    return true;
  }

  // The relation's reference (the vapour, else liquid 2) and liquid over
  // one component list, and a fraction for each phase the element has:
  // false where one is missing.
  static bool ReadMembers(ElementTest& t) {
    const Roles& m = t.m;
    t.ref = Find(m, t.vapour ? kVapour : kLiquid2);
    t.x = Find(m, t.liquid->composition);
    if (t.ref == nullptr || t.x == nullptr || t.ref->index != t.x->index) return false;
    // The phases the element has, and which of them are absent.
    for (const Phase* p : {&kVapourPhase, &kLiquidPhase, &kLiquid1Phase, &kLiquid2Phase}) {
      const bool has = p == &kVapourPhase ? t.vapour : (p == &kLiquidPhase) != t.twoLiquids;
      if (has && Find(m, p->fraction) == nullptr) return false;
    }
    // Every answer is tested, whatever phases it holds: a trial liquid of
    // another composition than a present liquid's has no place but that
    // liquid's (beside free water the element holds one liquid of its
    // own; of two liquids present apart, the nearer one's), and replaces it.
    t.k2w = Find(m, kWaterRatio2);
    t.freeWaterForm = t.vapour && t.twoLiquids && t.k2w != nullptr;
    t.nc = t.x->index.size();
    return true;
  }

  // The reference's ln y into `d`: the present phases' fugacities (over
  // P, or liquid 2's activity reference) the trials are measured against.
  void LnReference(const ElementTest& t) {
    d.resize(t.nc);
    for (std::size_t i = 0; i < t.nc; ++i) {
      const double r = step.value(*t.ref, i);
      d[i] = r > 0.0 ? std::log(r) : -kInfinity;
    }
  }

  // A liquid from each pure member, read through the liquid's relation,
  // into an absent liquid (liquid 1 where both are), beside free water
  // into liquid 1's place, else into the place of the present liquid
  // nearer to it. Two liquids present at one composition are one liquid
  // standing in both places: liquid 2's place is free, and the trial is
  // added there beside the one (liquid 2's amount joining liquid 1's).
  void PlaceLiquidTrials(ElementTest& t) {
    const Roles& m = t.m;
    t.into = t.liquid;
    t.x2 = t.twoLiquids ? Find(m, kLiquid2Phase.composition) : nullptr;
    if (t.twoLiquids && !t.freeWaterForm) {
      if (absent(m, kLiquid1Phase))
        t.into = &kLiquid1Phase;
      else if (absent(m, kLiquid2Phase))
        t.into = &kLiquid2Phase;
      else if ((t.oneLiquid = t.x2 != nullptr && OneComposition(*t.x, *t.x2)))
        t.into = &kLiquid2Phase;
      else
        t.intoNearer = true;
    }
  }

  // No trial yet below the tolerance, in either kind.
  void OpenLowest(ElementTest& t) {
    for (Instability* i : {&t.worst, &t.replacing}) {
      i->element = t.owner;
      i->distance = -kStabilityTolerance;
    }
    t.replacing.replaces = true;
    // Liquid 1 of free water's kind is the free water by the form's rule:
    // its place is free for an organic liquid, which the element can add.
    t.waterInLiquid1 = t.freeWaterForm && WaterRichLiquid1(step, t.m);
  }

  // The trial w of distance tm into `slot`: the lowest the element can add
  // or the lowest that takes a present liquid's place, where it is lower.
  void Consider(ElementTest& t, const char* phase, const Phase& slot, double tm,
                const std::vector<double>& w) {
    const bool merges = t.oneLiquid && &slot == &kLiquid2Phase;
    const bool replaces =
        !absent(t.m, slot) && !merges && !(t.waterInLiquid1 && &slot == &kLiquid1Phase);
    Instability& lowest = replaces ? t.replacing : t.worst;
    if (!(tm < lowest.distance)) return;
    lowest.distance = tm;
    lowest.merges = merges;
    lowest.phase = phase;
    lowest.slot = Name(slot.composition);
    lowest.trial = w;
    const std::size_t most =
        static_cast<std::size_t>(std::max_element(w.begin(), w.end()) - w.begin());
    lowest.mostly = ComponentOf(t.x->index[most]);
  }

  // The vapour, where it is absent: W = y.
  void ConsiderVapour(ElementTest& t) {
    if (!t.vapour || !absent(t.m, kVapourPhase)) return;
    const std::size_t nc = t.nc;
    double sum = 0.0;
    for (std::size_t i = 0; i < nc; ++i) sum += std::max(step.value(*t.ref, i), 0.0);
    std::vector<double> w(nc);
    for (std::size_t i = 0; i < nc; ++i) w[i] = std::max(step.value(*t.ref, i), 0.0) / sum;
    if (sum > 0.0) Consider(t, "vapour", kVapourPhase, 1.0 - sum, w);
  }

  // Free water, where it is absent and the element has water to free:
  // the water alone, W = y_w / K2W.
  void ConsiderFreeWater(ElementTest& t) {
    t.freeWater = t.freeWaterForm ? FreeWaterOf(step, t.m) : t.nc;
    if (!(t.freeWater < t.nc) || !absent(t.m, kLiquid2Phase)) return;
    const std::size_t water = t.freeWater;
    const double k = step.value(*t.k2w, 0);
    std::vector<double> w(t.nc, 0.0);
    w[water] = 1.0;
    if (k > 0.0) Consider(t, "liquid", kLiquid2Phase, 1.0 - step.value(*t.ref, water) / k, w);
  }

  // Of two liquids present apart, the one nearer to the trial w.
  const Phase* NearerLiquid(const ElementTest& t, const std::vector<double>& w) {
    double to1 = 0.0, to2 = 0.0;
    for (std::size_t i = 0; i < w.size(); ++i) {
      to1 += std::fabs(w[i] - step.value(*t.x, i));
      to2 += std::fabs(w[i] - step.value(*t.x2, i));
    }
    return to2 < to1 ? &kLiquid2Phase : &kLiquid1Phase;
  }

  // A walk from each pure member to its stationary point through the
  // liquid's relation, each walk's lowest point a liquid trial; where the
  // element carries its absent liquid, the drop nearest to forming kept.
  void WalkFromPureMembers(ElementTest& t, std::size_t e) {
    TrialScope scope(s);
    ReadRelation(t, e);
    // Made once for the walks, holding two pointers alone (which the
    // function object keeps in its own room: no allocation).
    const LogActivity lnK = [this, &t](const std::vector<double>& w, std::vector<double>& lnk) {
      return LnKAt(t, w, lnk);
    };
    // A vapour alone of the one-liquid form carries as its absent liquid
    // the drop nearest to forming, as the TP flash answers it: of the
    // stationary trials (each a drop, x_i = y_i / K_i(x), summing to 1 -
    // tm) the one of largest sum. Another root of the drop's relations
    // (the hexane-rich drop beside the watery one) sums lower, and a VFR
    // beyond 1 read from it (2 - sum x) would not continue the vapour
    // fraction below the dew point, where the nearest drop forms.
    const bool carries = nearer != nullptr && t.vapour && !t.twoLiquids &&
                         t.liquid == &kLiquidPhase && absent(t.m, kLiquidPhase) &&
                         !absent(t.m, kVapourPhase);
    t.nearest = 0.0;
    drop.clear();
    for (std::size_t k = 0; k < t.nc; ++k) {
      if (!std::isfinite(d[k])) continue;
      // A walk's start enters it only through ln K there: where K does
      // not follow the trial and one walk has read it, every later walk
      // repeats that one step for step (its trial neither lower nor
      // farther out), so one walk serves every start.
      if (t.fixedK && !once.empty()) break;
      WalkFrom(t, k, lnK, carries);
    }
    scope.End();
  }

  // The element's relation (the columns ratio() reads), and whether K
  // follows the trial (found once per element of a compiled system).
  void ReadRelation(ElementTest& t, std::size_t e) {
    RelationOf(t.m, *t.ref, relationHere);
    signed char& fixed = step.layout->fixedK[e];
    if (fixed < 0) fixed = FixedK(t.m, *t.x, *t.ref, t.refresh, relationHere) ? 1 : 0;
    t.fixedK = fixed == 1;
    // Where K does not follow the trial, one evaluation serves them all:
    // the walks' arithmetic is the same, the routines called once. It is
    // taken at the answer's own liquid (whose evaluation the solve may
    // still hold) where each pair's fractions are above 0 there, as a
    // trial's are (its balances then move with the phase fractions, as at
    // every trial); else at the first trial.
    once.clear();
    t.answerServes = t.fixedK;
    for (std::size_t i = 0; i < t.x->column.size() && t.answerServes; ++i)
      t.answerServes = step.value(*t.x, i) > 0.0 && step.value(*t.ref, i) > 0.0;
  }

  // ln K at the trial w, or the one evaluation that serves every trial.
  bool LnKAt(const ElementTest& t, const std::vector<double>& w, std::vector<double>& lnk) {
    if (t.fixedK && !once.empty()) {
      lnk = once;
      return true;
    }
    // At the answer's own liquid its relations, whose routines answer
    // from their inputs alone, are read from Newton's evaluation there
    // where the solve holds it (SystemState::answer).
    ReadingAnswer reading(s, t.answerServes);
    if (!LnK(t.m, *t.x, *t.ref, relationHere, t.refresh, t.answerServes ? nullptr : &w, lnk))
      return false;
    if (t.fixedK) once = lnk;
    return true;
  }

  // One walk from pure member k: its lowest distance on the way to the
  // stationary point, and the trial there, considered; where the element
  // carries its absent liquid and the walk settles, the drop of largest sum.
  void WalkFrom(ElementTest& t, std::size_t k, const LogActivity& lnK, bool carries) {
    TangentPlaneWalk walk;
    if (!WalkTangentPlane(d, k, lnK, 200, 1e-10, nullptr, walk) || walk.diverged ||
        !std::isfinite(walk.lowest))
      return;
    const double tm = walk.lowest;
    const std::vector<double>& w = walk.atLowest;
    if (carries && walk.settled && walk.amount > t.nearest) {
      t.nearest = walk.amount;
      drop = walk.last;
    }
    // Beside the free-water form, a trial of at least kFreeWaterShare water
    // is that free water with traces dissolved (the form holds it pure, and
    // its own trial above tests it where it is absent), not a phase that
    // would form. A trial with more of the others (water and an alcohol) is
    // a liquid of its own, which the organic liquid's place can hold.
    if (t.freeWater < t.nc && w[t.freeWater] >= kFreeWaterShare) return;
    Consider(t, "liquid", t.intoNearer ? *NearerLiquid(t, w) : *t.into, tm, w);
  }

  // The lowest trial the element can add, else the lowest that replaces;
  // where none lowers the Gibbs energy, the nearest drop against the
  // carried one.
  bool Verdict(const ElementTest& t, Instability& found) {
    if (t.worst.phase.empty() && t.replacing.phase.empty()) {
      if (!drop.empty()) NearerOf(t.owner, *t.x, t.nearest, drop);
      return false;
    }
    found = t.worst.phase.empty() ? t.replacing : t.worst;
    return true;
  }
};

}  // namespace

std::vector<Instability> UnstableFlashes(SteadyStateSystem& system,
                                         const std::set<std::string>& skip,
                                         std::vector<NearerDrop>* nearer) {
  Check check(system);
  check.nearer = nearer;
  std::vector<Instability> found;
  const std::vector<Roles>& roles = check.step.layout->roles;
  std::vector<signed char>& fixedK = check.step.layout->fixedK;
  if (fixedK.size() != roles.size()) fixedK.assign(roles.size(), -1);
  std::size_t e = 0;
  for (const auto& element : check.step.elements()) {
    const std::string& owner = element.first;
    const std::size_t at = e++;
    if (skip.count(owner) != 0) continue;
    Instability here;
    if (check.Unstable(owner, roles[at], at, here)) found.push_back(std::move(here));
  }
  return found;
}

}  // namespace detail

}  // namespace zebexp
