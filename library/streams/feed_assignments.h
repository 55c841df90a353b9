// The assignment steps the material and the polymer stream share, each a
// template over the stream type with the stream's own numbers as data:
// start fractions by the stream's component count, the specified total
// flow of the flow basis, the feed's T, P and vapour-fraction
// specifications, and its fixed composition. Internal to the streams
// family; each stream keeps its tables (material_stream.cpp,
// polymer_stream_assignments.cpp):
//
//   const qz::streams::TotalFlow<Stream> kTotalFlows[] = {
//     {"Mole", &qz::streams::Scalar<&Stream::FR>, 107, 111}, ...};
//   qz::streams::SpecifyTotalFlow(s, run, kTotalFlows);
//
// The stream members the steps read by name: IN_F (its IsConnected),
// PDRIVEN, TOTFLOWSPEC, FLOWBASIS, COMPBASIS, PASSTHROUGH, FEEDSPEC, T, P,
// VFR, VFMR, FEEDINDEX, ComponentList, VLSTDC.
#pragma once

#include <cstddef>

#include "base/helpers.h"
#include "frame/assignments.h"
#include "zebexp/values.h"
#include "zebexp/vars.h"

namespace qz::streams {

// The class a pointer to member belongs to.
template <class Pointer>
struct MemberOwner;
template <class Owner, class Member>
struct MemberOwner<Member Owner::*> {
  using Type = Owner;
};
template <auto Member>
using OwnerOf = typename MemberOwner<decltype(Member)>::Type;

// A scalar variable of a stream, and an element of one of its arrays over a
// component (null when the array has none for it), as table entries:
// &Scalar<&Stream::FR>, &ByComponent<&Stream::FCR>.
template <auto Member>
QZ_Variable& Scalar(OwnerOf<Member>& s) {
  return s.*Member;
}
template <auto Array>
QZ_Variable* ByComponent(OwnerOf<Array>& s, const char* c) {
  return (s.*Array).FindElement(c);
}

// `fractions` element c := 1/N for each c of `over`, N the number of the
// stream's `components` read again for each element; nothing at all when
// the stream has no component, whatever set the loop runs over (a feed
// subset may hold assay names while the stream has no component).
template <class Array>
void StartFractions(AssignmentRun& run, int k, Array& fractions, const YWValue& over,
                    const QZ_SetValue& components) {
  for (QZ_StringSetIter c(over); c.More(); c.Next()) {
    const int n = SetElementCount(components);
    if (n > 0) run.Assign(k, fractions.FindElement(c.v()), 1.0 / n);
  }
}

// Whether `text` is a member of the set written as a set text (each member
// followed by a double quote), without regard to case.
inline bool IsOneOf(const char* text, const char* set) {
  return SetContainsName(text, QZ_StrSetValue(set)) != 0;
}

// The specified total flow of one flow basis: its variable, free under
// number `free`, fixed under `fixed`.
template <class Stream>
struct TotalFlow {
  const char* basis;
  QZ_Variable& (*variable)(Stream& s);
  int free, fixed;
};

// The composition bases that specify component flows, not a total.
inline constexpr const char* kFlowBases = "Mass-Flow\"Mole-Flow\"StdVol-Flow\"";

// The total flow of the first row whose basis FLOWBASIS reads, nothing for
// a basis of no row. It is free when the inlet is connected, the stream is
// pressure driven, TOTFLOWSPEC is false under a component-flow basis, or
// PASSTHROUGH is "Cut" (tested in this order); fixed otherwise.
template <class Stream, std::size_t N>
void SpecifyTotalFlow(Stream& s, AssignmentRun& run, const TotalFlow<Stream> (&rows)[N]) {
  const bool free = !IsFalse(s.IN_F.IsConnected.v()) || s.PDRIVEN.v() ||
                    (!s.TOTFLOWSPEC.v() && IsOneOf(s.COMPBASIS.v(), kFlowBases)) ||
                    SameText(s.PASSTHROUGH.v(), "Cut");
  for (const TotalFlow<Stream>& row : rows) {
    if (!SameText(s.FLOWBASIS.v(), row.basis)) continue;
    run.Assign(free ? row.free : row.fixed, row.variable(s).SPEC(),
               free ? QZ_SPEC_FREE : QZ_SPEC_FIXED);
    return;
  }
}

// The specifications of T, P, VFR and VFMR under one FEEDSPEC, numbered
// from k in this order.
struct FeedSpec {
  const char* spec;
  QZ_SpecType t, p, vfr, vfmr;
  int k;
};

// The first row whose FEEDSPEC text matches; for a text of no row (the
// default " " among them), T and P fixed under `k` and `k` + 1 when neither
// VFR nor VFMR is fixed now.
template <class Stream, std::size_t N>
void SpecifyFeedState(Stream& s, AssignmentRun& run, const FeedSpec (&rows)[N], int k) {
  for (const FeedSpec& row : rows) {
    if (!SameText(s.FEEDSPEC.v(), row.spec)) continue;
    run.Assign(row.k, s.T.SPEC(), row.t);
    run.Assign(row.k + 1, s.P.SPEC(), row.p);
    run.Assign(row.k + 2, s.VFR.SPEC(), row.vfr);
    run.Assign(row.k + 3, s.VFMR.SPEC(), row.vfmr);
    return;
  }
  if (s.VFR.CurrentSpec() != QZ_SPEC_FIXED && s.VFMR.CurrentSpec() != QZ_SPEC_FIXED) {
    run.Assign(k, s.T.SPEC(), QZ_SPEC_FIXED);
    run.Assign(k + 1, s.P.SPEC(), QZ_SPEC_FIXED);
  }
}

// The array fixed over FEEDINDEX under one composition basis.
template <class Stream>
struct Composition {
  const char* basis;
  QZ_Variable* (*element)(Stream& s, const char* c);
  int k;
};

// The bases that need the components' standard liquid volumes.
inline constexpr const char* kStdVolBases = "StdVol-Flow\"StdVol-Frac\"";

// The first row whose basis COMPBASIS reads fixes its array for each c of
// FEEDINDEX; then, when FLOWBASIS is "StdVol" or COMPBASIS a standard-volume
// basis, VLSTDC(c) fixed under `k` for each component c of the stream.
template <class Stream, std::size_t N>
void SpecifyComposition(Stream& s, AssignmentRun& run, const Composition<Stream> (&rows)[N],
                        int k) {
  for (const Composition<Stream>& row : rows) {
    if (!SameText(s.COMPBASIS.v(), row.basis)) continue;
    for (QZ_StringSetIter c(s.FEEDINDEX.v()); c.More(); c.Next())
      run.Assign(row.k, SpecOf(row.element(s, c.v())), QZ_SPEC_FIXED);
    break;
  }
  if (SameText(s.FLOWBASIS.v(), "StdVol") || IsOneOf(s.COMPBASIS.v(), kStdVolBases))
    for (QZ_StringSetIter c(s.ComponentList.v()); c.More(); c.Next())
      run.Assign(k, SpecOf(s.VLSTDC.FindElement(c.v())), QZ_SPEC_FIXED);
}

}  // namespace qz::streams
