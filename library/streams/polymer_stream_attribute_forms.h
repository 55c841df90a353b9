// The polymer stream's attribute layer as data: the shapes its equations
// repeat (the forms), each written once, and the rows that fill them, one
// row per statement of group 82 (its nesting, conditions, non-zeros and
// tokens). Internal to the streams
// family: the attribute walk (polymer_stream_attributes.cpp) and the
// composite links of group 83, whose 426 to 433 repeat the tokens of 218,
// 219, 221, 222, 236, 237, 240 and 242, use it.
//
// A row gives its loop, its membership tests, its form, the form's
// operands in order and its constant; its number is its place, counted
// from the first number of the table's stretch of the walk (Rows):
//
//   Eqn(Form::kProduct3, PerSeg<&S::SFRAC>, Scale<key::SFLOW>,
//       InSeg<key::SFLOW>, Var<&S::MWSEG>).Per(Loop::kSegments)
//
// at place 2 of the stretch from 215 registers "QZ_Eqn217" in group
// base + 82 once per segment s with the tokens
// 20 SFRAC(s) 21 21 POLSCALES("SFLOW") IN_F.POLSEG(s, "SFLOW") MWSEG.
// An operand is a function of the instance's loop elements (a segment, a
// site, a component): a member of the stream, an element of one of its
// arrays, of POLSCALES or of the inlet's attribute arrays, or a sum over
// SEGMENTS, SITES or both (segments outer, sites inner: one list). Every
// element is reached through the checked look-up: a missing element inside
// a sum is left out of it, anywhere else it drops the instance, in both
// views alike (base/expression.h; the missing-element rule). EPS is no
// operand of a row: each form puts it at its fixed place.
//
// Tests run in row order and nest: each name must be in its set (the
// stream's own ATTS, SEGATTS, SITEATTS, SITESEGATTS, CATATTS or
// CATSITEATTS), the first outermost; a row marked Otherwise registers when
// its first test fails instead. Rows of one run share a loop (over SITES or
// SEGMENTS): for each element, every row of the run in turn.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>

#include "base/expression.h"
#include "frame/equation_walk.h"
#include "streams/stream_types.h"

namespace qz::streams::polymer {

using Stream = QZ_POLYMERSTREAM;
using expr::Expr;

// The walk and its stream.
struct Walk {
  EquationWalk& eq;
  Stream& s;
};

// The loop elements an instance stands on; a is the attribute of the
// pass-through and zero loops.
struct Place {
  const char* s = nullptr;  // a segment
  int k = 0;                // a site, or an element of RSET
  const char* c = nullptr;  // a component of POLYMER or CATALYST
  const char* a = nullptr;  // an attribute
};

// An operand at the instance's place.
using Operand = Expr (*)(const Walk&, const Place&);

// --- literal attribute keys ------------------------------------------------------------

namespace key {
inline constexpr char ZMOM[] = "ZMOM";
inline constexpr char SFLOW[] = "SFLOW";
inline constexpr char SMOM[] = "SMOM";
inline constexpr char TMOM[] = "TMOM";
inline constexpr char LCB[] = "LCB";
inline constexpr char SCB[] = "SCB";
inline constexpr char FRAGFLOW[] = "FRAGFLOW";
inline constexpr char HTHFLOW[] = "HTHFLOW";
inline constexpr char CIS_FLOW[] = "CIS-FLOW";
inline constexpr char TRANSFLO[] = "TRANSFLO";
inline constexpr char TDBFLOW[] = "TDBFLOW";
inline constexpr char XFLOW[] = "XFLOW";
inline constexpr char LSFLOW[] = "LSFLOW";
inline constexpr char LEFLOW[] = "LEFLOW";
inline constexpr char LSMOM[] = "LSMOM";
inline constexpr char SZMOM[] = "SZMOM";
inline constexpr char SSFLOW[] = "SSFLOW";
inline constexpr char SSMOM[] = "SSMOM";
inline constexpr char STMOM[] = "STMOM";
inline constexpr char SLCB[] = "SLCB";
inline constexpr char SSCB[] = "SSCB";
inline constexpr char SATFLOW[] = "SATFLOW";
inline constexpr char LSSFLOW[] = "LSSFLOW";
inline constexpr char LSEFLOW[] = "LSEFLOW";
inline constexpr char LSSMOM[] = "LSSMOM";
inline constexpr char ASSFLOW[] = "ASSFLOW";
inline constexpr char ASEFLOW[] = "ASEFLOW";
inline constexpr char ASSMOM[] = "ASSMOM";
inline constexpr char DSSFLOW[] = "DSSFLOW";
inline constexpr char DSEFLOW[] = "DSEFLOW";
inline constexpr char DSSMOM[] = "DSSMOM";
inline constexpr char CPSFLOW[] = "CPSFLOW";
inline constexpr char CDSFLOW[] = "CDSFLOW";
inline constexpr char CVSFLOW[] = "CVSFLOW";
inline constexpr char CISFLOW[] = "CISFLOW";
inline constexpr char P0FLOW[] = "P0FLOW";
inline constexpr char PT0FLOW[] = "PT0FLOW";
inline constexpr char CIONFLOW[] = "CIONFLOW";
}  // namespace key

// --- operands -----------------------------------------------------------------------------

// Members of the stream: a scalar, an element by segment, by site, by
// (segment, site), by component.
template <auto M>
Expr Var(const Walk& w, const Place&) {
  return w.s.*M;
}
template <auto M>
Expr PerSeg(const Walk& w, const Place& p) {
  return expr::At(w.s.*M, p.s);
}
template <auto M>
Expr PerSite(const Walk& w, const Place& p) {
  return expr::At(w.s.*M, p.k);
}
template <auto M>
Expr PerSegSite(const Walk& w, const Place& p) {
  return expr::At(w.s.*M, p.s, p.k);
}
template <auto M>
Expr PerComp(const Walk& w, const Place& p) {
  return expr::At(w.s.*M, p.c);
}

// POLSCALES(A).
template <const char* A>
Expr Scale(const Walk& w, const Place&) {
  return expr::At(w.s.POLSCALES, A);
}

// The inlet's attributes by literal key: POLSCALAR(A), POLSEG(s, A),
// POLSITE(k, A), POLSITESEG(s, k, A), CATSCALAR(A), CATSITE(k, A); its
// composition and flow.
template <const char* A>
Expr InScalar(const Walk& w, const Place&) {
  return expr::At(w.s.IN_F.POLSCALAR, A);
}
template <const char* A>
Expr InSeg(const Walk& w, const Place& p) {
  return expr::At(w.s.IN_F.POLSEG, p.s, A);
}
template <const char* A>
Expr InSite(const Walk& w, const Place& p) {
  return expr::At(w.s.IN_F.POLSITE, p.k, A);
}
template <const char* A>
Expr InSiteSeg(const Walk& w, const Place& p) {
  return expr::At(w.s.IN_F.POLSITESEG, p.s, p.k, A);
}
template <const char* A>
Expr InCat(const Walk& w, const Place&) {
  return expr::At(w.s.IN_F.CATSCALAR, A);
}
template <const char* A>
Expr InCatSite(const Walk& w, const Place& p) {
  return expr::At(w.s.IN_F.CATSITE, p.k, A);
}
Expr InZ(const Walk& w, const Place& p);
Expr InF(const Walk& w, const Place& p);

// Sums as one list, missing terms left out: over SEGMENTS (the segment of
// the place rebound), over SITES, over both (segments outer, sites inner).
Expr SumOverSegments(const Walk& w, const Place& p, Operand term);
Expr SumOverSites(const Walk& w, const Place& p, Operand term);
Expr SumOverSegmentsAndSites(const Walk& w, const Place& p, Operand term);
template <Operand T>
Expr SumSeg(const Walk& w, const Place& p) {
  return SumOverSegments(w, p, T);
}
template <Operand T>
Expr SumSite(const Walk& w, const Place& p) {
  return SumOverSites(w, p, T);
}
template <Operand T>
Expr SumSegSite(const Walk& w, const Place& p) {
  return SumOverSegmentsAndSites(w, p, T);
}

// --- the forms --------------------------------------------------------------------------

// Operands x0, x1, ... in row order; K the row's constant; EPS the
// stream's parameter, placed by the form.
// clang-format off
enum class Form : unsigned char {
  // The pass-through forms and F1, F2.
  kSiteRelation,         // x0 = (x1 * MAX_SITES) / x2                       F1
  kFixedFactor,          // x0 = K * x1                                      187-189
  kProduct3,             // x0 = (x1 * x2) * x3                              F2, 217
  kScaledLink,           // (x0 / x1) / (x2 + EPS) = x3                      195-198
  // The open inlet's forms and their site variant.
  kProductOfPairs,       // x0 (or K) = (x1 * x2) * (x3 * x4)                216, 235, 252
  kScaledComposite,      // (0.001 * x0) / x1 = x2                           218, 219
  kDegreeOfMoment,       // 0.001 * x0 = 0.001 * ((x1 * x2) * x3)            220
  kQuotientIs,           // x0 / x1 = x2                                     221
  kZero,                 // x0 = 0                                           222, 242
  kThirdMoment,          // ((x0 * x1) * x2) / x3 = x4                       223, 243
  kBranchFrequency,      // x0 / (1000.0 * (x1 * (x2 + EPS))) = x3           224, 225
  kQuotient,             // x0 = x1 / x2                                     226, 231, E
  kHeadToHead,           // x0 = (0.001 * (x1 * (x2 - x3))) / x4             227
  kIsomerOfComposite,    // x0 = (0.001 * (x1 * x2)) / x3                    228-230
  kLiveFlow,             // x0 = ((x1 * x2) * ((x3 * x4) * x5)) / x6         232, 234
  kLiveEndFlow,          // x0 = ((x1 * x2) * (x3 * x4)) / x5                233
  kSiteSum,              // x0 = [K *] (x1 * x2)                             236, 237, 240
  kSiteSegmentFraction,  // x0 * x1 = (x2 * x3) * x4                         238
  kSiteDegree,           // 0.001 * (x0 * x1) = 0.001 * ((x2 * x3) * x4)     241
  kSiteBranch,           // (x0 * x1) / ([K *] (x2 * (x3 + EPS))) = x4       244-246
  kFactorPairs,          // x0 = K * ((x1 * x2) * (x3 * x4))                 250, 253
  kFactorTriple,         // x0 = K * ((x1 * x2) * x3)                        251, 254
  // Forms A to G and the inlet's own attributes.
  kA,                    // 0.001 * x0 = (((0.001 * x1) / (EPS + x2)) * x3) / x4
                         //                                                  A, F8, 356, 362
  kB,                    // x0 = (((1000.0 * x1) / (EPS + x2)) * x3) / x4    B, 366, 369
  kC,                    // x0 = ((x1 / (EPS + x2)) * x3) / x4               C, 372
  kD,                    // x0 = x1 / (EPS + x2)                             D, F9
  kWeightedMean,         // x0 = SIGMA over s of (x1 * x2)                   F, F5, family 5
  kSum,                  // x0 = x1, x1 a sum                                G, F4, families 3, 4
  kHeadToHeadInlet,      // x0 = (x1 * ((x2 * x3) - (x4 * x5))) / x6         277
  kIsomerFlow,           // x0 = ((x1 * x2) * x3) / x4                       278-280
  kVinylBalance,         // K + (x0 + ((x1 + x2) + ((x3 / (EPS + x4)) / x5)))
                         //                                                  281
  // Forms H, J and L.
  kH,                    // 0.001 * x0 = (K * x1) / (EPS + x2)               296, 301
  kJ,                    // x0 = (K * x1) / (EPS + x2)                       297, 302
  kL,                    // 0.001 * x0 = x1 / (EPS + x2)                     300, 305
  // Forms F3 to F9, the families and the ratio equations.
  kAttributeFlow,        // (x0 / (x1 + EPS)) / x2 = x3                      F3, family 1
  kAverageWeight,        // (0.001 * x0) / (x1 + EPS) = 0.001 * x2           F6, family 7
  kPolydispersity,       // 0.001 * (x0 * x1) = 0.001 * x2                   F7, family 6
  kFixedFactorFlow,      // (K * x0) / (x1 + EPS) = x2                       family 2
  kForms
};
// clang-format on

// Whether a form takes the row's constant: never, always, or when the row
// gives one.
enum class Takes : unsigned char { kNone, kConstant, kOptional };

struct FormShape {
  Form form;
  int operands;
  Takes constant;
};

// clang-format off
inline constexpr FormShape kFormShapes[] = {
  {Form::kSiteRelation,         3, Takes::kNone},
  {Form::kFixedFactor,          2, Takes::kConstant},
  {Form::kProduct3,             4, Takes::kNone},
  {Form::kScaledLink,           4, Takes::kNone},
  {Form::kProductOfPairs,       5, Takes::kOptional},
  {Form::kScaledComposite,      3, Takes::kNone},
  {Form::kDegreeOfMoment,       4, Takes::kNone},
  {Form::kQuotientIs,           3, Takes::kNone},
  {Form::kZero,                 1, Takes::kNone},
  {Form::kThirdMoment,          5, Takes::kNone},
  {Form::kBranchFrequency,      4, Takes::kNone},
  {Form::kQuotient,             3, Takes::kNone},
  {Form::kHeadToHead,           5, Takes::kNone},
  {Form::kIsomerOfComposite,    4, Takes::kNone},
  {Form::kLiveFlow,             7, Takes::kNone},
  {Form::kLiveEndFlow,          6, Takes::kNone},
  {Form::kSiteSum,              3, Takes::kOptional},
  {Form::kSiteSegmentFraction,  5, Takes::kNone},
  {Form::kSiteDegree,           5, Takes::kNone},
  {Form::kSiteBranch,           5, Takes::kOptional},
  {Form::kFactorPairs,          5, Takes::kConstant},
  {Form::kFactorTriple,         4, Takes::kConstant},
  {Form::kA,                    5, Takes::kNone},
  {Form::kB,                    5, Takes::kNone},
  {Form::kC,                    5, Takes::kNone},
  {Form::kD,                    3, Takes::kNone},
  {Form::kWeightedMean,         3, Takes::kNone},
  {Form::kSum,                  2, Takes::kNone},
  {Form::kHeadToHeadInlet,      7, Takes::kNone},
  {Form::kIsomerFlow,           5, Takes::kNone},
  {Form::kVinylBalance,         6, Takes::kConstant},
  {Form::kH,                    3, Takes::kConstant},
  {Form::kJ,                    3, Takes::kConstant},
  {Form::kL,                    3, Takes::kNone},
  {Form::kAttributeFlow,        4, Takes::kNone},
  {Form::kAverageWeight,        3, Takes::kNone},
  {Form::kPolydispersity,       3, Takes::kNone},
  {Form::kFixedFactorFlow,      3, Takes::kConstant},
};
// clang-format on
static_assert(std::size(kFormShapes) == static_cast<std::size_t>(Form::kForms),
              "one shape per form");
constexpr bool ShapesInFormOrder() {
  for (std::size_t i = 0; i < std::size(kFormShapes); ++i)
    if (static_cast<std::size_t>(kFormShapes[i].form) != i) return false;
  return true;
}
static_assert(ShapesInFormOrder(), "each shape at its form's place");

// The constants of the forms and rows, stored as they are registered.
inline constexpr double kMilli = 0.001;
inline constexpr double kKilo = 1000.0;
inline constexpr double kMega = 1000000.0;
inline constexpr double kGiga = 1e9;
// 1 - 2^-53, the largest double below 1 (bits 3FEFFFFFFFFFFFFF): not 1.0.
inline constexpr double kK1 = 0x1.fffffffffffffp-1;
// One unit in the last place above the double nearest to 1e-6 (bits
// 3EB0C6F7A0B5ED8E): not 1e-6.
inline constexpr double kK2 = 0x1.0c6f7a0b5ed8ep-20;
inline constexpr double kMinusOne = -1.0;

// A row's constant: none, an integer or a real.
struct Constant {
  enum Kind : unsigned char { kNone, kInteger, kReal };
  Kind kind = kNone;
  double value = 0.0;
};
constexpr Constant Real(double v) { return {Constant::kReal, v}; }
constexpr Constant Integer(int v) { return {Constant::kInteger, static_cast<double>(v)}; }

// --- the rows ---------------------------------------------------------------------------

enum class Loop : unsigned char {
  kOnce,
  kSegments,       // s in SEGMENTS
  kSegmentsMet,    // s in SEGMENTS intersected with itself (293, 294)
  kSites,          // k in SITES
  kSegmentsSites,  // s in SEGMENTS, then k in SITES
  kPolymer,        // c in POLYMER
  kCatalyst,       // c in CATALYST
};

// A loop the row shares with its neighbours of the same run.
enum class Run : unsigned char { kAlone, kEachSite, kEachSegment };

// The stream's own selection a test reads.
enum class Selection : unsigned char {
  kNone,
  kAtts,
  kSegAtts,
  kSiteAtts,
  kSiteSegAtts,
  kCatAtts,
  kCatSiteAtts,
};

struct Test {
  Selection set = Selection::kNone;
  const char* name = nullptr;
};

inline constexpr int kMostOperands = 7;
inline constexpr int kMostTests = 3;

struct Row {
  Form form = Form::kZero;
  Operand x[kMostOperands] = {};
  int operands = 0;            // the operands given
  bool constantFirst = false;  // the constant stands for the first
  Loop loop = Loop::kOnce;
  Run run = Run::kAlone;
  Test tests[kMostTests] = {};
  int tested = 0;          // the tests given
  bool otherwise = false;  // registered when its one test fails
  Constant k = {};

  constexpr Row Per(Loop l) const {
    Row r = *this;
    r.loop = l;
    return r;
  }
  constexpr Row In(Run each) const {
    Row r = *this;
    r.run = each;
    return r;
  }
  // The names must be in the set, the first outermost; after the tests
  // the row holds already.
  constexpr Row When(Selection set, const char* a) const {
    Row r = *this;
    if (r.tested < kMostTests) r.tests[r.tested++] = {set, a};
    return r;
  }
  constexpr Row When(Selection set, const char* a, const char* b) const {
    return When(set, a).When(set, b);
  }
  constexpr Row When(Selection set, const char* a, const char* b, const char* c) const {
    return When(set, a).When(set, b).When(set, c);
  }
  // Registered when the name is not in the set.
  constexpr Row Unless(Selection set, const char* a) const {
    Row r = When(set, a);
    r.otherwise = true;
    return r;
  }
  constexpr Row With(Constant constant) const {
    Row r = *this;
    r.k = constant;
    return r;
  }
};

// Where the row's constant stands in place of the first operand (216).
struct TheConstant {};
inline constexpr TheConstant kTheConstant{};

// A row of form f with its operands in order.
template <class X0, class... X>
constexpr Row Eqn(Form f, X0 x0, X... xs) {
  static_assert(sizeof...(X) < kMostOperands, "at most seven operands");
  Row r;
  r.form = f;
  r.operands = 1 + static_cast<int>(sizeof...(X));
  if constexpr (std::is_same_v<X0, TheConstant>)
    r.constantFirst = true;
  else
    r.x[0] = x0;
  const Operand rest[] = {Operand(xs)..., Operand{}};
  for (int i = 0; i < static_cast<int>(sizeof...(X)); ++i) r.x[i + 1] = rest[i];
  return r;
}

// Whether every row fills its form: as many operands as the form takes
// (the first may be the constant where the form takes one optionally), a
// constant where it takes one and none where it takes none, an Otherwise
// row with one test.
constexpr bool WellFormed(const Row& r) {
  const FormShape& shape = kFormShapes[static_cast<int>(r.form)];
  if (r.operands != shape.operands) return false;
  const bool constant = r.k.kind != Constant::kNone;
  if (shape.constant == Takes::kNone && constant) return false;
  if (shape.constant == Takes::kConstant && !constant) return false;
  if (r.constantFirst && !(r.form == Form::kProductOfPairs && constant)) return false;
  if (r.form == Form::kProductOfPairs && constant && !r.constantFirst) return false;
  return !r.otherwise || r.tested == 1;
}
template <std::size_t N>
constexpr bool WellFormed(const Row (&rows)[N]) {
  for (const Row& r : rows)
    if (!WellFormed(r)) return false;
  return true;
}

// The expression of the row at the place, its constant and EPS put in by
// the form; missing when an operand outside a sum is.
Expr Build(const Walk& w, const Row& row, const Place& p);

// The statement of the row under its tests and loop, registered as
// "QZ_Eqn<number>" in group base + `group` (a run's rows are walked by
// Rows).
void Statement(const Walk& w, const Row& row, int number, int group, const Place& at = {});

// The first `count` rows in order, row i as "QZ_Eqn<first + i>" in group
// base + 82, the rows of a run sharing its loop. A table may stand at
// several stretches of the walk, whole or its first rows.
void Rows(const Walk& w, const Row* rows, int count, int first);
template <std::size_t N>
void Rows(const Walk& w, const Row (&rows)[N], int first) {
  Rows(w, rows, static_cast<int>(N), first);
}

// Group 82's statements are numbered from the one after the distribution
// points (176 to 178), 226 of them; group 83's follow.
inline constexpr int kFirstAttributeStatement = 179;
inline constexpr int kAttributeStatements = 226;
inline constexpr int kFirstCompositeStatement = kFirstAttributeStatement + kAttributeStatements;

// The rows of the open inlet that group 83 repeats for a connected inlet
// under an active sensor, in its order: the composites ZMOMC, SFLOWC and
// SMOMC from the inlet's attributes (SMOMC twice: from SMOM, else zero),
// without sites or with them.
struct RowList {
  const Row* const* rows;
  int count;
};
RowList OpenInletComposites(bool sites);

// --- the port arrays --------------------------------------------------------------------------

// An attribute array of the ports, by its index sets: POLSCALAR(ATTS),
// POLSEG(SEGMENTS, SEGATTS), POLSITE(SITES, SITEATTS), POLSITESEG(SEGMENTS,
// SITES, SITESEGATTS), CATSCALAR(CATATTS), CATSITE(SITES, CATSITEATTS),
// W(RSET).
enum class PortArray : unsigned char {
  kPolScalar,
  kPolSeg,
  kPolSite,
  kPolSiteSeg,
  kCatScalar,
  kCatSite,
  kW,
};

enum class PortForm : unsigned char {
  // OUT_P.X(...) = IN_F.X(...) over each index set of OUT_P intersected
  // with IN_F's, the outlet's order (179, 180, 199 to 205).
  kPassThrough,
  // IN_F.X(...) = 0 over the inlet's own sets (206 to 213).
  kInletZero,
  // IN_F.X(...) = 0 over the stream's sets, for each element whose ISMATCHED
  // is false (181, 182).
  kUnmatchedZero,
};

struct PortRow {
  PortArray array;
  PortForm form;
  bool distribution;  // only while the global DISTRIBUTION reads "On"
};

// The rows in order, row i as "QZ_Eqn<first + i>" in group base + 82.
void PortRows(const Walk& w, const PortRow* rows, int count, int first);
template <std::size_t N>
void PortRows(const Walk& w, const PortRow (&rows)[N], int first) {
  PortRows(w, rows, static_cast<int>(N), first);
}

// --- conditions -------------------------------------------------------------------------------

// The option reads `text` as the walk's view reads it, without regard to
// case.
bool Reads(const Walk& w, const QZ_STRINGPARAMETER& option, const char* text);
// SITES is empty: its value, as the view reads it, equals the empty set.
bool SitesEmpty(const Walk& w);
// The inlet is connected.
bool Connected(const Walk& w);
// The global DISTRIBUTION reads "On".
bool Distribution(const Walk& w);
// The name is in the stream's selection.
bool Holds(const Walk& w, Selection set, const char* name);

}  // namespace qz::streams::polymer
