// Every one of the 174 procedure declarations as the derivative tables of
// the design list them: whether its rows come from its routine or from
// finite differences, and how the adapter reaches that answer (the
// declaration's own ReturnsDerivatives, or the host's default); then each
// declaration bound and asked for its rows through the host's virtual
// Jacobian with the stand-in routine libraries, counting the routine calls
// each path costs.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "binding_fixture.h"
#include "common/host_balance.h"
#include "procedures/declarations.h"
#include "procedures/procedure_table.h"
#include "zebexp/routines.h"
#include "zebexp/vars.h"

namespace jacobian_declarations_test {
namespace {

using qztest::Arg;
using qztest::Variables;

enum Source { kRoutine, kFiniteDifferences };
constexpr unsigned kAC = qz::kAlwaysCall;
constexpr unsigned kPO = qz::kPresetOutputs;
constexpr unsigned kPI = qz::kPostsetInputs;

// The first table: the 68 declarations the model types bind for their
// property calls, with the further answers the call takes (AlwaysCall,
// PresetOutputs, PostsetInputs; 0 for none).
struct FirstRow {
  const char* name;
  Source source;
  unsigned further;
};
const FirstRow kFirstTable[] = {
    {"PPHASEFAC", kRoutine, 0},
    {"PDENS_MASS_WATL", kRoutine, kAC},
    {"PENTH_MOL_WATL", kRoutine, kAC},
    {"PKLWVALUEL", kRoutine, kAC},
    {"PDENS_MOL_WAT", kRoutine, 0},
    {"PENTH_MOL_WAT", kRoutine, 0},
    {"PMOLWEIGHTL", kRoutine, kAC},
    {"PDENS_MASS_LIQL", kRoutine, kAC},
    {"PDENS_MOL_VAPL", kRoutine, kAC},
    {"PKVALUES_WATL", kRoutine, kAC},
    {"PCOND_LIQ", kRoutine, 0},
    {"PCOND_VAP", kRoutine, 0},
    {"PCP_MOL_LIQ", kRoutine, 0},
    {"PCP_MOL_VAP", kRoutine, 0},
    {"PDENS_MOL_LIQ", kRoutine, 0},
    {"PDENS_MOL_VAP", kRoutine, 0},
    {"PENTH_MOL_LIQ", kRoutine, 0},
    {"PENTH_MOL_VAP", kRoutine, 0},
    {"PENTR_MOL_LIQ", kRoutine, 0},
    {"PENTR_MOL_VAP", kRoutine, 0},
    {"PENTH_MOL_LIQL", kRoutine, kAC},
    {"PENTH_MOL_VAPL", kRoutine, kAC},
    {"PKVALUESL", kRoutine, kAC},
    {"PKVALUES", kRoutine, 0},
    {"PMOLWEIGHT", kFiniteDifferences, 0},
    {"PCRIT_PRESS", kFiniteDifferences, 0},
    {"PCRIT_TEMP", kFiniteDifferences, 0},
    {"PDEWT", kFiniteDifferences, 0},
    {"PPROPZ", kFiniteDifferences, 0},
    {"PLIQUID_PAR", kFiniteDifferences, kAC | kPO},
    {"PKLWVALUES", kFiniteDifferences, 0},
    {"PPH", kFiniteDifferences, 0},
    {"PPROPZPCT", kFiniteDifferences, 0},
    {"PFLASH", kFiniteDifferences, kPO},
    {"PFLASHPV", kFiniteDifferences, kPO},
    {"PFLASHTV", kFiniteDifferences, kPO},
    {"PFLASHPH", kFiniteDifferences, kPO},
    {"PKVALUES_WAT", kFiniteDifferences, 0},
    {"PFLASH3", kFiniteDifferences, kPO},
    {"PFLASH3PV", kFiniteDifferences, kPO},
    {"PFLASH3TV", kFiniteDifferences, kPO},
    {"PFLASH3PH", kFiniteDifferences, kPO},
    {"PCOND_LIQP", kFiniteDifferences, 0},
    {"PCP_MOL_LIQP", kFiniteDifferences, 0},
    {"PDENS_MOL_LIQP", kFiniteDifferences, 0},
    {"PDENS_MOL_VAPP", kFiniteDifferences, 0},
    {"PENTH_MOL_LIQP", kFiniteDifferences, 0},
    {"PENTH_MOL_VAPP", kFiniteDifferences, 0},
    {"PENTR_MOL_LIQP", kFiniteDifferences, 0},
    {"PKLWVALUESP", kFiniteDifferences, 0},
    {"PFLASHPVP", kFiniteDifferences, kPO},
    {"PFLASHP_MOL", kFiniteDifferences, kPO},
    {"PFLASHTVP", kFiniteDifferences, kPO},
    {"PFLASHPHP", kFiniteDifferences, kPO},
    {"PFLASH3PVP", kFiniteDifferences, 0},
    {"PFLASH3P_MOL", kFiniteDifferences, 0},
    {"PFLASH3TVP", kFiniteDifferences, 0},
    {"PFLASH3KC", kFiniteDifferences, kPO},
    {"PFLASH3PVKC", kFiniteDifferences, kPO},
    {"PFLASH3TVKC", kFiniteDifferences, kPO},
    {"PFLASH3PHP", kFiniteDifferences, 0},
    {"PFLASH3PHKC", kFiniteDifferences, kPO},
    {"PKVALUESP_MOL", kFiniteDifferences, 0},
    {"PKVALUESP_WAT", kFiniteDifferences, 0},
    {"PLWE_PAR", kFiniteDifferences, kPI},
    {"PFLASH2_PAR", kFiniteDifferences, kAC | kPO | kPI},
    {"PFLASH2W_PAR", kFiniteDifferences, kPI},
    {"PFLASH3KC_PAR", kFiniteDifferences, kAC | kPO | kPI},
};

// The second table: the other 106 declarations.
struct SecondRow {
  const char* name;
  Source source;
};
const SecondRow kSecondTable[] = {
    {"PACT_COEFF_LIQ", kFiniteDifferences},
    {"PACT_COEFF_LIQ_INIT", kFiniteDifferences},
    {"PACT_COEFF_LIQ_UNSYMMETRIC", kFiniteDifferences},
    {"PAWCONESIMPSON", kFiniteDifferences},
    {"PAWTORUSSIMPSON", kFiniteDifferences},
    {"PBUBT", kFiniteDifferences},
    {"PCOPY1", kFiniteDifferences},
    {"PCOPYZ", kFiniteDifferences},
    {"PCV_MOL_LIQ", kRoutine},
    {"PCV_MOL_VAP", kRoutine},
    {"PDBAND", kFiniteDifferences},
    {"PDENS_MASS_LIQ", kRoutine},
    {"PDENS_MASS_NCSOLID", kFiniteDifferences},
    {"PDENS_MASS_SOL", kFiniteDifferences},
    {"PDENS_MASS_VAP", kRoutine},
    {"PDENS_MOL_CISOL", kFiniteDifferences},
    {"PDENS_MOL_SOL", kFiniteDifferences},
    {"PDENS_MOL_SOL_PK", kFiniteDifferences},
    {"PDIFFUS_BIN_LIQ", kFiniteDifferences},
    {"PDIFFUS_BIN_VAP", kFiniteDifferences},
    {"PDIFFUS_LIQ", kRoutine},
    {"PDIFFUS_VAP", kRoutine},
    {"PENTH_MASS_NCSOLID", kFiniteDifferences},
    {"PENTH_MOL", kFiniteDifferences},
    {"PENTH_MOL_CISOL", kFiniteDifferences},
    {"PENTH_MOL_SOL", kFiniteDifferences},
    {"PENTH_MOL_SOL_PK", kFiniteDifferences},
    {"PENTR_MOL", kFiniteDifferences},
    {"PENTR_MOL_LIQL", kRoutine},
    {"PENTR_MOL_SOL", kFiniteDifferences},
    {"PENTR_MOL_VAPL", kRoutine},
    {"PENTR_MOL_WAT", kRoutine},
    {"PENTR_MOL_WATL", kRoutine},
    {"PEQRESID", kFiniteDifferences},
    {"PFLASH3TH", kFiniteDifferences},
    {"PFLASH3THKC", kFiniteDifferences},
    {"PFLASH3_PAR", kFiniteDifferences},
    {"PFLASHTH", kFiniteDifferences},
    {"PFUGA_LIQ", kRoutine},
    {"PFUGA_MOL_LIQP", kFiniteDifferences},
    {"PFUGA_MOL_VAPP", kFiniteDifferences},
    {"PFUGA_SOL", kFiniteDifferences},
    {"PFUGA_VAP", kRoutine},
    {"PGAUSS", kFiniteDifferences},
    {"PGIBBS_MOL_IDLGAS", kFiniteDifferences},
    {"PGIBBS_MOL_LIQ", kRoutine},
    {"PGIBBS_MOL_SOL", kFiniteDifferences},
    {"PGIBBS_MOL_VAP", kRoutine},
    {"PGIBB_MOL_SOL", kFiniteDifferences},
    {"PINT", kFiniteDifferences},
    {"PKEQ_ELEC", kFiniteDifferences},
    {"PKLLVALUES", kRoutine},
    {"PKLLVALUESL", kRoutine},
    {"PKLLVALUESP_MOL", kFiniteDifferences},
    {"PKRXN_ELEC", kFiniteDifferences},
    {"PKRXN_ELEC_INIT", kFiniteDifferences},
    {"PLIMIT", kRoutine},
    {"PLIQ_ENTR_PAR", kFiniteDifferences},
    {"PLLEKC_PAR", kFiniteDifferences},
    {"PLLE_PAR", kFiniteDifferences},
    {"PLMTD", kRoutine},
    {"PLOG_RATIO_LIQ", kFiniteDifferences},
    {"PLOG_RATIO_VAP", kFiniteDifferences},
    {"PMANW", kFiniteDifferences},
    {"PMOLWEIGHTS", kFiniteDifferences},
    {"PMOLWEIGHTS_SEG", kFiniteDifferences},
    {"PPARAM", kFiniteDifferences},
    {"PPARAMBIN", kFiniteDifferences},
    {"PPARAMBINT", kFiniteDifferences},
    {"PPARAMT", kFiniteDifferences},
    {"PPOW", kRoutine},
    {"PPRBS", kFiniteDifferences},
    {"PPROPZPPCT", kFiniteDifferences},
    {"PPROPZTP", kFiniteDifferences},
    {"PREACTIONPIO_MOL", kFiniteDifferences},
    {"PREACTIONPZN_MOL", kFiniteDifferences},
    {"PREACTIONP_MOL", kFiniteDifferences},
    {"PSALTRESID", kFiniteDifferences},
    {"PSOLMODE", kFiniteDifferences},
    {"PSPRMOD", kFiniteDifferences},
    {"PSURF_TENS", kRoutine},
    {"PSURF_TENSY", kFiniteDifferences},
    {"PTRUECMP2", kFiniteDifferences},
    {"PTRUECMPVLS", kFiniteDifferences},
    {"PTRUECOMP", kFiniteDifferences},
    {"PVAPOR_PAR", kFiniteDifferences},
    {"PVAP_ENTR_PAR", kFiniteDifferences},
    {"PVAP_PRESSURE", kFiniteDifferences},
    {"PVAP_PRESSURE3", kFiniteDifferences},
    {"PVAP_PRESSURES", kFiniteDifferences},
    {"PVAP_PRESSUREW", kFiniteDifferences},
    {"PVELMOR", kFiniteDifferences},
    {"PVHORIZCONE", kFiniteDifferences},
    {"PVISC_LIQ", kRoutine},
    {"PVISC_MOL_LIQP", kFiniteDifferences},
    {"PVISC_VAP", kRoutine},
    {"PVOLHORIZTORVL", kFiniteDifferences},
    {"PWAT_ENTR_PAR", kFiniteDifferences},
    {"PWAT_PAR", kFiniteDifferences},
    {"PYKX", kRoutine},
    {"PYKXL", kRoutine},
    {"PYKXP", kFiniteDifferences},
    {"PYKX_MURPHREE", kRoutine},
    {"PYKX_MURPHREEL", kRoutine},
    {"PYKX_MURPHREE_WAT", kFiniteDifferences},
    {"PYKX_WAT", kFiniteDifferences},
};

// What the tests need of one declaration class.
struct Maker {
  bool ownAnswer;  // the class declares ReturnsDerivatives itself
  QZ_ProcedureType* (*make)(int mode, QZ_COMPONENTLISTNAME* list);
  QZ_DynamicProcExtensions* (*binding)(QZ_ProcedureType* p);
  qz::ProcedureView (*view)(QZ_ProcedureType* p);
};

template <class D>
Maker MakerOf() {
  return Maker{
      &D::ReturnsDerivatives != &QZ_ProcedureType::ReturnsDerivatives,
      [](int mode, QZ_COMPONENTLISTNAME* list) -> QZ_ProcedureType* {
        if constexpr (std::is_constructible_v<D, bool, int, QZ_COMPONENTLISTNAME*>)
          return new D(false, mode, list);
        else
          return new D(false, mode);
      },
      [](QZ_ProcedureType* p) -> QZ_DynamicProcExtensions* { return static_cast<D*>(p); },
      [](QZ_ProcedureType* p) { return static_cast<D*>(p)->View(); },
  };
}

#define QZ_PROCEDURE(NAME, ...) MakerOf<QZProc_##NAME>(),
const Maker kMakers[] = {
#include "procedures/procedures.def"
};
static_assert(std::size(kMakers) == qz::kProcedureCount, "one maker per declaration");

int IndexOf(const std::string& name) {
  for (int i = 0; i < qz::kProcedureCount; ++i)
    if (name == qz::kProcedureRows[i].name) return i;
  return -1;
}

// The source of every declaration, from the two tables.
std::vector<Source> Sources() {
  std::vector<Source> sources(qz::kProcedureCount, kRoutine);
  std::set<int> listed;
  for (const FirstRow& r : kFirstTable) {
    const int i = IndexOf(r.name);
    EXPECT_GE(i, 0) << r.name;
    EXPECT_TRUE(listed.insert(i).second) << r.name;
    if (i >= 0) sources[i] = r.source;
  }
  for (const SecondRow& r : kSecondTable) {
    const int i = IndexOf(r.name);
    EXPECT_GE(i, 0) << r.name;
    EXPECT_TRUE(listed.insert(i).second) << r.name;
    if (i >= 0) sources[i] = r.source;
  }
  EXPECT_EQ(listed.size(), 174u);
  return sources;
}

// A pattern adapter of row i, bound to fresh variables: reals 0.5, integers
// 1, texts "WATER", every dimension of size 2.
struct Bound {
  Variables vars;
  QZ_ProcedureType* p = nullptr;
  Bound(int i, QZ_COMPONENTLISTNAME* list) {
    const qz::ProcedureRow& row = qz::kProcedureRows[i];
    p = kMakers[i].make(row.mode == qz::kNotConstructed ? 0 : row.mode, list);
    std::vector<Arg> args;
    for (int a = 0; a < row.nIn + row.nOut; ++a) {
      const bool output = a >= row.nIn;
      auto one = [&]() -> QZ_VarParam* {
        if (output) return vars.Real(0.0);
        switch (row.iTypes[a]) {
          case 2:
            return vars.Integer(1);
          case 5:
            return vars.Text("WATER");
          default:
            return vars.Real(0.5);
        }
      };
      if (row.nDims[a] == 0) {
        args.push_back(Arg::Var(one()));
        continue;
      }
      std::vector<int> sizes(row.nDims[a], 2);
      std::vector<QZ_VarParam*> elements;
      for (int e = 0; e < (1 << row.nDims[a]); ++e) elements.push_back(one());
      args.push_back(Arg::Array(sizes, elements));
    }
    qztest::BindTwice(*kMakers[i].binding(p), args);
  }
  ~Bound() { p->Release(); }
};

using ProcedureDerivativeTables = qztest::HostBalancedTest;

// The tables against the classes: each declaration's path, the way its
// adapter reaches the answer, and the first table's further answers.
TEST_F(ProcedureDerivativeTables, EveryDeclarationAnswersItsPath) {
  const std::vector<Source> sources = Sources();
  int own = 0;
  for (int i = 0; i < qz::kProcedureCount; ++i) {
    const qz::ProcedureRow& row = qz::kProcedureRows[i];
    SCOPED_TRACE(row.name);
    const bool fromRoutine = sources[i] == kRoutine;
    EXPECT_EQ(kMakers[i].ownAnswer, fromRoutine);
    EXPECT_EQ((row.flags & qz::kReturnsDerivatives) != 0, fromRoutine);
    QZ_COMPONENTLISTNAME list;
    QZ_ProcedureType* p = kMakers[i].make(0, &list);
    const qz::ProcedureView v = kMakers[i].view(p);
    EXPECT_EQ(v.returnsDerivatives, fromRoutine);
    for (const FirstRow& r : kFirstTable) {
      if (row.name != std::string(r.name)) continue;
      EXPECT_EQ(v.alwaysCall, (r.further & kAC) != 0);
      EXPECT_EQ(v.presetOutputs, (r.further & kPO) != 0);
      EXPECT_EQ(v.postsetInputs, (r.further & kPI) != 0);
    }
    p->Release();
    own += fromRoutine;
  }
  EXPECT_EQ(own, 50);
  int ownInFirst = 0;
  for (const FirstRow& r : kFirstTable) ownInFirst += r.source == kRoutine;
  EXPECT_EQ(ownInFirst, 24);
}

// Every declaration bound and asked as the host asks: a residual request,
// then two derivative requests at the same point. Routine calls: with the
// routine's derivatives one per request that must call; by finite
// differences one per solver input more (none where every output is a name
// or a switch, whose rows are 0), none when asked again at the same point,
// unless the declaration is called always. Every request writes
// outputs x (solver inputs + 1) values with 1.0 at the head of each row.
TEST_F(ProcedureDerivativeTables, EveryDeclarationGivesItsRows) {
  const std::vector<Source> sources = Sources();
  QZ_COMPONENTLISTNAME list;
  const char* names[] = {"WATER", "METHANOL"};
  list.SetComponents(names, 2);
  int passes = 0, fromRoutines = 0;
  for (int i = 0; i < qz::kProcedureCount; ++i) {
    const qz::ProcedureRow& row = qz::kProcedureRows[i];
    SCOPED_TRACE(row.name);
    const bool fromRoutine = sources[i] == kRoutine;
    const bool always = (row.flags & qz::kAlwaysCall) != 0 || row.nIn == 0;
    Bound b(i, row.componentList ? &list : nullptr);
    ASSERT_FALSE(b.p->IsBroken());
    zebexp::RoutineLibrary* library = zebexp::LoadRoutineLibrary(row.library);
    ASSERT_NE(library, nullptr);
    zebexp::ResetRoutineCalls(library);
    QZR_CallRecord record{};
    auto calls = [&] {
      EXPECT_TRUE(zebexp::LastRoutineCall(library, &record));
      return record.calls;
    };

    const int rows = b.p->m_nOutputValues;
    const bool switches = kMakers[i].view(b.p).shape.switchOutputs == (1u << rows) - 1;
    const int solver = switches ? 0 : b.p->m_nSolverInputs;
    const int length = b.p->m_nSolverInputs + 1;
    std::vector<double> r(rows + 1, -7.0);
    int k = 0;
    const int evaluated = b.p->Residuals(r.data(), k);
    ASSERT_EQ(calls(), 1u);
    EXPECT_EQ(record.callType, fromRoutine ? 4 : 0);

    std::vector<double> values(rows * length + 1, -7.0);
    unsigned long before = calls();
    k = 0;
    const int status = b.p->Jacobian(values.data(), k);
    EXPECT_EQ(k, rows * length);
    EXPECT_EQ(values[rows * length], -7.0);
    for (int o = 0; o < rows; ++o) EXPECT_EQ(values[o * length], 1.0);
    const unsigned long first = calls() - before;
    if (evaluated < 0) {
      EXPECT_EQ(first, 1u);  // tried again; no pass after a failed request
      EXPECT_LT(status, 0);
    } else if (fromRoutine) {
      EXPECT_EQ(first, always ? 1u : 0u);
      EXPECT_EQ(status, 0);
    } else {
      EXPECT_EQ(first, (always ? 1u : 0u) + solver);
    }

    before = calls();
    k = 0;
    const int again = b.p->Jacobian(values.data(), k);
    EXPECT_EQ(k, rows * length);
    if (status >= 0) {
      const unsigned long second = calls() - before;
      EXPECT_EQ(again, 0);
      EXPECT_EQ(second, fromRoutine ? (always ? 1u : 0u) : (always ? 1u + solver : 0u));
      passes += !fromRoutine;
      fromRoutines += fromRoutine;
    }
    EXPECT_EQ(b.p->m_pDerivatives != nullptr, fromRoutine && b.p->m_nInputValues > 0);
    if (fromRoutine) {
      EXPECT_EQ(b.p->m_pJacobianBlock, nullptr);
    }
  }
  // The stand-ins compute enough of both kinds for the counts to matter.
  EXPECT_GE(passes, 15);
  EXPECT_GE(fromRoutines, 8);
}

// The three-phase parameter routine's lock of liquid 2 tests the liquids
// it combines by LF1 and LF2, or liquid 1 alone when neither fraction is
// above 0. With both at 0, liquid 1 half water (it splits: LOCK2 0) and
// liquid 2 nearly pure n-hexane (stable: LOCK2 1), the upward step of LF2
// (1e-6) crosses the switch: a finite difference would read a slope of
// -(1 - 0) / 1e-6 = -1e6. A lock is piecewise constant: every row of the
// name and the locks is 0, and no moved point is called for them.
TEST_F(ProcedureDerivativeTables, TheLocksHaveNoSlopeAcrossTheirSwitch) {
  QZ_COMPONENTLISTNAME list;
  const char* names[] = {"N-HEXANE", "WATER"};
  list.SetComponents(names, 2);
  Variables vars;
  auto pair = [&](double a, double b) { return Arg::Array({2}, {vars.Real(a), vars.Real(b)}); };
  QZ_VarParam* lf2 = vars.Real(0.0);
  std::vector<Arg> args = {Arg::Var(vars.Real(25.0)),
                           Arg::Var(vars.Real(1.0)),
                           pair(0.5, 0.5),
                           pair(1 - 1e-5, 1e-5),
                           pair(0.5, 0.5),
                           Arg::Var(vars.Real(0.0)),
                           Arg::Var(lf2),
                           pair(1.0, 1.0),
                           pair(1.0, 1.0)};
  for (int k = 0; k < 11; ++k) args.push_back(Arg::Var(vars.Real(1.0)));  // HL1 .. MWV
  args.push_back(Arg::Int(0));                                            // no damping
  args.push_back(Arg::Var(vars.Text("Equilibrium")));
  args.push_back(Arg::Array({1}, {vars.Text("0")}));
  for (int k = 0; k < 3; ++k) args.push_back(Arg::Var(vars.Real(0.0)));  // DSID, LOCK1, LOCK2
  qztest::Held<QZProc_PFLASH3KC_PAR> p(new QZProc_PFLASH3KC_PAR(false, 25, &list));
  qztest::BindTwice(*p, args);
  ASSERT_FALSE(p->IsBroken());
  ASSERT_EQ(p->m_nOutputValues, 3);
  ASSERT_EQ(p->m_nSolverInputs, 25);  // T, P, X1, X2, Y, LF1, LF2, K1, K2, HL1 .. MWV
  // The routine's LOCK2 either side of the switch; a residual is the output
  // variable (0) minus the routine's value.
  auto lock2At = [&](double x) {
    Variables::Set(lf2, x);
    double r[3] = {};
    int k = 0;
    EXPECT_GE(p->Residuals(r, k), 0);
    return -r[2];
  };
  EXPECT_EQ(lock2At(1e-6), 1.0);
  EXPECT_EQ(lock2At(0.0), 0.0);

  zebexp::RoutineLibrary* library = zebexp::LoadRoutineLibrary("DAZedeDor");
  ASSERT_NE(library, nullptr);
  zebexp::ResetRoutineCalls(library);
  const int length = p->m_nSolverInputs + 1;
  std::vector<double> values(3 * length, -7.0);
  int k = 0;
  EXPECT_EQ(p->Jacobian(values.data(), k), 0);
  ASSERT_EQ(k, 3 * length);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(values[r * length], 1.0);
    for (int c = 1; c < length; ++c) EXPECT_EQ(values[r * length + c], 0.0) << r << ", " << c;
  }
  QZR_CallRecord record{};
  ASSERT_TRUE(zebexp::LastRoutineCall(library, &record));
  EXPECT_EQ(record.calls, 1u);  // the request's own call at the point (called always)
}

}  // namespace
}  // namespace jacobian_declarations_test
