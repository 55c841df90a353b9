// The routine libraries called directly with hand-packed argument lists:
// answers checked by hand (Raoult's law, ideal gas, textbook data), flashes
// that agree with each other, derivatives against finite differences, and
// every failure leaving the outputs alone.
#include "zebexp/routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "flash_calls.h"
#include "routine_frame.h"

namespace routines_test {
namespace {

using routine_test::FlashOut;
using routine_test::FlashPH;
using routine_test::FlashPV;
using routine_test::FlashTP;
using routine_test::FlashTV;
using routine_test::Frame;
using namespace zebexp;

constexpr double kAtm = 1.01325;  // bar

// Component lists of these tests.
enum List {
  kBenzeneToluene = 1,
  kWater = 2,
  kLightAndHeavy = 3,  // methane, propane, n-hexane
  kAll = 4,            // the whole table, in its order
  kWithUnknown = 5,    // benzene and a name the table lacks
  kThree = 6,          // benzene, toluene, water
  kBenzene = 8,
  kBenzeneWater = 9,
  kEthanolWater = 10,
  kBenzeneEthanolWater = 11,
  kHexaneWater = 12,
};

// clang-format off
const char* const kTable[] = {"WATER",    "NITROGEN", "METHANE",  "ETHANE",   "PROPANE",
                              "N-BUTANE", "N-PENTANE", "N-HEXANE", "N-HEPTANE", "BENZENE",
                              "TOLUENE",  "METHANOL", "ETHANOL",  "ACETONE"};
// clang-format on
constexpr int kTableSize = 14;

class Routines : public qztest::HostBalancedTest {
 protected:
  static void SetUpTestSuite() {
    const char* bt[] = {"BENZENE", "TOLUENE"};
    const char* water[] = {"H2O"};
    const char* lh[] = {"CH4", "propane", "N-HEXANE"};
    const char* unknown[] = {"BENZENE", "KRYPTONITE"};
    const char* three[] = {"BENZENE", "TOLUENE", "WATER"};
    DefineRoutineComponentList(kBenzeneToluene, bt, 2);
    DefineRoutineComponentList(kWater, water, 1);
    DefineRoutineComponentList(kLightAndHeavy, lh, 3);
    DefineRoutineComponentList(kAll, kTable, kTableSize);
    DefineRoutineComponentList(kWithUnknown, unknown, 2);
    DefineRoutineComponentList(kThree, three, 3);
    const char* benzene[] = {"BENZENE"};
    DefineRoutineComponentList(kBenzene, benzene, 1);
    const char* bw[] = {"BENZENE", "WATER"};
    const char* ew[] = {"ETHANOL", "WATER"};
    const char* bew[] = {"BENZENE", "ETHANOL", "WATER"};
    DefineRoutineComponentList(kBenzeneWater, bw, 2);
    DefineRoutineComponentList(kEthanolWater, ew, 2);
    DefineRoutineComponentList(kBenzeneEthanolWater, bew, 3);
    const char* hw[] = {"N-HEXANE", "WATER"};
    DefineRoutineComponentList(kHexaneWater, hw, 2);
  }
};

Routine14 Entry(const char* library, const char* entry) {
  Routine14 routine = FindRoutine14(library, entry);
  EXPECT_NE(nullptr, routine) << LastRoutineError();
  return routine;
}
Routine14 Wql(const char* entry) { return Entry("wql", entry); }

// Textbook Antoine constants (log10 mmHg, Celsius) for the hand checks.
double PsatBenzene(double t) {
  return kAtm / 760 * std::pow(10, 6.90565 - 1211.033 / (t + 220.790));
}
double PsatToluene(double t) { return kAtm / 760 * std::pow(10, 6.95464 - 1344.8 / (t + 219.482)); }

TEST_F(Routines, BenzeneTolueneFlashFollowsRaoultsLawByHand) {
  // The fourteen arguments laid out by hand for PFLASH (T, P, Z -> Y, X,
  // VF, HV, HL) with two components: units 0 T, 1 P, 2-3 Z, 4-5 Y, 6-7 X,
  // 8 VF, 9 HV, 10 HL; offsets 1-based.
  const double t = 95.0;
  double buffer[11] = {t, kAtm, 0.5, 0.5, -1, -1, -1, -1, -1, -1, -1};
  int dims[] = {2, 2, 2};
  int inOffsets[] = {1, 2, 3};
  int outOffsets[] = {5, 7, 9, 10, 11};
  int failure = 1;
  int list = kBenzeneToluene;
  double hostReals[1] = {0.0};
  int realCount = 0;
  int outElements = 7;
  int inElements = 4;
  int callType = 0;
  Wql("YW55IF_gpi2fe")(buffer, dims, buffer, dims + 1, inOffsets, outOffsets, &failure, &list,
                       hostReals, &realCount, nullptr, &outElements, &inElements, &callType);
  ASSERT_EQ(0, failure);

  // Binary Raoult: x_B = (1 - K_T) / (K_B - K_T), y_B = K_B x_B, and the
  // lever rule for the vapour fraction.
  const double kb = PsatBenzene(t) / kAtm;
  const double kt = PsatToluene(t) / kAtm;
  const double xb = (1 - kt) / (kb - kt);
  const double yb = kb * xb;
  const double vf = (0.5 - xb) / (yb - xb);
  EXPECT_NEAR(yb, buffer[4], 1e-9);
  EXPECT_NEAR(1 - yb, buffer[5], 1e-9);
  EXPECT_NEAR(xb, buffer[6], 1e-9);
  EXPECT_NEAR(1 - xb, buffer[7], 1e-9);
  EXPECT_NEAR(vf, buffer[8], 1e-9);
  EXPECT_NEAR(0.4305, vf, 5e-4);  // as worked on paper
  // The inputs are as they were.
  EXPECT_EQ(t, buffer[0]);
  EXPECT_EQ(0.5, buffer[2]);

  // The phase enthalpies are those of the phase routines at the phase
  // compositions.
  Frame hv;
  hv.Real(t).Real(kAtm).Reals({buffer[4], buffer[5]}).Out();
  ASSERT_EQ(0, hv.Call14(Wql("YW55IF_gpidvhx"), 0, kBenzeneToluene));
  EXPECT_NEAR(hv.Output(0), buffer[9], 1e-15);
  Frame hl;
  hl.Real(t).Real(kAtm).Reals({buffer[6], buffer[7]}).Out();
  ASSERT_EQ(0, hl.Call14(Wql("YW55IF_gpidlhx"), 0, kBenzeneToluene));
  EXPECT_NEAR(hl.Output(0), buffer[10], 1e-15);
  EXPECT_GT(buffer[9] - buffer[10], 0.030);  // about the heats of vaporisation, GJ/kmol
}

double Value(const char* entry, int list, std::function<void(Frame&)> build,
             int* failure = nullptr) {
  Frame f;
  build(f);
  const int result = f.Call14(Wql(entry), 0, list);
  if (failure != nullptr) *failure = result;
  EXPECT_TRUE(failure != nullptr || result == 0) << entry << " failed with " << result;
  return f.Output(0);
}

TEST_F(Routines, WaterByHand) {
  auto tp = [](double t, double p) { return [=](Frame& f) { f.Real(t).Real(p).Out(); }; };
  auto tpz = [](double t, double p) {
    return [=](Frame& f) { f.Real(t).Real(p).Reals({1}).Out(); };
  };
  EXPECT_DOUBLE_EQ(18.015, Value("YW55IF_gpi0wx", kWater, [](Frame& f) { f.Reals({1}).Out(); }));
  // Unnormalised fractions are normalised: water and ethanol half and half.
  EXPECT_DOUBLE_EQ(0.5 * (18.015 + 46.069), Value("YW55IF_gpi0wx", kAll, [](Frame& f) {
                     std::vector<double> z(kTableSize, 0.0);
                     z[0] = z[12] = 3.0;
                     f.Reals(z).Out();
                   }));
  // Ideal gas at 25 C is the enthalpy reference; at the normal boiling
  // point vapour and liquid differ by the heat of vaporisation, 40.65 kJ/mol.
  EXPECT_NEAR(0.0, Value("YW55IF_gpidvhx", kWater, tpz(25, 1)), 1e-15);
  const double hv = Value("YW55IF_gpidvhx", kWater, tpz(100, 1));
  EXPECT_NEAR(0.04065, hv - Value("YW55IF_gpidlhw", 0, tp(100, 1)), 1e-12);
  EXPECT_NEAR(hv - 0.04065, Value("YW55IF_gpidlhx", kWater, tpz(100, 1)), 1e-12);
  // About 34 J/mol/K of ideal-gas cp over 75 K.
  EXPECT_NEAR(0.00254, hv, 0.00003);
  // Liquid water: 997 kg/m3 over 18.015 kg/kmol; ideal gas at 0 C and one
  // atmosphere: 22.414 m3/kmol.
  EXPECT_DOUBLE_EQ(997.0 / 18.015, Value("YW55IF_gpidlmw", 0, tp(80, 2)));
  EXPECT_DOUBLE_EQ(997.0 / 18.015, Value("YW55IF_gpidlmx", kWater, tpz(80, 2)));
  EXPECT_NEAR(1 / 22.414, Value("YW55IF_gpidvmx", kWater, tpz(0, kAtm)), 1e-6);
  // Water boils at 100 C under one atmosphere.
  EXPECT_NEAR(kAtm, Value("YW55IF_gpi0px", kWater, [](Frame& f) { f.Real(100).Reals({1}).Out(); }),
              2e-3);
}

// The solids' entries by hand. CI: benzene's ideal-gas cp at 25 C,
// -33.92 + 0.4739 T - 3.017e-4 T^2 + 7.13e-8 T^3 at T = 298.15 K, is
// 82.444 J/mol/K, held over 35 K: 2.8855 kJ/mol; its molar density
// 873.6 / 78.114 kmol/m3. NC (mass fractions 0.3 and 0.7): 1.3 kJ/kg/K over
// 35 K is 0.0455 MJ/kg; 1 / (0.3 / 0.8736 + 0.7 / 0.8623) g/cm3. The
// attribute arrays (one of them empty) are read, not used; a list with a
// component the table lacks fails with 3.
TEST_F(Routines, SolidsByHand) {
  auto ci = [](Frame& f) { f.Real(60).Real(1).Reals({1}).Out(); };
  auto nc = [](Frame& f) {
    f.Real(60).Real(1).Reals({0.3, 0.7});
    f.RealsShaped({2, 3}, {1, 2, 3, 4, 5, 6}).RealsShaped({2, 0}, {});
    f.RealsShaped({1, 1}, {0.5}).RealsShaped({2, 1}, {7, 8}).Out();
  };
  EXPECT_NEAR(0.0028855, Value("YW55IF_gpisexci", kBenzene, ci), 5e-8);
  EXPECT_DOUBLE_EQ(873.6 / 78.114, Value("YW55IF_gpismxci", kBenzene, ci));
  Routine16 enthalpy = FindRoutine16("wql", "ZEB13_gpenth_mass_ncsolid");
  Routine16 density = FindRoutine16("wql", "ZEB13_gpdens_mass_ncsolid");
  ASSERT_TRUE(enthalpy != nullptr && density != nullptr) << LastRoutineError();
  Frame h;
  nc(h);
  ASSERT_EQ(0, h.Call16(enthalpy, 0, kBenzeneToluene));
  EXPECT_DOUBLE_EQ(1.3 * 35 * 1e-3, h.Output(0));
  Frame rho;
  nc(rho);
  ASSERT_EQ(0, rho.Call16(density, 0, kBenzeneToluene));
  EXPECT_DOUBLE_EQ(1 / (0.3 / 0.8736 + 0.7 / 0.8623), rho.Output(0));
  for (Routine16 routine : {enthalpy, density}) {
    Frame unknown;
    nc(unknown);
    EXPECT_EQ(3, unknown.Call16(routine, 0, kWithUnknown));
    EXPECT_EQ(Frame::kFill, unknown.Output(0));
  }
  int failure = 0;
  Value(
      "YW55IF_gpisexci", kWithUnknown,
      [](Frame& f) {
        f.Real(60).Real(1).Reals({1, 0}).Out();
      },
      &failure);
  EXPECT_EQ(3, failure);
}

TEST_F(Routines, TheTableBoilsAndHeatsLikeTheTextbooks) {
  // Normal boiling points (C) and ideal-gas cp at 25 C (J/mol/K), from
  // handbook tables, against the table's correlations.
  const double boils[kTableSize] = {100.0, -195.8, -161.5, -88.6, -42.1, -0.5, 36.1,
                                    68.7,  98.4,   80.1,   110.6, 64.7,  78.3, 56.1};
  const double cp[kTableSize] = {33.58, 29.12, 35.69, 52.49, 73.60, 98.49, 120.0,
                                 143.1, 166.0, 82.44, 103.6, 44.06, 65.44, 74.5};
  for (int i = 0; i < kTableSize; ++i) {
    Frame pressures;
    pressures.Real(boils[i]).Outs(kTableSize);
    ASSERT_EQ(0, pressures.Call14(Wql("YW55IF_gpizp0"), 0, kAll)) << kTable[i];
    EXPECT_NEAR(kAtm, pressures.Output(0, i), 0.015 * kAtm) << kTable[i];

    std::vector<double> z(kTableSize, 0.0);
    z[i] = 1.0;
    const double heat =
        Value("YW55IF_gpidvcp", kAll, [&](Frame& f) { f.Real(25).Real(1).Reals(z).Out(); });
    EXPECT_NEAR(cp[i], heat, 0.02 * cp[i]) << kTable[i];
  }
}

double Total(const FlashOut& o) { return o.vf * o.hv + (1 - o.vf) * o.hl; }

// The flashes take modified Raoult's law at their own liquid, K_i =
// gamma_i(T, X) p_sat,i / P, the K of the K-value routine (PKVALUES) at the
// X they return. So, with K from PKVALUES at (T, P, X):
//   two phases: Y_i = K_i X_i, sum z_i (K_i - 1) / (1 + VF (K_i - 1)) = 0;
//   a liquid: X = Z and Y its incipient bubble K_i X_i, summing to sum z_j K_j;
//   a vapour: Y = Z and X its incipient drop Y_i / K_i, summing to sum z_j / K_j;
// in every case V Y + (1 - V) X = Z. Benzene and toluene (gamma 1) and
// ethanol and water (the rule's a = 0: miscible, gamma 1) keep Raoult's law;
// benzene in water (gamma_benzene near 500, gamma_water just above 1) and
// with ethanol beside it do not, nor hexane and water, whose liquid is the
// water's though Z is mostly hexane. At those two-phase states the liquid is
// single (benzene, hexane below its solubility), so the three-phase flash (FULL),
// which minimises the Gibbs energy by another route, finds the same split
// with LF2 = 0.
TEST_F(Routines, FlashesFollowTheKValueRoutineAndAgreeWithEachOther) {
  struct Case {
    const char* label;
    int list;
    std::vector<double> z;
    double t, p;
    int phases;  // 2, or 0 for a liquid, 1 for a vapour
  };
  const Case cases[] = {
      {"benzene-toluene boiling", kBenzeneToluene, {0.5, 0.5}, 95.0, kAtm, 2},
      {"benzene-toluene lean", kBenzeneToluene, {0.1, 0.9}, 108.0, kAtm, 2},
      {"benzene-toluene liquid", kBenzeneToluene, {0.5, 0.5}, 50.0, kAtm, 0},
      {"benzene-toluene vapour", kBenzeneToluene, {0.5, 0.5}, 150.0, kAtm, 1},
      {"methane, propane, hexane", kLightAndHeavy, {0.3, 0.3, 0.4}, 60.0, 10.0, 2},
      {"unnormalised, a trace left out", kThree, {2.0, 2.0, 0.0}, 95.0, kAtm, 2},
      {"ethanol-water boiling", kEthanolWater, {0.3, 0.7}, 93.0, 1.0, 2},
      {"benzene in water boiling", kBenzeneWater, {0.01, 0.99}, 99.0, 1.0, 2},
      {"benzene in water, vapour", kBenzeneWater, {0.01, 0.99}, 105.0, 1.0, 1},
      {"benzene in water, liquid", kBenzeneWater, {0.0002, 0.9998}, 90.0, 1.0, 0},
      {"benzene, ethanol, water boiling", kBenzeneEthanolWater, {0.05, 0.25, 0.70}, 90.0, 1.0, 2},
      {"hexane-water, a water liquid", kHexaneWater, {0.6, 0.4}, 68.51, 1.0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::size_t n = c.z.size();
    double sum = 0;
    for (double v : c.z) sum += v;
    const FlashOut tp = FlashTP(c.list, c.t, c.p, c.z);
    ASSERT_EQ(0, tp.failure);
    const double vf = c.phases == 2 ? tp.vf : c.phases;
    if (c.phases == 2) {
      EXPECT_GT(tp.vf, 0.01);
      EXPECT_LT(tp.vf, 0.99);
    } else {
      EXPECT_EQ(vf, tp.vf);
    }
    double sx = 0, sy = 0;
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_NEAR(c.z[i] / sum, tp.vf * tp.y[i] + (1 - tp.vf) * tp.x[i], 1e-12);  // mass balance
      sx += tp.x[i];
      sy += tp.y[i];
    }

    // The phases against the K-value routine's K at the flash's X.
    Frame k;
    k.Real(c.t).Real(c.p).Reals(tp.x).Reals(tp.y).Outs(static_cast<int>(n));
    ASSERT_EQ(0, k.Call14(Wql("YW55IF_gpid0kx"), 0, c.list));
    const std::vector<double> K = k.Outputs(0);
    double rachfordRice = 0, bubble = 0, inverseDew = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double zi = c.z[i] / sum;
      rachfordRice += zi * (K[i] - 1) / (1 + tp.vf * (K[i] - 1));
      bubble += K[i] * zi;
      inverseDew += zi / K[i];
    }
    // A vapour's drop is its incipient one, X_i = y_i / K_i unnormalised:
    // its fractions sum to sum z_i / K_i, below 1 above the dew point.
    EXPECT_NEAR(c.phases == 1 ? inverseDew : 1.0, sx, 1e-10);
    // A liquid's bubble likewise, Y_i = K_i X_i unnormalised: its fractions
    // sum to sum z_i K_i, below 1 above the bubble pressure.
    EXPECT_NEAR(c.phases == 0 ? bubble : 1.0, sy, 1e-10);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_NEAR(K[i] * tp.x[i], tp.y[i], 1e-12 * (1 + tp.y[i] * K[i])) << i;
    }
    if (c.phases == 2) {
      EXPECT_NEAR(0.0, rachfordRice, 1e-11);
    } else if (c.phases == 0) {
      EXPECT_LE(bubble, 1.0);
    } else {
      EXPECT_LE(inverseDew, 1.0);
    }

    // The enthalpy of the TP flash gives its temperature back.
    const FlashOut ph = FlashPH(c.list, c.p, Total(tp), c.z);
    ASSERT_EQ(0, ph.failure);
    EXPECT_NEAR(c.t, ph.t, 1e-6);
    EXPECT_NEAR(tp.vf, ph.vf, 1e-8);
    EXPECT_NEAR(Total(tp), Total(ph), 1e-12);
    if (c.phases != 2) continue;
    // Its vapour fraction gives temperature and pressure back.
    const FlashOut pv = FlashPV(c.list, c.p, tp.vf, c.z);
    ASSERT_EQ(0, pv.failure);
    EXPECT_NEAR(c.t, pv.t, 1e-6);
    const FlashOut tv = FlashTV(c.list, c.t, tp.vf, c.z);
    ASSERT_EQ(0, tv.failure);
    EXPECT_NEAR(c.p, tv.p, 1e-8 * c.p);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_NEAR(tp.y[i], tv.y[i], 1e-8);
      EXPECT_NEAR(tp.x[i], pv.x[i], 1e-8);
    }

    // The three-phase flash finds one liquid and the same split.
    if (c.list == kThree) continue;  // a trace of water left out: no liquid of its own
    Frame f3;
    f3.Real(c.t).Real(c.p).Reals(c.z).Text("FULL");
    f3.Outs(static_cast<int>(n)).Outs(static_cast<int>(n)).Outs(static_cast<int>(n));
    f3.Out().Out().Out().Out().Out();
    ASSERT_EQ(0, f3.Call14(Wql("YW55IF_gpi3fh"), 0, c.list));
    EXPECT_EQ(0.0, f3.Output(4));  // LF2
    EXPECT_NEAR(tp.vf, f3.Output(3), 1e-9);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_NEAR(tp.y[i], f3.Output(0, static_cast<long>(i)), 1e-9);
      EXPECT_NEAR(tp.x[i], f3.Output(1, static_cast<long>(i)), 1e-9);
    }
  }
}

// Where a liquid nearly pure in one member forms, the two-phase flash gives
// that liquid, whatever Z's leading member. The answers by hand, for two
// members 1 and 2 with K_i = gamma_i p_sat,i / P (Antoine constants of the
// component table) and the liquid rule with two members (liquid_liquid.h,
// s = 298.15 K / T, Q = x_2 + q x_1; q, a member 1's, member 2 water; a 0
// for two organic members, which mix ideally):
//   ln gamma_1 = q a s x_2^2 / Q^2,  ln gamma_2 = a s q^2 x_1^2 / Q^2,
//   x_1 = (1 - K_2) / (K_1 - K_2),  y_1 = K_1 x_1,  VF = (z_1 - x_1) / (y_1 - x_1),
// gamma taken at x and x found again until it settles (from x_1 = 0: member
// 1 infinitely dilute). Hexane (q 1.725, a 7.605) in water at 68.51 C: s q a
// = 11.4480, gamma_1 = 9.371e4, p_sat 1.0061 and 0.29136 bar, K_1 = 94287,
// so x_1 = 0.70864 / (94287 - 0.29136) = 7.516e-6, y_1 = 0.70864, VF =
// 0.59999 / 0.70863 = 0.846692 (the three-phase flash's, with no second
// liquid). Just below the dew point, 75.538 C: VF 0.989088. A vapour is
// stable where no drop forms: at 76.338 C the water drop's sum z_2 P /
// p_sat,2 + z_1 P / (gamma_1 p_sat,1) = 0.4 / 0.40671 + 0.6 / (7.25e4 x
// 1.2786) = 0.98351 < 1, the hexane drop's 0.6 / 1.2786 + (water's term,
// 1.5e-3) = 0.47; at 105 C they are 0.33 and 0.22. The dew point is where the
// water drop's sum reaches 1: 75.938 C. Benzene (q 1.338, a 5.835) and
// water 0.5/0.5 at 75.16 C: VF 0.815228; benzene and toluene (organic
// members mix ideally, a 0: Raoult's law) at 95 C: VF 0.494042.
TEST_F(Routines, TwoPhaseFlashGivesTheLiquidThatForms) {
  struct Member {
    double antoine[3];
    double a, q;  // the liquid rule's constants with water
  };
  const Member hexane = {{6.87601, 1171.17, 224.41}, 7.605, 1.725};
  const Member benzene = {{6.90565, 1211.033, 220.790}, 5.835, 1.338};
  const Member toluene = {{6.95464, 1344.8, 219.482}, 5.972, 1.542};
  const Member water = {{8.07131, 1730.63, 233.426}, 0.0, 1.0};
  auto psat = [](const Member& c, double t) {
    return kAtm / 760 * std::pow(10, c.antoine[0] - c.antoine[1] / (t + c.antoine[2]));
  };
  struct Hand {
    double vf, x1, y1;
  };
  // The split by hand at 1 bar, members 1 and 2; a of member 1 where member
  // 2 is water, 0 between two organic members.
  auto byHand = [&](const Member& m1, const Member& m2, double z1, double t) {
    const double a = &m2 == &water ? m1.a : 0.0;
    const double s = 298.15 / (t + 273.15);
    double x1 = 0, K1 = 0, K2 = 0;
    for (int pass = 0; pass < 20; ++pass) {
      const double x2 = 1 - x1, Q = x2 + m1.q * x1;
      K1 = std::exp(m1.q * a * s * x2 * x2 / (Q * Q)) * psat(m1, t);
      K2 = std::exp(a * s * m1.q * m1.q * x1 * x1 / (Q * Q)) * psat(m2, t);
      x1 = (1 - K2) / (K1 - K2);
    }
    const double y1 = K1 * x1;
    return Hand{(z1 - x1) / (y1 - x1), x1, y1};
  };
  struct Case {
    const char* label;
    int list;
    const Member* m1;
    const Member* m2;
    double z1, t;
    bool vapour;
  };
  const Case cases[] = {
      {"hexane-water, water liquid", kHexaneWater, &hexane, &water, 0.6, 68.51, false},
      {"hexane-water, below the dew point", kHexaneWater, &hexane, &water, 0.6, 75.538, false},
      {"hexane-water, above the dew point", kHexaneWater, &hexane, &water, 0.6, 76.338, true},
      {"hexane-water, vapour", kHexaneWater, &hexane, &water, 0.6, 105.0, true},
      {"benzene-water, water liquid", kBenzeneWater, &benzene, &water, 0.5, 75.16, false},
      {"benzene-toluene, Raoult's law", kBenzeneToluene, &benzene, &toluene, 0.5, 95.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<double> z = {c.z1, 1 - c.z1};
    const FlashOut tp = FlashTP(c.list, c.t, 1.0, z);
    ASSERT_EQ(0, tp.failure);
    if (c.vapour) {
      EXPECT_EQ(1.0, tp.vf);
      EXPECT_EQ(z, tp.y);
      continue;
    }
    const Hand hand = byHand(*c.m1, *c.m2, c.z1, c.t);
    EXPECT_NEAR(hand.vf, tp.vf, 1e-9);
    EXPECT_NEAR(hand.x1, tp.x[0], 1e-11);
    EXPECT_NEAR(hand.y1, tp.y[0], 1e-9);
  }
  EXPECT_NEAR(0.846692, byHand(hexane, water, 0.6, 68.51).vf, 1e-6);  // the figures above
  EXPECT_NEAR(0.494042, byHand(benzene, toluene, 0.5, 95.0).vf, 1e-6);

  // The dew point at 1 bar: the vapour fraction 1 gives the temperature at
  // which the water drop's sum is 1, and back again.
  const FlashOut dew = FlashPV(kHexaneWater, 1.0, 1.0, {0.6, 0.4});
  ASSERT_EQ(0, dew.failure);
  const double s = 298.15 / (dew.t + 273.15);
  EXPECT_NEAR(1.0,
              0.4 / psat(water, dew.t) + 0.6 / (std::exp(1.725 * 7.605 * s) * psat(hexane, dew.t)),
              1e-9);
  EXPECT_NEAR(75.938, dew.t, 1e-3);
  EXPECT_GT(dew.x[1], 0.99999);
  const FlashOut back = FlashTV(kHexaneWater, dew.t, 1.0, {0.6, 0.4});
  ASSERT_EQ(0, back.failure);
  EXPECT_NEAR(1.0, back.p, 1e-9);
}

TEST_F(Routines, BubbleAndDewPointsBoundTheTwoPhaseRange) {
  const std::vector<double> z = {0.5, 0.5};
  const FlashOut bubble = FlashPV(kBenzeneToluene, kAtm, 0.0, z);
  const FlashOut dew = FlashPV(kBenzeneToluene, kAtm, 1.0, z);
  ASSERT_EQ(0, bubble.failure);
  ASSERT_EQ(0, dew.failure);
  // Bubble point: sum z p_sat = P; dew point: sum z / p_sat = 1 / P.
  EXPECT_NEAR(kAtm, 0.5 * (PsatBenzene(bubble.t) + PsatToluene(bubble.t)), 1e-9);
  EXPECT_NEAR(1 / kAtm, 0.5 / PsatBenzene(dew.t) + 0.5 / PsatToluene(dew.t), 1e-9);
  EXPECT_LT(80.1, bubble.t);
  EXPECT_LT(bubble.t, dew.t);
  EXPECT_LT(dew.t, 110.6);
  // The dew-temperature routine agrees.
  const double tdew =
      Value("YW55IF_gpidtx", kBenzeneToluene, [&](Frame& f) { f.Real(kAtm).Reals(z).Out(); });
  EXPECT_NEAR(dew.t, tdew, 1e-7);
  // At fixed temperature the pressures: bubble above dew.
  const FlashOut pb = FlashTV(kBenzeneToluene, 95.0, 0.0, z);
  const FlashOut pd = FlashTV(kBenzeneToluene, 95.0, 1.0, z);
  EXPECT_NEAR(0.5 * (PsatBenzene(95) + PsatToluene(95)), pb.p, 1e-9);
  EXPECT_NEAR(1 / (0.5 / PsatBenzene(95) + 0.5 / PsatToluene(95)), pd.p, 1e-9);
}

TEST_F(Routines, APureComponentBoilsAtOneTemperature) {
  // Water under one atmosphere, halfway between saturated liquid and vapour.
  const FlashOut liquid = FlashPV(kWater, kAtm, 0.0, {1.0});
  ASSERT_EQ(0, liquid.failure);
  const double h = 0.5 * (liquid.hv + liquid.hl);
  const FlashOut half = FlashPH(kWater, kAtm, h, {1.0});
  ASSERT_EQ(0, half.failure);
  EXPECT_NEAR(liquid.t, half.t, 1e-6);
  EXPECT_NEAR(0.5, half.vf, 1e-6);
  EXPECT_NEAR(100.0, half.t, 0.1);
}

// Derivatives the routines return, against central differences of the
// routine's own values (routine_frame.h).
void CheckDerivatives(const char* library, const char* entry, int list,
                      const std::function<void(Frame&)>& build) {
  SCOPED_TRACE(entry);
  routine_test::CheckDerivatives(Entry(library, entry), list, build);
}

TEST_F(Routines, DerivativesMatchFiniteDifferences) {
  const std::vector<double> z = {0.3, 0.5};  // unnormalised on purpose
  auto tpz = [&](double t, double p) {
    return [=](Frame& f) { f.Real(t).Real(p).Reals(z).Out(); };
  };
  CheckDerivatives("wql", "YW55IF_gpid0kx", kBenzeneToluene, [&](Frame& f) {
    f.Real(95).Real(kAtm).Reals(z).Reals({0.6, 0.4}).Outs(2);
  });
  CheckDerivatives("wql", "YW55IF_gpidvhx", kBenzeneToluene, tpz(120, 1.5));
  CheckDerivatives("wql", "YW55IF_gpidlhx", kBenzeneToluene, tpz(60, 1.5));
  CheckDerivatives("wql", "YW55IF_gpidvcp", kBenzeneToluene, tpz(120, 1.5));
  CheckDerivatives("wql", "YW55IF_gpidlcp", kBenzeneToluene, tpz(60, 1.5));
  CheckDerivatives("wql", "YW55IF_gpidvmx", kBenzeneToluene, tpz(120, 1.5));
  CheckDerivatives("wql", "YW55IF_gpidlmx", kBenzeneToluene, tpz(60, 1.5));
  CheckDerivatives("wql", "YW55IF_gpidlhw", 0, [](Frame& f) { f.Real(60).Real(2).Out(); });
  CheckDerivatives("wql", "YW55IF_gpidlmw", 0, [](Frame& f) { f.Real(60).Real(2).Out(); });
  CheckDerivatives("wql", "YW55IF_gpidlfu", kBenzeneToluene,
                   [&](Frame& f) { f.Real(80).Real(1.2).Reals(z).Outs(2); });
  CheckDerivatives("wql", "YW55IF_gpidvfu", kBenzeneToluene,
                   [&](Frame& f) { f.Real(80).Real(1.2).Reals(z).Outs(2); });
}

// The coefficients at two states: Raoult's liquid phi_i = p_sat,i / P, the
// ideal gas's and the ideal solution's 1; a list with a component the table
// lacks fails with 3.
TEST_F(Routines, FugacityAndActivityCoefficientsByHand) {
  const struct { double t, p; } states[] = {{80.0, 1.0}, {110.0, 2.5}};
  for (const auto& s : states) {
    SCOPED_TRACE(s.t);
    Frame liquid;
    liquid.Real(s.t).Real(s.p).Reals({0.3, 0.5}).Outs(2);
    ASSERT_EQ(0, liquid.Call14(Wql("YW55IF_gpidlfu"), 0, kBenzeneToluene));
    EXPECT_NEAR(liquid.Output(0, 0), PsatBenzene(s.t) / s.p, 1e-12);
    EXPECT_NEAR(liquid.Output(0, 1), PsatToluene(s.t) / s.p, 1e-12);
    for (const char* entry : {"YW55IF_gpidvfu", "YW55IF_gpilax"}) {
      Frame f;
      f.Real(s.t).Real(s.p).Reals({0.3, 0.5}).Outs(2);
      ASSERT_EQ(0, f.Call14(Wql(entry), 0, kBenzeneToluene)) << entry;
      EXPECT_EQ(f.Outputs(0), (std::vector<double>{1.0, 1.0})) << entry;
    }
  }
  for (const char* entry : {"YW55IF_gpidlfu", "YW55IF_gpidvfu", "YW55IF_gpilax"}) {
    Frame f;
    f.Real(80.0).Real(1.0).Reals({0.3, 0.5}).Outs(2);
    EXPECT_EQ(3, f.Call14(Wql(entry), 0, kWithUnknown)) << entry;
  }
}

// The pure ideal gases' Gibbs energies of formation at T, GJ/kmol, from the
// README's values (benzene 82.98 and 129.8, toluene 50.03 and 122.1 kJ/mol):
// at 25 C the Gibbs energies themselves; the composition does not enter.
TEST_F(Routines, IdealGasGibbsEnergiesByHand) {
  const auto g = [](double hf, double gf, double t) {
    return (hf + (t + 273.15) / 298.15 * (gf - hf)) * 1e-3;
  };
  for (double t : {25.0, 226.85}) {
    SCOPED_TRACE(t);
    Frame f;
    f.Real(t).Reals({0.9, 0.1}).Outs(2);
    ASSERT_EQ(0, f.Call14(Wql("YW55IF_gpizgx_idlgas"), 0, kBenzeneToluene));
    EXPECT_NEAR(f.Output(0, 0), g(82.98, 129.8, t), 1e-12);
    EXPECT_NEAR(f.Output(0, 1), g(50.03, 122.1, t), 1e-12);
  }
  Frame unknown;
  unknown.Real(25.0).Reals({0.5, 0.5}).Outs(2);
  EXPECT_EQ(3, unknown.Call14(Wql("YW55IF_gpizgx_idlgas"), 0, kWithUnknown));
}

TEST_F(Routines, PowerAndItsDerivativesThroughSixteenArguments) {
  Routine16 power = FindRoutine16("Tarnbrook", "ZEB13_spPow");
  ASSERT_NE(nullptr, power) << LastRoutineError();
  // 2^3 with derivatives by c, a and eps, the block described by index
  // lists in the host's order and in another.
  Frame f;
  f.Real(2.0).Real(3.0).Real(1e-8).Out();
  f.rows = {1, 1, 1};
  f.cols = {1, 2, 3};
  ASSERT_EQ(0, f.Call16(power, 4));
  EXPECT_EQ(8.0, f.Output(0));
  EXPECT_DOUBLE_EQ(12.0, f.derivatives[0]);
  EXPECT_DOUBLE_EQ(8.0 * std::log(2.0), f.derivatives[1]);
  EXPECT_EQ(0.0, f.derivatives[2]);
  f.cols = {3, 1, 2};
  ASSERT_EQ(0, f.Call16(power, 4));
  EXPECT_EQ(0.0, f.derivatives[0]);
  EXPECT_DOUBLE_EQ(12.0, f.derivatives[1]);
  // Without lists the block is output by output, input fastest.
  f.rows.clear();
  f.cols.clear();
  ASSERT_EQ(0, f.Call16(power, 4));
  EXPECT_DOUBLE_EQ(12.0, f.derivatives[0]);
  // Values only: the block is not touched.
  f.derivatives.assign(4, 7.0);
  ASSERT_EQ(0, f.Call16(power, 0));
  EXPECT_EQ(7.0, f.derivatives[0]);

  // Below the guard the power goes on along its tangent: finite term and
  // derivatives at zero and below, matching central differences.
  const double in[3] = {-1e-3, 0.5, 1e-2};
  Frame low;
  low.Real(in[0]).Real(in[1]).Real(in[2]).Out();
  ASSERT_EQ(0, low.Call16(power, 4));
  EXPECT_NEAR(std::sqrt(1e-2) + 0.5 / std::sqrt(1e-2) * (-1e-3 - 1e-2), low.Output(0), 1e-15);
  for (int j = 0; j < 3; ++j) {
    const double h = 1e-7;
    double v[2];
    for (int s = 0; s < 2; ++s) {
      Frame g;
      double x[3] = {in[0], in[1], in[2]};
      x[j] += s == 0 ? h : -h;
      g.Real(x[0]).Real(x[1]).Real(x[2]).Out();
      ASSERT_EQ(0, g.Call16(power, 0));
      v[s] = g.Output(0);
    }
    EXPECT_NEAR((v[0] - v[1]) / (2 * h), low.derivatives[static_cast<std::size_t>(j)], 1e-6) << j;
  }

  // No guard and no positive concentration: no term.
  Frame none;
  none.Real(0.0).Real(0.5).Real(0.0).Out();
  EXPECT_EQ(4, none.Call16(power, 4));
  EXPECT_EQ(Frame::kFill, none.Output(0));
  // Lists that do not describe this routine's block are refused.
  Frame bad;
  bad.Real(2.0).Real(3.0).Real(1e-8).Out();
  bad.rows = {1, 1, 1};
  bad.cols = {1, 2, 4};
  EXPECT_EQ(2, bad.Call16(power, 4));
  bad.rows.clear();
  bad.cols.clear();
  bad.derivativeCount = 2;
  EXPECT_EQ(2, bad.Call16(power, 4));
  EXPECT_EQ(Frame::kFill, bad.Output(0));
}

TEST_F(Routines, CopiesCopy) {
  Frame z;
  z.Reals({0.25, 0.75, 0.0}).Outs(3);
  ASSERT_EQ(0, z.Call14(Entry("tarnbrook", "YW55IF_spcopyz")));
  EXPECT_EQ((std::vector<double>{0.25, 0.75, 0.0}), z.Outputs(0));
  Frame uneven;
  uneven.Reals({0.25, 0.75, 0.0}).Outs(2);
  EXPECT_EQ(2, uneven.Call14(Entry("tarnbrook", "YW55IF_spcopyz")));
  EXPECT_EQ((std::vector<double>{Frame::kFill, Frame::kFill}), uneven.Outputs(0));
}

// PSOLMODE answers the mode the host set last, in every library loaded
// before or after; the host refuses modes it does not have.
TEST_F(Routines, TheSolutionModeIsTheHosts) {
  auto mode = [] {
    Frame f;
    f.Out();
    EXPECT_EQ(0, f.Call14(Entry("tarnbrook", "YW55IF_spsolmod")));
    return f.Outputs(0).at(0);
  };
  EXPECT_EQ(1.0, mode());
  ASSERT_TRUE(SetSolutionMode(kDynamicMode));
  EXPECT_EQ(2.0, mode());
  EXPECT_FALSE(SetSolutionMode(3));
  EXPECT_FALSE(SetSolutionMode(0));
  EXPECT_EQ(kDynamicMode, SolutionMode());
  UnloadRoutineLibraries();  // a library loaded afresh learns the mode on load
  EXPECT_EQ(2.0, mode());
  ASSERT_TRUE(SetSolutionMode(kSteadyStateMode));
  EXPECT_EQ(1.0, mode());
}

// Calls that must fail: the code, and the output slots as they were.
TEST_F(Routines, BadCallsFailAndLeaveTheOutputsAlone) {
  struct Case {
    const char* label;
    int expected;
    int list;
    int callType;
    std::function<void(Frame&)> spoil;
    double t = 95.0, p = kAtm;
    std::vector<double> z = {0.5, 0.5};
  };
  const std::vector<Case> cases = {
      {"no component list", 3, 0, 0, {}},
      {"a list never defined", 3, 99, 0, {}},
      {"a component the table lacks", 3, kWithUnknown, 0, {}},
      {"arrays shorter than the list", 3, kThree, 0, {}},
      {"zero pressure", 4, kBenzeneToluene, 0, {}, 95.0, 0.0},
      {"negative pressure", 4, kBenzeneToluene, 0, {}, 95.0, -1.0},
      {"temperature not a number", 4, kBenzeneToluene, 0, {}, std::nan(""), kAtm},
      {"temperature below the range", 4, kBenzeneToluene, 0, {}, -250.0, kAtm},
      {"temperature above the range", 4, kBenzeneToluene, 0, {}, 2000.0, kAtm},
      {"negative fraction", 4, kBenzeneToluene, 0, {}, 95.0, kAtm, {1.2, -0.2}},
      {"no material", 4, kBenzeneToluene, 0, {}, 95.0, kAtm, {0.0, 0.0}},
      {"call type 3 never reaches a routine", 2, kBenzeneToluene, 3, {}},
      {"unknown call type", 2, kBenzeneToluene, 17, {}},
      {"derivatives of a routine that gives none", 6, kBenzeneToluene, 4, {}},
      {"offset below the Fortran base", 2, kBenzeneToluene, 0, [](Frame& f) { f.offsets[0] = 0; }},
      {"negative dimension size", 2, kBenzeneToluene, 0, [](Frame& f) { f.dims[0] = -2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Frame f;
    const int n = static_cast<int>(c.z.size());
    f.Real(c.t).Real(c.p).Reals(c.z).Outs(n).Outs(n).Out().Out().Out();
    f.Build();
    if (c.spoil) c.spoil(f);
    const std::vector<double> before = f.buffer;
    EXPECT_EQ(c.expected, f.Call14(Wql("YW55IF_gpi2fe"), c.callType, c.list));
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_TRUE(before[i] == f.buffer[i] || (std::isnan(before[i]) && std::isnan(f.buffer[i])))
          << "unit " << i;
    }
  }

  // Derivative extents that are not this list's: the block would be
  // misread.
  Frame k;
  k.Real(95).Real(kAtm).Reals({0.5, 0.5}).Reals({0.5, 0.5}).Outs(2);
  k.derivativeInputs = 5;
  EXPECT_EQ(2, k.Call14(Wql("YW55IF_gpid0kx"), 4, kBenzeneToluene));
  EXPECT_EQ((std::vector<double>{Frame::kFill, Frame::kFill}), k.Outputs(0));
}

// Entries the stand-in does not compute answer 1 and touch nothing, in both
// lists and both forms.
TEST_F(Routines, EntriesThatDoNotComputeSaySo) {
  struct Case {
    const char* library;
    const char* entry;
    std::function<void(Frame&)> build;
  };
  // clang-format off
  const Case fourteen[] = {
      {"wql", "YW55IF_gpi3th",  // three-phase TH flash (no model calls it): P, H, Z, RIGOR -> 9 outputs
       [](Frame& f) { f.Real(1).Real(-0.03).Reals({0.5, 0.5}).Text("FULL").Out().Out().Outs(2).Outs(2).Outs(2).Out().Out().Out().Out(); }},
      {"wql", "YW55IF_gpi2sx", [](Frame& f) { f.Real(95).Real(1).Reals({0.5, 0.5}).Out(); }},
      {"wql", "YW55IF_gpibtx", [](Frame& f) { f.Real(1).Reals({0.5, 0.5}).Out(); }},
      {"wql", "YW55IF_gpi2ex", [](Frame& f) { f.Real(95).Real(1).Reals({0.5, 0.5}).Out(); }},
      {"tarnbrook", "YW55IF_sprmod", [](Frame& f) { f.Out(); }},
      {"Tarnbrook", "YW55IF_splim", [](Frame& f) { f.Real(0.5).Real(0.1).Real(1).Out(); }},
  };
  // clang-format on
  for (const Case& c : fourteen) {
    SCOPED_TRACE(c.entry);
    Frame f;
    c.build(f);
    f.Build();
    const std::vector<double> before = f.buffer;
    EXPECT_EQ(1, f.Call14(Entry(c.library, c.entry), 0, kBenzeneToluene));
    EXPECT_EQ(before, f.buffer);
  }

  Routine16 simpson = FindRoutine16("tarnbrook", "ZEB13_spAWCSimpson");
  ASSERT_NE(nullptr, simpson);
  Frame s;
  s.Real(1).Real(2).Real(3).Real(4).Real(5).Int(10).Out();
  s.Build();
  const std::vector<double> before = s.buffer;
  EXPECT_EQ(1, s.Call16(simpson, 0));
  EXPECT_EQ(before, s.buffer);

  // The one C-form entry: offsets from 0, each text array led by a table of
  // pointer-sized text addresses.
  Routine14 velm = Entry("Velmorif", "spvelm");
  auto build = [](Frame& f) {
    const std::vector<std::string> three = {"A", "B", "C"};
    f.Text("MODE");
    for (int i = 0; i < 6; ++i) f.Texts(three);
    f.Reals({1, 2, 3}).Reals({4, 5, 6}).Reals({7, 8, 9}).Int(3).Real(0.5).Outs(3);
  };
  Frame c('C');
  build(c);
  c.Build();
  EXPECT_EQ(0, c.offsets[0]);
  EXPECT_EQ(5, c.offsets[1]);                      // a scalar text: 5 units
  EXPECT_EQ(3 + 15, c.offsets[2] - c.offsets[1]);  // 3 addresses, then 3 texts
  const std::vector<double> cBefore = c.buffer;
  EXPECT_EQ(1, c.Call14(velm, 0));
  EXPECT_EQ(cBefore, c.buffer);
  // A table entry without an address is a malformed list.
  Frame broken('C');
  build(broken);
  broken.Build();
  std::memset(&broken.buffer[static_cast<std::size_t>(broken.offsets[3])], 0, sizeof(void*));
  EXPECT_EQ(2, broken.Call14(velm, 0));
}

// Each address is used in its role: inputs through argument 1 (2 in the
// sixteen), outputs through argument 3 (4). The host passes one buffer for
// both; routines must also work when the two are the same address and when
// other pairs coincide, as they do for lists without inputs or arrays.
TEST_F(Routines, AddressesAreUsedInTheirRoles) {
  RoutineLibrary* wql = LoadRoutineLibrary("wql");
  ASSERT_NE(nullptr, wql);
  double inputs[2] = {0.5, 0.5};
  double outputs[4] = {-1, -1, -1, -1};
  int dims[2] = {2, 0};
  int inOffsets[1] = {1};
  int outOffsets[1] = {4};  // unit 3 of the output block
  int failure = 1;
  int list = kBenzeneToluene;
  int realCount = 0;
  int outElements = 1;
  int inElements = 2;
  int callType = 0;
  Wql("YW55IF_gpi0wx")(inputs, dims, outputs, dims + 1, inOffsets, outOffsets, &failure, &list,
                       nullptr, &realCount, nullptr, &outElements, &inElements, &callType);
  ASSERT_EQ(0, failure);
  EXPECT_DOUBLE_EQ(0.5 * (78.114 + 92.141), outputs[3]);
  EXPECT_EQ(-1.0, outputs[0]);
  EXPECT_EQ(0.5, inputs[0]);

  QZR_CallRecord record{};
  ASSERT_TRUE(LastRoutineCall(wql, &record));
  EXPECT_STREQ("YW55IF_gpi0wx", record.entry);
  EXPECT_EQ(14, record.argumentCount);
  EXPECT_EQ(inputs, record.arguments[0]);
  EXPECT_EQ(outputs, record.arguments[2]);
  EXPECT_EQ(&failure, record.arguments[6]);
  EXPECT_EQ(&callType, record.arguments[13]);
  EXPECT_EQ(0, record.callType);
  EXPECT_EQ(1, record.failureOnEntry);
  EXPECT_EQ(0, record.failureOnExit);
  EXPECT_EQ(kBenzeneToluene, record.hostInteger);

  // No inputs: arguments 5 and 6 are one address, so are 2 and 4.
  double buffer[2] = {-1, -1};
  int sizes[1] = {2};
  int offsets[1] = {1};
  failure = 1;
  inElements = 0;
  outElements = 2;
  Wql("YW55IF_gpizw0")(buffer, sizes, buffer, sizes, offsets, offsets, &failure, &list, nullptr,
                       &realCount, nullptr, &outElements, &inElements, &callType);
  ASSERT_EQ(0, failure);
  EXPECT_EQ(78.114, buffer[0]);
  EXPECT_EQ(92.141, buffer[1]);

  // Sixteen arguments: 2 and 4 are the buffers, 6 and 7 the offset lists.
  Routine16 power = FindRoutine16("tarnbrook", "ZEB13_spPow");
  double in16[3] = {3.0, 2.0, 1e-8};
  double out16[2] = {-1, -1};
  int in16Offsets[3] = {1, 2, 3};
  int out16Offsets[1] = {2};
  int count = 0;
  int scratch = 0;
  int hostInteger = 0;
  failure = 1;
  power(&callType, in16, dims, out16, dims, in16Offsets, out16Offsets, &hostInteger, nullptr,
        &realCount, &count, nullptr, nullptr, &scratch, nullptr, &failure);
  ASSERT_EQ(0, failure);
  EXPECT_EQ(9.0, out16[1]);
  EXPECT_EQ(-1.0, out16[0]);
  ASSERT_TRUE(LastRoutineCall(LoadRoutineLibrary("tarnbrook"), &record));
  EXPECT_EQ(16, record.argumentCount);
  EXPECT_EQ(&callType, record.arguments[0]);
  EXPECT_EQ(&failure, record.arguments[15]);
  EXPECT_EQ(0, record.failureOnExit);
}

}  // namespace
}  // namespace routines_test
