// The equations of the electrolyte flash and of its external-variable form:
// one walk over both (rows in eflash.h). The form reaches twelve members
// through its references (by_name), registers no vapour entropy call when
// only the vapour exists, and has its own keys and, with that call gone,
// numbered names one lower.
//
// Registration order: the balances (groups 1 and 2), "True_Fix" (3), the
// true-phase block (4), then in group 5 the vapour-only properties, or the
// liquid-plus-salt mixture, the liquid, the vapour, the salt phases, the
// vapour-liquid split, the salt compositions and the reactions. Option
// tests read through the walk's view and ignore letter case; sums over the
// local salt reactions, the component list and a component's reactions
// are list operators. A salt component whose CSALT names no local salt
// reaction has no SF element: its "True_comp_salt" is skipped in both views.
#include "frame/container_ops.h"
#include "frame/site_rows.h"
#include "procedures/declarations.h"
#include "properties/eflash_chemistry.h"
#include "properties/property_types.h"

namespace qz::flash {

// The walk's statements in source order, named ones included: each
// alternative of a condition is its own statement, a statement inside a
// loop one. A statement's number is its place among its form's rows
// (frame/site_rows.h).
enum ElectrolyteStatement : int {
  kMaterialBal,
  kComponentBal,
  kEnergyBal,
  kTrueFix,
  kVlTrueMole,  // the vapour-liquid forms
  kVlTrueEnth,
  kVlTrueEntr,
  kVlTrueCompSalt,
  kVlTrueComp,
  kLoTrueMole,  // the liquid-only forms
  kLoTrueEnth,
  kLoTrueEntr,
  kLoTrueCompSalt,
  kLoTrueComp,
  kEVapOnlyEnth,
  kEVapOnlyEntr,
  kEVapOnlyDens,
  kEVapOnlyMW,
  kMoleLiqSalt,
  kEnthLiqSalt,
  kEntrLiqSalt,
  kDensLiqSalt,
  kMassDensLiqSalt,
  kEMWLiqSalt,
  kLiqSaltComp,
  kEEnthLiq,
  kEEntrLiq,
  kEDensLiq,
  kMassDensLiq,
  kEMWLiq,
  kEEnthVap,
  kEEntrVap,
  kEDensVap,
  kEMWVap,
  kEZFactorOne,  // -1.0 + ZFACTOR
  kESaltFactor,  // the phase factor call per salt reaction
  kSaltFactorSmooth,
  kSaltCompOne,
  kSaltCompZero,
  kEEnthSalt,
  kEEntrSalt,
  kEDensSaltTP,
  kEDensSalt25,
  kMassDensSalt,
  kEMWSalt,
  kRequiredVF,
  kVapourFraction,
  kLiquidFraction,
  kELFactor,
  kEVFactor,
  kVapourFactor,
  kLiquidFactor,
  kFlash,
  kEVLE,
  kEVLEMurphree,
  kSaltComp,
  kEEquilibrium,
  kEquilibriumOff,
  kDisRxn,
  kESaltEquilibrium,
  kSaltEquilibriumOff,
  kExtent,
  kENoGeneration,  // +GEN(i)
  // Must stay last: its value, 63, sizes the site tables. A new statement goes before it, at its
  // place in source order, and needs a row in kEflashRows.
  kEStatementCount
};

// A statement's label (null for "QZ_Eqn<number>") and the keys of its call
// in the plain and the external-variable form; kAbsent marks a statement
// the external-variable form lacks (its vapour-only entropy call).
struct ElectrolyteRow {
  ElectrolyteStatement statement;
  const char* label;
  int key;
  int extKey;
};
// Negative so that it can't be mistaken for 0, the key of the rows that register an equation
// without a call.
constexpr int kAbsent = -1;
using ElectrolyteSites = SiteTable<ElectrolyteStatement, Site, kEStatementCount>;

// clang-format off
constexpr ElectrolyteRow kEflashRows[] = {
  {kMaterialBal,         "Material_Bal",           0,         0},
  {kComponentBal,        "Component_Bal",          0,         0},
  {kEnergyBal,           "Energy_Bal",             0,         0},
  {kTrueFix,             "True_Fix",               0,         0},
  {kVlTrueMole,          "True_mole",              0,         0},
  {kVlTrueEnth,          "True_enth",              0,         0},
  {kVlTrueEntr,          "True_entr",              0,         0},
  {kVlTrueCompSalt,      "True_comp_salt",         0,         0},
  {kVlTrueComp,          "True_comp",              0,         0},
  {kLoTrueMole,          "True_mole",              0,         0},
  {kLoTrueEnth,          "True_enth",              0,         0},
  {kLoTrueEntr,          "True_entr",              0,         0},
  {kLoTrueCompSalt,      "True_comp_salt",         0,         0},
  {kLoTrueComp,          "True_comp",              0,         0},
  {kEVapOnlyEnth,        "Rig_enth_mol_vap",       127579768, 127563384},
  {kEVapOnlyEntr,        "Rig_entr_mol_vap",       127579000, kAbsent},
  {kEVapOnlyDens,        "Rig_dens_mol_vap",       127579128, 127563896},
  {kEVapOnlyMW,          "Rig_molweight",          127581176, 127563832},
  {kMoleLiqSalt,         "Mole_liq_salt",          0,         0},
  {kEnthLiqSalt,         "Rig_enth_mol_liq_salt",  0,         0},
  {kEntrLiqSalt,         "Rig_entr_mol_liq_salt",  0,         0},
  {kDensLiqSalt,         "Rig_dens_mol_liq_salt",  0,         0},
  {kMassDensLiqSalt,     "Rig_dens_mas_liq_salt",  0,         0},
  {kEMWLiqSalt,          "Rig_MW_liq_salt",        127582584, 127562936},
  {kLiqSaltComp,         "Liq_salt_comp",          0,         0},
  {kEEnthLiq,            "Rig_enth_mol_liq",       127582712, 127563512},
  {kEEntrLiq,            "Rig_entr_mol_liq",       127581368, 127564408},
  {kEDensLiq,            "Rig_dens_mol_liq",       127581560, 127563192},
  {kMassDensLiq,         "Rig_dens_mas_liq",       0,         0},
  {kEMWLiq,              "Rig_MW_liq",             127580856, 127563768},
  {kEEnthVap,            "Rig_enth_mol_vap",       127581240, 127564088},
  {kEEntrVap,            "Rig_entr_mol_vap",       127582008, 127564344},
  {kEDensVap,            "Rig_dens_mol_vap",       127582136, 127565304},
  {kEMWVap,              "Rig_MW_vap",             127581112, 127565240},
  {kEZFactorOne,         nullptr,                  0,         0},
  {kESaltFactor,         nullptr,                  127584376, 127566392},
  {kSaltFactorSmooth,    "Salt_Factor",            0,         0},
  {kSaltCompOne,         "Salt_comp_one",          0,         0},
  {kSaltCompZero,        "Salt_comp_zero",         0,         0},
  {kEEnthSalt,           "Rig_enth_mol_salt",      127583224, 127566200},
  {kEEntrSalt,           "Rig_entr_mol_salt",      127584824, 127565816},
  {kEDensSaltTP,         "Rig_dens_mol_salt",      127584568, 127565048},
  {kEDensSalt25,         "Rig_dens_mol_salt",      127582904, 127564536},
  {kMassDensSalt,        "Rig_dens_mas_salt",      0,         0},
  {kEMWSalt,             "Rig_MW_sol",             127583352, 127565880},
  {kRequiredVF,          "Required_VF",            0,         0},
  {kVapourFraction,      "Vapor_Fraction",         0,         0},
  {kLiquidFraction,      "Liquid_Fraction",        0,         0},
  {kELFactor,            "LFactorEq",              127584248, 127565176},
  {kEVFactor,            "VFactorEq",              127584312, 127566840},
  {kVapourFactor,        "Vapor_Factor",           0,         0},
  {kLiquidFactor,        "Liquid_Factor",          0,         0},
  {kFlash,               "Flash",                  0,         0},
  {kEVLE,                "VLE",                    126357824, 127566776},
  {kEVLEMurphree,        "VLE_Murphree",           126330816, 127567160},
  {kSaltComp,            "Salt_comp",              0,         0},
  {kEEquilibrium,        "Equilibrium",            128769400, 127567864},
  {kEquilibriumOff,      "Equilibrium_off",        0,         0},
  {kDisRxn,              "Dis_Rxn",                0,         0},
  {kESaltEquilibrium,    "SaltEquilibrium",        128769976, 127567928},
  {kSaltEquilibriumOff,  "Equilibrium_off",        0,         0},
  {kExtent,              "Extent",                 0,         0},
  {kENoGeneration,       nullptr,                  0,         0},
};
// clang-format on
constexpr ElectrolyteSites kEflashSites{kEflashRows};

// The external-variable form's rows: the plain form's without those it lacks.
constexpr int kEflashExtRowCount = [] {
  int n = 0;
  // Has to apply the same test as the copy into kEflashExtRows, since this count sizes that array.
  // One of the 63 rows is absent, so the result is 62.
  for (const ElectrolyteRow& row : kEflashRows) n += row.extKey != kAbsent ? 1 : 0;
  return n;
}();
// Wraps the array because a lambda can't return a bare one.
struct ElectrolyteExtRows {
  ElectrolyteRow rows[kEflashExtRowCount];
};
constexpr ElectrolyteExtRows kEflashExtRows = [] {
  ElectrolyteExtRows ext{};
  int n = 0;
  // Copying in order keeps the sequence, so every row after the absent one moves up a place:
  // kEZFactorOne is 35th in the plain table and 34th here.
  for (const ElectrolyteRow& row : kEflashRows)
    if (row.extKey != kAbsent) ext.rows[n++] = row;
  return ext;
}();
// The member pointer names the key column of this form; without it the table would be built like
// the plain one.
constexpr ElectrolyteSites kEflashExtSites{kEflashExtRows.rows, &ElectrolyteRow::extKey};

// An array argument of the elements (r, c) of a two-index array for the
// members c of `set`: W(r,·), STOIC(r,·).
template <class A>
struct OverRow {
  // The array and the set are held by reference, so both must outlive the argument object.
  A& array;
  int r;
  const YWValue& set;
};

// The size has to be announced before the elements, hence two passes over the set. Both skip
// members without an element, so the size matches what follows: four components of which three
// have an element give size 3 and three elements.
template <class A>
void Pass(QZ_DynamicProcExtensions& p, const OverRow<A>& a) {
  int n = 0;
  for (QZ_StringSetIter c(a.set); c.More(); c.Next())
    if (a.array.FindElement(a.r, c.v()) != nullptr) ++n;
  p.Argument();
  p.SetDimensionSize(n);
  for (QZ_StringSetIter c(a.set); c.More(); c.Next())
    if (auto* element = a.array.FindElement(a.r, c.v())) p.Element(*element);
}

namespace {

using namespace qz::expr;

// Walks one model once: the constructor binds the variables and reads the options that several
// steps share, then Run registers the equations. For the external-variable form the by_name
// references lead to the holder's variables, so the methods need no separate code for the two
// forms.
template <class Model>
class ElectrolyteWalk {
 public:
  static constexpr bool kExternal = qz::detail::OwnsExternals<Model>::value;

  // CHEM must already be bound, because the pointer from BoundChemistry is dereferenced here and
  // is null otherwise. The three flags are read once, so every step of the walk agrees on the
  // entropy, phase and basis options.
  ElectrolyteWalk(Model& m, EquationWalk& eq)
      : m(m),
        eq(eq),
        sites(kExternal ? kEflashExtSites : kEflashSites),
        chem(*BoundChemistry(m.CHEM)),
        T(by_name::T(m)),
        P(by_name::P(m)),
        VF(by_name::VF(m)),
        LSF(by_name::LSF(m)),
        HLS(by_name::HLS(m)),
        HV(by_name::HV(m)),
        RHOV(by_name::RHOV(m)),
        MWV(by_name::MWV(m)),
        GEN(by_name::GEN(m)),
        XS(by_name::XS(m)),
        Y(by_name::Y(m)),
        EFFTYPE(by_name::EFFTYPE(m)),
        components(eq.Read(m.ComponentList)),
        salts(eq.Read(m.NSRXN)),
        list(&m.ComponentList),
        entropy(Is(eq, "Yes", m.ENTROPYCALCULATION)),
        vaporLiquid(Is(eq, "Vapor-Liquid", m.VALIDPHASES)),
        exactFactors(!Is(eq, "SmoothEquation", m.FLASHBASIS)) {}

  void Run() {
    Balances();
    // Fixes the total at 1, which makes VF, LF and the SF elements amounts per unit of total
    // material.
    Statement(kTrueFix, 3, -1.0 + m.TF);
    if (vaporLiquid || Is(eq, "Liquid-Only", m.VALIDPHASES)) TruePhases();
    // The early return leaves the vapour-only case without any liquid, salt, split or reaction
    // equation. A VALIDPHASES text that matches none of the three options gets no true-phase block
    // but still goes through the liquid, salt and reaction steps below.
    if (Is(eq, "Vapor-Only", m.VALIDPHASES)) {
      VapourProperties(kEVapOnlyEnth, kEVapOnlyEntr, kEVapOnlyDens, kEVapOnlyMW);
      return;
    }
    LiquidAndSalt();
    if (vaporLiquid) VapourProperties(kEEnthVap, kEEntrVap, kEDensVap, kEMWVap);
    SaltPhases();
    if (vaporLiquid) VapourLiquid();
    SaltCompositions();
    Reactions();
  }

 private:
  static constexpr int g = 5;

  void Statement(ElectrolyteStatement s, int group, const Expr& residual) {
    qz::Equation(eq, sites[s], group, residual);
  }
  // The component list object goes along with each of these calls; PhaseFactor passes none, as its
  // arguments are single variables.
  template <class Proc, class Pass>
  void CallOnList(ElectrolyteStatement s, const Pass& args) {
    qz::Call<Proc>(eq, m, sites[s], g, 0, args, 0, list);
  }
  template <class Pass>
  void PhaseFactor(ElectrolyteStatement s, const Pass& args) {
    qz::Call<QZProc_PPHASEFAC>(eq, m, sites[s], g, 0, args, 20);
  }

  // The sum over the local salt reactions of term(r).
  template <class F>
  Expr OverSalts(F&& term) {
    return Sigma(salts, [&](QZ_IntegerSetIter& r) { return term(r.v()); });
  }
  Expr SaltFractions() {
    return OverSalts([&](int r) { return At(m.SF, r); });
  }
  template <class A>
  Expr SaltWeighted(A& property) {
    return OverSalts([&](int r) { return At(m.SF, r) * At(property, r); });
  }
  // Amount over molar density is a volume, so the sum adds up the volumes of the salt phases: SF 2
  // at density 4 contributes 0.5.
  template <class A>
  Expr SaltVolumes(A& density) {
    return OverSalts([&](int r) { return At(m.SF, r) / At(density, r); });
  }

  void Balances() {
    if (Is(eq, "Yes", m.MATERIALBALANCE)) {
      // Generation may be negative: FF 100 with GEN summing to -5 gives 100 + (-5 - TF) = 0, so TF
      // is 95.
      Statement(
          kMaterialBal, 1,
          m.FF +
              (Sigma(components, [&](QZ_StringSetIter& i) { return At(GEN, eq.Read(i)); }) - m.TF));
      for (QZ_StringSetIter c(components); c.More(); c.Next()) {
        const char* i = eq.Read(c);
        // Summed over the components and compared with the total balance, these make ZT add up to
        // 1 when ZF does and TF is not 0, so no separate summation equation for ZT is registered.
        Statement(kComponentBal, 1, (m.FF * At(m.ZF, i)) + (At(GEN, i) - (m.TF * At(m.ZT, i))));
      }
    }
    // There is no heat term: the total stream carries exactly the enthalpy of the feed.
    if (Is(eq, "Yes", m.ENERGYBALANCE)) Statement(kEnergyBal, 2, (m.FF * m.HF) - (m.TF * m.HT));
  }

  // The vapour-liquid forms, or with vaporLiquid false the liquid-only ones.
  void TruePhases() {
    // Drops the vapour term for the liquid-only forms. The caller builds the vapour expression in
    // both cases; it just doesn't enter the residual.
    auto phases = [&](const Expr& vapour, const Expr& liquid) {
      return vaporLiquid ? vapour + liquid : liquid;
    };
    Statement(vaporLiquid ? kVlTrueMole : kLoTrueMole, 4,
              m.TF - (phases(Expr(VF), Expr(m.LF)) + SaltFractions()));
    Statement(vaporLiquid ? kVlTrueEnth : kLoTrueEnth, 4,
              (m.TF * m.HT) - (phases(VF * HV, m.LF * m.HL) + SaltWeighted(m.HS)));
    if (entropy)
      Statement(vaporLiquid ? kVlTrueEntr : kLoTrueEntr, 4,
                (m.TF * m.ST) - (phases(VF * m.SV, m.LF * m.SL) + SaltWeighted(m.SS)));
    for (QZ_StringSetIter c(components); c.More(); c.Next()) {
      const char* i = eq.Read(c);
      const Expr split = phases(VF * At(Y, i), m.LF * At(m.X, i));
      // A component of type "Salt" also sits in its own salt phase, so that reaction's SF is
      // added: with TF 1, ZT 0.3 and 0.1 in the fluid phases, SF must be 0.2. Other components get
      // no solid term, which agrees with the salt phases being pure (see kSaltCompOne).
      if (SameText(ComponentType(chem, i), "Salt"))
        Statement(vaporLiquid ? kVlTrueCompSalt : kLoTrueCompSalt, 4,
                  (m.TF * At(m.ZT, i)) - (split + At(m.SF, SaltReactionOf(chem, i))));
      else
        Statement(vaporLiquid ? kVlTrueComp : kLoTrueComp, 4, (m.TF * At(m.ZT, i)) - split);
    }
  }

  // Serves both the vapour-only case and the vapour of a two-phase flash. The caller passes the
  // statements because the two sets have different keys and places in the table.
  void VapourProperties(ElectrolyteStatement enth, ElectrolyteStatement entr,
                        ElectrolyteStatement dens, ElectrolyteStatement mw) {
    const Over y{Y, components};
    CallOnList<QZProc_PENTH_MOL_VAP>(enth, Args(T, P, y, HV));
    // The table lookup matters for the vapour-only entropy statement, which the external-variable
    // form has no row for. Indexing the table without this test would ask for a site that doesn't
    // exist.
    if (entropy && sites.Has(entr)) CallOnList<QZProc_PENTR_MOL_VAP>(entr, Args(T, P, y, m.SV));
    CallOnList<QZProc_PDENS_MOL_VAP>(dens, Args(T, P, y, RHOV));
    CallOnList<QZProc_PMOLWEIGHT>(mw, Args(y, MWV));
  }

  void LiquidAndSalt() {
    Statement(kMoleLiqSalt, g, LSF - (m.LF + SaltFractions()));
    Statement(kEnthLiqSalt, g, (LSF * HLS) - ((m.LF * m.HL) + SaltWeighted(m.HS)));
    if (entropy) Statement(kEntrLiqSalt, g, (LSF * m.SLS) - ((m.LF * m.SL) + SaltWeighted(m.SS)));
    // Volumes add, not densities: LF 2 at RHOL 4 and SF 1 at RHOS 2 give 0.5 + 0.5 = 1, so LSF 3
    // has RHOLS 3.
    Statement(kDensLiqSalt, g, (LSF / m.RHOLS) - ((m.LF / m.RHOL) + SaltVolumes(m.RHOS)));
    // Says RHOMLS = RHOLS * MWLS, divided by MWLS and with both sides scaled by 0.05. The factor
    // changes the size of the residual, not its solution; MWLS must not be 0.
    Statement(kMassDensLiqSalt, g, ((0.05 * m.RHOMLS) / m.MWLS) - (0.05 * m.RHOLS));
    CallOnList<QZProc_PMOLWEIGHT>(kEMWLiqSalt, Args(Over{XS, components}, m.MWLS));
    for (QZ_StringSetIter c(components); c.More(); c.Next()) {
      const char* i = eq.Read(c);
      // Balances a component over the liquid and all salt phases: LSF 3 with XS 0.5 equals LF 2
      // with X 0.25 plus SF 1 with W 1. The sign and ESCALE change the residual's size but not its
      // root, as long as ESCALE is not 0.
      Statement(kLiqSaltComp, g,
                -(chem.ESCALE * (((LSF * At(XS, i)) - (m.LF * At(m.X, i))) -
                                 OverSalts([&](int r) { return At(m.SF, r) * At(m.W, r, i); }))));
    }
    const Over x{m.X, components};
    CallOnList<QZProc_PENTH_MOL_LIQ>(kEEnthLiq, Args(T, P, x, m.HL));
    if (entropy) CallOnList<QZProc_PENTR_MOL_LIQ>(kEEntrLiq, Args(T, P, x, m.SL));
    CallOnList<QZProc_PDENS_MOL_LIQ>(kEDensLiq, Args(T, P, x, m.RHOL));
    Statement(kMassDensLiq, g, ((0.05 * m.RHOML) / m.MWL) - (0.05 * m.RHOL));
    CallOnList<QZProc_PMOLWEIGHT>(kEMWLiq, Args(x, m.MWL));
  }

  void SaltPhases() {
    if (exactFactors) {
      // Gives ZFACTOR its value for the phase factor calls below and for those in VapourLiquid.
      // The smoothed branches don't use ZFACTOR, so both methods must choose their branch by the
      // same flag.
      Statement(kEZFactorOne, g, -1.0 + m.ZFACTOR);
      for (QZ_IntegerSetIter r(salts); r.More(); r.Next()) {
        QZ_NOTYPE* sf = m.SF.FindElement(r.v());
        QZ_NOTYPE* slack = m.SFACTOR.FindElement(r.v());
        // The call needs the variables themselves, so a reaction lacking either element is passed
        // over here rather than through a missing term in an expression.
        if (sf != nullptr && slack != nullptr)
          PhaseFactor(kESaltFactor, Args(*sf, *slack, m.ZFACTOR));
      }
    } else {
      for (QZ_IntegerSetIter r(salts); r.More(); r.Next()) {
        // Solving the equation below gives SFACTOR * SF = STOL² / 4 with both non-negative: a salt
        // that is present has a slack near 0, and the reverse. With STOL 0.002 the product is
        // 1e-6, so SF 0.5 leaves a slack of 2e-6.
        const Expr slack = At(m.SFACTOR, r.v());
        const Expr gap = slack - At(m.SF, r.v());
        Statement(kSaltFactorSmooth, g,
                  slack - (0.5 * (gap + Sqrt(Square(gap) + Square(chem.STOL)))));
      }
    }
    // Makes each salt phase pure: W(r, i) is 1 for the salt component whose CSALT is r and 0 for
    // every other component. A component of type "Salt" that belongs to another reaction therefore
    // also gets 0.
    for (QZ_IntegerSetIter r(salts); r.More(); r.Next()) {
      for (QZ_StringSetIter c(components); c.More(); c.Next()) {
        const char* i = eq.Read(c);
        if (SameText(ComponentType(chem, i), "Salt") && SaltReactionOf(chem, i) == r.v())
          Statement(kSaltCompOne, g, -1.0 + At(m.W, r.v(), i));
        else
          Statement(kSaltCompZero, g, EqualsZero(At(m.W, r.v(), i)));
      }
    }
    // Any text but "No" counts as the approximation, which takes the solid density at the fixed
    // T_25 and P_1 instead of at the flash's T and P.
    const bool standard = !Is(eq, "No", m.APPROXSOLIDDEN);
    for (QZ_IntegerSetIter r(salts); r.More(); r.Next()) {
      const OverRow<decltype(m.W)> w{m.W, r.v(), components};
      auto* hs = m.HS.FindElement(r.v());
      auto* ss = m.SS.FindElement(r.v());
      auto* rhos = m.RHOS.FindElement(r.v());
      auto* mws = m.MWS.FindElement(r.v());
      // A reaction gets its property equations as a group or not at all. The SS element is
      // required even when entropy is off and its call would not be registered.
      if (hs == nullptr || ss == nullptr || rhos == nullptr || mws == nullptr) continue;
      CallOnList<QZProc_PENTH_MOL_SOL_PK>(kEEnthSalt, Args(T, P, w, *hs));
      if (entropy) CallOnList<QZProc_PENTR_MOL_SOL>(kEEntrSalt, Args(T, P, w, *ss));
      if (standard)
        CallOnList<QZProc_PDENS_MOL_SOL_PK>(kEDensSalt25, Args(m.T_25, m.P_1, w, *rhos));
      else
        CallOnList<QZProc_PDENS_MOL_SOL_PK>(kEDensSaltTP, Args(T, P, w, *rhos));
      Statement(kMassDensSalt, g, At(m.RHOMS, r.v()) - (At(m.RHOS, r.v()) * At(m.MWS, r.v())));
      CallOnList<QZProc_PMOLWEIGHT>(kEMWSalt, Args(w, *mws));
    }
  }

  void VapourLiquid() {
    // Extends the vapour fraction past the two-phase range: without vapour, VF 0 and VFACTOR 0.3
    // give -0.3; without liquid, VF 1 and LFACTOR 0.2 give 1.2.
    Statement(kRequiredVF, g, m.VFR - ((VF - m.VFACTOR) + m.LFACTOR));
    // The split ignores the salt phases: VF 0.2, LF 0.6 and 0.2 of salt give VF1 0.25, not 0.2. VF
    // and LF must not both be 0.
    Statement(kVapourFraction, g, m.VF1 - (VF / (VF + m.LF)));
    Statement(kLiquidFraction, g, m.LF1 + (-1.0 + m.VF1));
    if (exactFactors) {
      PhaseFactor(kELFactor, Args(m.LF1, m.LFACTOR, m.ZFACTOR));
      PhaseFactor(kEVFactor, Args(m.VF1, m.VFACTOR, m.ZFACTOR));
    } else {
      // Each factor is paired with the fraction of its own phase, so it can grow only as that
      // phase vanishes.
      Smoothed(kVapourFactor, m.VFACTOR, m.VF1);
      Smoothed(kLiquidFactor, m.LFACTOR, m.LF1);
    }
    auto sum = [&](auto& array) {
      return Sigma(components, [&](QZ_StringSetIter& i) { return At(array, eq.Read(i)); });
    };
    // The factors take up the shortfall of a phase that doesn't exist: if X sums to 1 with LFACTOR
    // 0, a VFACTOR of 0.3 lets Y sum to 0.7. With both phases present and both factors near 0, the
    // two sums are equal.
    Statement(kFlash, g, (sum(Y) + m.VFACTOR) - (sum(m.X) + m.LFACTOR));
    const Over y{Y, components};
    const Over x{m.X, components};
    const Over eff{m.EFF, components};
    const Over resid{m.RESID, components};
    // Every text other than "Vaporization" selects the Murphree call, which takes YIN as an extra
    // argument ahead of T.
    if (Is(eq, "Vaporization", EFFTYPE))
      CallOnList<QZProc_PYKX>(kEVLE, Args(y, x, eff, 0.0, T, P, m.VALIDPHASES, resid));
    else
      CallOnList<QZProc_PYKX_MURPHREE>(
          kEVLEMurphree, Args(y, x, eff, 0.0, Over{m.YIN, components}, T, P, m.VALIDPHASES, resid));
  }
  // Same form as the salt factor, except that the tolerance goes in unsquared: the solution has
  // factor * fraction = FLASHSMOOTHTOL / 4. A tolerance of 1e-6 and a fraction of 0.5 give a
  // factor of 5e-7.
  void Smoothed(ElectrolyteStatement s, QZ_VarParam& factor, QZ_VarParam& fraction) {
    const Expr gap = Expr(factor) - Expr(fraction);
    Statement(s, g, factor - (0.5 * (gap + Sqrt(Square(gap) + m.FLASHSMOOTHTOL))));
  }

  void SaltCompositions() {
    for (QZ_IntegerSetIter r(salts); r.More(); r.Next()) {
      for (QZ_StringSetIter c(components); c.More(); c.Next()) {
        const char* i = eq.Read(c);
        // Keeps a salt component out of the liquid's composition when the reaction has it with a
        // negative coefficient. A zero, positive or absent coefficient registers nothing for that
        // pair.
        if (Stoic(r.v(), i) < 0.0 && SameText(ComponentType(chem, i), "Salt"))
          Statement(kSaltComp, g, EqualsZero(At(m.X, i)));
      }
    }
  }

  void Reactions() {
    // With the reactions off, every GEN is set to 0 and the method returns, so the balances lose
    // their source terms and no equation for EXT is registered.
    if (!Is(eq, "YES", m.TCRXNS)) {
      for (QZ_StringSetIter c(components); c.More(); c.Next())
        Statement(kENoGeneration, g, EqualsZero(At(GEN, eq.Read(c))));
      return;
    }
    const bool on = Is(eq, "On", chem.STATUS);
    for (QZ_IntegerSetIter r(eq.Read(m.NRXN)); r.More(); r.Next()) {
      const QZ_RXN_TYPETYPE* type = chem.RXN_TYPE.FindElement(r.v());
      // A reaction without a type element gets the empty text, matches none of the kinds below and
      // adds no equation of its own.
      const char* kind = type != nullptr ? eq.Read(*type) : "";
      const QZ_STATUSTYPE* status = chem.RXN_STATUS.FindElement(r.v());
      // The chemistry's STATUS switches all its reactions; beyond that, a reaction needs its own
      // status element set to "On". One without such an element counts as off.
      const bool active = on && status != nullptr && Is(eq, "On", *status);
      // An equilibrium reaction that is off has its extent fixed at 0 in place of the residual
      // call, so it generates nothing.
      if (SameText(kind, "Equil")) {
        if (active)
          ReactionCall<QZProc_PEQRESID>(kEEquilibrium, r.v(), nullptr);
        else
          Statement(kEquilibriumOff, g, EqualsZero(At(m.EXT, r.v())));
      } else if (SameText(kind, "Dis")) {
        // Complete dissociation: reactants of type "Dis" have no liquid mole fraction left.
        // Neither STATUS nor RXN_STATUS is consulted for this kind.
        for (QZ_StringSetIter c(components); c.More(); c.Next()) {
          const char* i = eq.Read(c);
          if (Stoic(r.v(), i) < 0.0 && SameText(ComponentType(chem, i), "Dis"))
            Statement(kDisRxn, g, EqualsZero(At(m.X, i)));
        }
      } else if (SameText(kind, "Salt")) {
        // Passes the SFACTOR element that SaltPhases ties to SF, so the equilibrium can be left
        // unmet while the salt is absent.
        if (active)
          ReactionCall<QZProc_PSALTRESID>(kESaltEquilibrium, r.v(), m.SFACTOR.FindElement(r.v()));
        else
          Statement(kSaltEquilibriumOff, g, EqualsZero(At(m.EXT, r.v())));
      }
    }
    for (QZ_StringSetIter c(components); c.More(); c.Next()) {
      const char* i = eq.Read(c);
      const QZ_INTEGERSET* reactions = chem.RXNSET.FindElement(i);
      // Generation is the sum of coefficient times extent: -2 at extent 3 and 1 at extent 1 give
      // -5. A component without a reaction set gets a missing term rather than an empty sum, so
      // its GEN is not set to 0 here.
      const Expr extents = reactions == nullptr
                               ? Expr::Missing()
                               : Sigma(eq.Read(*reactions), [&](QZ_IntegerSetIter& q) {
                                   return At(chem.STOIC, q.v(), i) * At(m.EXT, q.v());
                                 });
      Statement(kExtent, g, At(GEN, i) - extents);
    }
  }

  // The equilibrium residual call of reaction r; the salt form with the
  // reaction's slack (skipped when it has none).
  template <class Proc>
  void ReactionCall(ElectrolyteStatement s, int r, QZ_NOTYPE* slack) {
    QZ_NOTYPE* resid = m.EQRESID.FindElement(r);
    // Without an EQRESID element there is no variable to receive the residual, so the call is left
    // out.
    if (resid == nullptr) return;
    const Over x{m.X, components};
    // Runs over the chemistry's own component list, while x and stoic run over the flash's. The
    // chemistry's list may be the longer one, so the arrays passed need not have equal lengths.
    const Over types{chem.CTYPE, eq.Read(chem.ComponentList)};
    const OverRow<decltype(chem.STOIC)> stoic{chem.STOIC, r, components};
    // Decided at compile time because the two procedures take different argument lists: the salt
    // one has the slack just before the residual. The other instance ignores `slack`, for which
    // its caller passes null.
    if constexpr (std::is_same_v<Proc, QZProc_PSALTRESID>) {
      if (slack == nullptr) return;
      CallOnList<Proc>(s, Args(T, P, x, types, stoic, *slack, *resid));
    } else {
      CallOnList<Proc>(s, Args(T, P, x, types, stoic, *resid));
    }
  }

  // STOIC(r, i) as the host holds it now; 0 without an element.
  double Stoic(int r, const char* i) const {
    const QZ_REALPARAMETER* stoic = chem.STOIC.FindElement(r, i);
    return stoic != nullptr ? stoic->v() : 0.0;
  }

  Model& m;
  EquationWalk& eq;
  const ElectrolyteSites& sites;
  QZ_CHEMISTRY& chem;
  // From here to EFFTYPE, the twelve members reached through by_name. Code in this class must use
  // these references and not m.T or the like, which would bypass the holder in the
  // external-variable form.
  QZ_VarParam& T;
  QZ_VarParam& P;
  QZ_VarParam& VF;
  QZ_VarParam& LSF;
  QZ_VarParam& HLS;
  QZ_VarParam& HV;
  QZ_VarParam& RHOV;
  QZ_VarParam& MWV;
  qz::Array_S<QZ_NOTYPE>& GEN;
  qz::Array_S<QZ_MOLEFRACTION>& XS;
  qz::Array_S<QZ_MOLEFRACTION>& Y;
  const QZ_STRINGPARAMETER& EFFTYPE;
  const QZ_SetValue& components;
  const QZ_SetValue& salts;
  // The list object itself, which the procedure calls take; `components` is its value as read
  // through the walk and is what the loops use.
  QZ_COMPONENTLISTNAME* list;
  bool entropy;
  bool vaporLiquid;
  // The phase and salt factors' complementarity exact: on every basis but
  // the smoothed one. The flash has no routine of its own to call, so its
  // procedure bases solve the equation basis's relations and answer its
  // state, an absent phase at 0.
  bool exactFactors;
};

}  // namespace
}  // namespace qz::flash

// The walk lives for this call alone, so options and bindings are read afresh each time the
// equations are registered.
void QZ_PROPS_EFLASH::Equations(qz::EquationWalk& eq) {
  qz::flash::ElectrolyteWalk<QZ_PROPS_EFLASH>(*this, eq).Run();
}
void QZ_PROPS_EFLASH_EXT::Equations(qz::EquationWalk& eq) {
  qz::flash::ElectrolyteWalk<QZ_PROPS_EFLASH_EXT>(*this, eq).Run();
}
