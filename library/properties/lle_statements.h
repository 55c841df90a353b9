// The statements the liquid-liquid and liquid-water walks share
// (lle_equations.cpp, lwe_equations.cpp), each at its form's own sites.
#pragma once

#include "frame/site_rows.h"
#include "procedures/declarations.h"
#include "properties/lle_shared.h"

namespace qz::liquids {

// What both walks read first: T and P, the liquids' compositions, fractions
// and enthalpies (the form's own members or the holder's its references
// reach), the component and segment sets as the walk's view reads them, and
// the component list the rigorous calls pass.
template <class Model>
struct LiquidsState {
  LiquidsState(Model& m, EquationWalk& eq)
      : T(qz::by_name::T(m)),
        P(qz::by_name::P(m)),
        X1(held::X1(m)),
        X2(held::X2(m)),
        LF1(held::LF1(m)),
        LF2(held::LF2(m)),
        HL1(held::HL1(m)),
        HL2(held::HL2(m)),
        components(eq.Read(m.ComponentList)),
        segments(eq.Read(m.SEGMENTS)),
        list(&m.ComponentList) {}
  decltype(qz::by_name::T(std::declval<Model&>())) T;
  decltype(qz::by_name::P(std::declval<Model&>())) P;
  decltype(held::X1(std::declval<Model&>())) X1;
  decltype(held::X2(std::declval<Model&>())) X2;
  decltype(held::LF1(std::declval<Model&>())) LF1;
  decltype(held::LF2(std::declval<Model&>())) LF2;
  decltype(held::HL1(std::declval<Model&>())) HL1;
  decltype(held::HL2(std::declval<Model&>())) HL2;
  const QZ_SetValue& components;
  const QZ_SetValue& segments;
  QZ_COMPONENTLISTNAME* list;
};

// The sites of the summation and phase-existence statements of one form.
struct PairSites {
  const qz::Site& equilibrium2;
  const qz::Site& smooth3;
  const qz::Site& smooth4;
  const qz::Site& call3;
  const qz::Site& call4;
  const qz::Site& equilibrium5;
};

// "Equilibrium2" (group g): the compositions of each liquid with its phase
// factor sum alike; then (group g + 1) each liquid's fraction and factor
// complementary, smoothed with "SmoothEquation", else through the phase
// factor routine, whose common output "Equilibrium5" holds at 1.
template <class Model>
void LiquidPair(EquationWalk& eq, Model& m, const QZ_SetValue& components, const PairSites& s,
                int g) {
  using namespace qz::expr;
  auto& X1 = held::X1(m);
  auto& X2 = held::X2(m);
  auto& LF1 = held::LF1(m);
  auto& LF2 = held::LF2(m);
  qz::Equation(
      eq, s.equilibrium2, g,
      (m.L1FACTOR + Sigma(components, [&](QZ_StringSetIter& c) { return At(X1, eq.Read(c)); })) -
          (m.L2FACTOR +
           Sigma(components, [&](QZ_StringSetIter& c) { return At(X2, eq.Read(c)); })));
  if (qz::Is(eq, "SmoothEquation", m.FLASHBASIS)) {
    auto smoothed = [&](const qz::Site& site, QZ_VarParam& factor, QZ_VarParam& fraction) {
      qz::Equation(eq, site, g + 1,
                   factor - (0.5 * ((factor - fraction) +
                                    Sqrt(Square(factor - fraction) + m.FLASHSMOOTHTOL))));
    };
    smoothed(s.smooth3, m.L1FACTOR, LF1);
    smoothed(s.smooth4, m.L2FACTOR, LF2);
    return;
  }
  qz::Call<QZProc_PPHASEFAC>(eq, m, s.call3, g + 1, 0, qz::Args(LF1, m.L1FACTOR, m.ZFACTOR), 20);
  qz::Call<QZProc_PPHASEFAC>(eq, m, s.call4, g + 1, 0, qz::Args(LF2, m.L2FACTOR, m.ZFACTOR), 20);
  qz::Equation(eq, s.equilibrium5, g + 1, -1.0 + m.ZFACTOR);
}

// A liquid's molar density from its mass density and molar weight, both
// sides times 0.05.
inline void DensityLink(EquationWalk& eq, const qz::Site& site, int group, QZ_VarParam& rhom,
                        QZ_VarParam& mw, QZ_VarParam& rho) {
  using namespace qz::expr;
  qz::Equation(eq, site, group, ((0.05 * rhom) / mw) - (0.05 * rho));
}

}  // namespace qz::liquids
