// The unit of each value qzhost shows: its value type's; where the type
// carries none, the one its holder's equations fix (the host knows what
// they convert), or the unit of what it is tied to.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "catalog/container_types.h"
#include "qzhost.h"
#include "reactions/unit_tables.h"
#include "report.h"
#include "zebexp/evaluate.h"
#include "zebexp/references.h"
#include "zebexp/vars.h"

namespace qzhost {

std::string TypeName(const QZ_ModelType& model) {
  const char* description = model.QZ_DefaultDESCRIPTION();
  std::string name = description != nullptr ? description : "";
  if (name.rfind("Model ", 0) == 0) name.erase(0, 6);
  return name.substr(0, name.find('\t'));
}

std::string UnitOf(const QZ_VarParam& variable) {
  const YWValue& unit = variable.CurrentUnit();
  return unit.ValueType() == YWValue::kText ? unit.String() : std::string();
}

namespace {

// Members of a model type whose value types carry no unit, with the unit
// the type's equations give them.
struct FixedUnit {
  const char* type;
  const char* member;  // a variable or an array of them, by its path in the model
  const char* unit;
};
// clang-format off
constexpr FixedUnit kFixedUnits[] = {
  // The interface blocks' SI port (library/streams/interface_blocks.cpp):
  // the feed block writes 3600 EXPORT.F = FEED.F (kmol/hr), -273.15 +
  // EXPORT.T = FEED.T (C), 1e-05 EXPORT.P = FEED.P (bar), 1e-09 EXPORT.H =
  // FEED.H (GJ/kmol), EXPORT.V = FEED.V (m3/kmol) and EXPORT.Z(c) =
  // FEED.Z(c) (kmol/kmol); the product block the same conversions the
  // other way, from PROD. The elements of Z that the other port does not
  // carry are fractions all the same.
  {"CORVANEFEED",    "EXPORT.F", "kmol/s"},
  {"CORVANEFEED",    "EXPORT.T", "K"},
  {"CORVANEFEED",    "EXPORT.P", "Pa"},
  {"CORVANEFEED",    "EXPORT.H", "J/kmol"},
  {"CORVANEFEED",    "EXPORT.V", "m3/kmol"},
  {"CORVANEFEED",    "EXPORT.Z", "kmol/kmol"},
  {"CORVANEPRODUCT", "EXPORT.F", "kmol/s"},
  {"CORVANEPRODUCT", "EXPORT.T", "K"},
  {"CORVANEPRODUCT", "EXPORT.P", "Pa"},
  {"CORVANEPRODUCT", "EXPORT.H", "J/kmol"},
  {"CORVANEPRODUCT", "EXPORT.V", "m3/kmol"},
  {"CORVANEPRODUCT", "EXPORT.Z", "kmol/kmol"},
  // The polymer stream's composite attributes, per kg of polymer
  // (library/streams/polymer_stream_attributes.cpp). With s the scale of an
  // attribute, 1 = (s DPN) (MWSEG ZMOM) makes s ZMOM the kmol of chains per
  // kg (MWSEG in kg/kmol), SFRAC = (s SFLOW) MWSEG makes s SFLOW the kmol of
  // a segment per kg, and DPW = (SMOM s) MWSEG makes s SMOM kmol/kg. The
  // composites: (0.001 ZMOMC) / s = ZMOM and (0.001 SFLOWC) / s = SFLOW
  // (1000 times, over sites, the sum of s SZMOM or s SSFLOW): mol/kg;
  // SMOMC / s = SMOM (over sites the sum of s SSMOM): kmol/kg. The flash
  // elements and the sensor take them through equations A = B.
  {"POLYMERSTREAM",  "ZMOMC",    "mol/kg"},
  {"POLYMERSTREAM",  "SFLOWC",   "mol/kg"},
  {"POLYMERSTREAM",  "SMOMC",    "kmol/kg"},
  // The temperature correlations of the reactions, ln X = A + B / T + C
  // ln T + D T with T in K (rate_kit.cpp, equilibrium_constant.cpp): B in
  // K, D in K^-1, whatever X is (KEQ; DFC, DFCREV of "User-Specified").
  {"VEXRXNPARAMUNION", "KEQCOEF(1,2)", "K"},
  {"VEXRXNPARAMUNION", "KEQCOEF(1,4)", "K^-1"},
  {"POWERLAWRXNPARAM", "BF", "K"}, {"POWERLAWRXNPARAM", "DF", "K^-1"},
  {"POWERLAWRXNPARAM", "BR", "K"}, {"POWERLAWRXNPARAM", "DR", "K^-1"},
  {"GLHHWRXNPARAM",    "BF", "K"}, {"GLHHWRXNPARAM",    "DF", "K^-1"},
  {"GLHHWRXNPARAM",    "BR", "K"}, {"GLHHWRXNPARAM",    "DR", "K^-1"},
  {"LHHWRXNPARAM",     "BF", "K"}, {"LHHWRXNPARAM",     "DF", "K^-1"},
  {"LHHWRXNPARAM",     "BR", "K"}, {"LHHWRXNPARAM",     "DR", "K^-1"},
};
// clang-format on

// The unit of a concentration model's CONC (MF2CONC,
// library/reactions/concentrations.cpp) by its basis CBASIS, from the
// conversion its equations write for each component c (Z in kmol/kmol, RHO
// in kmol/m3, MW and MWS in kg/kmol, P in bar, BAR_TO_N_M2 100000 Pa a
// bar, KMOLE_TO_MOLE 1000): "" for a number without a unit, null for a
// basis the model does not know. `water`: the
// water component's mole fraction is above 0, which the molal bases test
// (without water they write Z RHO, or GAMMA Z).
const char* ConcentrationUnit(const std::string& basis, bool water) {
  struct Row {
    const char* basis;
    const char* unit;
    const char* withoutWater;
  };
  static const Row kRows[] = {
      {"Mole fraction", "kmol/kmol", "kmol/kmol"},  // Z
      {"Mass fraction", "kg/kg", "kg/kg"},          // Z MWS / MW
      {"Molarity", "kmol/m3", "kmol/m3"},           // Z RHO
      {"Molality", "mol/kg", "kmol/m3"},            // 1000 Z / (Zw MWSw), else Z RHO
      {"Partial pressure", "Pa", "Pa"},             // Z P BAR_TO_N_M2
      {"Mass concentration", "kg/m3", "kg/m3"},     // Z RHO MWS
      {"Mole gamma", "", ""},                       // GAMMA Z
      {"Molal gamma", "mol/kg", ""},                // GAMMA molality, else GAMMA Z
      {"Fugacity", "Pa", "Pa"},                     // PHI P Z BAR_TO_N_M2
      {"Activity", "", ""},                         // PHI Z P / P_REF (bar over bar)
  };
  for (const Row& r : kRows)
    if (strcasecmp(basis.c_str(), r.basis) == 0) return water ? r.unit : r.withoutWater;
  return nullptr;
}

// The water component the molal bases test: the concentration model's
// WATERID, the library's default "Water" (paths are found without regard
// to case).
constexpr char kWater[] = "WATER";

// What a member found by its path stands for: a reference, the member it is
// bound to (a rate model's K is its reaction model's).
QZ_Type* Target(QZ_Type* found) {
  if (auto* external = dynamic_cast<QZ_ExternalBase*>(found)) return external->ExternalLink();
  return found;
}

const QZ_VarParam* VarParamAt(const zebexp::Problem& problem, const std::string& path) {
  return dynamic_cast<const QZ_VarParam*>(Target(problem.Find(path.c_str())));
}

std::string TextAt(const zebexp::Problem& problem, const std::string& path) {
  const QZ_VarParam* parameter = VarParamAt(problem, path);
  if (parameter == nullptr || parameter->CurrentValue().ValueType() != YWValue::kText) return "";
  return parameter->CurrentValue().String();
}

// The unit of a concentration model's CONC at `path` (ConcentrationUnit of
// its basis and water).
const char* ConcentrationModelUnit(const zebexp::Problem& problem, const std::string& path) {
  const auto* water =
      dynamic_cast<const QZ_Variable*>(problem.Find((path + ".Z(\"" + kWater + "\")").c_str()));
  return ConcentrationUnit(TextAt(problem, path + ".CBASIS"), water != nullptr && water->v() > 0);
}

// The two variables of an equation A = B of two variables alone (its
// tokens: minus, A, B; no derivative); false for any other.
bool Tie(const QZ_EquationType& equation, QZ_Variable*& a, QZ_Variable*& b) {
  if (equation.ProcedureExpression() != nullptr || equation.TokenCount() != 3) return false;
  const zebexp::Token op = equation.TokenAt(0);
  if (op.kind != zebexp::Token::kOperator || op.code != OpSubtract) return false;
  const auto variable = [&](int i) -> QZ_Variable* {
    const zebexp::Token t = equation.TokenAt(i);
    auto* v = t.kind == zebexp::Token::kVariable ? dynamic_cast<QZ_Variable*>(t.variable) : nullptr;
    return v != nullptr && v->DerivativeOf() == nullptr ? v : nullptr;
  };
  a = variable(1);
  b = variable(2);
  return a != nullptr && b != nullptr;
}

// --- the rate models' constants ------------------------------------------------------------
//
// The power-law, LHHW and generalised LHHW rate models write the reaction
// rate (rate_kit.h) as RATE = HR_TO_S RATEUNITCONV DRVSCALE (K DF - KREV
// DFREV) on the volume basis (times HOLDUP and over (1 - BEDVOIDAGE)
// CATDENSITY CATEFF on the catalyst-weight one), the LHHW kinds RATE times
// their adsorption expression, with DF = DFC prod CONCUSER(c)^EXPONENT(c) /
// DRVSCALE and DFREV = DFCREV prod CONCUSER(c)^EXPONENTREV(c) / DRVSCALE:
// DRVSCALE cancels, and RATEUNITCONV turns the user's rate unit (the
// option RATEUNITVOL or RATEUNITCATWT) into kmol/s/m3 or kmol/s/kg. So K
// DFC prod CONCUSER^EXPONENT is a rate in the user's unit, and CONCUSER =
// (CONC - CONCUNITCONV2) / CONCUNITCONV1 is the concentration model's CONC
// in the user's unit (PRESUNIT's, on a partial-pressure basis). With DFC
// = 1 (irreversible, or the reverse part "Automatic"), K's unit is the rate
// unit over the concentration unit to the order (the sum of the exponents);
// KREV's likewise with the reverse exponents (DFCREV = 1). "User-Specified"
// makes DFC and DFCREV correlations and KREV = K: only K DFC and KREV
// DFCREV have a unit. The adsorption expression is a number (it is 1
// without terms), so each of its terms KADS(i) prod CONCUSER^EXPONENT is
// one: KADS(i) in the concentration unit to minus the term's order.

// A unit the equations fix (`stated`, its text; "" a number), or, in
// `text`, why they fix none.
struct Stated {
  bool stated;
  std::string text;
};
Stated Unstated(const std::string& why) { return {false, "(unit not fixed: " + why + ")"}; }

// The rate-unit options, written as the results write units.
struct RateUnitName {
  const char* option;
  const char* unit;
};
constexpr RateUnitName kRateUnitNames[] = {
    {"kmol/cum-s", "kmol/s/m3"},       {"kmol/cum-hr", "kmol/hr/m3"},
    {"lbmol/cuft-hr", "lbmol/hr/ft3"}, {"mol/cc-s", "mol/s/cm3"},
    {"kmol/kg-s", "kmol/s/kg"},        {"kmol/kg-hr", "kmol/hr/kg"},
    {"lbmol/lb-hr", "lbmol/hr/lb"},    {"mol/gm-s", "mol/s/g"},
};

bool SameText(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A number as the unit texts write it: 2, -1.5.
std::string Number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", x);
  return text;
}

// The current value of a real or integer parameter or variable; NaN for
// none.
double NumberAt(const zebexp::Problem& problem, const std::string& path) {
  const QZ_VarParam* p = VarParamAt(problem, path);
  if (p == nullptr) return std::nan("");
  const YWValue& value = p->CurrentValue();
  if (value.ValueType() == YWValue::kInteger) return value.Integer();
  return value.ValueType() == YWValue::kReal ? value.Real() : std::nan("");
}

// Equal to a table's factor, but for rounding.
bool Near(double value, double factor) {
  return std::fabs(value - factor) <= 1e-9 * std::fabs(factor);
}

// The user's rate unit of the reaction whose parameters are at `params`.
Stated RateUnit(const zebexp::Problem& problem, const std::string& params) {
  const std::string basis = TextAt(problem, params + ".RBASIS");
  const bool volume = SameText(basis, "Reac-Vol");
  if (!volume && !SameText(basis, "Cat-Wt"))
    return Unstated("RBASIS \"" + basis + "\" sets no rate");
  const std::string option = TextAt(problem, params + (volume ? ".RATEUNITVOL" : ".RATEUNITCATWT"));
  const double conversion = NumberAt(problem, params + ".RATEUNITCONV");
  for (const qz::reactions::RateUnit& u : qz::reactions::kRateUnits) {
    if (u.volumeBasis != volume || !SameText(option, u.text)) continue;
    if (!Near(conversion, u.factor))
      return Unstated("RATEUNITCONV " + Number(conversion) + " is not the factor of " + option);
    for (const RateUnitName& n : kRateUnitNames)
      if (SameText(option, n.option)) return {true, n.unit};
  }
  return Unstated("no rate unit " + option);
}

// The unit of the rate model at `model`'s CONCUSER: its concentration
// model's (DRVFORCE(k), k its member `type`: IRXNCONCTYPE, a class model's
// ICLSCONCTYPE) through CONCUNITCONV1 and CONCUNITCONV2 at `params`.
Stated UserConcentrationUnit(const zebexp::Problem& problem, const std::string& model,
                             const std::string& params, const char* type = "IRXNCONCTYPE") {
  QZ_Type* models = Target(problem.Find((model + ".DRVFORCE").c_str()));
  const double k = NumberAt(problem, model + "." + type);
  if (models == nullptr || std::isnan(k)) return Unstated("no concentration model");
  const std::string conc = problem.PathOf(models) + "(" + Number(k) + ")";
  const auto* concModel = dynamic_cast<const QZ_ModelType*>(problem.Find(conc.c_str()));
  if (concModel == nullptr || TypeName(*concModel) != "MF2CONC")
    return Unstated(conc + " is no concentration model");
  const char* unit = ConcentrationModelUnit(problem, conc);
  const std::string basis = TextAt(problem, conc + ".CBASIS");
  if (unit == nullptr)
    return Unstated(basis.empty() ? conc + " has no CBASIS"
                                  : conc + " has no concentration basis \"" + basis + "\"");
  const double factor = NumberAt(problem, params + ".CONCUNITCONV1");
  const double offset = NumberAt(problem, params + ".CONCUNITCONV2");
  if (factor == 1 && offset == 0) return {true, unit};
  // A partial pressure in PRESUNIT: Pa = factor x + offset.
  const std::string pressure = TextAt(problem, params + ".PRESUNIT");
  for (const qz::reactions::PressureUnit& u : qz::reactions::kPressureUnits)
    if (std::strcmp(unit, "Pa") == 0 && SameText(pressure, u.text) && Near(factor, u.factor) &&
        offset == (u.gauge ? qz::reactions::kGaugeOffset : 0))
      return {true, u.text};
  return Unstated("CONCUNITCONV1 " + Number(factor) + " and CONCUNITCONV2 " + Number(offset) +
                  " turn " + unit + " into no unit");
}

// The exponents of a driving force: `exponents`(c) over the set
// `components` at `params` (paths below it), each variable by its
// component; `order` their sum when each is fixed, else why not.
struct Exponents {
  std::vector<std::pair<std::string, const QZ_Variable*>> each;
  Stated order{true, ""};
  double n = 0;
};
Exponents ExponentsAt(const zebexp::Problem& problem, const std::string& params,
                      const char* components, const char* exponents) {
  Exponents x;
  const QZ_VarParam* set = VarParamAt(problem, params + "." + components);
  if (set == nullptr) {
    x.order = Unstated(std::string("no ") + components);
    return x;
  }
  const YWValue& names = set->CurrentValue();
  for (int i = 0; i < names.SetSize(); ++i) {
    const std::string name = std::string(exponents) + "(\"" + names.String(i) + "\")";
    const auto* e = dynamic_cast<const QZ_Variable*>(VarParamAt(problem, params + "." + name));
    x.each.emplace_back(names.String(i), e);
    if (!x.order.stated) continue;
    if (e == nullptr)
      x.order = Unstated("no " + name);
    else if (e->CurrentSpec() != QZ_SPEC_FIXED)
      x.order = Unstated(name + " is free");
    else
      x.n += e->v();
  }
  return x;
}

// `unit` to the power n, as the unit texts write it: (kmol/m3)^-1.5, Pa^2;
// "" for a number.
std::string Power(const std::string& unit, double n) {
  if (unit.empty() || n == 0) return "";
  if (n == 1) return unit;
  const bool compound = unit.find_first_of("/ ") != std::string::npos;
  return (compound ? "(" + unit + ")" : unit) + "^" + Number(n);
}

// The unit of a rate constant: `rate` over `conc` to the order of the
// driving force.
Stated RateConstantUnit(const Stated& rate, const Stated& conc, const Stated& order, double n) {
  for (const Stated* part : {&rate, &conc, &order})
    if (!part->stated) return *part;
  const std::string per = Power(conc.text, -n);
  return {true, per.empty() ? rate.text : rate.text + " " + per};
}

// The element `index` ("(\"R1\")") of the array a rate model's member
// `member` stands for.
QZ_Type* ElementOf(const zebexp::Problem& problem, const std::string& model, const char* member,
                   const std::string& index) {
  QZ_Type* array = Target(problem.Find((model + "." + member).c_str()));
  return array == nullptr ? nullptr : problem.Find((problem.PathOf(array) + index).c_str());
}

// The texts of the units made here, kept for the program's life (KnownUnits
// holds pointers to them): a few distinct texts in a run.
const char* Interned(const std::string& text) {
  static std::unordered_set<std::string> texts;
  return texts.insert(text).first->c_str();
}

// Gives each term of a driving force its unit: each component's
// `member`(c) = CONCUSER(c)^exponent(c) the concentration unit to that
// power, a free exponent's term none.
// `index` opens the element's index: "(", or "(2," for term 2's.
template <class Give>
void ComponentTerms(const zebexp::Problem& problem, const std::string& model, const char* member,
                    const std::string& index, const Stated& conc, const Exponents& x, Give give) {
  for (const auto& [component, e] : x.each) {
    if (e == nullptr) continue;
    const std::string unit = !conc.stated ? conc.text
                             : e->CurrentSpec() != QZ_SPEC_FIXED
                                 ? Unstated("its exponent is free").text
                                 : Power(conc.text, e->v());
    if (!unit.empty())
      give(ElementOf(problem, model, member, index + "\"" + component + "\")"), unit);
  }
}

// The adsorption expression of the LHHW kinds, 1 + the sum over its terms
// i of KADS(i) prod ADSCOMPDRVFORCETERM(i,c), ADSCOMPDRVFORCETERM(i,c) =
// CONCUSER(c)^EXPONENT(c) of the term's ADSPARAM(i): a number, so KADS(i)
// is in the concentration unit to minus the term's order. `model` holds
// ADSTERMSET, KADS and ADSCOMPDRVFORCETERM; `adsparam` the path of the
// ADSPARAM array.
template <class Give>
void AdsorptionTerms(const zebexp::Problem& problem, const std::string& model,
                     const std::string& adsparam, const Stated& conc, Give give) {
  const QZ_VarParam* terms = VarParamAt(problem, model + ".ADSTERMSET");
  if (terms == nullptr || !conc.stated) return;
  for (int i = 0; i < terms->CurrentValue().SetSize(); ++i) {
    const std::string term = Number(terms->CurrentValue().Integer(i));
    const Exponents x =
        ExponentsAt(problem, adsparam + "(" + term + ")", "ACTIVECOMPS", "EXPONENT");
    const std::string unit = x.order.stated ? Power(conc.text, -x.n) : x.order.text;
    if (!unit.empty()) give(problem.Find((model + ".KADS(" + term + ")").c_str()), unit);
    ComponentTerms(problem, model, "ADSCOMPDRVFORCETERM", "(" + term + ",", conc, x, give);
  }
}

// The unit of the pre-exponential factor PRE_EXP at `params` of a rate
// constant in `k` (`correlated`: K's unit is K DFC's): K = PRE_EXP
// T^TEMP_EXP exp(-E / R T) on "Standard" (T in K), PRE_EXP (T / TREF)^TEMP_EXP
// exp(...) on "Reference", K / PRE_EXP the same on partial pressures in
// N/sqm: K's unit, times K^-TEMP_EXP on "Standard". Another KMETHOD makes
// K 0 and PRE_EXP part of no equation: "".
std::string PreExponentialUnit(const zebexp::Problem& problem, const std::string& params,
                               const Stated& k, bool correlated) {
  if (!k.stated) return k.text;
  std::string unit = k.text;
  const std::string method = TextAt(problem, params + ".KMETHOD");
  if (SameText(method, "Standard")) {
    const auto* e = dynamic_cast<const QZ_Variable*>(VarParamAt(problem, params + ".TEMP_EXP"));
    if (e == nullptr || e->CurrentSpec() != QZ_SPEC_FIXED) return Unstated("TEMP_EXP is free").text;
    const std::string perT = Power("K", -e->v());
    if (!perT.empty()) unit += " " + perT;
  } else if (!SameText(method, "Reference")) {
    return "";
  }
  return correlated ? "(PRE_EXP DFC in " + unit + ")" : unit;
}

// Gives each constant of a rate model at `model` (type `type`) its unit,
// and the terms of its driving forces theirs: COMPDRVFORCETERM(c) =
// CONCUSER(c)^EXPONENT(c), DRVFORCETERM = DFC prod COMPDRVFORCETERM /
// DRVSCALE (DRVSCALE a scale the rate takes back: a number), so the
// concentration unit to the order; the reverse ones likewise. Reversible
// and "Automatic", KREV KEQ = K makes KEQ the concentration unit to the
// reverse order less the forward one.
template <class Give>
void RateConstants(const zebexp::Problem& problem, const std::string& type,
                   const std::string& model, Give give) {
  const bool custom = type == "CUSTOMRXNRATE", lhhw = type == "LHHWRXNRATE";
  const std::string reaction = TextAt(problem, model + ".IRXN");
  auto* configuration =
      dynamic_cast<QZ_GlobalStructureRefBase*>(problem.Find((model + ".IRXNCFG").c_str()));
  QZ_ModelType* structure = configuration != nullptr ? configuration->Dereference() : nullptr;
  if (reaction.empty() || structure == nullptr) return;
  const std::string params = problem.PathOf(structure) + ".RXNPARAM(\"" + reaction + "\")";
  if (problem.Find(params.c_str()) == nullptr) return;
  const std::string byReaction = "(\"" + reaction + "\")";

  const Stated rate = RateUnit(problem, params);
  const Stated conc = UserConcentrationUnit(problem, model, params);
  if (!conc.text.empty()) give(problem.Find((model + ".CONCUSER").c_str()), conc.text);
  const bool reversible = !custom && SameText(TextAt(problem, params + ".REVERSIBLE"), "Yes");
  const bool correlated =
      reversible && SameText(TextAt(problem, params + ".REVPARAMCALC"), "User-Specified");
  // K (and KREV) over the driving force of `components` and `exponents`,
  // the force's terms `terms`(c) and `force`; `dfc` the correlation that
  // shares K's unit and is part of the force.
  const auto constant = [&](const char* member, const char* components, const char* exponents,
                            const char* dfc, const char* terms, const char* force) {
    const Exponents x = ExponentsAt(problem, params, components, exponents);
    Stated unit = RateConstantUnit(rate, conc, x.order, x.n);
    if (unit.stated && correlated)
      unit.text = std::string("(") + member + " " + dfc + " in " + unit.text + ")";
    give(ElementOf(problem, model, member, byReaction), unit.text);
    ComponentTerms(problem, model, terms, "(", conc, x, give);
    std::string forceUnit = !conc.stated     ? conc.text
                            : x.order.stated ? Power(conc.text, x.n)
                                             : x.order.text;
    if (correlated && conc.stated && x.order.stated && !forceUnit.empty())
      forceUnit = std::string("(") + force + " / " + dfc + " in " + forceUnit + ")";
    if (!forceUnit.empty()) give(ElementOf(problem, model, force, byReaction), forceUnit);
    return x;
  };
  QZ_Type* preExp = problem.Find((params + ".PRE_EXP").c_str());
  if (custom) {
    const std::string why = Unstated("the rate multiplies it by CUSTOMTERM").text;
    give(ElementOf(problem, model, "K", byReaction), why);
    give(preExp, why);
  } else {
    const Exponents forward =
        constant("K", "ACTIVECOMPS", "EXPONENT", "DFC", "COMPDRVFORCETERM", "DRVFORCETERM");
    const std::string pre = PreExponentialUnit(
        problem, params, RateConstantUnit(rate, conc, forward.order, forward.n), correlated);
    if (!pre.empty()) give(preExp, pre);
    if (reversible) {
      const Exponents reverse = constant("KREV", "ACTIVECOMPSREV", "EXPONENTREV", "DFCREV",
                                         "COMPDRVFORCETERMREV", "DRVFORCETERMREV");
      if (!correlated) {
        const std::string keq = !conc.stated            ? conc.text
                                : !forward.order.stated ? forward.order.text
                                : !reverse.order.stated ? reverse.order.text
                                                        : Power(conc.text, reverse.n - forward.n);
        if (!keq.empty()) give(ElementOf(problem, model, "KEQ", byReaction), keq);
      }
    }
  }
  if (!reversible) give(ElementOf(problem, model, "KREV", byReaction), "(no reverse reaction)");
  if (lhhw) AdsorptionTerms(problem, model, params + ".LHHW(1).ADSPARAM", conc, give);
}

// The generalised LHHW class model at `model`: its adsorption expression
// as the LHHW rate's, over the class's parameters
// IRXNCFG.CLSPARAM(ICLS).GLHHW(ISUBCLS) and its concentration type
// ICLSCONCTYPE.
template <class Give>
void ClassAdsorption(const zebexp::Problem& problem, const std::string& model, Give give) {
  auto* configuration =
      dynamic_cast<QZ_GlobalStructureRefBase*>(problem.Find((model + ".IRXNCFG").c_str()));
  QZ_ModelType* structure = configuration != nullptr ? configuration->Dereference() : nullptr;
  const double cls = NumberAt(problem, model + ".ICLS");
  const double subclass = NumberAt(problem, model + ".ISUBCLS");
  if (structure == nullptr || std::isnan(cls) || std::isnan(subclass)) return;
  const std::string params =
      problem.PathOf(structure) + ".CLSPARAM(" + Number(cls) + ").GLHHW(" + Number(subclass) + ")";
  if (problem.Find(params.c_str()) == nullptr) return;
  const Stated conc = UserConcentrationUnit(problem, model, params, "ICLSCONCTYPE");
  if (!conc.text.empty()) give(problem.Find((model + ".CONCUSER").c_str()), conc.text);
  AdsorptionTerms(problem, model, params + ".ADSPARAM", conc, give);
}

}  // namespace

KnownUnits::KnownUnits(const zebexp::Problem& problem) {
  // Gives `unit` to a variable, or to each element of an array of them.
  const auto give = [this](QZ_Type* object, const char* unit, const auto& self) -> void {
    if (auto* array = dynamic_cast<QZ_Matrix*>(object)) {
      for (int i = 0; i < array->ElementCount(); ++i) self(array->Element(i), unit, self);
    } else if (auto* v = dynamic_cast<QZ_Variable*>(object)) {
      if (UnitOf(*v).empty()) known_.emplace(v, unit);
    }
  };
  for (const QZ_ModelType* model : problem.Models()) {
    std::string type = TypeName(*model);
    if (type.rfind("Structure ", 0) == 0) type.erase(0, 10);  // a structure's, as a model's
    const bool concentrations = type == "MF2CONC";
    const bool rates = type == "POWERLAWRXNRATE" || type == "LHHWRXNRATE" ||
                       type == "GLHHWRXNRATE" || type == "CUSTOMRXNRATE";
    const bool adsorption = type == "GLHHWCLSDIST";
    bool fixed = false;
    for (const FixedUnit& f : kFixedUnits) fixed = fixed || type == f.type;
    fixed = fixed || type == "LHHWRXNPARAM" || type == "GLHHWCLSPARAM";
    if (!fixed && !concentrations && !rates && !adsorption) continue;
    const std::string path = problem.PathOf(model);
    const auto giveText = [&](QZ_Type* object, const std::string& unit) {
      if (object != nullptr) give(object, Interned(unit), give);
    };
    if (rates) RateConstants(problem, type, path, giveText);
    if (adsorption) ClassAdsorption(problem, path, giveText);
    for (const FixedUnit& f : kFixedUnits)
      if (type == f.type) give(problem.Find((path + "." + f.member).c_str()), f.unit, give);
    // The adsorption constants' correlations, KADSCOEF(i, 1 to 4) of each
    // term i (ln KADS(i) = A + B / T + C ln T + D T), as the ones above.
    if (type == "LHHWRXNPARAM" || type == "GLHHWCLSPARAM")
      for (int i = 1; QZ_Type* b = problem.Find((path + ".KADSCOEF(" + Number(i) + ",2)").c_str());
           ++i) {
        give(b, "K", give);
        give(problem.Find((path + ".KADSCOEF(" + Number(i) + ",4)").c_str()), "K^-1", give);
      }
    if (concentrations) {
      const char* unit = ConcentrationModelUnit(problem, path);
      if (unit != nullptr && *unit != '\0')
        give(problem.Find((path + ".CONC").c_str()), unit, give);
    }
  }
}

std::string KnownUnits::Of(const QZ_VarParam& variable) const {
  std::string unit = UnitOf(variable);
  if (!unit.empty()) return unit;
  const auto known = known_.find(&variable);
  return known == known_.end() ? std::string() : std::string(known->second);
}

Units::Units(const zebexp::Problem& problem) : own_(problem) {
  // The equations A = B of a variable without a unit of its own (its
  // group's members are found through the problem).
  std::unordered_map<const QZ_VarParam*, std::vector<QZ_Variable*>> ties;
  std::vector<QZ_Variable*> sources;  // variables with a unit tied to one without
  for (const QZ_ModelType* model : problem.Models())
    for (const QZ_EquationType* equation : zebexp::ActiveEquations(*model)) {
      QZ_Variable *a = nullptr, *b = nullptr;
      if (equation == nullptr || !Tie(*equation, a, b)) continue;
      const bool aHas = own_.Has(*a), bHas = own_.Has(*b);
      if (aHas && bHas) continue;
      ties[a].push_back(b);
      ties[b].push_back(a);
      if (aHas || bHas) sources.push_back(aHas ? a : b);
    }
  for (QZ_Variable* v : problem.Variables()) {
    const zebexp::Problem::Group group = problem.Matched(v);
    if (group.empty() || group.front() != v) continue;
    for (QZ_Variable* m : group)
      if (own_.Has(*m)) sources.push_back(m);
  }
  // Each unit spreads from where a type gives it to what is tied to it,
  // the first to reach a variable giving it its unit.
  std::vector<std::pair<QZ_Variable*, std::string>> reach;
  for (QZ_Variable* v : sources) reach.emplace_back(v, own_.Of(*v));
  for (std::size_t i = 0; i < reach.size(); ++i) {
    QZ_Variable* v = reach[i].first;
    const auto spread = [&](QZ_Variable* other) {
      if (own_.Has(*other) || taken_.count(other) != 0) return;
      taken_.emplace(other, reach[i].second);
      reach.emplace_back(other, reach[i].second);
    };
    for (QZ_Variable* m : problem.Matched(v)) spread(m);
    const auto tied = ties.find(v);
    if (tied != ties.end())
      for (QZ_Variable* other : tied->second) spread(other);
  }
}

std::string Units::Of(const QZ_VarParam& variable) const {
  std::string unit = own_.Of(variable);
  if (!unit.empty()) return unit;
  const auto taken = taken_.find(&variable);
  return taken == taken_.end() ? std::string() : taken->second;
}

}  // namespace qzhost
