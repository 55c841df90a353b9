// What qzhost solve prints of a problem (report.cpp): values with their
// units, the stream table, the text of named equations and what fixed a
// variable.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zebexp/problem.h"
#include "zebexp/solver.h"

class QZ_ModelType;
class QZ_Variable;
class QZ_VarParam;
namespace zebexp {
class NameList;
struct StructureReport;
}  // namespace zebexp

namespace qzhost {

// A model type's name from its description ("MATERIALSTREAM").
std::string TypeName(const QZ_ModelType& model);

// The unit of a variable's value type ("C", "kmol/hr"); "" for none.
std::string UnitOf(const QZ_VarParam& variable);

// The unit each variable of a problem carries by itself: its value
// type's; for a variable whose type gives none but whose holder's equations
// fix one, that unit (units.cpp: the interface blocks' SI port in K, Pa,
// kmol/s and J/kmol; the polymer stream's composite attributes; a
// concentration model's CONC by its basis; a rate model's CONCUSER, K and
// KREV, the reaction's PRE_EXP, KEQ where KREV KEQ = K, the driving-force
// terms COMPDRVFORCETERM(REV) and DRVFORCETERM(REV), and the adsorption
// constants KADS and terms ADSCOMPDRVFORCETERM of the LHHW rate and the
// generalised LHHW class model, by the user's rate and concentration units
// and the exponents; where those leave a unit unfixed, the text says why;
// the B and D of the reactions' temperature correlations, KEQCOEF, AF to
// DR and KADSCOEF, in K and K^-1).
// "" for none.
class KnownUnits {
 public:
  explicit KnownUnits(const zebexp::Problem& problem);
  std::string Of(const QZ_VarParam& variable) const;
  bool Has(const QZ_VarParam& variable) const {
    return known_.count(&variable) != 0 || !UnitOf(variable).empty();
  }

 private:
  std::unordered_map<const QZ_VarParam*, const char*> known_;  // the fixed ones, by the host
};

// The unit of each variable of a problem as its results show it: the one
// it carries (KnownUnits); for a variable that carries none (a signal, a
// bare fraction), the unit of what it is one with: a member of its group of
// matched variables (a connection of two variables), or the other side of
// an equation A = B of two variables alone that counts at the problem's
// values (a stream's VF = its phase element's VF), and so on along such
// ties. One quantity shows one unit wherever it is printed.
class Units {
 public:
  explicit Units(const zebexp::Problem& problem);
  std::string Of(const QZ_VarParam& variable) const;
  // The unit it carries by itself.
  std::string Own(const QZ_VarParam& variable) const { return own_.Of(variable); }

 private:
  KnownUnits own_;
  std::unordered_map<const QZ_VarParam*, std::string> taken_;  // the variables without their own
};

// One quantity of a stream table column.
struct StreamRow {
  std::string name;     // as the table shows it: "T", "ZN(\"BENZENE\")", "vapour flow"
  std::string member;   // "T", "ZN", "vapour flow"
  std::string element;  // a composition's component ("BENZENE"); "" for the others
  std::string unit;
  double value = 0;
  // Some equation sets it (a group of matched variables: any member); a
  // phase flow: the flow and the phase's fraction are set. A row that is
  // not set holds a start value, never shown as a result.
  bool set = false;
  int rank = 0;  // the row's place in the table
};

// One column of the stream table: a material or polymer stream, or a
// flash element (a model whose equations split phases: VF, LF1 or LF2 in
// an equation beside its phase's composition).
//
// A stream's rows are T, P, F, FM, MW, H, RHO, VF, LF1, LF2, the
// normalised composition ZN its equations set (Z, the specified one's
// copy, in none of them), and for each phase present its flow (F times
// the phase's fraction in the stream's phase element: PVAP, PLIQ,
// PFLASH2, ...) and its composition (Y, X, X1, X2). A flash element's are
// the same without flows, with Z. A phase is present where its fraction
// exceeds its phase factor (the amount its fractions lack of summing to 1:
// an absent phase's fractions are not normalised); the rows of an absent
// phase are left out.
struct StreamColumn {
  std::string path;
  // "vapour", "liquid", "solid", "two-phase" or "three-phase"; "" where no
  // equation splits the phases (a connected stream).
  std::string phase;
  // The phases present: "vapour", "liquid", "liquid 1", "liquid 2" or
  // "free water" (a free-water flash's liquid 2).
  std::vector<std::string> phases;
  std::vector<StreamRow> rows;  // in table order
  // The models whose variables the column stands for: its own, and the
  // ports and property models within it (a stream's phase element, a held
  // flash); not other sub-models (a stream's sensor).
  std::vector<std::string> models;
  // What the column's split found of each phase kind (vapour, liquid,
  // liquid 1, liquid 2), and what it calls liquid 2 ("free water" in a
  // free-water element).
  enum class Phase { kUnknown, kPresent, kIncipient, kAbsent };
  Phase state[4] = {};
  std::string liquid2 = "liquid 2";
};
// `tolerance`: the solve's; a phase whose fraction lies within it of 0 is
// absent (incipient where its fractions sum to 1 within it too).
std::vector<StreamColumn> StreamColumns(const zebexp::Problem& problem,
                                        const zebexp::NameList& unused, const Units& units,
                                        double tolerance);
// `heading`, then one column per stream, one row per quantity that any
// column sets (the phase state first), each with its unit, values to 6
// significant digits; a row's cell empty where its column does not set it.
// The columns stand in blocks of as many as fit a line of 120 characters
// (one at least), each block under its own line of headers, every row in
// each. Nothing without columns.
void PrintStreamTable(const std::vector<StreamColumn>& columns, const std::string& heading);

// One variable (a group of matched variables once) as the results show
// it: its value, unit and whether it is fixed, or in no equation (named in
// the structure report's `unused`).
struct ValueRow {
  std::string name;
  double value = 0;
  std::string unit;
  bool fixed = false;
  bool unused = false;
  bool held = false;  // a state a steady state holds at its value
  // A group whose members' units differ: the others' ("H1.Q in GJ/hr").
  std::string otherUnits;
  // A member of a phase (its composition, or a property of it: Y, X2,
  // CPL2, RHOML1, ...) of a model whose phases a stream table column
  // splits, where that phase is absent or incipient: "absent phase:
  // liquid 2", "incipient phase: vapour"; "" otherwise.
  std::string phase;
};
// `heading` (with ":"), one line each ("F.T  95.0 C  (fixed)"), in the
// order of the problem's variables: all of them, or (`all` false) the
// unknowns that equations set (not fixed, in an equation) outside the
// models the stream table stands for: the other models' results; a row's
// absent or incipient phase after it. Nothing when none is left. Each
// line is printed as it is made, none kept. An unknown of `bounded` (a
// converged answer's held at a bound its equation asks beyond) is marked
// as such.
void PrintValues(const zebexp::Problem& problem, const zebexp::StructureReport& structure,
                 const Units& units, const std::vector<StreamColumn>& columns, bool all,
                 const std::string& heading,
                 const std::vector<zebexp::SolveReport::Held>& bounded = {});

// The text of every equation that counts at the problem's values, by the
// name reports give it (S.QZ_Eqn12("BENZENE")).
class EquationTexts {
 public:
  explicit EquationTexts(const zebexp::Problem& problem);
  std::string Of(const std::string& name) const;  // "" for none
  // "INDENT NAME: TEXT" for each name that has a text.
  void Print(const std::vector<std::string>& names, const char* indent) const;

 private:
  std::map<std::string, std::string> texts_;
};

// What fixed the variables of a name (a group "A = B" member by member):
// "S.FCR(\"BENZENE\") fixed by the user", "S.FR fixed by assignment 170 of
// S"; "" when none is fixed.
std::string FixedBy(const zebexp::Problem& problem, const std::string& name);

// What the values of a problem are after its solve.
enum class ValuesAre { kSolution, kLastIterate, kStartValues };

// The result of a solve as one JSON document (ending in a newline):
// status, iterations, what the values are, the degrees-of-freedom report,
// the largest residuals, the stream table by column path ("streams":
// {"S": {"phase", "phases", "values": {"T": {"value", "unit", "in no
// equation"}, "ZN": {"BENZENE": {...}}, "vapour flow": {...}}}}), every
// variable by its path ("values": {"S.T": {"value", "unit", "fixed", "in no
// equation"}}, a member of a group of matched variables with "group" as
// well, a member of an absent or incipient phase with "absent phase" or
// "incipient phase": "liquid 2"), the stability lines of the solve
// ("stability": [...], as the text output shows them after "stability: ")
// and the warnings the run gave ("warnings": [...], each without "qzhost:
// warning: "). A value that is not finite is null. Built whole before it
// is written: memory that runs out leaves nothing half written. The
// document is the pieces in order (each about a MiB), so that it never
// stands in memory twice while it grows.
std::vector<std::string> JsonDocument(const zebexp::SolveReport& report,
                                      const zebexp::Problem& problem,
                                      const std::vector<StreamColumn>& columns, ValuesAre values,
                                      const Units& units, const std::vector<std::string>& stability,
                                      const std::vector<std::string>& warnings);
// The document of a run that solved nothing: "status" "refused" (exit code
// 2: bad arguments, files or statements) or "failed" (the problem did not
// build), the exit code and what was written on stderr.
std::string RefusalJson(int code, const std::string& message);

}  // namespace qzhost
