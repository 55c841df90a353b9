// The rate-model kit (rate_kit.h).
#include "reactions/rate_kit.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "procedures/declarations.h"
#include "reactions/reaction_types.h"
#include "zebexp/messages.h"

namespace qz::rates {

// The two causes of null look alike to the caller, an unbound reference and a reaction the
// configuration does not hold, so RefuseMissing later words its advice from the reaction's name
// alone.
QZ_VEXRXNPARAMUNION* ReactionParameters(QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>& cfg,
                                        const char* reaction) {
  if (!IsBound(cfg) || reaction == nullptr) return nullptr;
  return (*cfg).RXNPARAM.FindElement(reaction);
}

QZ_VEXRXNCFGMODEL* ConfigurationModel(QZ_External<qz::Array_I<QZ_VEXRXNCFGMODEL>>& models,
                                      int number) {
  if (!IsBound(models)) return nullptr;
  // The member the reference reached may be a replaceable holder's array of
  // base configuration-level models: only an element of the derived type
  // holds what the reader reads.
  auto* array = dynamic_cast<QZ_BASE_I*>(models.ExternalLink());
  // A dynamic_cast of a null pointer gives null, so a missing element and an element of only the
  // base type both end as null here without a separate test.
  return array != nullptr ? dynamic_cast<QZ_VEXRXNCFGMODEL*>(array->Find(number)) : nullptr;
}

// The remedy is picked by the exact text of `what`. Callers such as IndexEquilibrium must pass
// "reaction parameters" letter for letter, since any other wording falls back to the bare "nothing
// registered" ending.
int RefuseMissing(const QZ_Type& model, const char* what, const char* reaction) {
  const char* r = reaction != nullptr ? reaction : "";
  // What to write instead, where the missing piece is the user's to give.
  const char* remedy = ": nothing registered";
  if (std::strcmp(what, "reaction parameters") == 0)
    remedy = r[0] == '\0'
                 ? ": a rate model computes the reaction IRXN of the configuration IRXNCFG, and "
                   "neither is given: hold the kinetics in a reactor's rate model (VEXRXNRATE, "
                   "its IRXNCFG naming a VEXRXNCFG structure), which gives both"
                 : ": IRXNCFG names no VEXRXNCFG structure whose RXNSET holds it: name one that "
                   "does, or add the reaction to its RXNSET";
  else if (std::strcmp(what, "configuration model") == 0)
    remedy =
        ": IRXNCFGMODEL(ICFG) is not there: hold the kinetics in a reactor's rate model "
        "(VEXRXNRATE), which makes it";
  // snprintf cuts the text to the buffer and still terminates it. The remedy stands last, so a
  // very long reaction name costs the end of the advice.
  char text[512];
  std::snprintf(text, sizeof text, "no %s for reaction \"%s\"%s", what, r, remedy);
  QZ_ReportMessage(&model, text);
  return kUnboundReference;
}

QZ_VarParam* ConcentrationOf(QZ_MF2CONC* model, const char* component) {
  return model != nullptr ? model->CONC.FindElement(component) : nullptr;
}

QZ_VarParamProp* ConfigurationOf(QZ_CALCKEQ* model) {
  return model != nullptr ? &model->IRXNCFG : nullptr;
}

// NaN rather than 0 marks a missing element: 0 would pass for a real value, while NaN carries
// through sums and products until AssignFinite declines to store the result.
double ValueOf(const QZ_VarParam* element) {
  if (element == nullptr) return std::numeric_limits<double>::quiet_NaN();
  return element->CurrentValue().Real();
}

// --- token builders -----------------------------------------------------------------------

using namespace expr;

Expr AbsoluteT(QZ_VarParam& t, QZ_VarParam& cToK) { return Expr(t) + cToK; }

// The factor 1000000 takes ACT_ENERGY from GJ/kmol to the kJ/kmol of R: 0.08 becomes 80000, and
// over an R of 8.314 about 9622 K. In the reference form both factors are 1 when T equals TREF, so
// K is then PRE_EXP itself.
Expr RateConstant(const RateConstantTerms& x, bool reference, bool pressure) {
  Expr temperature = reference ? Pow(AbsoluteT(x.t, x.cToK) / AbsoluteT(x.tref, x.cToK), x.tempExp)
                               : Pow(AbsoluteT(x.t, x.cToK), x.tempExp);
  Expr arrhenius =
      reference ? Exp(-(((1000000.0 * Expr(x.actEnergy)) / x.r) *
                        (1 / AbsoluteT(x.t, x.cToK) - 1 / AbsoluteT(x.tref, x.cToK))))
                : Exp((-1000000.0 * Expr(x.actEnergy)) / (Expr(x.r) * AbsoluteT(x.t, x.cToK)));
  // The 1e-35 keeps the division defined when PRE_EXP is 0 and vanishes in rounding beside an
  // ordinary value. Dividing leaves both sides at the size of the temperature terms instead of
  // that of PRE_EXP.
  if (pressure) return Equals(x.k / (1e-35 + Expr(x.preExp)), temperature * arrhenius);
  return Equals(x.k, (Expr(x.preExp) * temperature) * arrhenius);
}

// Correlation and LogCorrelation both build on this sum, and LogCorrelationValue computes the same
// one in numbers, so a change to the form must be made in both places. With A = 1, B = 300, C = D
// = 0 and Tk = 300 the sum is 2, and the coefficient exp(2), about 7.39.
static Expr CorrelationLog(QZ_VarParam& a, QZ_VarParam& b, QZ_VarParam& c, QZ_VarParam& d,
                           QZ_VarParam& t, QZ_VarParam& cToK) {
  return (Expr(a) + Expr(b) / AbsoluteT(t, cToK)) +
         (Expr(c) * Ln(AbsoluteT(t, cToK)) + Expr(d) * AbsoluteT(t, cToK));
}

Expr Correlation(QZ_VarParam& target, QZ_VarParam& a, QZ_VarParam& b, QZ_VarParam& c,
                 QZ_VarParam& d, QZ_VarParam& t, QZ_VarParam& cToK) {
  return Equals(target, Exp(CorrelationLog(a, b, c, d, t, cToK)));
}

Expr LogCorrelation(const Expr& target, QZ_VarParam& a, QZ_VarParam& b, QZ_VarParam& c,
                    QZ_VarParam& d, QZ_VarParam& t, QZ_VarParam& cToK) {
  return Equals(target, CorrelationLog(a, b, c, d, t, cToK));
}

Expr UserConcentration(const Expr& concUser, const Expr& conc, QZ_VarParam& offset,
                       QZ_VarParam& factor) {
  // The offset is taken off before the division: conc 5, offset 1 and factor 2 give 2. A conc of 0
  // gives -0.5, which is the lower bound AssignUserConcentrations sets on a pressure basis.
  return Equals(concUser, (conc - offset) / factor);
}

// The floor keeps the base positive, so a fractional exponent never meets a negative base and a
// negative one never meets zero. For x = 0, an exponent of 0.5 gives about 3.2e-18 and one of -1
// gives 1e35.
Expr GuardedPower(const Expr& x, const Expr& e) { return Pow(Max(x, 1e-35), e); }

// This is a residual, zero when term equals the power; the factors in front weigh the error
// without moving the solution. With factor 1, term 3, x 4 and e 0.5 it is -0.001, where PlainPower
// gives -100.
Expr PressurePower(QZ_VarParam& factor, const Expr& term, const Expr& x, const Expr& e) {
  return -(0.001 * (Expr(factor) * (term - GuardedPower(x, e))));
}

Expr PlainPower(const Expr& term, const Expr& x, const Expr& e) {
  return -(100 * (term - GuardedPower(x, e)));
}

Expr RatioPower(const Expr& term, const Expr& x, const Expr& e) {
  return Equals(1, term / GuardedPower(x, e));
}

void PowerCall(EquationWalk& eq, QZ_ModelTypeEx& model, const char* name, int group, int key,
               QZ_VarParam* x, QZ_VarParam* e, QZ_VarParam& eps, QZ_VarParam* term) {
  // The skip is silent: no message is logged and the term gets no statement from this call.
  if (x == nullptr || e == nullptr || term == nullptr) return;
  eq.Call<QZProc_PPOW>(model, name, group, key, 0, Args(*x, *e, eps, *term), 0);
}

// The name goes straight to the format, so it must not be null; RefuseMissing, by contrast,
// replaces a null reaction with an empty string.
int RefuseUnboundConfiguration(const QZ_Type* model, const char* name) {
  char text[320];
  std::snprintf(text, sizeof text, "no reaction configuration bound for IRXNCFG \"%s\"", name);
  QZ_ReportMessage(model, text);
  return qz::kUnboundReference;
}

namespace {
// The result is negative when the reverse reaction outweighs the forward one. For an irreversible
// reaction ReverseEquations sets both reverse factors to zero, which leaves the forward product.
Expr Net(const RateTerms& x) { return x.k * x.drvForceTerm - x.kRev * x.drvForceTermRev; }
}  // namespace

// DRVSCALE here undoes the 1 / DRVSCALE that DrivingForce puts into both driving-force terms. With
// a scale of 100, a product of 500 is held as 5 and comes back as 500, so both must use the same
// scale.
Expr VolumeRate(const RateTerms& x) {
  return Equals(x.rate, (Expr(x.hrToS) * x.rateUnitConv) * (Expr(x.drvScale) * Net(x)));
}

Expr CatalystRate(const RateTerms& x, const Expr& holdup, QZ_VarParam& bedVoidage,
                  QZ_VarParam& catDensity, const Expr& catEff) {
  return Equals(x.rate * holdup,
                (Expr(x.hrToS) * x.rateUnitConv) * ((Expr(x.drvScale) * (1.0 - Expr(bedVoidage))) *
                                                    ((Expr(catDensity) * catEff) * Net(x))));
}

// --- the forward rate times a multiplier; values of the rate constant and products ---------

Expr VolumeRateTimes(const ForwardRateTerms& x) {
  return Equals(x.rate, (Expr(x.hrToS) * x.rateUnitConv) *
                            ((Expr(x.drvScale) * (x.k * x.drvForceTerm)) * x.multiplier));
}

Expr CatalystRateTimes(const ForwardRateTerms& x, const Expr& holdup, QZ_VarParam& bedVoidage,
                       QZ_VarParam& catDensity, const Expr& catEff) {
  return Equals(x.rate * holdup,
                (Expr(x.hrToS) * x.rateUnitConv) *
                    ((Expr(x.drvScale) * (1.0 - Expr(bedVoidage))) *
                     ((Expr(catDensity) * catEff) * ((x.k * x.drvForceTerm) * x.multiplier))));
}

// Both temperatures must already be absolute. trefK is read only in the reference form, which is
// why AssignRateConstant can pass 0.0 for "Standard".
double RateConstantValue(const QZ_VEXRXNPARAMUNION& rp, double tk, double trefK, double r,
                         bool reference) {
  if (reference)
    return rp.PRE_EXP.v() * std::pow(tk / trefK, rp.TEMP_EXP.v()) *
           std::exp(-((rp.ACT_ENERGY.v() * 1000000.0 / r) * (1.0 / tk - 1.0 / trefK)));
  return rp.PRE_EXP.v() * std::pow(tk, rp.TEMP_EXP.v()) *
         std::exp((-1000000.0 * rp.ACT_ENERGY.v()) / (r * tk));
}

double PressureScale(QZ_VEXRXNPARAMUNION& rp, double bar, int skip) {
  return PressureScale(rp.ACTIVECOMPS.v(), rp.EXPONENT, bar, skip);
}

// --- LHHW kinetics ------------------------------------------------------------------------

QZ_LHHWRXNPARAM* LhhwParameters(QZ_VEXRXNPARAMUNION* rp) {
  return rp != nullptr ? rp->LHHW.FindElement(1) : nullptr;
}

// IndexEquilibrium sizes the sub-model's index set by this test and AssignEquilibriumConfiguration
// repeats it before looking up EQUILCALC(1), so the two stay in step only while both call it.
bool HoldsEquilibrium(const QZ_VEXRXNPARAMUNION& rp) {
  return SameText(rp.REVERSIBLE.v(), "Yes") && SameText(rp.REVPARAMCALC.v(), "Automatic");
}

// The pointer leads into the configuration's own list, so it must not be used after that
// configuration is gone.
QZ_STRINGSET* ConfigurationComponents(QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>& cfg) {
  if (!IsBound(cfg)) return nullptr;
  return &(*cfg).ComponentList.Components();
}

// With bar 1e5 and exponents 1 and 0.5 the scale is 1e5 * 316.2, about 3.16e7. Skip 0 leaves out
// the first component and gives 316.2; skip -1 counts away from zero and leaves out none.
double PressureScale(const YWValue& set, qz::Array_S<QZ_REALVARIABLE>& exponents, double bar,
                     int skip) {
  return ProductSkipping(
      set, skip, [&](const char* c) { return std::pow(bar, ValueOf(exponents.FindElement(c))); });
}

// A negative tk makes the logarithm NaN, and with it the whole sum, even when c is 0.
double LogCorrelationValue(const QZ_VarParam* a, const QZ_VarParam* b, const QZ_VarParam* c,
                           const QZ_VarParam* d, double tk) {
  return (ValueOf(a) + ValueOf(b) / tk) + (ValueOf(c) * std::log(tk) + ValueOf(d) * tk);
}

// Each form keeps its own number whichever one runs: from first = 10, "Standard" is 10,
// "Reference" 11 and the zero 12.
void AssignRateConstant(AssignmentRun& run, int first, QZ_VarParam* k, QZ_VEXRXNPARAMUNION& rp,
                        double tk, double cToK, double r) {
  if (SameText(rp.KMETHOD.v(), "Standard")) {
    run.AssignFinite(first, k, RateConstantValue(rp, tk, 0.0, r, false));
  } else if (SameText(rp.KMETHOD.v(), "Reference")) {
    // tk arrives absolute, but TREF is stored on the scale of T and needs the offset: 25 with
    // 273.15 gives 298.15.
    run.AssignFinite(first + 1, k, RateConstantValue(rp, tk, rp.TREF.v() + cToK, r, true));
  } else {
    run.Assign(first + 2, k, 0);
  }
}

// --- the generalised LHHW paths ----------------------------------------------------------

QZ_VEXCLSPARAMUNION* ClassUnion(QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>& cfg, int cls) {
  if (!IsBound(cfg)) return nullptr;
  return (*cfg).CLSPARAM.FindElement(cls);
}

QZ_GLHHWCLSPARAM* ClassParameters(QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>& cfg, int cls,
                                  int subclass) {
  QZ_VEXCLSPARAMUNION* u = ClassUnion(cfg, cls);
  return u != nullptr ? u->GLHHW.FindElement(subclass) : nullptr;
}

QZ_GLHHWRXNPARAM* GlhhwCoefficients(QZ_VEXRXNPARAMUNION& rp) { return rp.GLHHW.FindElement(1); }

// The same class and subclass pair that ClassParameters uses for the configuration's data here
// selects the model built for it.
QZ_GLHHWCLSDIST* ClassModel(QZ_External<qz::Array_I<QZ_VEXCLSDISTUNION>>& unions, int cls,
                            int subclass) {
  if (!IsBound(unions)) return nullptr;
  QZ_VEXCLSDISTUNION* u = (*unions).FindElement(cls);
  return u != nullptr ? u->GLHHW.FindElement(subclass) : nullptr;
}

// ADSEXPRESS on the left already carries 1 / ADSSCALE, so dividing the right side by the same
// scale leaves RATE unchanged. With a scale of 10, an unscaled expression of 50 and a right side
// of 200, it reads RATE * 5 = 20, so RATE is 4, as 200 / 50 gives.
Expr ScaledVolumeRate(const RateTerms& x, const Expr& adsScale) {
  return Equals(x.rate,
                ((Expr(x.drvScale) / adsScale) * x.hrToS) * (Expr(x.rateUnitConv) * Net(x)));
}

// The grouping differs from CatalystRate but the factors are the same, apart from the division by
// the adsorption scale. Voidage 0.4 and density 1000 contribute 600.
Expr ScaledCatalystRate(const RateTerms& x, const Expr& adsScale, const Expr& holdup,
                        QZ_VarParam& bedVoidage, QZ_VarParam& catDensity, const Expr& catEff) {
  return Equals(x.rate * holdup, ((Expr(x.drvScale) / adsScale) * x.hrToS) *
                                     ((Expr(x.rateUnitConv) * (1.0 - Expr(bedVoidage))) *
                                      ((Expr(catDensity) * catEff) * Net(x))));
}

int RefuseMissingClass(const QZ_Type& model, const char* what, int cls, int subclass) {
  char text[256];
  std::snprintf(text, sizeof text, "no %s for class %d, subclass %d: nothing registered", what, cls,
                subclass);
  QZ_ReportMessage(&model, text);
  return kUnboundReference;
}

}  // namespace qz::rates
