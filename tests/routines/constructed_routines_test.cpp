// Every declaration that a model's call site constructs reaches a routine
// that computes: for each such row of procedures.def, a valid input laid
// out as the row's argument list gives it (types and dimensions checked
// against the row), and the routine answers 0 with every output written.
// The three-phase flashes besides: their failure flags, and the PH flash at
// the TP flash's enthalpy giving back the TP flash's state.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "routine_frame.h"
#include "zebexp/routines.h"

namespace constructed_routines_test {
namespace {

using routine_test::Frame;
using namespace zebexp;

// The declarations as procedures.def gives them.
struct Declaration {
  const char* name;
  const char* library;
  const char* entry;
  int compat;
  int in;
  int out;
  int mode;
  const char* types;       // "(4,4,4, 4)"
  const char* dimensions;  // "(0,0,1, 0)"
};

#define QZ_PROCEDURE(NAME, LIBRARY, ENTRY, FORM, COMPAT, LIST, IN, OUT, DIMS, MODE, FLAGS, TYPES, \
                     DIMENSIONS, VARIABLE)                                                        \
  {#NAME, #LIBRARY, ENTRY, COMPAT, IN, OUT, MODE, #TYPES, #DIMENSIONS},
const Declaration kDeclarations[] = {
#include "procedures/procedures.def"
};

std::vector<int> Numbers(const char* tuple) {
  std::vector<int> n;
  for (const char* c = tuple; *c != '\0'; ++c) {
    if (*c >= '0' && *c <= '9') n.push_back(*c - '0');
  }
  return n;
}

enum List {
  kBenzeneToluene = 61,
  kThreeLiquids = 62,  // BENZENE, TOLUENE, WATER
  kBenzeneWater = 63,
  kWaterIons = 64,       // WATER, H+, OH-
  kBrine = 65,           // WATER, NA+, CL-, NACL(S)
  kPolymer = 66,         // a polymer list with one segment
  kAlcoholWater = 67,    // TOLUENE, METHANOL, WATER
  kHexaneEthanol = 68,   // N-HEXANE, ETHANOL, WATER
  kPentaneEthanol = 69,  // N-PENTANE, ETHANOL, WATER
};

const std::vector<double> kBt = {0.5, 0.5};
const std::vector<double> kBtw = {0.3, 0.2, 0.5};
// A vapour-liquid split of benzene and toluene at 95 C, 1 bar (the local
// routines' fitting state): liquid, half a liquid, vapour.
const std::vector<double> kX1 = {0.39029, 0.60971};
const std::vector<double> kX2 = {0.19514, 0.30486};
const std::vector<double> kY = {0.61236, 0.38764};

class ConstructedRoutines : public qztest::HostBalancedTest {
 protected:
  void SetUp() override {
    qztest::HostBalancedTest::SetUp();
    const char* bt[] = {"BENZENE", "TOLUENE"};
    const char* btw[] = {"BENZENE", "TOLUENE", "WATER"};
    const char* bw[] = {"BENZENE", "WATER"};
    const char* ions[] = {"WATER", "H+", "OH-"};
    const char* brine[] = {"WATER", "NA+", "CL-", "NACL(S)"};
    const char* polymer[] = {"STYRENE", "PS"};
    const char* segment[] = {"STYRENE-UNIT"};
    DefineRoutineComponentList(kBenzeneToluene, bt, 2);
    DefineRoutineComponentList(kThreeLiquids, btw, 3);
    DefineRoutineComponentList(kBenzeneWater, bw, 2);
    DefineRoutineComponentList(kWaterIons, ions, 3);
    DefineRoutineComponentList(kBrine, brine, 4);
    DefineRoutineComponentList(kPolymer, polymer, 2);
    ASSERT_EQ(0, DefineRoutineListSegments(kPolymer, segment, 1));
    const char* tmw[] = {"TOLUENE", "METHANOL", "WATER"};
    const char* hew[] = {"N-HEXANE", "ETHANOL", "WATER"};
    DefineRoutineComponentList(kAlcoholWater, tmw, 3);
    DefineRoutineComponentList(kHexaneEthanol, hew, 3);
    const char* pew[] = {"N-PENTANE", "ETHANOL", "WATER"};
    DefineRoutineComponentList(kPentaneEthanol, pew, 3);
  }
  void TearDown() override {
    for (int list : {kBenzeneToluene, kThreeLiquids, kBenzeneWater, kWaterIons, kBrine, kPolymer,
                     kAlcoholWater, kHexaneEthanol, kPentaneEthanol})
      DefineRoutineComponentList(list, nullptr, 0);
    qztest::HostBalancedTest::TearDown();
  }
};

Routine14 Wql(const char* entry) {
  Routine14 r = FindRoutine14("wql", entry);
  EXPECT_NE(nullptr, r) << LastRoutineError();
  return r;
}

// How a declaration's valid input is made: the component list, the
// inputs, and the length of its array outputs (the list's size unless
// given).
struct Input {
  int list;
  std::function<void(Frame&)> inputs;
  int arrayOutputs;
};

// The three-phase parameter routine's inputs at 95 C, 1 bar: the split
// above, its K-values, enthalpies, densities and molar weights.
void ThreePhaseState(Frame& f) {
  f.Real(95).Real(1).Reals(kX1).Reals(kX2).Reals(kY).Real(0.50596).Real(0);
  f.Reals({1.569, 0.6358}).Reals({1.569, 0.6358}).Real(0).Real(0).Real(0);
  f.Real(800).Real(800).Real(10).Real(10).Real(0.033).Real(86.67).Real(86.67).Real(86.67);
  f.Int(0).Text("Density").Texts({"0"});
}

// T, P, Z and the polymer inputs after them (which do not enter).
void TpzPolymer(Frame& f, double t, const std::vector<double>& z) {
  f.Real(t).Real(1).Reals(z).Real(0).Reals(std::vector<double>(z.size(), 0.0)).Real(0);
}

TEST_F(ConstructedRoutines, EveryConstructedDeclarationComputes) {
  // The parameter sets the local routines evaluate; the frames stay alive
  // (their output slot is the set's owner).
  Frame three, water, liquids;
  ThreePhaseState(three);
  three.Out().Out().Out();
  ASSERT_EQ(0, three.Call14(FindRoutine14("DAZedeDor", "YW55IF_gpl3pfkc"), 0, kBenzeneToluene));
  water.Real(25).Real(1).Reals({0.99, 0.01}).Real(0.5).Real(0.5).Real(100).Real(0).Real(0);
  water.Real(868).Real(997).Real(11).Real(55).Real(77.5).Out();
  ASSERT_EQ(0, water.Call14(FindRoutine14("DAZedeDor", "YW55IF_gpllwe"), 0, kBenzeneWater));
  liquids.Real(25).Real(1).Reals({0.99, 0.01}).Reals({0.01, 0.99}).Real(0.5).Real(0.5);
  liquids.Reals({0.0101, 99}).Real(0).Real(0).Real(868).Real(997).Real(11).Real(55).Real(77.5);
  liquids.Real(18.6).Text("Density").Texts({"0"}).Out().Out().Out();
  ASSERT_EQ(0, liquids.Call14(FindRoutine14("DAZedeDor", "YW55IF_gplllekc"), 0, kBenzeneWater));
  const double d = three.Output(0);
  const double w = water.Output(0);
  const double l = liquids.Output(0);

  // Frequent argument lists.
  auto tpz = [](double t, std::vector<double> z) {
    return [t, z](Frame& f) { f.Real(t).Real(1).Reals(z); };
  };
  // T, P, Z and the polymer attributes, which do not enter.
  auto tpzPolymer = [](double t, std::vector<double> z) {
    return [t, z](Frame& f) { TpzPolymer(f, t, z); };
  };
  auto flash3 = [](double a, double b) {
    return [a, b](Frame& f) { f.Real(a).Real(b).Reals(kBtw).Text("FULL"); };
  };
  auto flash3Keys = [](double a, double b) {
    return [a, b](Frame& f) {
      f.Real(a).Real(b).Reals(kBtw).Text("FULL").Text("Key components").Texts({"WATER"});
    };
  };
  auto flash3Polymer = [](double a, double b) {
    return [a, b](Frame& f) { f.Real(a).Real(b).Reals(kBtw).Real(0).Reals({0, 0, 0}).Real(0); };
  };
  auto ncSolid = [](Frame& f) {
    f.Real(60).Real(1).Reals({0.3, 0.7});
    f.RealsShaped({2, 1}, {1, 2}).RealsShaped({2, 1}, {3, 4});
    f.RealsShaped({2, 1}, {5, 6}).RealsShaped({2, 1}, {7, 8});
  };
  const int BT = kBenzeneToluene;
  const int BTW = kThreeLiquids;
  // Enthalpies below are GJ/kmol: 0 is the ideal gas at 25 C, between the
  // liquids' (about -0.035) and the vapours' above the dew point.
  // clang-format off
  const std::map<std::string, Input> inputs = {
      // Flashes.
      {"PFLASH",        {BT, tpz(60, kBt), -1}},
      {"PFLASHPH",      {BT, [](Frame& f) { f.Real(1).Real(0).Reals(kBt); }, -1}},
      {"PFLASHPV",      {BT, [](Frame& f) { f.Real(1).Real(0.5).Reals(kBt); }, -1}},
      {"PFLASHTV",      {BT, [](Frame& f) { f.Real(100).Real(0.5).Reals(kBt); }, -1}},
      {"PFLASHP_MOL",   {BT, tpzPolymer(60, kBt), -1}},
      {"PFLASHPHP",     {BT, [](Frame& f) { f.Real(1).Real(0).Reals(kBt).Real(0).Reals({0, 0}).Real(0); }, -1}},
      {"PFLASHPVP",     {BT, [](Frame& f) { f.Real(1).Real(0.5).Reals(kBt).Real(0).Reals({0, 0}).Real(0); }, -1}},
      {"PFLASHTVP",     {BT, [](Frame& f) { f.Real(100).Real(0.5).Reals(kBt).Real(0).Reals({0, 0}).Real(0); }, -1}},
      {"PFLASH3",       {BTW, flash3(80, 1), -1}},
      {"PFLASH3PH",     {BTW, flash3(1, -0.01), -1}},
      {"PFLASH3PV",     {BTW, flash3(1, 0.5), -1}},
      {"PFLASH3TV",     {BTW, flash3(80, 0.5), -1}},
      {"PFLASH3KC",     {BTW, flash3Keys(80, 1), -1}},
      {"PFLASH3PHKC",   {BTW, flash3Keys(1, -0.01), -1}},
      {"PFLASH3PVKC",   {BTW, flash3Keys(1, 0.5), -1}},
      {"PFLASH3TVKC",   {BTW, flash3Keys(80, 0.5), -1}},
      {"PFLASH3P_MOL",  {BTW, flash3Polymer(80, 1), -1}},
      {"PFLASH3PHP",    {BTW, flash3Polymer(1, -0.01), -1}},
      {"PFLASH3PVP",    {BTW, flash3Polymer(1, 0.5), -1}},
      {"PFLASH3TVP",    {BTW, flash3Polymer(80, 0.5), -1}},
      // Equilibrium ratios and y = K x residuals.
      {"PKVALUES",      {BT, [](Frame& f) { f.Real(95).Real(1).Reals(kX1).Reals(kY); }, -1}},
      {"PKVALUESP_MOL", {BT, [](Frame& f) { TpzPolymer(f, 95, kX1); f.Reals(kY); }, -1}},
      {"PKVALUESL",     {0, [d](Frame& f) { f.Real(95).Real(1).Real(d).Int(1); }, 2}},
      {"PKVALUES_WAT",  {BTW, [](Frame& f) { f.Real(80).Real(1).Reals({0.6, 0.39, 0.01}).Reals(kBtw); }, -1}},
      {"PKVALUESP_WAT", {BTW, [](Frame& f) { TpzPolymer(f, 80, {0.6, 0.39, 0.01}); f.Reals(kBtw); }, -1}},
      {"PKVALUES_WATL", {0, [w](Frame& f) { f.Real(30).Real(1).Real(w); }, -1}},
      {"PKLLVALUES",    {BTW, [](Frame& f) { f.Real(25).Real(1).Reals({0.6, 0.39, 0.01}).Reals({1e-4, 1e-4, 0.9998}); }, -1}},
      {"PKLLVALUESP_MOL", {BTW, [](Frame& f) { TpzPolymer(f, 25, {0.6, 0.39, 0.01}); f.Reals({1e-4, 1e-4, 0.9998}); }, -1}},
      {"PKLLVALUESL",   {0, [l](Frame& f) { f.Real(30).Real(l); }, 2}},
      {"PKLWVALUES",    {BTW, tpz(25, {0.6, 0.39, 0.01}), -1}},
      {"PKLWVALUESP",   {BTW, tpzPolymer(25, {0.6, 0.39, 0.01}), -1}},
      {"PKLWVALUEL",    {0, [w](Frame& f) { f.Real(30).Real(w); }, -1}},
      {"PYKX",          {BT, [](Frame& f) { f.Reals(kY).Reals(kX1).Reals({1, 1}).Real(0).Real(95).Real(1).Text("VL"); }, -1}},
      {"PYKX_MURPHREE", {BT, [](Frame& f) { f.Reals(kY).Reals(kX1).Reals({0.8, 0.8}).Real(0).Reals({0.5, 0.5}).Real(95).Real(1).Text("VL"); }, -1}},
      {"PYKXP",         {BT, [](Frame& f) { f.Reals(kY).Reals(kX1).Reals({1, 1}).Real(0).Real(95).Real(1).Real(0).Reals({0, 0}).Real(0).Text("VL"); }, -1}},
      {"PYKXL",         {BT, [d](Frame& f) { f.Real(0.6).Real(0.4).Real(0.9).Real(1).Real(90).Real(1.2).Text("TOLUENE").Real(d).Int(1); }, -1}},
      {"PYKX_MURPHREEL", {BT, [d](Frame& f) { f.Real(0.6).Real(0.4).Real(0.9).Real(0).Real(0.5).Real(90).Real(1.2).Text("BENZENE").Real(d).Int(2); }, -1}},
      {"PYKX_WAT",      {BTW, [](Frame& f) { f.Reals(kBtw).Reals({0.6, 0.39, 0.01}).Reals({1, 1, 1}).Real(80).Real(1); }, -1}},
      {"PYKX_MURPHREE_WAT", {BTW, [](Frame& f) { f.Reals(kBtw).Reals({0.6, 0.39, 0.01}).Reals({1, 1, 1}).Reals(kBtw).Real(80).Real(1); }, -1}},
      {"PDEWT",         {BT, [](Frame& f) { f.Real(1).Reals(kBt); }, -1}},
      // Phase properties.
      {"PENTH_MOL_CISOL",  {BT, tpz(60, kBt), -1}},
      {"PENTH_MOL_LIQ",    {BT, tpz(60, kBt), -1}},
      {"PENTH_MOL_LIQP",   {BT, tpzPolymer(60, kBt), -1}},
      {"PENTH_MOL_SOL_PK", {BT, tpz(0, kBt), -1}},
      {"PENTH_MOL_VAP",    {BT, tpz(120, kBt), -1}},
      {"PENTH_MOL_VAPP",   {BT, tpzPolymer(120, kBt), -1}},
      {"PENTH_MOL_WAT",    {BTW, [](Frame& f) { f.Real(60).Real(1); }, -1}},
      {"PENTH_MASS_NCSOLID", {BT, ncSolid, -1}},
      {"PENTR_MOL_LIQ",    {BT, tpz(60, kBt), -1}},
      {"PENTR_MOL_LIQP",   {BT, tpzPolymer(60, kBt), -1}},
      {"PENTR_MOL_SOL",    {kBrine, tpz(25, {0, 0, 0, 1}), -1}},
      {"PENTR_MOL_VAP",    {BT, tpz(120, kBt), -1}},
      {"PENTR_MOL_WAT",    {BTW, [](Frame& f) { f.Real(60).Real(1); }, -1}},
      {"PCP_MOL_LIQ",      {BT, tpz(60, kBt), -1}},
      {"PCP_MOL_LIQP",     {BT, tpzPolymer(60, kBt), -1}},
      {"PCP_MOL_VAP",      {BT, tpz(120, kBt), -1}},
      // Densities and transport properties.
      {"PDENS_MASS_NCSOLID", {BT, ncSolid, -1}},
      {"PDENS_MOL_CISOL",  {BT, tpz(60, kBt), -1}},
      {"PDENS_MOL_LIQ",    {BT, tpz(60, kBt), -1}},
      {"PDENS_MOL_LIQP",   {BT, tpzPolymer(60, kBt), -1}},
      {"PDENS_MOL_SOL_PK", {BT, tpz(0, kBt), -1}},
      {"PDENS_MOL_VAP",    {BT, tpz(120, kBt), -1}},
      {"PDENS_MOL_VAPP",   {BT, tpzPolymer(120, kBt), -1}},
      {"PDENS_MOL_WAT",    {BTW, [](Frame& f) { f.Real(60).Real(1); }, -1}},
      {"PCOND_LIQ",        {BT, tpz(60, kBt), -1}},
      {"PCOND_LIQP",       {BT, tpzPolymer(60, kBt), -1}},
      {"PCOND_VAP",        {BT, tpz(120, kBt), -1}},
      {"PVISC_LIQ",        {BT, tpz(60, kBt), -1}},
      {"PVISC_MOL_LIQP",   {BT, tpzPolymer(60, kBt), -1}},
      {"PVISC_VAP",        {BT, tpz(120, kBt), -1}},
      // Coefficients, Gibbs energies, vapour pressures, molar weights,
      // critical properties.
      {"PFUGA_LIQ",         {BT, tpz(60, kBt), -1}},
      {"PFUGA_VAP",         {BT, tpz(120, kBt), -1}},
      {"PACT_COEFF_LIQ",    {BT, tpz(60, kBt), -1}},
      {"PGIBBS_MOL_IDLGAS", {BT, [](Frame& f) { f.Real(60).Reals(kBt); }, -1}},
      {"PVAP_PRESSURE",     {BT, [](Frame& f) { f.Real(60).Reals(kBt); }, -1}},
      {"PVAP_PRESSURES",    {BT, [](Frame& f) { f.Real(60); }, -1}},
      {"PMOLWEIGHT",        {BT, [](Frame& f) { f.Reals(kBt); }, -1}},
      {"PMOLWEIGHTS",       {BT, [](Frame&) {}, -1}},
      {"PMOLWEIGHTS_SEG",   {kPolymer, [](Frame&) {}, 1}},
      {"PCRIT_PRESS",       {BT, [](Frame& f) { f.Reals(kBt).Int(1); }, -1}},
      {"PCRIT_TEMP",        {BT, [](Frame& f) { f.Reals(kBt).Int(1); }, -1}},
      // Petroleum properties, electrolytes, true components.
      {"PPROPZ",      {BT, [](Frame& f) { f.Text("WAT").Reals(kBt); }, -1}},
      {"PPROPZPCT",   {BT, [](Frame& f) { f.Text("D86T").Reals(kBt).Real(50); }, -1}},
      {"PPROPZPPCT",  {BT, [](Frame& f) { f.Text("D1160T").Reals(kBt).Real(0.1).Real(50); }, -1}},
      {"PPH",         {kWaterIons, tpz(25, {1, 0, 0}), -1}},
      {"PKEQ_ELEC",   {kWaterIons, [](Frame& f) { f.Real(25).Reals({-1, 1, 1}); }, -1}},
      {"PTRUECMPVLS", {BT, tpz(60, kBt), -1}},
      {"PSALTRESID",  {kBrine, [](Frame& f) {
         f.Real(25).Real(1).Reals({0.9, 0.04, 0.04, 0.02}).Texts({"VLE", "Ion", "Ion", "Salt"});
         f.Reals({0, 1, 1, -1}).Real(0); }, -1}},
      {"PEQRESID",    {kWaterIons, [](Frame& f) {
         f.Real(25).Real(1).Reals({0.99, 1e-9, 1e-9}).Texts({"VLE", "Ion", "Ion"}).Reals({-1, 1, 1}); }, -1}},
      // Local routines and the local-parameter routines.
      {"PDENS_MASS_LIQL", {0, [d](Frame& f) { f.Real(80).Real(d).Int(2); }, -1}},
      {"PDENS_MASS_WATL", {0, [w](Frame& f) { f.Real(40).Real(w); }, -1}},
      {"PDENS_MOL_VAPL",  {0, [d](Frame& f) { f.Real(110).Real(1.2).Real(d); }, -1}},
      {"PENTH_MOL_LIQL",  {0, [d](Frame& f) { f.Real(80).Reals({0.3, 0.5}).Real(d).Int(1); }, -1}},
      {"PENTH_MOL_VAPL",  {0, [d](Frame& f) { f.Real(110).Real(1.2).Reals({0.3, 0.5}).Real(d); }, -1}},
      {"PENTH_MOL_WATL",  {0, [w](Frame& f) { f.Real(40).Real(w); }, -1}},
      {"PENTR_MOL_LIQL",  {0, [d](Frame& f) { f.Real(80).Reals({0.3, 0.5}).Real(d); }, -1}},
      {"PENTR_MOL_VAPL",  {0, [d](Frame& f) { f.Real(110).Real(1.2).Reals({0.2, 0.5}).Real(d); }, -1}},
      {"PENTR_MOL_WATL",  {0, [w](Frame& f) { f.Real(40).Real(w); }, -1}},
      {"PMOLWEIGHTL",     {0, [d](Frame& f) { f.Reals({0.3, 0.5}).Real(d); }, -1}},
      {"PLIQUID_PAR",     {BT, tpz(95, kX1), -1}},
      {"PVAPOR_PAR",      {BT, tpz(95, kY), -1}},
      {"PLIQ_ENTR_PAR",   {BT, tpz(95, kX1), -1}},
      {"PVAP_ENTR_PAR",   {BT, tpz(95, kY), -1}},
      {"PWAT_ENTR_PAR",   {BTW, [](Frame& f) { f.Real(60).Real(1); }, -1}},
      {"PFLASH2_PAR",     {BT, [](Frame& f) {
         f.Real(95).Real(1).Reals(kX1).Reals(kY).Real(0.5).Reals({1.569, 0.6358});
         f.Real(-0.03).Real(0.003).Real(10).Real(0.033).Real(86.67).Real(86.67).Int(0); }, -1}},
      {"PFLASH2W_PAR",    {kBenzeneWater, [](Frame& f) {
         f.Real(60).Real(1.2).Reals({0.97, 0.03}).Reals({0.6, 0.4}).Real(0.5).Real(0.5).Reals({1.0, 1.0});
         f.Real(0.2).Real(0).Real(0).Real(0).Real(868).Real(997).Real(11).Real(55).Real(0.03);
         f.Real(77).Real(50); }, -1}},
      {"PFLASH3KC_PAR",   {BT, ThreePhaseState, -1}},
      {"PLLEKC_PAR",      {kBenzeneWater, [](Frame& f) {
         f.Real(25).Real(1).Reals({0.99, 0.01}).Reals({0.01, 0.99}).Real(0.5).Real(0.5);
         f.Reals({0.0101, 99}).Real(0).Real(0).Real(868).Real(997).Real(11).Real(55).Real(77.5);
         f.Real(18.6).Text("Density").Texts({"0"}); }, -1}},
      {"PLWE_PAR",        {kBenzeneWater, [](Frame& f) {
         f.Real(25).Real(1).Reals({0.99, 0.01}).Real(0.5).Real(0.5).Real(100).Real(0).Real(0);
         f.Real(868).Real(997).Real(11).Real(55).Real(77.5); }, -1}},
      // Utilities.
      {"PCOPY1",    {0, [](Frame& f) { f.Real(2.5); }, -1}},
      {"PCOPYZ",    {0, [](Frame& f) { f.Reals({1, 2, 3}); }, 3}},
      {"PGAUSS",    {0, [](Frame& f) { f.Real(10); }, -1}},
      {"PINT",      {0, [](Frame& f) { f.Real(-2.7); }, -1}},
      {"PSOLMODE",  {0, [](Frame&) {}, -1}},
      {"PPHASEFAC", {0, [](Frame& f) { f.Real(0.3).Real(0); }, -1}},
      {"PPOW",      {0, [](Frame& f) { f.Real(2).Real(1.5).Real(1e-8); }, -1}},
  };
  // clang-format on

  const std::map<int, int> listSize = {{kBenzeneToluene, 2}, {kThreeLiquids, 3}, {kBenzeneWater, 2},
                                       {kWaterIons, 3},      {kBrine, 4},        {kPolymer, 2}};
  int constructed = 0;
  for (const Declaration& row : kDeclarations) {
    if (row.mode < 0) {
      EXPECT_EQ(0u, inputs.count(row.name)) << row.name << " is not constructed";
      continue;
    }
    ++constructed;
    const auto found = inputs.find(row.name);
    if (found == inputs.end()) {
      ADD_FAILURE() << row.name << ": constructed, no valid input in the table";
      continue;
    }
    const Input& input = found->second;
    const std::vector<int> types = Numbers(row.types);
    const std::vector<int> ranks = Numbers(row.dimensions);
    ASSERT_EQ(types.size(), static_cast<std::size_t>(row.in + row.out)) << row.name;
    ASSERT_EQ(ranks.size(), types.size()) << row.name;
    Frame f;
    input.inputs(f);
    int n = 2;  // the local routines' sets: benzene and toluene, or benzene and water
    if (input.arrayOutputs > 0)
      n = input.arrayOutputs;
    else if (listSize.count(input.list) > 0)
      n = listSize.at(input.list);
    for (int k = row.in; k < row.in + row.out; ++k) {
      ASSERT_EQ(4, types[static_cast<std::size_t>(k)]) << row.name << " output " << k - row.in;
      ASSERT_LE(ranks[static_cast<std::size_t>(k)], 1) << row.name;
      if (ranks[static_cast<std::size_t>(k)] == 0)
        f.Out();
      else
        f.Outs(n);
    }
    // The input is the declaration's argument list: count, types, ranks.
    ASSERT_EQ(row.in + row.out, f.Arguments()) << row.name;
    const auto shapes = f.Shapes();
    for (std::size_t k = 0; k < shapes.size(); ++k) {
      EXPECT_EQ(types[k], shapes[k].first) << row.name << " argument " << k;
      EXPECT_EQ(ranks[k], shapes[k].second) << row.name << " argument " << k;
    }
    int failure = -1;
    if (row.compat == 4) {
      Routine16 r = FindRoutine16(row.library, row.entry);
      ASSERT_NE(nullptr, r) << row.name << ": " << LastRoutineError();
      failure = f.Call16(r, 0, input.list);
    } else {
      Routine14 r = FindRoutine14(row.library, row.entry);
      ASSERT_NE(nullptr, r) << row.name << ": " << LastRoutineError();
      failure = f.Call14(r, 0, input.list);
    }
    EXPECT_EQ(0, failure) << row.name << " (" << row.library << " " << row.entry << ")";
    if (failure != 0) continue;
    // Every output element written, and a number.
    for (int k = 0; k < row.out; ++k) {
      for (double v : f.Outputs(k)) {
        EXPECT_TRUE(std::isfinite(v) && v != Frame::kFill)
            << row.name << " output " << k << ": " << v;
      }
    }
  }
  // procedures.def's constructed rows: 116 of its 174.
  EXPECT_EQ(116, constructed);
  EXPECT_EQ(static_cast<std::size_t>(constructed), inputs.size());
}

// The three-phase flashes' failure flags: a RIGOR or LIQIDMETHOD text the
// routine does not know (4), a key component the list lacks or the table
// lacks (3); the outputs stay as they were.
TEST_F(ConstructedRoutines, ThreePhaseFlashFailureFlags) {
  struct Case {
    const char* what;
    const char* entry;
    const char* rigour;
    const char* method;  // nullptr: the plain form
    std::vector<std::string> keys;
    int failure;
  };
  const Case cases[] = {
      {"plain, rigour FULL", "YW55IF_gpi3fh", "FULL", nullptr, {}, 0},
      {"plain, rigour decant (case does not matter)", "YW55IF_gpi3fh", "decant", nullptr, {}, 0},
      {"plain, unknown rigour", "YW55IF_gpi3fh", "PARTIAL", nullptr, {}, 4},
      {"plain, empty rigour", "YW55IF_gpi3fh", "", nullptr, {}, 4},
      {"keys, unknown rigour", "YW55IF_gpi3fhkc", "HALF", "Density", {"0"}, 4},
      {"keys, unknown method", "YW55IF_gpi3fhkc", "FULL", "Viscosity", {"0"}, 4},
      {"keys, key outside the list",
       "YW55IF_gpi3fhkc",
       "FULL",
       "Key components",
       {"WATER", "METHANOL"},
       3},
      {"keys, key the table lacks",
       "YW55IF_gpi3fhkc",
       "FULL",
       "Key components",
       {"NOSUCHTHING"},
       3},
      {"keys, key outside the list by density",
       "YW55IF_gpi3fhkc",
       "FULL",
       "Density",
       {"ETHANOL"},
       3},
      {"keys, keys named", "YW55IF_gpi3fhkc", "FULL", "Key components", {"WATER", "0", ""}, 0},
  };
  for (const Case& c : cases) {
    Frame f;
    f.Real(80).Real(1).Reals(kBtw).Text(c.rigour);
    if (c.method != nullptr) f.Text(c.method).Texts(c.keys);
    f.Outs(3).Outs(3).Outs(3).Out().Out().Out().Out().Out();
    EXPECT_EQ(c.failure, f.Call14(Wql(c.entry), 0, kThreeLiquids)) << c.what;
    for (int k = 0; k < 8; ++k) {
      for (double v : f.Outputs(k)) {
        if (c.failure != 0) {
          EXPECT_EQ(Frame::kFill, v) << c.what << " output " << k;
        } else {
          EXPECT_TRUE(std::isfinite(v)) << c.what << " output " << k;
        }
      }
    }
  }
}

// The PH flash at the enthalpy of a TP flash gives back its temperature,
// phase fractions and compositions. Benzene, toluene, water (0.3, 0.2, 0.5)
// at 1 bar: at 80 C the two liquids together would exert about 0.6 x 1.01 +
// 0.4 x 0.39 (the organic liquid) + 0.47 (water) = 1.23 bar, so vapour is
// present, with two liquids (FULL) or free water (DECANT); at 60 C they
// exert 0.6 x 0.52 + 0.4 x 0.185 + 0.20 = 0.59 bar: no vapour, two liquids.
// The flash enthalpy is VF HV + (1 - VF - LF2) HL1 + LF2 HL2.
TEST_F(ConstructedRoutines, PhFlashAtTheTpFlashEnthalpyGivesBackItsTemperature) {
  struct Case {
    double t;
    const char* rigour;
  };
  for (const Case& c : {Case{80, "FULL"}, Case{80, "DECANT"}, Case{60, "FULL"}, Case{95, "FULL"}}) {
    Frame tp;
    tp.Real(c.t).Real(1).Reals(kBtw).Text(c.rigour);
    tp.Outs(3).Outs(3).Outs(3).Out().Out().Out().Out().Out();
    ASSERT_EQ(0, tp.Call14(Wql("YW55IF_gpi3fh"), 0, kThreeLiquids)) << c.t << " " << c.rigour;
    const double vf = tp.Output(3);
    const double lf2 = tp.Output(4);
    if (c.t == 80) {
      EXPECT_GT(vf, 0.0) << c.rigour;
    }
    if (c.t == 60) {
      EXPECT_EQ(0.0, vf);
      EXPECT_GT(lf2, 0.0);
    }
    const double h = vf * tp.Output(5) + (1 - vf - lf2) * tp.Output(6) + lf2 * tp.Output(7);
    Frame ph;
    ph.Real(1).Real(h).Reals(kBtw).Text(c.rigour);
    ph.Out().Out().Outs(3).Outs(3).Outs(3).Out().Out().Out().Out();
    ASSERT_EQ(0, ph.Call14(Wql("YW55IF_gpi3ph"), 0, kThreeLiquids)) << c.t << " " << c.rigour;
    EXPECT_NEAR(c.t, ph.Output(0), 1e-6) << c.rigour;
    EXPECT_NEAR(vf, ph.Output(1), 1e-6) << c.t << " " << c.rigour;
    EXPECT_NEAR(lf2, ph.Output(5), 1e-6) << c.t << " " << c.rigour;
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(tp.Output(k, i), ph.Output(2 + k, i), 1e-6) << c.t << " " << c.rigour;
    }
  }
}

// ln gamma of the README's activity rule for one organic component of
// constants (a, q) beside an alcohol (a 0, q 1) and water, fractions
// (organic, alcohol, water) normalised: Q = x_w + q x_o + x_a, B = a(T) q
// x_o, ln g_w = B (Q - x_w) / Q^2, ln g_o = q x_w (a(T) Q - B) / Q^2,
// ln g_a = x_w (0 - B) / Q^2.
void LnGammaBesideAlcohol(double a, double q, double t, const double* raw, double* lng) {
  const double sum = raw[0] + raw[1] + raw[2];
  const double xo = raw[0] / sum, xa = raw[1] / sum, xw = raw[2] / sum;
  const double aT = a * 298.15 / (t + 273.15);
  const double Q = xw + q * xo + xa, B = aT * q * xo;
  lng[0] = q * xw * (aT * Q - B) / (Q * Q);
  lng[1] = xw * (0.0 - B) / (Q * Q);
  lng[2] = B * (Q - xw) / (Q * Q);
}

// The three-phase flash where the liquids' activity coefficients settle
// slowly: toluene, methanol and water (0.2, 0.3, 0.5) at 55 C, 1 bar,
// where every equation basis finds two liquids and no vapour, and one
// liquid near the two-liquid region, where the absent liquid approaches the
// present one only linearly. Near a plait point, where the two liquids
// become alike and substitution alone does not settle: n-pentane, ethanol
// and water 0.5/0.45/0.05 at 23.53048 C and 0.2 bar, 0.05 K inside the
// edge of the three-phase region (every equation basis: VF 0.672637, LF1
// 0.294869, LF2 0.0324941); 0.1/0.8/0.1 at 0.2 bar just past that edge
// (the smaller liquid's amount, followed from 23.6435 C, falls through 0 at
// 23.6439 C), a vapour beside one liquid; the same at 55 C and 5 bar, two
// liquids of n-pentane 0.103 and 0.076. The amounts VF, LF1, LF2 as solved
// apart from the routine (Newton on the balances and equal fugacities of
// the present phases, the README's Antoine constants and activity rule).
// Checked by the documented physics: the balance z = VF y + LF1 x1 + LF2
// x2, equal activities x1_i g_i(x1) = x2_i g_i(x2) of each component in
// two liquids (the rule above), y_i P = x1_i g_i(x1) p_sat,i of a present
// vapour, an absent vapour's fractions summing below 1, liquid 2 the
// water-richer, denser one; a lone liquid is the feed where no vapour
// forms, and liquid 2 is kept out as the equation bases' lock keeps it
// (LOCK2 1: X2 = X1 / 2, LF2 = 0).
TEST_F(ConstructedRoutines, ThreePhaseFlashSolvesWhereItsLiquidsSettleSlowly) {
  // An organic component beside an alcohol and water: the list, the
  // organic's constants of the activity rule, the README's Antoine
  // constants (mmHg, C) of the organic and the alcohol.
  struct Mixture {
    int list;
    double a, q;
    double antoine[2][3];
  };
  static constexpr double kWater[3] = {8.07131, 1730.63, 233.426};
  // clang-format off
  const Mixture toluene{kAlcoholWater,   5.972, 1.542, {{6.95464, 1344.8, 219.482}, {8.08097, 1582.271, 239.726}}};
  const Mixture hexane{kHexaneEthanol,   7.605, 1.725, {{6.87601, 1171.17, 224.41}, {8.20417, 1642.89, 230.300}}};
  const Mixture pentane{kPentaneEthanol, 7.711, 1.5,   {{6.87632, 1075.78, 233.205}, {8.20417, 1642.89, 230.300}}};
  // clang-format on
  struct Case {
    const char* what;
    const Mixture& mixture;
    std::vector<double> z;
    double t, p;
    double amounts[3];  // VF, LF1, LF2
  };
  // clang-format off
  const Case cases[] = {
      {"toluene, methanol, water",        toluene, {0.2, 0.3, 0.5},   55,       1,   {0, 0.2902500079, 0.7097499921}},
      {"toluene, methanol, water, plait", toluene, {0.1, 0.7, 0.2},   105,      5,   {0, 1, 0}},
      {"n-hexane, ethanol, water, plait", hexane,  {0.1, 0.8, 0.1},   95,       5,   {0, 1, 0}},
      {"three phases inside the edge",    pentane, {0.5, 0.45, 0.05}, 23.53048, 0.2, {0.6726368098, 0.2948691019, 0.03249408826}},
      {"vapour, one liquid past it",      pentane, {0.1, 0.8, 0.1},   23.648,   0.2, {0.03708888403, 0.962911116, 0}},
      {"two liquids at 5 bar",            pentane, {0.1, 0.8, 0.1},   55,       5,   {0, 0.8904651737, 0.1095348263}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame f;
    f.Real(c.t).Real(c.p).Reals(c.z).Text("FULL").Text("Density").Texts({"0"});
    f.Outs(3).Outs(3).Outs(3).Out().Out().Out().Out().Out();
    const Mixture& m = c.mixture;
    ASSERT_EQ(0, f.Call14(Wql("YW55IF_gpi3fhkc"), 0, m.list));
    const std::vector<double> y = f.Outputs(0), x1 = f.Outputs(1), x2 = f.Outputs(2);
    const double vf = f.Output(3), lf2 = f.Output(4), lf1 = 1 - vf - lf2;
    EXPECT_NEAR(c.amounts[0], vf, 1e-6);
    EXPECT_NEAR(c.amounts[1], lf1, 1e-6);
    EXPECT_NEAR(c.amounts[2], lf2, 1e-6);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(c.z[i], vf * y[i] + lf1 * x1[i] + lf2 * x2[i], 1e-10) << i;
    double g1[3], g2[3];
    LnGammaBesideAlcohol(m.a, m.q, c.t, x1.data(), g1);
    LnGammaBesideAlcohol(m.a, m.q, c.t, x2.data(), g2);
    if (c.amounts[0] > 0.0) {
      for (int i = 0; i < 3; ++i) {
        const double* k = i < 2 ? m.antoine[i] : kWater;
        const double psat = 1.01325 / 760 * std::pow(10, k[0] - k[1] / (c.t + k[2]));
        EXPECT_NEAR(std::log(y[i] * c.p), std::log(x1[i] * psat) + g1[i], 1e-9) << i;
      }
    } else {
      EXPECT_EQ(0.0, vf);
      EXPECT_LT(y[0] + y[1] + y[2], 1.0);  // the vapour absent
    }
    if (c.amounts[2] == 0.0) {
      EXPECT_EQ(0.0, lf2);
      for (int i = 0; i < 3; ++i) {
        if (vf == 0.0) {
          EXPECT_NEAR(c.z[i], x1[i], 1e-12) << i;
        }
        EXPECT_NEAR(x1[i] / 2, x2[i], 1e-12) << i;
      }
      continue;
    }
    EXPECT_GT(x2[2], x1[2]);  // liquid 2 the water-richer one
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(std::log(x1[i]) + g1[i], std::log(x2[i]) + g2[i], 1e-9) << i;
  }
}

// The PH flash of benzene, toluene and water (0.3, 0.3, 0.4) at 0.5 bar
// over the enthalpies of the three-phase region near 59 C, decanted and
// full, where a face's minimum once went unfound (the flash's function
// falls by less than its rounding there): each answers, and the TP flash
// at the temperature found gives the enthalpy back.
TEST_F(ConstructedRoutines, PhFlashAnswersAcrossTheThreePhaseRegion) {
  const std::vector<double> z = {0.3, 0.3, 0.4};
  for (const char* rigour : {"DECANT", "FULL"}) {
    for (double h = -0.0200; h < -0.0170; h += 0.00003) {
      Frame ph;
      ph.Real(0.5).Real(h).Reals(z).Text(rigour);
      ph.Out().Out().Outs(3).Outs(3).Outs(3).Out().Out().Out().Out();
      ASSERT_EQ(0, ph.Call14(Wql("YW55IF_gpi3ph"), 0, kThreeLiquids)) << rigour << " " << h;
      Frame tp;
      tp.Real(ph.Output(0)).Real(0.5).Reals(z).Text(rigour);
      tp.Outs(3).Outs(3).Outs(3).Out().Out().Out().Out().Out();
      ASSERT_EQ(0, tp.Call14(Wql("YW55IF_gpi3fh"), 0, kThreeLiquids)) << rigour << " " << h;
      const double vf = tp.Output(3), lf2 = tp.Output(4);
      EXPECT_NEAR(h, vf * tp.Output(5) + (1 - vf - lf2) * tp.Output(6) + lf2 * tp.Output(7), 1e-9)
          << rigour << " " << h;
    }
  }
}

}  // namespace
}  // namespace constructed_routines_test
