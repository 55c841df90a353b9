// The unit of each value qzhost shows: its value type's; where the type
// carries none, the one its holder's equations fix (the host knows what
// they convert), or the unit of what it is tied to.

#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalog/container_types.h"
#include "qzhost.h"
#include "report.h"
#include "zebexp/evaluate.h"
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
};
// clang-format on

// The unit of a concentration model's CONC (MF2CONC,
// library/reactions/concentrations.cpp) by its basis CBASIS, from the
// conversion its equations write for each component c (Z in kmol/kmol, RHO
// in kmol/m3, MW and MWS in kg/kmol, P in bar, BAR_TO_N_M2 100000 Pa a
// bar, KMOLE_TO_MOLE 1000): null for a number without a unit. `water`: the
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
      {"Mole gamma", nullptr, nullptr},             // GAMMA Z
      {"Molal gamma", "mol/kg", nullptr},           // GAMMA molality, else GAMMA Z
      {"Fugacity", "Pa", "Pa"},                     // PHI P Z BAR_TO_N_M2
      {"Activity", nullptr, nullptr},               // PHI Z P / P_REF (bar over bar)
  };
  for (const Row& r : kRows)
    if (strcasecmp(basis.c_str(), r.basis) == 0) return water ? r.unit : r.withoutWater;
  return nullptr;
}

// The water component the molal bases test: the concentration model's
// WATERID, the library's default "Water" (paths are found without regard
// to case).
constexpr char kWater[] = "WATER";

std::string TextAt(const zebexp::Problem& problem, const std::string& path) {
  const auto* parameter = dynamic_cast<const QZ_VarParam*>(problem.Find(path.c_str()));
  if (parameter == nullptr || parameter->CurrentValue().ValueType() != YWValue::kText) return "";
  return parameter->CurrentValue().String();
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
    const std::string type = TypeName(*model);
    const bool concentrations = type == "MF2CONC";
    bool fixed = false;
    for (const FixedUnit& f : kFixedUnits) fixed = fixed || type == f.type;
    if (!fixed && !concentrations) continue;
    const std::string path = problem.PathOf(model);
    for (const FixedUnit& f : kFixedUnits)
      if (type == f.type) give(problem.Find((path + "." + f.member).c_str()), f.unit, give);
    if (concentrations) {
      const auto* water =
          dynamic_cast<const QZ_Variable*>(problem.Find((path + ".Z(\"" + kWater + "\")").c_str()));
      const char* unit =
          ConcentrationUnit(TextAt(problem, path + ".CBASIS"), water != nullptr && water->v() > 0);
      if (unit != nullptr) give(problem.Find((path + ".CONC").c_str()), unit, give);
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
