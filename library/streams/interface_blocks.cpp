// The assignments and unit conversions of the interface blocks (rows in
// interface_blocks.h). The SI side carries kmol/s, K, Pa and J/kmol; this
// library's side kmol/hr, C, bar and GJ/kmol. Molar volume and mole
// fractions need no conversion. Constants stand first, as registered.

#include "base/helpers.h"
#include "frame/assignments.h"
#include "frame/equation_walk.h"
#include "streams/stream_types.h"

using namespace qz::expr;

namespace {

// Statement 6: lhs.Z(c) = rhs.Z(c), one equation per component the two
// ports share, in the order of the input port's list (the left side), all
// under one name and group. The intersection is made anew in each view.
template <class L, class R>
void MoleFractionLinks(qz::EquationWalk& eq, const QZ_GENERICPORT& input, L& lhs,
                       const QZ_GENERICPORT& output, R& rhs) {
  QZ_StrSetValue common(input.ComponentList.v());
  common *= output.ComponentList.v();
  for (QZ_StringSetIter c(common); c.More(); c.Next())
    eq.Equation(6, 6, Equals(At(lhs, c.v()), At(rhs, c.v())));
}

}  // namespace

// The values come from the other simulator: every SI variable is fixed,
// including mole fractions of components FEED does not carry.
void QZ_CORVANEFEED::Assignments(qz::AssignmentRun& run) {
  run.Assign(1, EXPORT.F.SPEC(), QZ_SPEC_FIXED);
  run.Assign(2, EXPORT.T.SPEC(), QZ_SPEC_FIXED);
  run.Assign(3, EXPORT.P.SPEC(), QZ_SPEC_FIXED);
  run.Assign(4, EXPORT.H.SPEC(), QZ_SPEC_FIXED);
  run.Assign(5, EXPORT.V.SPEC(), QZ_SPEC_FIXED);
  const QZ_SetValue& components = EXPORT.ComponentList.v();
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(6, qz::SpecOf(EXPORT.Z.FindElement(c.v())), QZ_SPEC_FIXED);
}

void QZ_CORVANEFEED::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, Equals(3600.0 * EXPORT.F, FEED.F));
  eq.Equation(2, 2, Equals(-273.15 + EXPORT.T, FEED.T));
  eq.Equation(3, 3, Equals(1e-05 * EXPORT.P, FEED.P));
  eq.Equation(4, 4, Equals(1e-09 * EXPORT.H, FEED.H));
  eq.Equation(5, 5, Equals(EXPORT.V, FEED.V));
  MoleFractionLinks(eq, EXPORT, EXPORT.Z, FEED, FEED.Z);
}

void QZ_CORVANEPRODUCT::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, Equals((1.0 / 3600.0) * PROD.F, EXPORT.F));
  eq.Equation(2, 2, Equals(273.15 + PROD.T, EXPORT.T));
  eq.Equation(3, 3, Equals(100000.0 * PROD.P, EXPORT.P));
  eq.Equation(4, 4, Equals(1000000000.0 * PROD.H, EXPORT.H));
  eq.Equation(5, 5, Equals(PROD.V, EXPORT.V));
  MoleFractionLinks(eq, PROD, PROD.Z, EXPORT, EXPORT.Z);
}
