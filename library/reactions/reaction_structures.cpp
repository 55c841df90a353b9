// The bindings and assignments of the reaction configuration's structures
// (rows in reaction_structures.h), and the unit tables they share
// (unit_tables.h).
//
// Array elements are reached with the checked look-up: an element the host
// has not created yet within the run (an adsorption term after NADSTERM
// grew, a phase outside ACTIVEPHASE) is skipped, and the next pass of the
// host's assignment step completes it.

#include "base/helpers.h"
#include "frame/assignments.h"
#include "reactions/reaction_types.h"
#include "reactions/unit_tables.h"

namespace {

// The member counts of the structures' tables.
#define QZ_RXN_COUNT_ROW(KIND, ...) QZ_RXN_COUNT_ROW_##KIND(__VA_ARGS__)
#define QZ_RXN_COUNT_ROW_MEMBER(...) +1
#define QZ_RXN_COUNT_ROW_REGISTER(...) +1
#define QZ_RXN_COUNT_ROW_EXTERNALS(...) +QZ_REF_COUNT(__VA_ARGS__)
#define QZ_RXN_COUNT_ROW_DECLARE(...)
#define QZ_RXN_COUNT_ROW_INDEX_SETS(...)
#define QZ_RXN_COUNT_ROW_ASSIGNMENTS(...)
#define QZ_RXN_COUNT_ROW_DIMENSIONS(...)
#define QZ_RXN_MEMBERS(NAME) (0 QZ_TYPE_ROWS(NAME, QZ_RXN_COUNT_ROW))

static_assert(QZ_RXN_MEMBERS(ADSPARAM) == 2, "ADSPARAM: 2 members");
static_assert(QZ_RXN_MEMBERS(CSTOICHPARAM) == 2, "CSTOICHPARAM: 2 members");
static_assert(QZ_RXN_MEMBERS(CUSTOMRXNPARAM) == 5, "CUSTOMRXNPARAM: 5 members");
static_assert(QZ_RXN_MEMBERS(CUSTOMVARSTRUCT) == 6, "CUSTOMVARSTRUCT: 6 members");
static_assert(QZ_RXN_MEMBERS(EQUILCLSPARAM) == 3, "EQUILCLSPARAM: 3 members");
static_assert(QZ_RXN_MEMBERS(EQUILRXNPARAM) == 0, "EQUILRXNPARAM: no members");
static_assert(QZ_RXN_MEMBERS(GLHHWCLSPARAM) == 11, "GLHHWCLSPARAM: 11 members");
static_assert(QZ_RXN_MEMBERS(GLHHWRXNPARAM) == 8, "GLHHWRXNPARAM: 8 members");
static_assert(QZ_RXN_MEMBERS(LHHWRXNPARAM) == 14, "LHHWRXNPARAM: 14 members");
static_assert(QZ_RXN_MEMBERS(POWERLAWRXNPARAM) == 8, "POWERLAWRXNPARAM: 8 members");
static_assert(QZ_RXN_MEMBERS(VEXRXNATTRDEF) == 0, "VEXRXNATTRDEF: no members");
static_assert(QZ_RXN_MEMBERS(RXNCLSDEFSTRUCT) == 1, "RXNCLSDEFSTRUCT: 1 member");
static_assert(QZ_RXN_MEMBERS(VEXCLSPARAMUNION) == 5, "VEXCLSPARAMUNION: 5 members");
static_assert(QZ_RXN_MEMBERS(VEXRXNPARAMUNION) == 50, "VEXRXNPARAMUNION: 50 members");
static_assert(QZ_RXN_MEMBERS(VEXRXNBASECFG) == 30, "VEXRXNBASECFG: 30 members");
static_assert(QZ_RXN_MEMBERS(VEXRXNCFG) == 3, "VEXRXNCFG: 3 members");

#undef QZ_RXN_MEMBERS
#undef QZ_RXN_COUNT_ROW_DIMENSIONS
#undef QZ_RXN_COUNT_ROW_ASSIGNMENTS
#undef QZ_RXN_COUNT_ROW_INDEX_SETS
#undef QZ_RXN_COUNT_ROW_DECLARE
#undef QZ_RXN_COUNT_ROW_EXTERNALS
#undef QZ_RXN_COUNT_ROW_REGISTER
#undef QZ_RXN_COUNT_ROW_MEMBER
#undef QZ_RXN_COUNT_ROW

// The set texts of the integer ranges 1 to 4 and 1 to 2, as the host reads
// them.
constexpr char kOneToFour[] = "1\":4\"";
constexpr char kOneToTwo[] = "1\":2\"";

// 1 when the text names the kinetics type, else 0: the bound of a union
// array's index set.
int Selects(const char* text, const char* kind) { return qz::SameText(text, kind) ? 1 : 0; }

// The 32 assignments of the eight driving-force coefficients, numbered from
// `first`: per coefficient its value (0.0, but -10.0 for AR), Fixed, and the
// bounds -1e15 and 1e15, all reals.
template <class T>
void AssignRateConstants(qz::AssignmentRun& run, int first, T& self) {
  QZ_REALVARIABLE* const coefficients[] = {&self.AF, &self.BF, &self.CF, &self.DF,
                                           &self.AR, &self.BR, &self.CR, &self.DR};
  int k = first;
  for (QZ_REALVARIABLE* c : coefficients) {
    run.Assign(k++, *c, c == &self.AR ? -10.0 : 0.0);
    run.Assign(k++, c->SPEC(), QZ_SPEC_FIXED);
    run.Assign(k++, c->LOWER(), -1e15);
    run.Assign(k++, c->UPPER(), 1e15);
  }
}

// The adsorption arrays over the terms and the coefficient numbers.
template <class T>
void BindAdsorption(T& self) {
  (*self.KADSCOEF).SetDim(self.ADSTERMSET, self.QZ_KADSCOEF_SET2);
  (*self.ADSPARAM).SetDim(self.ADSTERMSET);
}

// The coefficient numbers 1 to 4, in both passes (assignment 1).
template <class T>
void FillCoefficientNumbers(qz::AssignmentRun& run, T& self) {
  run.IndexSet(1, self.QZ_KADSCOEF_SET2, QZ_IntSetValue(kOneToFour));
}

// One loop over every KADSCOEF(i, j): i over ADSTERMSET, j over a fresh
// 1 to 4.
template <class T, class Step>
void ForEachAdsorptionCoefficient(T& self, Step step) {
  const QZ_SetValue& terms = self.ADSTERMSET.v();
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next()) {
    const QZ_IntSetValue coefficients(kOneToFour);
    for (QZ_IntegerSetIter j(coefficients); j.More(); j.Next())
      step(self.KADSCOEF.FindElement(i.v(), j.v()));
  }
}

// Assignments 2 to 5 (to 7 with the bounds) of both LHHW structures:
// NADSTERM's terms, 1 to NADSTERM as it reads after assignment 2, then each
// coefficient's value 0 and Fixed, and the bounds -1e15 and 1e15, each a
// double loop of its own.
template <class T>
void AssignAdsorptionTerms(qz::AssignmentRun& run, T& self, bool bounds) {
  run.Assign(2, self.NADSTERM, 1);
  run.Assign(3, self.ADSTERMSET, QZ_IntSetValue(1, self.NADSTERM.v()));
  ForEachAdsorptionCoefficient(self, [&](QZ_REALVARIABLE* x) { run.Assign(4, x, 0); });
  ForEachAdsorptionCoefficient(
      self, [&](QZ_REALVARIABLE* x) { run.Assign(5, qz::SpecOf(x), QZ_SPEC_FIXED); });
  if (!bounds) return;
  ForEachAdsorptionCoefficient(self,
                               [&](QZ_REALVARIABLE* x) { run.Assign(6, qz::LowerOf(x), -1e15); });
  ForEachAdsorptionCoefficient(self,
                               [&](QZ_REALVARIABLE* x) { run.Assign(7, qz::UpperOf(x), 1e15); });
}

// ADS_POWER: 0, Fixed, bounds 0 and 5, all integers but its specification code.
template <class T>
void AssignAdsorptionPower(qz::AssignmentRun& run, int first, T& self) {
  run.Assign(first, self.ADS_POWER, 0);
  run.Assign(first + 1, self.ADS_POWER.SPEC(), QZ_SPEC_FIXED);
  run.Assign(first + 2, self.ADS_POWER.LOWER(), 0);
  run.Assign(first + 3, self.ADS_POWER.UPPER(), 5);
}

// Four loops over the elements of an array over a set of texts: value,
// Fixed, and the bounds -5 and 5, numbered from `first`.
template <class Value>
void AssignExponents(qz::AssignmentRun& run, int first, const QZ_SetValue& set,
                     qz::Array_S<QZ_REALVARIABLE>& exponents, Value value) {
  for (QZ_StringSetIter c(set); c.More(); c.Next())
    run.Assign(first, qz::SpecOf(exponents.FindElement(c.v())), QZ_SPEC_FIXED);
  for (QZ_StringSetIter c(set); c.More(); c.Next())
    run.Assign(first + 1, exponents.FindElement(c.v()), value);
  for (QZ_StringSetIter c(set); c.More(); c.Next())
    run.Assign(first + 2, qz::LowerOf(exponents.FindElement(c.v())), -5);
  for (QZ_StringSetIter c(set); c.More(); c.Next())
    run.Assign(first + 3, qz::UpperOf(exponents.FindElement(c.v())), 5);
}

}  // namespace

// --- the unit tables ---------------------------------------------------------------------

namespace qz::reactions {

void AssignPressureUnit(AssignmentRun& run, int first, const char* unit, QZ_VarParamProp& factor,
                        QZ_VarParamProp& offset) {
  int k = first;
  for (const PressureUnit& u : kPressureUnits) {
    const int factorK = k++;
    const int offsetK = u.gauge ? k++ : 0;
    if (!SameText(unit, u.text)) continue;
    if (u.wholeFactor)
      run.Assign(factorK, factor, static_cast<int>(u.factor));
    else
      run.Assign(factorK, factor, u.factor);
    if (u.gauge) run.Assign(offsetK, offset, kGaugeOffset);
    return;
  }
}

void AssignRateUnit(AssignmentRun& run, const char* basis, const char* volumeUnit,
                    const char* catalystUnit, QZ_VarParamProp& conversion) {
  const bool volume = SameText(basis, "Reac-Vol");
  const char* unit = volume ? volumeUnit : catalystUnit;
  for (const RateUnit& u : kRateUnits) {
    if (u.volumeBasis != volume || !SameText(unit, u.text)) continue;
    if (u.wholeFactor)
      run.Assign(u.k, conversion, static_cast<int>(u.factor));
    else
      run.Assign(u.k, conversion, u.factor);
  }
}

}  // namespace qz::reactions

// --- kinetic parameter structures --------------------------------------------------------

void QZ_POWERLAWRXNPARAM::Assignments(qz::AssignmentRun& run) {
  AssignRateConstants(run, 1, *this);
}
void QZ_GLHHWRXNPARAM::Assignments(qz::AssignmentRun& run) { AssignRateConstants(run, 1, *this); }

void QZ_ADSPARAM::Dimensions() { (*EXPONENT).SetDim(ACTIVECOMPS); }

// Each a loop of its own over the term's components, all integers.
void QZ_ADSPARAM::Assignments(qz::AssignmentRun& run) {
  const QZ_SetValue& comps = ACTIVECOMPS.v();
  for (QZ_StringSetIter c(comps); c.More(); c.Next()) run.Assign(1, EXPONENT.FindElement(c.v()), 0);
  for (QZ_StringSetIter c(comps); c.More(); c.Next())
    run.Assign(2, qz::SpecOf(EXPONENT.FindElement(c.v())), QZ_SPEC_FIXED);
  for (QZ_StringSetIter c(comps); c.More(); c.Next())
    run.Assign(3, qz::LowerOf(EXPONENT.FindElement(c.v())), -5);
  for (QZ_StringSetIter c(comps); c.More(); c.Next())
    run.Assign(4, qz::UpperOf(EXPONENT.FindElement(c.v())), 5);
}

void QZ_LHHWRXNPARAM::Dimensions() { BindAdsorption(*this); }
void QZ_LHHWRXNPARAM::IndexSets(qz::AssignmentRun& run) { FillCoefficientNumbers(run, *this); }

void QZ_LHHWRXNPARAM::Assignments(qz::AssignmentRun& run) {
  AssignAdsorptionTerms(run, *this, true);
  AssignAdsorptionPower(run, 8, *this);
  AssignRateConstants(run, 12, *this);
}

void QZ_GLHHWCLSPARAM::Dimensions() { BindAdsorption(*this); }
void QZ_GLHHWCLSPARAM::IndexSets(qz::AssignmentRun& run) { FillCoefficientNumbers(run, *this); }

void QZ_GLHHWCLSPARAM::Assignments(qz::AssignmentRun& run) {
  AssignAdsorptionTerms(run, *this, false);
  AssignAdsorptionPower(run, 6, *this);
  run.Assign(10, CONCUNITCONV1, 1.0);
  run.Assign(11, CONCUNITCONV2, 0.0);
  if (qz::SameText(CBASIS.v(), "Partial pressure"))
    qz::reactions::AssignPressureUnit(run, 12, PRESUNIT.v(), CONCUNITCONV1, CONCUNITCONV2);
}

// K takes two values in every run: 1000.0, then one by USECONCPRODUCT as
// assignment 2 left it.
void QZ_EQUILCLSPARAM::Assignments(qz::AssignmentRun& run) {
  run.Assign(1, USEDISTINCTSSRATEEQN, "No");
  run.Assign(2, USECONCPRODUCT, true);
  run.Assign(3, K.SPEC(), QZ_SPEC_FIXED);
  run.Assign(4, K, 1000.0);
  if (USECONCPRODUCT.v())
    run.Assign(5, K, 1000.0);
  else
    run.Assign(6, K, 100000.0);
}

// The components a custom variable may name are its structure's, and its
// units follow its kind.
void QZ_CUSTOMVARSTRUCT::Assignments(qz::AssignmentRun& run) {
  run.Assign(1, VARCOMP.VALID(), ComponentList.v());
  run.Assign(2, VARVALUE.SPEC(), QZ_SPEC_FIXED);
  if (qz::SameText(VARTYPE.v(), "Temperature"))
    run.Assign(3, VARUNITS, "C");
  else if (SetContainsName(VARTYPE.v(),
                           QZ_StrSetValue("Partial Pressure\"Pressure\"Saturation Pressure\"")))
    run.Assign(4, VARUNITS, "bar");
  else
    run.Assign(5, VARUNITS, "");
}

void QZ_CUSTOMRXNPARAM::Dimensions() { (*CUSTOMVARS).SetDim(VARNAMELIST); }

void QZ_CSTOICHPARAM::Dimensions() { (*COEF).SetDim(ACTIVERXN); }

void QZ_CSTOICHPARAM::Assignments(qz::AssignmentRun& run) {
  const QZ_SetValue& reactions = ACTIVERXN.v();
  for (QZ_StringSetIter r(reactions); r.More(); r.Next())
    run.Assign(1, qz::SpecOf(COEF.FindElement(r.v())), QZ_SPEC_FIXED);
}

// --- the configuration and its parameter unions ------------------------------------------

void QZ_VEXCLSPARAMUNION::Dimensions() {
  (*GLHHW).SetDim(QZ_GLHHW_SET1);
  (*EQUIL).SetDim(QZ_EQUIL_SET1);
}

void QZ_VEXCLSPARAMUNION::IndexSets(qz::AssignmentRun& run) {
  run.IndexSet(1, QZ_GLHHW_SET1, QZ_IntSetValue(1, NSUBCLS.v() * Selects(RXNCLASS.v(), "GLHHW")));
  run.IndexSet(2, QZ_EQUIL_SET1, QZ_IntSetValue(1, Selects(RXNCLASS.v(), "Equil")));
}

void QZ_VEXCLSPARAMUNION::Assignments(qz::AssignmentRun& run) {
  run.Assign(3, NSUBCLS, 1);
  run.Assign(4, NSUBCLS.LOWER(), 1);
  run.Assign(5, NSUBCLS.UPPER(), 1);
}

void QZ_VEXRXNPARAMUNION::Dimensions() {
  (*EXPONENT).SetDim(ACTIVECOMPS);
  (*EXPONENTREV).SetDim(ACTIVECOMPSREV);
  (*KEQCOEF).SetDim(QZ_KEQCOEF_SET1, QZ_KEQCOEF_SET2);
  (*DTEQ).SetDim(QZ_DTEQ_SET1);
  (*POWERLAW).SetDim(QZ_POWERLAW_SET1);
  (*LHHW).SetDim(QZ_LHHW_SET1);
  (*GLHHW).SetDim(QZ_GLHHW_SET1);
  (*EQUIL).SetDim(QZ_EQUIL_SET1);
  (*CUSTOM).SetDim(QZ_CUSTOM_SET1);
}

namespace {

// Whether the reaction needs an equilibrium constant: reversible with its
// reverse parameters computed, or equilibrium-based.
int NeedsKeq(QZ_VEXRXNPARAMUNION& u) {
  const bool automatic =
      qz::SameText(u.REVERSIBLE.v(), "Yes") && qz::SameText(u.REVPARAMCALC.v(), "Automatic");
  return automatic || qz::SameText(u.RXNCLASS.v(), "Equil") ? 1 : 0;
}

// Whether it takes the constant from the correlation's coefficients.
int KeqByCorrelation(QZ_VEXRXNPARAMUNION& u) {
  return NeedsKeq(u) != 0 && (qz::SameText(u.KEQMETHOD.v(), "Correlation") ||
                              qz::SameText((*u.m_externals.PROPOPTION).v(), "Simple"))
             ? 1
             : 0;
}

}  // namespace

void QZ_VEXRXNPARAMUNION::IndexSets(qz::AssignmentRun& run) {
  run.IndexSet(1, QZ_KEQCOEF_SET1, QZ_IntSetValue(1, KeqByCorrelation(*this)));
  run.IndexSet(2, QZ_KEQCOEF_SET2, QZ_IntSetValue(kOneToFour));
  run.IndexSet(3, QZ_DTEQ_SET1, QZ_IntSetValue(1, NeedsKeq(*this)));
  run.IndexSet(4, QZ_POWERLAW_SET1, QZ_IntSetValue(1, Selects(RXNCLASS.v(), "PowerLaw")));
  run.IndexSet(5, QZ_LHHW_SET1, QZ_IntSetValue(1, Selects(RXNCLASS.v(), "LHHW")));
  run.IndexSet(6, QZ_GLHHW_SET1, QZ_IntSetValue(1, Selects(RXNCLASS.v(), "GLHHW")));
  run.IndexSet(7, QZ_EQUIL_SET1, QZ_IntSetValue(1, Selects(RXNCLASS.v(), "Equil")));
  run.IndexSet(8, QZ_CUSTOM_SET1, QZ_IntSetValue(1, Selects(RXNCLASS.v(), "Custom")));
}

void QZ_VEXRXNPARAMUNION::Assignments(qz::AssignmentRun& run) {
  run.Assign(9, REVERSIBLE, "No");
  run.Assign(10, ISUBCLS, 1);
  run.Assign(11, PRE_EXP.SPEC(), QZ_SPEC_FIXED);
  run.Assign(12, PRE_EXP, 0);
  run.Assign(13, PRE_EXP.LOWER(), 0);
  run.Assign(14, ACT_ENERGY.SPEC(), QZ_SPEC_FIXED);
  run.Assign(15, ACT_ENERGY, 0);
  run.Assign(16, TEMP_EXP.SPEC(), QZ_SPEC_FIXED);
  run.Assign(17, TEMP_EXP, 0);
  run.Assign(18, TEMP_EXP.LOWER(), -10);
  run.Assign(19, TEMP_EXP.UPPER(), 10);
  run.Assign(20, TREF.SPEC(), QZ_SPEC_FIXED);
  run.Assign(21, TREF, 25);
  AssignExponents(run, 22, ACTIVECOMPS.v(), EXPONENT, 1);
  if (qz::SameText(REVERSIBLE.v(), "Yes") && !qz::SameText(RXNCLASS.v(), "Equil")) {
    QZ_StrSetValue reverse(REACTANTS.v());
    reverse += PRODUCTS.v();
    reverse += ACTIVECOMPS.v();
    run.Assign(26, ACTIVECOMPSREV, reverse);
  }
  AssignExponents(run, 27, ACTIVECOMPSREV.v(), EXPONENTREV, 0);

  // The loop sets of the equilibrium constant as the conditions stand now.
  const QZ_IntSetValue correlations(1, KeqByCorrelation(*this));
  const QZ_IntSetValue approaches(1, NeedsKeq(*this));
  const auto eachCoefficient = [&](auto step) {
    for (QZ_IntegerSetIter i(correlations); i.More(); i.Next()) {
      const QZ_IntSetValue coefficients(kOneToFour);
      for (QZ_IntegerSetIter n(coefficients); n.More(); n.Next())
        step(KEQCOEF.FindElement(i.v(), n.v()));
    }
  };
  eachCoefficient([&](QZ_REALVARIABLE* x) { run.Assign(31, x, 0); });
  eachCoefficient([&](QZ_REALVARIABLE* x) { run.Assign(32, qz::SpecOf(x), QZ_SPEC_FIXED); });
  eachCoefficient([&](QZ_REALVARIABLE* x) { run.Assign(33, qz::LowerOf(x), -1.0e15); });
  eachCoefficient([&](QZ_REALVARIABLE* x) { run.Assign(34, qz::UpperOf(x), 1.0e15); });
  for (QZ_IntegerSetIter i(approaches); i.More(); i.Next())
    run.Assign(35, DTEQ.FindElement(i.v()), 0.0);
  for (QZ_IntegerSetIter i(approaches); i.More(); i.Next())
    run.Assign(36, qz::SpecOf(DTEQ.FindElement(i.v())), QZ_SPEC_FIXED);

  run.Assign(37, TREF_DH.SPEC(), QZ_SPEC_FIXED);
  run.Assign(38, TREF_DH, 25.0);
  run.Assign(39, PREF_DH.SPEC(), QZ_SPEC_FIXED);
  run.Assign(40, PREF_DH, 1.01325);
  run.Assign(41, PHASE_DH, "Vapor");
  if (SetContainsName(PHASE.v(), QZ_StrSetValue("Liquid\"Liquid1\"Liquid2\"")))
    run.Assign(42, PHASE_DH, "Liquid");
  else
    run.Assign(43, PHASE_DH, "Vapor");
  run.Assign(44, DHOPT, "Calculated");
  run.Assign(45, DHRXNREF.SPEC(), QZ_SPEC_FIXED);
  run.Assign(46, HASIONS, "No");
  run.Assign(47, CORVANECUSTOM, "No");
  run.Assign(48, RATEUNITCONV.SPEC(), QZ_SPEC_FIXED);
  run.Assign(49, RATEUNITCONV, 1.0);
  qz::reactions::AssignRateUnit(run, RBASIS.v(), RATEUNITVOL.v(), RATEUNITCATWT.v(), RATEUNITCONV);
  run.Assign(58, CONCUNITCONV1, 1.0);
  run.Assign(59, CONCUNITCONV2, 0.0);
  if (qz::SameText(CBASIS.v(), "Partial pressure"))
    qz::reactions::AssignPressureUnit(run, 60, PRESUNIT.v(), CONCUNITCONV1, CONCUNITCONV2);
}

void QZ_VEXRXNBASECFG::Dimensions() {
  (*CSTOICH).SetDim(ACTIVEPHASE, ComponentList.Components());
  (*RXNLIST).SetDim(QZ_RXNLIST_SET1);
  (*ACTIVECLS).SetDim(QZ_ACTIVECLS_SET1);
  (*RXNCLS).SetDim(RXNSET, QZ_RXNCLS_SET2);
  (*ACTIVECONCTYPE).SetDim(QZ_ACTIVECONCTYPE_SET1, QZ_ACTIVECONCTYPE_SET2);
  (*CLSCONCTYPE).SetDim(CLSSET);
  (*RXNCONCTYPE).SetDim(RXNSET);
  (*RXNACT).SetDim(RXNACTDEF);
  (*ACTIVEACT).SetDim(RXNSET);
}

void QZ_VEXRXNBASECFG::IndexSets(qz::AssignmentRun& run) {
  run.IndexSet(1, QZ_RXNLIST_SET1, QZ_IntSetValue(1, NRXN.v()));
  run.IndexSet(2, QZ_ACTIVECLS_SET1, QZ_IntSetValue(1, NCLS.v()));
  run.IndexSet(3, QZ_RXNCLS_SET2, QZ_IntSetValue(kOneToTwo));
  run.IndexSet(4, QZ_ACTIVECONCTYPE_SET1, QZ_IntSetValue(1, NCONCTYPE.v()));
  run.IndexSet(5, QZ_ACTIVECONCTYPE_SET2, QZ_IntSetValue(kOneToTwo));
}

void QZ_VEXRXNBASECFG::Assignments(qz::AssignmentRun& run) {
  run.Assign(6, VEXVERSION, "20.0");
  run.Assign(7, CLSSET, QZ_IntSetValue(1, NCLS.v()));
  run.Assign(8, CONCTYPESET, QZ_IntSetValue(1, NCONCTYPE.v()));
  run.Assign(9, NRXN, SetElementCount(RXNSET.v()));
  run.Assign(10, RXNLISTSET, QZ_IntSetValue(1, NRXN.v()));
  const QZ_SetValue& classes = RXNACTDEF.v();
  for (QZ_StringSetIter a(classes); a.More(); a.Next())
    run.Assign(11, RXNACT.FindElement(a.v()), 1);
  for (QZ_StringSetIter a(classes); a.More(); a.Next())
    run.Assign(12, qz::SpecOf(RXNACT.FindElement(a.v())), QZ_SPEC_FIXED);
  run.Assign(13, PROPOPTION, "Rigorous");
  run.Assign(14, CALCHEATOFREACTION, "Yes");
  run.Assign(15, EPSPOW, 1.0e-4);
  run.Assign(16, REACTIONSVALID, true);
}

void QZ_VEXRXNCFG::Dimensions() {
  (*CLSPARAM).SetDim(CLSSET);
  (*RXNPARAM).SetDim(RXNSET);
}
