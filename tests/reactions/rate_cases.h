// The worked examples the tests of the rate models start from, each written
// once: the power-law example every kinetic model takes, and what each
// model adds to it.
#pragma once

#include <string>

#include "held_rate.h"

namespace reactions_test {

inline const std::string kR1 = "CFG.RXNPARAM(\"R1\").";

// One irreversible reaction A -> B: "Standard", PRE_EXP 2.0, TEMP_EXP 0,
// ACT_ENERGY 0.01 GJ/kmol, T 126.85 C, "Molarity", EXPONENT(A) 2,
// "Reac-Vol", DRVFORCE(1).CONC(A) 2.0 given. By hand K = 2 exp(-10000 /
// (8.31433 x 400)) = 0.0988937, the forward term 2^2 = 4.
inline Settings PowerLawExample() {
  return {{kR1 + "ACTIVECOMPS", "A"},
          {kR1 + "KMETHOD", "Standard"},
          {kR1 + "PRE_EXP", "2.0"},
          {kR1 + "TEMP_EXP", "0"},
          {kR1 + "ACT_ENERGY", "0.01"},
          {kR1 + "CBASIS", "Molarity"},
          {kR1 + "REVERSIBLE", "No"},
          {kR1 + "RBASIS", "Reac-Vol"},
          {kR1 + "EXPONENT(\"A\")", "2"},
          {"H.T", "126.85"},
          {"H.DRVFORCE(1).CONC(\"A\")", "2.0"}};
}

// The power-law rate model's case: the example with TREF 25 C.
inline Settings PowerLawCase() { return With(PowerLawExample(), {{kR1 + "TREF", "25"}}); }

// KMETHOD and RBASIS outside their lists in the kinetic model of `p`:
// K(R1) is the integer 0 of assignment `zeroK`; the model neither assigns
// RATE (7 before) nor registers "ReactionRate", and its "RateConstant"
// stays, in group `group`.
template <class Model>
void ExpectOptionsOutsideTheirLists(HeldRate<Model>& p, int zeroK, int group) {
  p.Direct(kR1 + "KMETHOD", "Other");
  p.Direct(kR1 + "RBASIS", "Other");
  (*p.model().m_externals.RATE).FindElement("R1")->SetCurrentValue(YWValue(7.0));
  EXPECT_EQ(p.model().ExecuteAssignments(1, 0), 0);
  EXPECT_EQ(p.Real("H.K(\"R1\")"), 0.0);
  EXPECT_EQ(p.Real("H.RATE(\"R1\")"), 7.0) << "no rate assigned";
  bool integer = false;
  for (const std::string& a : qztest::Assigned(p.model()))
    integer = integer || a.rfind(std::to_string(zeroK) + " ", 0) == 0;
  EXPECT_TRUE(integer) << "assignment " << zeroK << " made";
  const auto equations = p.Equations();
  EXPECT_EQ(Line(equations, "RateConstant"),
            "RateConstant " + std::to_string(group) + " [1] K(R1)");
  EXPECT_EQ(Line(equations, "ReactionRate"), "(no ReactionRate)");
}

// --- LHHW ------------------------------------------------------------------------------

inline const std::string kLH = kR1 + "LHHW(1).";

// The example with LHHW kinetics, the LHHW parameters' defaults: one term
// without components.
inline Settings LhhwData() { return With(PowerLawExample(), {{kR1 + "RXNCLASS", "LHHW"}}); }

// The LHHW worked example: two adsorption terms, term 1 without
// components, term 2 over {A} with EXPONENT(A) 1 and KADSCOEF(2, 1) = ln
// 0.5; ADS_POWER 2.
inline Settings LhhwCase() {
  return With(LhhwData(), {{kLH + "NADSTERM", "2"},
                           {kLH + "ADS_POWER", "2"},
                           {kLH + "KADSCOEF(2,1)", "-0.6931471805599453"},
                           {kLH + "ADSPARAM(2).ACTIVECOMPS", "A"},
                           {kLH + "ADSPARAM(2).EXPONENT(\"A\")", "1"}});
}

// The same with partial pressures in N/sqm: CONC(A) 2e5 N/sqm.
inline Settings LhhwPressureCase() {
  return With(LhhwCase(), {{kR1 + "CBASIS", "Partial pressure"},
                           {kR1 + "PRESUNIT", "N/sqm"},
                           {"H.DRVFORCE(1).CONC(\"A\")", "200000.0"}});
}

// --- generalised LHHW ------------------------------------------------------------------

inline const std::string kGP = "CFG.CLSPARAM(1).GLHHW(1).";
inline const std::string kLnHalf = "-0.6931471805599453";

// The example with TREF 25 C, "GLHHW" kinetics and its class: "Vapor",
// "Molarity" (the configuration's concentration type 1), NADSTERM 2, term
// 1 without components, term 2 over {A} with EXPONENT(A) 1 and KADSCOEF(2,
// 1) = ln 0.5, ADS_POWER 2.
inline Settings GlhhwCase() {
  return With(With({{"CFG.ACTIVECONCTYPE(1,1)", "Vapor"},
                    {"CFG.ACTIVECONCTYPE(1,2)", "Molarity"},
                    {kR1 + "RXNCLASS", "GLHHW"}},
                   PowerLawCase()),
              {{"CFG.CLSPARAM(1).RXNCLASS", "GLHHW"},
               {kGP + "PHASE", "Vapor"},
               {kGP + "CBASIS", "Molarity"},
               {kGP + "ADS_POWER", "2"},
               {kGP + "NADSTERM", "2"},
               {kGP + "KADSCOEF(2,1)", kLnHalf},
               {kGP + "ADSPARAM(2).ACTIVECOMPS", "A"},
               {kGP + "ADSPARAM(2).EXPONENT(\"A\")", "1"}});
}

// The same with `terms` adsorption terms, the settings of term 2 left out
// for fewer than two.
inline Settings GlhhwCase(int terms) {
  Settings settings = GlhhwCase();
  if (terms < 2) settings.resize(settings.size() - 4);
  settings.push_back({kGP + "NADSTERM", std::to_string(terms)});
  return settings;
}

// The class in partial pressures in N/sqm, DRVFORCE(1).CONC(A) 2.0e5.
inline Settings GlhhwPressureClass() {
  return {{"CFG.ACTIVECONCTYPE(1,2)", "Partial pressure"},
          {kGP + "CBASIS", "Partial pressure"},
          {kGP + "PRESUNIT", "N/sqm"},
          {"H.DRVFORCE(1).CONC(\"A\")", "2.0e5"}};
}

// --- custom ----------------------------------------------------------------------------

// The example with TREF 25 C and the custom rate block (CORVANECUSTOM).
inline Settings CustomCase() { return With(PowerLawCase(), {{kR1 + "CORVANECUSTOM", "Yes"}}); }

// --- equilibrium-based -----------------------------------------------------------------

inline const char* const kPhases[] = {"Vapor", "Liquid", "Liquid1", "Liquid2"};
inline const std::string kEquilClass = "CFG.CLSPARAM(1).EQUIL(1).";
inline const std::string kPowers = "H.IRXNCFGMODEL(1).POWMETHOD";

inline std::string Stoich(const char* phase, const char* component) {
  return std::string("CFG.CSTOICH(\"") + phase + "\",\"" + component + "\").";
}

// A -> B in "Liquid", class 1 "Equil", COEF(A) -1 and COEF(B) +1 in every
// phase, "Correlation" with KEQCOEF(1, 1) = ln 4 (the coefficients exist
// for that method only), DRVFORCE(1).CONC(A) 1.0.
inline Settings EquilCase(const std::string& a = "A", const std::string& b = "B") {
  Settings s = {{kR1 + "RXNCLASS", "Equil"},
                {"CFG.CLSPARAM(1).RXNCLASS", "Equil"},
                {kR1 + "PHASE", "Liquid"},
                {kR1 + "REACTANTS", a},
                {kR1 + "PRODUCTS", b},
                {kR1 + "KEQMETHOD", "Correlation"},
                {kR1 + "KEQCOEF(1,1)", "1.3862943611198906", true},
                {"H.DRVFORCE(1).CONC(\"" + a + "\")", "1.0"}};
  for (const char* phase : kPhases) {
    s.push_back({Stoich(phase, a.c_str()) + "ACTIVERXN", "R1"});
    s.push_back({Stoich(phase, b.c_str()) + "ACTIVERXN", "R1"});
    s.push_back({Stoich(phase, a.c_str()) + "COEF(\"R1\")", "-1.0"});
    s.push_back({Stoich(phase, b.c_str()) + "COEF(\"R1\")", "1.0"});
  }
  return s;
}

}  // namespace reactions_test
