// The forms of the polymer stream's attribute layer, its row and port-row
// walkers and its conditions (polymer_stream_attribute_forms.h).

#include "streams/polymer_stream_attribute_forms.h"

#include <iterator>

#include "base/helpers.h"
#include "frame/assignments.h"
#include "streams/material_stream_links.h"

namespace qz::streams::polymer {

using namespace expr;

// --- operands -----------------------------------------------------------------------------

Expr InZ(const Walk& w, const Place& p) { return At(w.s.IN_F.Z, p.c); }
Expr InF(const Walk& w, const Place&) { return w.s.IN_F.F; }

// Only `s` is rebound, in a copy of the place, so a term that also needs a site keeps the one of
// the enclosing loop. A per-(segment, site) term summed at k = 2 over segments A and B reads (A,
// 2) and (B, 2).
Expr SumOverSegments(const Walk& w, const Place& p, Operand term) {
  return SigmaPresent(w.eq.Read(w.s.SEGMENTS), [&](QZ_StringSetIter& s) {
    Place at = p;
    at.s = w.eq.Read(s);
    return term(w, at);
  });
}

// The mirror of SumOverSegments: the site is rebound and the segment of the enclosing loop stays,
// so a row looping over segments can sum its sites.
Expr SumOverSites(const Walk& w, const Place& p, Operand term) {
  return SigmaPresent(w.eq.Read(w.s.SITES), [&](QZ_IntegerSetIter& k) {
    Place at = p;
    at.k = k.v();
    return term(w, at);
  });
}

// One list is filled by hand because nesting the two single sums would give a sum of sums.
// Segments A, B and sites 1, 2 add the terms A1, A2, B1, B2 in that order; if A2 has no element,
// the list holds the other three.
Expr SumOverSegmentsAndSites(const Walk& w, const Place& p, Operand term) {
  ListBuilder list(OpSigma);
  const QZ_SetValue& segments = w.eq.Read(w.s.SEGMENTS);
  const QZ_SetValue& sites = w.eq.Read(w.s.SITES);
  for (QZ_StringSetIter s(segments); s.More(); s.Next()) {
    for (QZ_IntegerSetIter k(sites); k.More(); k.Next()) {
      Place at = p;
      at.s = w.eq.Read(s);
      at.k = k.v();
      const Expr t = term(w, at);
      if (!t.missing()) list.Add(t);
    }
  }
  return list.Done();
}

// --- the forms ----------------------------------------------------------------------------

Expr Build(const Walk& w, const Row& r, const Place& p) {
  // Operands are evaluated only when a form asks for them. An index beyond those the row gives
  // would call a null function pointer, so each case must use no more operands than kFormShapes
  // lists for it; WellFormed checks rows against that table, not against this switch.
  auto x = [&](int i) { return r.x[i](w, p); };
  const Expr eps(w.s.EPS);
  // The constant is stored as a double whatever its kind, so an integer one is cast back here:
  // Integer(2) is held as 2.0 and enters the expression as int 2. A row without a constant yields
  // a real 0.0, which a case may use only after testing `constant` or `constantFirst`.
  const Expr k =
      r.k.kind == Constant::kInteger ? Expr(static_cast<int>(r.k.value)) : Expr(r.k.value);
  const bool constant = r.k.kind != Constant::kNone;
  // The parentheses and operand order are part of the result, not style, since they fix the tokens
  // that are registered. (x1 * x2) * x3 gives 21 21 x1 x2 x3, while x1 * (x2 * x3) would give 21
  // x1 21 x2 x3. For the same reason `x + eps` and `eps + x` are not interchangeable between
  // cases.
  switch (r.form) {
    case Form::kSiteRelation:
      return Equals(x(0), (x(1) * w.s.MAX_SITES) / x(2));
    case Form::kFixedFactor:
      return Equals(x(0), k * x(1));
    case Form::kProduct3:
      return Equals(x(0), (x(1) * x(2)) * x(3));
    case Form::kScaledLink:
      return Equals((x(0) / x(1)) / (x(2) + eps), x(3));
    case Form::kProductOfPairs:
      // With constantFirst the slot x[0] is null; the conditional operator evaluates just the
      // chosen side, so x(0) is not called then.
      return Equals(r.constantFirst ? k : x(0), (x(1) * x(2)) * (x(3) * x(4)));
    case Form::kScaledComposite:
      return Equals((kMilli * x(0)) / x(1), x(2));
    case Form::kDegreeOfMoment:
      return Equals(kMilli * x(0), kMilli * ((x(1) * x(2)) * x(3)));
    case Form::kQuotientIs:
      return Equals(x(0) / x(1), x(2));
    case Form::kZero:
      return EqualsZero(x(0));
    case Form::kThirdMoment:
      return Equals(((x(0) * x(1)) * x(2)) / x(3), x(4));
    case Form::kBranchFrequency:
      return Equals(x(0) / (kKilo * (x(1) * (x(2) + eps))), x(3));
    case Form::kQuotient:
      return Equals(x(0), x(1) / x(2));
    case Form::kHeadToHead:
      return Equals(x(0), (kMilli * (x(1) * (x(2) - x(3)))) / x(4));
    case Form::kIsomerOfComposite:
      return Equals(x(0), (kMilli * (x(1) * x(2))) / x(3));
    case Form::kLiveFlow:
      return Equals(x(0), ((x(1) * x(2)) * ((x(3) * x(4)) * x(5))) / x(6));
    case Form::kLiveEndFlow:
      return Equals(x(0), ((x(1) * x(2)) * (x(3) * x(4))) / x(5));
    case Form::kSiteSum:
      // Without a constant the factor is left out altogether; multiplying by the default k would
      // put a 0.0 into the product.
      return Equals(x(0), constant ? k * (x(1) * x(2)) : x(1) * x(2));
    case Form::kSiteSegmentFraction:
      return Equals(x(0) * x(1), (x(2) * x(3)) * x(4));
    case Form::kSiteDegree:
      return Equals(kMilli * (x(0) * x(1)), kMilli * ((x(2) * x(3)) * x(4)));
    case Form::kSiteBranch: {
      const Expr scaled = x(2) * (x(3) + eps);
      return Equals((x(0) * x(1)) / (constant ? k * scaled : scaled), x(4));
    }
    case Form::kFactorPairs:
      return Equals(x(0), k * ((x(1) * x(2)) * (x(3) * x(4))));
    case Form::kFactorTriple:
      return Equals(x(0), k * ((x(1) * x(2)) * x(3)));
    case Form::kA:
      return Equals(kMilli * x(0), (((kMilli * x(1)) / (eps + x(2))) * x(3)) / x(4));
    case Form::kB:
      return Equals(x(0), (((kKilo * x(1)) / (eps + x(2))) * x(3)) / x(4));
    case Form::kC:
      return Equals(x(0), ((x(1) / (eps + x(2))) * x(3)) / x(4));
    case Form::kD:
      return Equals(x(0), x(1) / (eps + x(2)));
    case Form::kWeightedMean: {
      // Its own sum: the product of the two operands at each segment.
      const Expr sum = SigmaPresent(w.eq.Read(w.s.SEGMENTS), [&](QZ_StringSetIter& s) {
        Place at = p;
        at.s = w.eq.Read(s);
        // The row's operands are called directly because the lambda `x` is bound to `p`, whose
        // segment does not change during the sum.
        return r.x[1](w, at) * r.x[2](w, at);
      });
      return Equals(x(0), sum);
    }
    case Form::kSum:
      return Equals(x(0), x(1));
    case Form::kHeadToHeadInlet:
      return Equals(x(0), (x(1) * ((x(2) * x(3)) - (x(4) * x(5)))) / x(6));
    case Form::kIsomerFlow:
      return Equals(x(0), ((x(1) * x(2)) * x(3)) / x(4));
    case Form::kVinylBalance:
      // Returned as a bare expression, with neither Equals nor EqualsZero around it, unlike the
      // other cases.
      return k + (x(0) + ((x(1) + x(2)) + ((x(3) / (eps + x(4))) / x(5))));
    case Form::kH:
      return Equals(kMilli * x(0), (k * x(1)) / (eps + x(2)));
    case Form::kJ:
      return Equals(x(0), (k * x(1)) / (eps + x(2)));
    case Form::kL:
      return Equals(kMilli * x(0), x(1) / (eps + x(2)));
    case Form::kAttributeFlow:
      return Equals((x(0) / (x(1) + eps)) / x(2), x(3));
    case Form::kAverageWeight:
      return Equals((kMilli * x(0)) / (x(1) + eps), kMilli * x(2));
    case Form::kPolydispersity:
      return Equals(kMilli * (x(0) * x(1)), kMilli * x(2));
    case Form::kFixedFactorFlow:
      return Equals((k * x(0)) / (x(1) + eps), x(2));
    // kForms is the count of the forms and no form itself; a row carrying it yields a missing
    // expression.
    case Form::kForms:
      break;
  }
  return Expr::Missing();
}

// --- rows -------------------------------------------------------------------------------------

namespace {

bool TestsHold(const Walk& w, const Row& r) {
  // Reads the first test without looking at `tested`. WellFormed asks for exactly one test here:
  // with none, the default Selection::kNone holds and the row would never register.
  if (r.otherwise) return !Holds(w, r.tests[0].set, r.tests[0].name);
  // Stops at the first name not found, so later sets are not read. A row without tests passes.
  for (int i = 0; i < r.tested; ++i)
    if (!Holds(w, r.tests[i].set, r.tests[i].name)) return false;
  return true;
}

template <class F>
void EachSegment(const Walk& w, const YWValue& segments, Place p, F&& f) {
  // `p` is this function's own copy and is reused from pass to pass; the fields other than `s`
  // keep what the caller bound, which is what lets these walkers nest.
  for (QZ_StringSetIter s(segments); s.More(); s.Next()) {
    p.s = w.eq.Read(s);
    f(p);
  }
}

template <class F>
void EachSite(const Walk& w, Place p, F&& f) {
  for (QZ_IntegerSetIter k(w.eq.Read(w.s.SITES)); k.More(); k.Next()) {
    p.k = k.v();
    f(p);
  }
}

template <class F>
void EachComponent(const Walk& w, const QZ_Set& set, Place p, F&& f) {
  for (QZ_StringSetIter c(w.eq.Read(set)); c.More(); c.Next()) {
    p.c = w.eq.Read(c);
    f(p);
  }
}

}  // namespace

void Statement(const Walk& w, const Row& row, int number, int group, const Place& at) {
  // The tests do not depend on the place, so they are decided once per call, before any loop set
  // is read.
  if (!TestsHold(w, row)) return;
  // Each instance of the row gets the same number and group; only the place differs. A missing
  // result is handed on like any other, with no check here.
  auto put = [&](const Place& p) { w.eq.Equation(number, group, Build(w, row, p)); };
  switch (row.loop) {
    case Loop::kOnce:
      put(at);
      break;
    case Loop::kSegments:
      EachSegment(w, w.eq.Read(w.s.SEGMENTS), at, put);
      break;
    case Loop::kSegmentsMet: {
      const QZ_SetValue& segments = w.eq.Read(w.s.SEGMENTS);
      const QZ_StrSetValue met = Meet(segments, segments);
      EachSegment(w, met, at, put);
      break;
    }
    case Loop::kSites:
      EachSite(w, at, put);
      break;
    case Loop::kSegmentsSites:
      // The inner walk starts from the place holding the current segment, so for segments A, B and
      // sites 1, 2 the instances come as A1, A2, B1, B2.
      EachSegment(w, w.eq.Read(w.s.SEGMENTS), at, [&](const Place& p) { EachSite(w, p, put); });
      break;
    case Loop::kPolymer:
      EachComponent(w, w.s.POLYMER, at, put);
      break;
    case Loop::kCatalyst:
      EachComponent(w, w.s.CATALYST, at, put);
      break;
  }
}

void Rows(const Walk& w, const Row* rows, int count, int first) {
  constexpr int kGroup = 82;
  for (int i = 0; i < count;) {
    const Run run = rows[i].run;
    int end = i + 1;
    // Gathers the neighbouring rows of the same run into [i, end). Two separate runs of the same
    // kind placed side by side would merge into one, whereas kAlone rows are taken singly.
    if (run != Run::kAlone)
      while (end < count && rows[end].run == run) ++end;
    auto each = [&](const Place& p) {
      // Rows vary fastest, loop elements slowest. With first = 215 and rows 1 to 3 marked
      // kEachSite, site 1 registers 216, 217, 218, then site 2 does the same. The number follows
      // the place in the table, so a row whose tests fail leaves a gap and shifts nothing.
      for (int j = i; j < end; ++j) Statement(w, rows[j], first + j, kGroup, p);
    };
    switch (run) {
      case Run::kAlone:
        each(Place{});
        break;
      case Run::kEachSite:
        EachSite(w, Place{}, each);
        break;
      case Run::kEachSegment:
        EachSegment(w, w.eq.Read(w.s.SEGMENTS), Place{}, each);
        break;
    }
    i = end;
  }
}

// --- port rows ----------------------------------------------------------------------------------

namespace {

// An index set of an attribute array.
enum class Dim : unsigned char {
  kSegments,
  kSites,
  kRset,
  kAtts,
  kSegAtts,
  kSiteAtts,
  kSiteSegAtts,
  kCatAtts,
  kCatSiteAtts,
};

// `count` must bound any walk over `at`: slots not given are zero-initialised and so read as
// Dim::kSegments, a valid-looking index.
struct Dims {
  Dim at[3];
  int count;
};

// The order listed is the nesting order of EachIndex, and thereby the order of registration.
// ElementOf picks its indices from the named fields of Place, so reordering here would not change
// which elements are reached.
Dims DimsOf(PortArray a) {
  switch (a) {
    case PortArray::kPolScalar:
      return {{Dim::kAtts}, 1};
    case PortArray::kPolSeg:
      return {{Dim::kSegments, Dim::kSegAtts}, 2};
    case PortArray::kPolSite:
      return {{Dim::kSites, Dim::kSiteAtts}, 2};
    case PortArray::kPolSiteSeg:
      return {{Dim::kSegments, Dim::kSites, Dim::kSiteSegAtts}, 3};
    case PortArray::kCatScalar:
      return {{Dim::kCatAtts}, 1};
    case PortArray::kCatSite:
      return {{Dim::kSites, Dim::kCatSiteAtts}, 2};
    case PortArray::kW:
      break;
  }
  return {{Dim::kRset}, 1};
}

// The set of that name of the stream or of a port, which share the names.
template <class H>
const QZ_Set& SetOf(H& holder, Dim d) {
  switch (d) {
    case Dim::kSegments:
      return holder.SEGMENTS;
    case Dim::kSites:
      return holder.SITES;
    case Dim::kRset:
      return holder.RSET;
    case Dim::kAtts:
      return holder.ATTS;
    case Dim::kSegAtts:
      return holder.SEGATTS;
    case Dim::kSiteAtts:
      return holder.SITEATTS;
    case Dim::kSiteSegAtts:
      return holder.SITESEGATTS;
    case Dim::kCatAtts:
      return holder.CATATTS;
    case Dim::kCatSiteAtts:
      break;
  }
  return holder.CATSITEATTS;
}

// The loop set of an index: the outlet's set intersected with the inlet's
// (a copy of the outlet's, in its order), or the inlet's or the stream's
// own.
QZ_SetValue LoopSet(const Walk& w, PortForm form, Dim d) {
  switch (form) {
    case PortForm::kPassThrough: {
      // A copy, so that the intersection does not alter the outlet's own set. Outlet {B, A, C} and
      // inlet {A, B} leave B, A; C, being on one side only, gets no equation.
      QZ_SetValue both(w.eq.Read(SetOf(w.s.OUT_P, d)));
      both *= w.eq.Read(SetOf(w.s.IN_F, d));
      return both;
    }
    case PortForm::kInletZero:
      return w.eq.Read(SetOf(w.s.IN_F, d));
    case PortForm::kUnmatchedZero:
      break;
  }
  // These are the stream's sets, not the inlet's, so an index reached here may have no element in
  // the inlet; PortRows checks for null before reading the flag.
  return w.eq.Read(SetOf(w.s, d));
}

template <class P>
QZ_Variable* ElementOf(P& port, PortArray a, const Place& p) {
  switch (a) {
    case PortArray::kPolScalar:
      return port.POLSCALAR.FindElement(p.a);
    case PortArray::kPolSeg:
      return port.POLSEG.FindElement(p.s, p.a);
    case PortArray::kPolSite:
      return port.POLSITE.FindElement(p.k, p.a);
    case PortArray::kPolSiteSeg:
      return port.POLSITESEG.FindElement(p.s, p.k, p.a);
    case PortArray::kCatScalar:
      return port.CATSCALAR.FindElement(p.a);
    case PortArray::kCatSite:
      return port.CATSITE.FindElement(p.k, p.a);
    case PortArray::kW:
      break;
  }
  // W is indexed by RSET, whose element EachIndex leaves in `k`, the field otherwise used for a
  // site.
  return port.W.FindElement(p.k);
}

// For each combination of the array's indices, the first index outermost;
// each loop's set built as its loop starts.
template <class F>
void EachIndex(const Walk& w, const PortRow& row, const Dims& dims, int level, Place p, F&& f) {
  // All indices are bound, so the element is reached. For kPolSiteSeg level 0 binds `s`, level 1
  // `k`, level 2 `a`, and level 3 calls `f`. The second bound keeps `at` from being read past its
  // end.
  if (level >= dims.count || level >= static_cast<int>(std::size(dims.at))) {
    f(p);
    return;
  }
  const Dim d = dims.at[level];
  // Built anew at each entry to the level: with 2 segments and 3 sites in kPolSiteSeg, the site
  // set is built twice and the attribute set 6 times.
  const QZ_SetValue set = LoopSet(w, row.form, d);
  // SITES and RSET are the integer sets and share `k`, which works because no array in DimsOf has
  // both. The remaining sets hold strings.
  if (d == Dim::kSites || d == Dim::kRset) {
    for (QZ_IntegerSetIter i(set); i.More(); i.Next()) {
      p.k = i.v();
      EachIndex(w, row, dims, level + 1, p, f);
    }
    return;
  }
  for (QZ_StringSetIter i(set); i.More(); i.Next()) {
    (d == Dim::kSegments ? p.s : p.a) = w.eq.Read(i);
    EachIndex(w, row, dims, level + 1, p, f);
  }
}

}  // namespace

void PortRows(const Walk& w, const PortRow* rows, int count, int first) {
  constexpr int kGroup = 82;
  for (int i = 0; i < count; ++i) {
    const PortRow* row = rows + i;
    // Taken from the row's place before the distribution check, so a skipped row still uses up its
    // number: with first = 206, row 3 is 209 whether or not row 2 was skipped.
    const int number = first + i;
    if (row->distribution && !Distribution(w)) continue;
    EachIndex(w, *row, DimsOf(row->array), 0, Place{}, [&](const Place& p) {
      // May be null. The first two forms pass the pointer through Of, while kUnmatchedZero
      // dereferences it and so needs its own check.
      QZ_Variable* in = ElementOf(w.s.IN_F, row->array, p);
      switch (row->form) {
        case PortForm::kPassThrough:
          w.eq.Equation(number, kGroup, Equals(Of(ElementOf(w.s.OUT_P, row->array, p)), Of(in)));
          break;
        case PortForm::kInletZero:
          w.eq.Equation(number, kGroup, EqualsZero(Of(in)));
          break;
        case PortForm::kUnmatchedZero:
          // A missing element has no flag to read: no instance.
          if (in != nullptr && IsFalse(w.eq.Read(in->ISMATCHED())))
            w.eq.Equation(number, kGroup, EqualsZero(*in));
          break;
      }
    });
  }
}

// --- conditions -------------------------------------------------------------------------------

bool Reads(const Walk& w, const QZ_STRINGPARAMETER& option, const char* text) {
  return SameText(text, w.eq.Read(option));
}

bool SitesEmpty(const Walk& w) { return w.eq.Read(w.s.SITES) == QZ_SetValue(); }

// Tests for "not false" rather than "true": whatever IsFalse does not accept counts as connected.
bool Connected(const Walk& w) { return !IsFalse(w.eq.Read(w.s.IN_F.IsConnected)); }

bool Distribution(const Walk& w) { return Reads(w, *w.s.m_globals.DISTRIBUTION, "On"); }

bool Holds(const Walk& w, Selection set, const char* name) {
  const QZ_Set* selection = nullptr;
  switch (set) {
    case Selection::kAtts:
      selection = &w.s.ATTS;
      break;
    case Selection::kSegAtts:
      selection = &w.s.SEGATTS;
      break;
    case Selection::kSiteAtts:
      selection = &w.s.SITEATTS;
      break;
    case Selection::kSiteSegAtts:
      selection = &w.s.SITESEGATTS;
      break;
    case Selection::kCatAtts:
      selection = &w.s.CATATTS;
      break;
    case Selection::kCatSiteAtts:
      selection = &w.s.CATSITEATTS;
      break;
    // Answers before `selection` is used, as it is still null here; each other selection sets it.
    // A new enumerator needs its own case, or the read below would dereference null.
    case Selection::kNone:
      return true;
  }
  return SetContainsName(name, w.eq.Read(*selection)) != 0;
}

}  // namespace qz::streams::polymer
