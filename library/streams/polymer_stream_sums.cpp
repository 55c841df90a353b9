// The polymer stream's summation members (polymer_stream_sums.def): one
// evaluator reads a row and sums its term over its set at the current
// values. Every member is that evaluator given its row and its iterators.
//
// A sum starts from 0.0 and adds each term in the order the iterators give
// the elements (in a double sum every site of the first segment, then of
// the next). The sets are the stream's current ones, read at every call,
// as are the values (v()). An element the term reads that does not exist
// (an index without its element, an assay or blend that is not there)
// makes the result a quiet NaN: the sum is not known, and 0.0 would pass
// for one. A quotient follows IEEE arithmetic.

#include <limits>

#include "streams/stream_types.h"

namespace qz::streams::sums {
namespace {

using Stream = QZ_POLYMERSTREAM;

enum class Arguments { kNone, kI, kS, kIS };
enum class Over {
  kComponents,
  kInletComponents,
  kSegments,
  kSites,
  kFeedIndex,
  kFeedIndex1,
  kAssayNames,
  kBlendNames,
  kFeedIndexComponents,
  kComponentsInlet,
  kArgumentInFeedIndex,
  kSegmentsSites,
};
enum class Term { kOne, kProduct, kQuotient };

// The indices a term's element is found with, as the table writes them:
// c, f, a, b and s the summed element, j the site, x the argument's current
// element, K the row's attribute name.
enum Index { c, f, a, b, s, j, x, K };

// Where a term stands: the summed element (the segment in a double sum),
// the site, the argument's element and the row's name.
struct Place {
  const char* element = "";
  int site = 0;
  const char* argumentText = "";
  int argumentInteger = 0;
  const char* key = nullptr;
};

// The argument's element as the array's index wants it.
struct Argument {
  const Place& place;
  operator const char*() const { return place.argumentText; }  // NOLINT
  operator int() const { return place.argumentInteger; }       // NOLINT
};

template <Index I>
auto IndexOf(const Place& p) {
  if constexpr (I == j)
    return p.site;
  else if constexpr (I == x)
    return Argument{p};
  else if constexpr (I == K)
    return p.key;
  else
    return p.element;
}

// A term's element, or null when there is none.
using Find = const QZ_REALVARIABLE* (*)(Stream&, const Place&);

template <auto Array, Index... I>
const QZ_REALVARIABLE* OnStream(Stream& stream, const Place& p) {
  return (stream.*Array).FindElement(IndexOf<I>(p)...);
}
template <auto Array, Index... I>
const QZ_REALVARIABLE* OnInlet(Stream& stream, const Place& p) {
  return (stream.IN_F.*Array).FindElement(IndexOf<I>(p)...);
}
// Of the sub-model the summed element names in Holder.
template <auto Holder, auto Array, Index... I>
const QZ_REALVARIABLE* OnSubModel(Stream& stream, const Place& p) {
  const auto* model = (stream.*Holder).FindElement(p.element);
  return model != nullptr ? (model->*Array).FindElement(IndexOf<I>(p)...) : nullptr;
}

struct Operand {
  Find find;
  bool present;  // false: no operand
  bool readsArgument;
  bool readsKey;
};

template <Find F, Index... I>
constexpr Operand OperandOf() {
  return {F, true, ((I == x) || ... || false), ((I == K) || ... || false)};
}

struct Row {
  Arguments arguments;
  Over over;
  Term term;
  Operand left;
  Operand right;
  const char* key;

  constexpr bool ReadsArgument() const {
    return over == Over::kArgumentInFeedIndex || left.readsArgument || right.readsArgument;
  }
};

// clang-format off
#define QZ_SUM_STREAM(ARRAY, ...) OperandOf<&OnStream<&Stream::ARRAY, __VA_ARGS__>, __VA_ARGS__>()
#define QZ_SUM_INLET(ARRAY, ...) \
  OperandOf<&OnInlet<&QZ_MATERIALPORTRP::ARRAY, __VA_ARGS__>, __VA_ARGS__>()
#define QZ_SUM_ASSAY(ARRAY, ...) \
  OperandOf<&OnSubModel<&Stream::ASSAYS, &QZ_ASSAY::ARRAY, __VA_ARGS__>, __VA_ARGS__>()
#define QZ_SUM_BLEND(ARRAY, ...) \
  OperandOf<&OnSubModel<&Stream::BLENDS, &QZ_BLEND::ARRAY, __VA_ARGS__>, __VA_ARGS__>()
#define QZ_SUM_NONE Operand{nullptr, false, false, false}
#define QZ_SUM_ARGUMENTS_NONE Arguments::kNone
#define QZ_SUM_ARGUMENTS_I Arguments::kI
#define QZ_SUM_ARGUMENTS_S Arguments::kS
#define QZ_SUM_ARGUMENTS_IS Arguments::kIS
#define QZ_SUM_OVER_COMPONENTS Over::kComponents
#define QZ_SUM_OVER_INLET_COMPONENTS Over::kInletComponents
#define QZ_SUM_OVER_SEGMENTS Over::kSegments
#define QZ_SUM_OVER_SITES Over::kSites
#define QZ_SUM_OVER_FEEDINDEX Over::kFeedIndex
#define QZ_SUM_OVER_FEEDINDEX1 Over::kFeedIndex1
#define QZ_SUM_OVER_ASSAYNAMES Over::kAssayNames
#define QZ_SUM_OVER_BLENDNAMES Over::kBlendNames
#define QZ_SUM_OVER_FEEDINDEX_COMPONENTS Over::kFeedIndexComponents
#define QZ_SUM_OVER_COMPONENTS_INLET Over::kComponentsInlet
#define QZ_SUM_OVER_X_FEEDINDEX Over::kArgumentInFeedIndex
#define QZ_SUM_OVER_SEGMENTS_SITES Over::kSegmentsSites
#define QZ_SUM_TERM_ONE Term::kOne
#define QZ_SUM_TERM_PRODUCT Term::kProduct
#define QZ_SUM_TERM_QUOTIENT Term::kQuotient
#define QZ_SUM_ROW(NUMBER, ARGUMENTS, OVER, TERM, LEFT, RIGHT, KEY) \
  {QZ_SUM_ARGUMENTS_##ARGUMENTS, QZ_SUM_OVER_##OVER, QZ_SUM_TERM_##TERM, QZ_SUM_##LEFT, QZ_SUM_##RIGHT, KEY},
#define QZ_SUM_ID(NUMBER, ...) kSigma##NUMBER,
// clang-format on

enum RowId { QZ_POLYMER_SUMS(QZ_SUM_ID) kRowCount };
constexpr Row kRows[] = {QZ_POLYMER_SUMS(QZ_SUM_ROW)};

// --- the table's counts ----------------------------------------------------------

template <class Test>
constexpr int CountRows(Test test) {
  int n = 0;
  for (const Row& row : kRows) n += test(row) ? 1 : 0;
  return n;
}
constexpr int ByArguments(Arguments kind) {
  return CountRows([kind](const Row& row) { return row.arguments == kind; });
}
constexpr int ByTerm(Term kind) {
  return CountRows([kind](const Row& row) { return row.term == kind; });
}
constexpr int ByOver(Over kind) {
  return CountRows([kind](const Row& row) { return row.over == kind; });
}
constexpr bool SameText(const char* p, const char* q) {
  while (*p != '\0' && *p == *q) ++p, ++q;
  return *p == *q;
}
// The attribute names the rows read, each counted once.
constexpr int DistinctKeys() {
  int n = 0;
  for (int i = 0; i < kRowCount; ++i) {
    if (kRows[i].key == nullptr) continue;
    bool first = true;
    for (int k = 0; k < i && first; ++k)
      first = kRows[k].key == nullptr || !SameText(kRows[k].key, kRows[i].key);
    n += first ? 1 : 0;
  }
  return n;
}
// A row reads a second operand exactly when its term needs one, and an
// attribute name exactly when it has one.
constexpr bool RowsWellFormed() {
  for (const Row& row : kRows) {
    if ((row.term == Term::kOne) == row.right.present) return false;
    if ((row.key != nullptr) != (row.left.readsKey || row.right.readsKey)) return false;
  }
  return true;
}

static_assert(kRowCount == 155);
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kRowCount);
static_assert(ByArguments(Arguments::kNone) == 54 && ByArguments(Arguments::kI) == 33 &&
              ByArguments(Arguments::kS) == 61 && ByArguments(Arguments::kIS) == 7);
static_assert(ByTerm(Term::kOne) == 123 && ByTerm(Term::kProduct) == 31 &&
              ByTerm(Term::kQuotient) == 1);
static_assert(ByOver(Over::kSegmentsSites) == 13);
static_assert(ByOver(Over::kArgumentInFeedIndex) == 9);
static_assert(CountRows([](const Row& row) { return row.ReadsArgument(); }) == 72);
static_assert(DistinctKeys() == 16);
static_assert(RowsWellFormed());

// --- the evaluator ---------------------------------------------------------------

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

// The term at p; false when an element it reads is missing.
bool TermAt(Stream& stream, const Row& row, const Place& p, double& term) {
  const QZ_REALVARIABLE* left = row.left.find(stream, p);
  if (left == nullptr) return false;
  term = left->v();
  if (row.term == Term::kOne) return true;
  const QZ_REALVARIABLE* right = row.right.find(stream, p);
  if (right == nullptr) return false;
  term = row.term == Term::kProduct ? term * right->v() : term / right->v();
  return true;
}

double Evaluate(Stream& stream, RowId id, const QZ_IntegerSetIter* integer,
                const QZ_StringSetIter* text) {
  const Row& row = kRows[id];
  Place p;
  p.key = row.key;
  if (row.ReadsArgument()) {
    if (row.arguments == Arguments::kS)
      p.argumentText = text->v();
    else
      p.argumentInteger = integer->v();
  }
  // The summed set; the intersections are built here.
  QZ_StrSetValue built;
  const YWValue* set = nullptr;
  switch (row.over) {
    case Over::kComponents:
      set = &stream.ComponentList.v();
      break;
    case Over::kInletComponents:
      set = &stream.IN_F.ComponentList.v();
      break;
    case Over::kSegments:
    case Over::kSegmentsSites:
      set = &stream.SEGMENTS.v();
      break;
    case Over::kSites:
      set = &stream.SITES.v();
      break;
    case Over::kFeedIndex:
      set = &stream.FEEDINDEX.v();
      break;
    case Over::kFeedIndex1:
      set = &stream.FEEDINDEX1.v();
      break;
    case Over::kAssayNames:
      set = &stream.ASSAYNAMES.v();
      break;
    case Over::kBlendNames:
      set = &stream.BLENDNAMES.v();
      break;
    case Over::kFeedIndexComponents:
      built += stream.FEEDINDEX.v();
      built *= stream.ComponentList.v();
      set = &built;
      break;
    case Over::kComponentsInlet:
      built += stream.ComponentList.v();
      built *= stream.IN_F.ComponentList.v();
      set = &built;
      break;
    case Over::kArgumentInFeedIndex:
      built.Add(p.argumentText);
      built *= stream.FEEDINDEX.v();
      set = &built;
      break;
  }
  double sum = 0.0;
  double term = 0.0;
  if (row.over == Over::kSites) {
    for (QZ_IntegerSetIter site(*set); site.More(); site.Next()) {
      p.site = site.v();
      if (!TermAt(stream, row, p, term)) return kUnknown;
      sum = term + sum;
    }
    return sum;
  }
  for (QZ_StringSetIter element(*set); element.More(); element.Next()) {
    p.element = element.v();
    if (row.over != Over::kSegmentsSites) {
      if (!TermAt(stream, row, p, term)) return kUnknown;
      sum = term + sum;
      continue;
    }
    for (QZ_IntegerSetIter site(stream.SITES.v()); site.More(); site.Next()) {
      p.site = site.v();
      if (!TermAt(stream, row, p, term)) return kUnknown;
      sum = term + sum;
    }
  }
  return sum;
}

}  // namespace
}  // namespace qz::streams::sums

// --- the members -------------------------------------------------------------------

// The iterators a member takes; a second one is never read.
#define QZ_SUM_PARAMETERS_NONE
#define QZ_SUM_PARAMETERS_I QZ_IntegerSetIter& x
#define QZ_SUM_PARAMETERS_S QZ_StringSetIter& x
#define QZ_SUM_PARAMETERS_IS QZ_IntegerSetIter &x, QZ_StringSetIter &
#define QZ_SUM_CALL_NONE nullptr, nullptr
#define QZ_SUM_CALL_I &x, nullptr
#define QZ_SUM_CALL_S nullptr, &x
#define QZ_SUM_CALL_IS &x, nullptr
#define QZ_SUM_DEFINE(NUMBER, ARGUMENTS, ...)                                    \
  double QZ_POLYMERSTREAM::Sigma##NUMBER(QZ_SUM_PARAMETERS_##ARGUMENTS) {        \
    return qz::streams::sums::Evaluate(*this, qz::streams::sums::kSigma##NUMBER, \
                                       QZ_SUM_CALL_##ARGUMENTS);                 \
  }
QZ_POLYMER_SUMS(QZ_SUM_DEFINE)
