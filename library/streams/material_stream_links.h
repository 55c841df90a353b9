// The links of a stream to its phase property sub-models, as data: one row
// per sub-model array (its direction, its phase text and its option) and
// one row per statement (the sub-model's member, the stream-side operand
// and the component set of its loop), read by one walker. The material
// stream's tables are in material_stream_links.cpp; a stream with other
// arrays or statements (the polymer stream) hands the walker its own.
//
// The rows are the statements in order, each numbered by its place from 1
// (StatementNumber, frame/site_rows.h). Statement n of an array's run, for
// each element index i of the range 1..flag (flag 1 when the array's test
// holds, evaluated afresh for every statement) and, with a component set,
// each component c of the element's component list times the set (in the
// element list's order):
//
//   "QZ_Eqn<n>" in group base + n:  A(i).MEMBER[(c)] = OPERAND[(c)]
//
// The array's test, stopping at the first that fails: VALIDPHASES reads
// the phase text; the port of the direction (IN_F forward, OUT_P reverse)
// is not connected; reverse only: the global reverse flow, then PDRIVEN;
// the option (EFLASH or TRUECOMPS) reads its text; MIXEDSUBSTREAM reads
// "Yes". A stream without EFLASH, TRUECOMPS, MIXEDSUBSTREAM or the global
// reverse flow (the polymer stream) leaves it null: that test is not made.
// Texts compare without regard to case; every option, logical and set is
// read through the walk's view (EquationWalk::Read). Element and members
// are looked up with the checked look-ups: a statement instance whose
// element (or member) is missing is skipped in both views.
#pragma once

#include <cstddef>

#include "frame/equation_walk.h"
#include "frame/site_rows.h"
#include "zebexp/values.h"

class QZ_COMPONENTLISTNAME;
class QZ_GENERICMODEL;
class QZ_GENERICPORT;
class QZ_LOGICALPARAMETER;
class QZ_MATERIALSTREAM;
class QZ_STRINGPARAMETER;
class QZ_Set;

namespace qz::streams {

// A copy of the first set multiplied in place by each further one, in turn:
// the first set's members that every other set holds, in the first set's
// order.
QZ_StrSetValue Meet(const QZ_SetValue& first, const YWValue& second);
QZ_StrSetValue Meet(const QZ_SetValue& first, const YWValue& second, const YWValue& third);

// Whether the option reads `text`, without regard to case.
bool Reads(const QZ_STRINGPARAMETER& option, const char* text);

// What the links read of their stream; the four pointers may be null (the
// stream has no such member: no such test).
struct LinkStream {
  QZ_Container& stream;  // its own operands, by name
  QZ_GENERICPORT& inlet;
  QZ_GENERICPORT& outlet;
  const QZ_STRINGPARAMETER& validPhases;
  const QZ_STRINGPARAMETER* eflash;
  const QZ_STRINGPARAMETER* trueComps;
  const QZ_STRINGPARAMETER* mixed;
  const QZ_LOGICALPARAMETER* reverseFlow;  // the global parameter
  const QZ_LOGICALPARAMETER& pressureDriven;
  const QZ_COMPONENTLISTNAME& components;
  const QZ_Set& vComps;
  const QZ_Set& lComps;
  const QZ_Set& l1Comps;
  const QZ_Set& l2Comps;
};

enum class LinkOption { kNone, kEflash, kTrueComps };

struct LinkArray {
  // Element i of the array, or null (the checked look-up).
  QZ_GENERICMODEL* (*element)(QZ_Container& stream, int i);
  bool reverse;
  const char* phases;  // as VALIDPHASES must read
  LinkOption option;
  const char* optionText;  // null without an option
};

// Where the stream-side operand is.
enum class LinkSide { kStream, kInlet, kOutlet };

// The set the element's component list is multiplied by.
enum class LinkSet {
  kNone,  // no component loop
  kInletList,
  kOutletList,
  kStreamList,
  kVComps,
  kLComps,
  kL1Comps,
  kL2Comps,
};

// One statement; its number (and group) is its place among the rows.
struct LinkRow {
  int array;           // row of the array table
  const char* member;  // of the element
  LinkSide side;
  const char* operand;  // of the stream, IN_F or OUT_P
  LinkSet set;
};

// Whether a stream's link table holds each array's rows as one run in the
// order of the arrays, runs[a] rows for array a.
template <std::size_t R, std::size_t A>
constexpr bool LinkRowsInRuns(const LinkRow (&rows)[R], const int (&runs)[A]) {
  std::size_t array = 0;
  int run = 0;
  for (std::size_t k = 0; k < R; ++k) {
    if (rows[k].array != static_cast<int>(array)) {
      if (rows[k].array != static_cast<int>(array) + 1 || run != runs[array]) return false;
      ++array;
      run = 0;
    }
    ++run;
  }
  return array + 1 == A && run == runs[array];
}

// The rows in order, each in both views of the walk.
void WalkLinks(const LinkStream& stream, const LinkArray* arrays, const LinkRow* rows, int count,
               EquationWalk& eq);

// Statements 1 to 143 of the material stream.
void MaterialStreamLinks(QZ_MATERIALSTREAM& stream, EquationWalk& eq);

}  // namespace qz::streams
