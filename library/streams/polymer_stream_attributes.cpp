// The polymer stream's attribute layer, group 82: statements 179 to 404 in
// one walk that serves both views, as tables of rows filled into the
// forms of polymer_stream_attribute_forms.h.
//
// The frame, as the walk chooses its blocks (statement numbers):
//   POLYMER_IN_STREAM not "No" (the polymer branch):
//     199-205  the inlet's attributes passed to the outlet
//     206-213  a connected inlet whose attributes the connection does not
//              supply (one matched test decides for all of them)
//     214-262  an open inlet: the segment molar weights, then its
//              attributes from the stream's, without sites (215-234) or
//              per site (235-262)
//     263-404  DERIVEDATTRIBUTES "YES": a connected inlet's derived
//              attributes (263-318), RATE_POL (319), the stream's
//              attributes from the inlet's, without sites (320-339) or per
//              site (340-404)
//   else, CATALYST_IN_STREAM "Yes" and SITES not empty (catalyst only):
//     179-198
//
// Options, sets and loop elements are read through the walk's view
// (eq.Read). Literal attribute keys without a membership test of their
// own follow the missing-element rule through the checked look-ups: a missing term of a
// sum is left out, a missing operand elsewhere drops the instance; the
// matched tests before 206 and 209 count a missing element as not matched.

#include <cstddef>
#include <iterator>

#include "base/helpers.h"
#include "frame/equation_walk.h"
#include "procedures/declarations.h"
#include "streams/pass_through_forms.h"
#include "streams/polymer_stream_attribute_forms.h"

namespace {

using namespace qz::streams::polymer;
using namespace qz::streams::polymer::key;
using S = QZ_POLYMERSTREAM;

// A row's When or Unless names the selection first and then the keys to look for in it. The
// selection has to fit the array the keys live in: keys tested with kAtts are read through
// InScalar, with kSegAtts through InSeg, with kSiteAtts through InSite and with kSiteSegAtts
// through InSiteSeg. ZMOM, SFLOW, SZMOM and SSFLOW stand in no test at all, so rows that need just
// these are placed without a condition.
constexpr Selection kAtts = Selection::kAtts;
constexpr Selection kSegAtts = Selection::kSegAtts;
constexpr Selection kSiteAtts = Selection::kSiteAtts;
constexpr Selection kSiteSegAtts = Selection::kSiteSegAtts;
// The two catalyst selections go with InCat and InCatSite. They appear in the catalyst tables and
// at the end of kSiteOutputs; the tables for a stream without sites do not use them.
constexpr Selection kCatAtts = Selection::kCatAtts;
constexpr Selection kCatSiteAtts = Selection::kCatSiteAtts;

// A row is one statement however many instances its loop yields. Per and In therefore decide how
// often a row is written out, but leave the numbering of the rows after it unchanged.
constexpr Loop kPerSeg = Loop::kSegments;
constexpr Loop kPerSite = Loop::kSites;
// Used where a row runs over the segment and site pairs by itself, as for SSFLOW in kSiteOutputs.
// Rows with In(kEachSite) and Per(kPerSeg) also reach pairs of a segment and a site, but take the
// site as the outer step.
constexpr Loop kPerSegSite = Loop::kSegmentsSites;
// Marks rows that are taken together, one site at a time. The first 24 rows of kSiteDerived carry
// it: 283 to 306 are walked for one site, then again for the next. A row without it in the middle
// of such a stretch would break the stretch in two and change the order of the instances.
constexpr Run kEachSite = Run::kEachSite;
// The same idea with the segment as the outer step. It is used by the four rows 307-310, which
// bring the live segments of the sites together for one segment before moving to the next.
constexpr Run kEachSegment = Run::kEachSegment;

// --- the catalyst-only branch ------------------------------------------------

constexpr PortRow kCatalystPassThrough[] = {
    {PortArray::kCatScalar, PortForm::kPassThrough, false},
    {PortArray::kCatSite, PortForm::kPassThrough, false},
};

// CatalystBranch places this table for a connected inlet without asking first whether the
// connection supplies anything, so that question is left to the form kUnmatchedZero. The polymer
// branch decides it once in Unsupplied, and its tables therefore use kInletZero.
constexpr PortRow kCatalystUnsupplied[] = {
    {PortArray::kCatScalar, PortForm::kUnmatchedZero, false},
    {PortArray::kCatSite, PortForm::kUnmatchedZero, false},
};

// 183-189; its first four rows are also 190-193 (a connected inlet's
// derived attributes) and 315-318, all seven 256-262.
// clang-format off
constexpr Row kCatalystInlet[] = {
  Eqn(Form::kSiteRelation, InCat<CPSFLOW>, Var<&S::CPSFRAC>, Scale<CPSFLOW>)
      .When(kCatAtts, CPSFLOW),
  Eqn(Form::kSiteRelation, InCat<CDSFLOW>, Var<&S::CDSFRAC>, Scale<CDSFLOW>)
      .When(kCatAtts, CDSFLOW),
  Eqn(Form::kSiteRelation, InCatSite<CVSFLOW>, PerSite<&S::CVSFRAC>, Scale<CVSFLOW>)
      .When(kCatSiteAtts, CVSFLOW).Per(kPerSite),
  Eqn(Form::kSiteRelation, InCatSite<CISFLOW>, PerSite<&S::CISFRAC>, Scale<CISFLOW>)
      .When(kCatSiteAtts, CISFLOW).Per(kPerSite),
  Eqn(Form::kFixedFactor, InCatSite<P0FLOW>, PerSite<&S::P0FLOW>)
      .When(kCatSiteAtts, P0FLOW).Per(kPerSite).With(Real(kGiga)),
  Eqn(Form::kFixedFactor, InCatSite<PT0FLOW>, PerSite<&S::PT0FLOW>)
      .When(kCatSiteAtts, PT0FLOW).Per(kPerSite).With(Real(kGiga)),
  Eqn(Form::kFixedFactor, InCatSite<CIONFLOW>, PerSite<&S::CIONFLOW>)
      .When(kCatSiteAtts, CIONFLOW).Per(kPerSite).With(Real(kGiga)),
};
// The site relations: the first four rows, which a connected inlet's
// derived attributes repeat.
constexpr int kCatalystSiteRelations = 4;

// 194-198; the first row is also 340.
constexpr Row kCatalystFlows[] = {
  Eqn(Form::kProduct3, Var<&S::RATE_CAT>, InZ, InF, PerComp<&S::MWC>)
      .Per(Loop::kCatalyst),
  Eqn(Form::kScaledLink, Var<&S::CPSFLOW>, Scale<CPSFLOW>, Var<&S::RATE_CAT>, InCat<CPSFLOW>)
      .When(kCatAtts, CPSFLOW),
  Eqn(Form::kScaledLink, Var<&S::CDSFLOW>, Scale<CDSFLOW>, Var<&S::RATE_CAT>, InCat<CDSFLOW>)
      .When(kCatAtts, CDSFLOW),
  Eqn(Form::kScaledLink, PerSite<&S::CVSFLOW>, Scale<CVSFLOW>, Var<&S::RATE_CAT>,
      InCatSite<CVSFLOW>)
      .When(kCatSiteAtts, CVSFLOW).Per(kPerSite),
  Eqn(Form::kScaledLink, PerSite<&S::CISFLOW>, Scale<CISFLOW>, Var<&S::RATE_CAT>,
      InCatSite<CISFLOW>)
      .When(kCatSiteAtts, CISFLOW).Per(kPerSite),
};
// clang-format on

// The catalyst's mass flow: the first row of kCatalystFlows, which the
// stream's attributes per site repeat.
constexpr int kCatalystMassFlow = 1;

// --- the polymer branch: pass-through and unsupplied attributes ---------------

constexpr PortRow kPassThrough[] = {
    {PortArray::kPolScalar, PortForm::kPassThrough, false},
    {PortArray::kPolSeg, PortForm::kPassThrough, false},
    {PortArray::kPolSite, PortForm::kPassThrough, false},
    {PortArray::kPolSiteSeg, PortForm::kPassThrough, false},
    {PortArray::kCatScalar, PortForm::kPassThrough, false},
    {PortArray::kCatSite, PortForm::kPassThrough, false},
    {PortArray::kW, PortForm::kPassThrough, true},
};

// Statements 206-208, for a connected inlet when SITES is empty. Neither the site arrays nor the
// catalyst arrays are listed here. kW closes this table and the one for sites alike; as Unsupplied
// places at most one of the two, the kW row is placed no more than once.
constexpr PortRow kUnsuppliedBulk[] = {
    {PortArray::kPolScalar, PortForm::kInletZero, false},
    {PortArray::kPolSeg, PortForm::kInletZero, false},
    {PortArray::kW, PortForm::kInletZero, true},
};

// Statements 209-213, for a connected inlet when SITES is not empty. The scalar and per-segment
// polymer arrays are left to the table above, while the catalyst arrays come in here, because the
// attributes per site include those of the catalyst.
constexpr PortRow kUnsuppliedSites[] = {
    {PortArray::kPolSite, PortForm::kInletZero, false},
    {PortArray::kPolSiteSeg, PortForm::kInletZero, false},
    {PortArray::kCatScalar, PortForm::kInletZero, false},
    {PortArray::kCatSite, PortForm::kInletZero, false},
    {PortArray::kW, PortForm::kInletZero, true},
};

// --- the open inlet's composites, which group 83 repeats ---------------------------

// clang-format off
constexpr Row kZmomcOfInlet =
    Eqn(Form::kScaledComposite, Var<&S::ZMOMC>, Scale<ZMOM>, InScalar<ZMOM>);
// Statement 219. SFLOWC is more than a result: further rows of kBulkInlet build on it, the
// head-to-head row with its sum over the segments and the CIS_FLOW and TRANSFLO rows with its
// value for their own segment. A change to the scaling here reaches those rows too.
constexpr Row kSflowcOfInlet =
    Eqn(Form::kScaledComposite, PerSeg<&S::SFLOWC>, Scale<SFLOW>, InSeg<SFLOW>)
        .Per(kPerSeg);
// Statement 221, placed when SMOM is among the selected attributes. It forms a pair with the row
// below, and the two must keep the same selection and key.
constexpr Row kSmomcOfInlet =
    Eqn(Form::kQuotientIs, Var<&S::SMOMC>, Scale<SMOM>, InScalar<SMOM>)
        .When(kAtts, SMOM);
// Statement 222, the counterpart of 221. With SMOM selected, 221 gives SMOMC its value and this
// row is left out; without SMOM, 221 is left out and this row sets SMOMC to zero. SMOMC thus has
// one defining equation in either case. A row that is left out still keeps its number.
constexpr Row kNoSmomcOfInlet =
    Eqn(Form::kZero, Var<&S::SMOMC>)
        .Unless(kAtts, SMOM);
// Statement 236. With sites the composite is a sum over the sites of the inlet's SZMOM. The factor
// kKilo is supplied through With here and in the SFLOWC row below, but not in the SMOMC row, so it
// cannot be copied from one row to the next without thought.
constexpr Row kZmomcOfSites =
    Eqn(Form::kSiteSum, Var<&S::ZMOMC>, SumSite<InSite<SZMOM>>, Scale<SZMOM>)
        .With(Real(kKilo));
// Statement 237, one instance per segment, each summing SSFLOW of that segment over the sites. It
// fills the same variable as the SFLOWC row for an inlet without sites; the choice on SITES keeps
// the two from meeting.
constexpr Row kSflowcOfSites =
    Eqn(Form::kSiteSum, PerSeg<&S::SFLOWC>, SumSite<InSiteSeg<SSFLOW>>, Scale<SSFLOW>)
        .Per(kPerSeg).With(Real(kKilo));
// Statement 240. It does not follow directly on 237 in kSiteInlet: the segment fraction and the
// mean segment weight per site, 238 and 239, stand between them. The order in kSiteInlet is what
// gives these rows their numbers in group 82.
constexpr Row kSmomcOfSites =
    Eqn(Form::kSiteSum, Var<&S::SMOMC>, SumSite<InSite<SSMOM>>, Scale<SSMOM>)
        .When(kSiteAtts, SSMOM);
// Statement 242, which takes over when SSMOM is not selected, so that SMOMC is fixed at zero and
// not left without an equation. Its partner is 240; the SDPW row, 241, stands between the two and
// depends on the same key.
constexpr Row kNoSmomcOfSites =
    Eqn(Form::kZero, Var<&S::SMOMC>)
        .Unless(kSiteAtts, SSMOM);
// clang-format on

constexpr const Row* kBulkComposites[] = {&kZmomcOfInlet, &kSflowcOfInlet, &kSmomcOfInlet,
                                          &kNoSmomcOfInlet};
// The lists point at the very rows that are copied into kBulkInlet and kSiteInlet, so an edit to a
// composite row changes group 82 and group 83 together. The entries here are the rows of 236, 237,
// 240 and 242, and those of the list above are 218, 219, 221 and 222. Both lists keep the order
// ZMOMC, SFLOWC, SMOMC and SMOMC's zero.
constexpr const Row* kSiteComposites[] = {&kZmomcOfSites, &kSflowcOfSites, &kSmomcOfSites,
                                          &kNoSmomcOfSites};

// --- an open inlet without sites: 215-234 -----------------------------------------

// clang-format off
constexpr Row kBulkInlet[] = {
  Eqn(Form::kWeightedMean, Var<&S::MWSEG>, PerSeg<&S::MWSEGS>, PerSeg<&S::SFRAC>),
  Eqn(Form::kProductOfPairs, kTheConstant, Scale<ZMOM>, Var<&S::DPN>, Var<&S::MWSEG>,
      InScalar<ZMOM>)
      .With(Integer(1)),
  Eqn(Form::kProduct3, PerSeg<&S::SFRAC>, Scale<SFLOW>, InSeg<SFLOW>, Var<&S::MWSEG>)
      .Per(kPerSeg),
  kZmomcOfInlet,
  kSflowcOfInlet,
  Eqn(Form::kDegreeOfMoment, Var<&S::DPW>, InScalar<SMOM>, Scale<SMOM>, Var<&S::MWSEG>)
      .When(kAtts, SMOM),
  kSmomcOfInlet,
  kNoSmomcOfInlet,
  Eqn(Form::kThirdMoment, Var<&S::DPZ>, InScalar<SMOM>, Scale<SMOM>, Scale<TMOM>,
      InScalar<TMOM>)
      .When(kAtts, TMOM),
  Eqn(Form::kBranchFrequency, Var<&S::FLCB>, Scale<LCB>, Var<&S::MWSEG>, InScalar<LCB>)
      .When(kAtts, LCB),
  Eqn(Form::kBranchFrequency, Var<&S::FSCB>, Scale<SCB>, Var<&S::MWSEG>, InScalar<SCB>)
      .When(kAtts, SCB),
  Eqn(Form::kQuotient, InScalar<FRAGFLOW>, Var<&S::FRAGFLOW>, Scale<FRAGFLOW>)
      .When(kAtts, FRAGFLOW),
  Eqn(Form::kHeadToHead, InScalar<HTHFLOW>, Var<&S::HTHFRAC>, SumSeg<PerSeg<&S::SFLOWC>>,
      Var<&S::ZMOMC>, Scale<HTHFLOW>)
      .When(kAtts, HTHFLOW),
  Eqn(Form::kIsomerOfComposite, InSeg<CIS_FLOW>, PerSeg<&S::CIS_FRAC>, PerSeg<&S::SFLOWC>,
      Scale<CIS_FLOW>)
      .When(kSegAtts, CIS_FLOW).Per(kPerSeg),
  Eqn(Form::kIsomerOfComposite, InSeg<TRANSFLO>, PerSeg<&S::TRANSFRA>, PerSeg<&S::SFLOWC>,
      Scale<TRANSFLO>)
      .When(kSegAtts, TRANSFLO).Per(kPerSeg),
  Eqn(Form::kIsomerOfComposite, InSeg<TDBFLOW>, PerSeg<&S::TDBFRAC>,
      SumSeg<PerSeg<&S::SFLOWC>>, Scale<TDBFLOW>)
      .When(kSegAtts, TDBFLOW).Per(kPerSeg),
  Eqn(Form::kQuotient, InSeg<XFLOW>, PerSeg<&S::XDENSITY>, Scale<XFLOW>)
      .When(kSegAtts, XFLOW).Per(kPerSeg),
  Eqn(Form::kLiveFlow, InSeg<LSFLOW>, PerSeg<&S::LSFRAC>, Var<&S::LDPN>, Var<&S::LPFRAC>,
      InScalar<ZMOM>, Scale<ZMOM>, Scale<LSFLOW>)
      .When(kSegAtts, LSFLOW, LEFLOW).Per(kPerSeg),
  Eqn(Form::kLiveEndFlow, InSeg<LEFLOW>, PerSeg<&S::LEFRAC>, Var<&S::LPFRAC>,
      InScalar<ZMOM>, Scale<ZMOM>, Scale<LEFLOW>)
      .When(kSegAtts, LSFLOW, LEFLOW).Per(kPerSeg),
  Eqn(Form::kLiveFlow, InScalar<LSMOM>, Var<&S::LDPN>, Var<&S::LPFRAC>, InScalar<ZMOM>,
      Scale<ZMOM>, Var<&S::LDPW>, Scale<LSMOM>)
      .When(kAtts, LSMOM),
};

// --- an open inlet with sites: 235-255 (256-262 are 183-189) -------------------

constexpr Row kSiteInlet[] = {
  Eqn(Form::kProductOfPairs, PerSite<&S::SPFRAC>, PerSite<&S::SDPN>, PerSite<&S::SMWSEG>,
      InSite<SZMOM>, Scale<SZMOM>)
      .Per(kPerSite),
  kZmomcOfSites,
  kSflowcOfSites,
  Eqn(Form::kSiteSegmentFraction, PerSegSite<&S::SSFRAC>, PerSite<&S::SPFRAC>,
      InSiteSeg<SSFLOW>, Scale<SSFLOW>, PerSite<&S::SMWSEG>)
      .In(kEachSite).Per(kPerSeg),
  Eqn(Form::kWeightedMean, PerSite<&S::SMWSEG>, PerSeg<&S::MWSEGS>, PerSegSite<&S::SSFRAC>)
      .In(kEachSite),
  kSmomcOfSites,
  Eqn(Form::kSiteDegree, PerSite<&S::SDPW>, PerSite<&S::SPFRAC>, InSite<SSMOM>,
      Scale<SSMOM>, PerSite<&S::SMWSEG>)
      .When(kSiteAtts, SSMOM).Per(kPerSite),
  kNoSmomcOfSites,
  Eqn(Form::kThirdMoment, PerSite<&S::SDPZ>, InSite<SSMOM>, Scale<SSMOM>, Scale<STMOM>,
      InSite<STMOM>)
      .When(kSiteAtts, STMOM).Per(kPerSite),
  Eqn(Form::kSiteBranch, PerSite<&S::SFLCB>, PerSite<&S::SPFRAC>, Scale<SLCB>,
      PerSite<&S::SMWSEG>, InSite<SLCB>)
      .When(kSiteAtts, SLCB).Per(kPerSite).With(Real(kKilo)),
  Eqn(Form::kSiteBranch, PerSite<&S::SFSCB>, PerSite<&S::SPFRAC>, Scale<SSCB>,
      PerSite<&S::SMWSEG>, InSite<SSCB>)
      .When(kSiteAtts, SSCB).Per(kPerSite).With(Real(kKilo)),
  Eqn(Form::kSiteBranch, PerSite<&S::SATFRAC>, PerSite<&S::SPFRAC>, Scale<SATFLOW>,
      PerSite<&S::SMWSEG>, InSite<SATFLOW>)
      .When(kSiteAtts, SATFLOW).Per(kPerSite),
  Eqn(Form::kLiveFlow, InSiteSeg<LSSFLOW>, PerSegSite<&S::LSSFRAC>, PerSite<&S::LSDPN>,
      PerSite<&S::LSPFRAC>, InSite<SZMOM>, Scale<SZMOM>, Scale<LSSFLOW>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSite).Per(kPerSeg),
  Eqn(Form::kLiveEndFlow, InSiteSeg<LSEFLOW>, PerSegSite<&S::LSEFRAC>, PerSite<&S::LSPFRAC>,
      InSite<SZMOM>, Scale<SZMOM>, Scale<LSEFLOW>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSite).Per(kPerSeg),
  Eqn(Form::kLiveFlow, InSite<LSSMOM>, PerSite<&S::LSDPN>, PerSite<&S::LSPFRAC>,
      InSite<SZMOM>, Scale<SZMOM>, PerSite<&S::LSDPW>, Scale<LSSMOM>)
      .When(kSiteAtts, LSSMOM).Per(kPerSite),
  Eqn(Form::kFactorPairs, InSiteSeg<ASSFLOW>, PerSegSite<&S::ASSFRAC>, PerSite<&S::ASDPN>,
      PerSite<&S::ASPFRAC>, InSite<SZMOM>)
      .When(kSiteSegAtts, ASSFLOW, ASEFLOW).In(kEachSite).Per(kPerSeg).With(Real(kKilo)),
  Eqn(Form::kFactorTriple, InSiteSeg<ASEFLOW>, PerSegSite<&S::ASEFRAC>, PerSite<&S::ASPFRAC>,
      InSite<SZMOM>)
      .When(kSiteSegAtts, ASSFLOW, ASEFLOW).In(kEachSite).Per(kPerSeg).With(Real(kMega)),
  Eqn(Form::kProductOfPairs, InSite<ASSMOM>, PerSite<&S::ASDPN>, PerSite<&S::ASPFRAC>,
      InSite<SZMOM>, PerSite<&S::ASDPW>)
      .When(kSiteAtts, ASSMOM).Per(kPerSite),
  Eqn(Form::kFactorPairs, InSiteSeg<DSSFLOW>, PerSegSite<&S::DSSFRAC>, PerSite<&S::DSDPN>,
      PerSite<&S::DSPFRAC>, InSite<SZMOM>)
      .When(kSiteSegAtts, DSSFLOW, DSEFLOW).In(kEachSite).Per(kPerSeg).With(Real(kKilo)),
  Eqn(Form::kFactorTriple, InSiteSeg<DSEFLOW>, PerSegSite<&S::DSEFRAC>, PerSite<&S::DSPFRAC>,
      InSite<SZMOM>)
      .When(kSiteSegAtts, DSSFLOW, DSEFLOW).In(kEachSite).Per(kPerSeg).With(Real(kMega)),
  Eqn(Form::kProductOfPairs, InSite<DSSMOM>, PerSite<&S::DSDPN>, PerSite<&S::DSPFRAC>,
      InSite<SZMOM>, PerSite<&S::DSDPW>)
      .When(kSiteAtts, DSSMOM).Per(kPerSite),
};

// --- a connected inlet's derived attributes without sites: 264-282 -------------

constexpr Row kBulkDerived[] = {
  Eqn(Form::kQuotient, PerSeg<&S::SFRAC>, InSeg<SFLOW>, SumSeg<InSeg<SFLOW>>)
      .Per(kPerSeg),
  Eqn(Form::kWeightedMean, Var<&S::MWSEG>, PerSeg<&S::MWSEGS>, PerSeg<&S::SFRAC>),
  Eqn(Form::kA, Var<&S::DPN>, SumSeg<InSeg<SFLOW>>, InScalar<ZMOM>, Scale<SFLOW>,
      Scale<ZMOM>),
  Eqn(Form::kA, Var<&S::DPW>, InScalar<SMOM>, SumSeg<InSeg<SFLOW>>, Scale<SMOM>,
      Scale<SFLOW>)
      .When(kAtts, SMOM),
  Eqn(Form::kA, Var<&S::DPZ>, InScalar<TMOM>, InScalar<SMOM>, Scale<TMOM>, Scale<SMOM>)
      .When(kAtts, TMOM),
  Eqn(Form::kB, Var<&S::FLCB>, InScalar<LCB>, SumSeg<InSeg<SFLOW>>, Scale<LCB>,
      Scale<SFLOW>)
      .When(kAtts, LCB),
  Eqn(Form::kB, Var<&S::FSCB>, InScalar<SCB>, SumSeg<InSeg<SFLOW>>, Scale<SCB>,
      Scale<SFLOW>)
      .When(kAtts, SCB),
  Eqn(Form::kA, Var<&S::LDPN>, SumSeg<InSeg<LSFLOW>>, SumSeg<InSeg<LEFLOW>>, Scale<LSFLOW>,
      Scale<LEFLOW>)
      .When(kSegAtts, LSFLOW, LEFLOW),
  Eqn(Form::kC, Var<&S::LPFRAC>, SumSeg<InSeg<LEFLOW>>, InScalar<ZMOM>, Scale<LEFLOW>,
      Scale<ZMOM>)
      .When(kSegAtts, LSFLOW, LEFLOW),
  Eqn(Form::kD, PerSeg<&S::LSFRAC>, InSeg<LSFLOW>, SumSeg<InSeg<LSFLOW>>)
      .When(kSegAtts, LSFLOW, LEFLOW).Per(kPerSeg),
  Eqn(Form::kD, PerSeg<&S::LEFRAC>, InSeg<LEFLOW>, SumSeg<InSeg<LEFLOW>>)
      .When(kSegAtts, LSFLOW, LEFLOW).Per(kPerSeg),
  Eqn(Form::kA, Var<&S::LDPW>, InScalar<LSMOM>, SumSeg<InSeg<LSFLOW>>, Scale<LSMOM>,
      Scale<LSFLOW>)
      .When(kAtts, LSMOM),
  Eqn(Form::kQuotient, InScalar<FRAGFLOW>, Var<&S::FRAGFLOW>, Scale<FRAGFLOW>)
      .When(kAtts, FRAGFLOW),
  Eqn(Form::kHeadToHeadInlet, InScalar<HTHFLOW>, Var<&S::HTHFRAC>, SumSeg<InSeg<SFLOW>>,
      Scale<SFLOW>, InScalar<ZMOM>, Scale<ZMOM>, Scale<HTHFLOW>)
      .When(kAtts, HTHFLOW),
  Eqn(Form::kIsomerFlow, InSeg<CIS_FLOW>, PerSeg<&S::CIS_FRAC>, InSeg<SFLOW>, Scale<SFLOW>,
      Scale<CIS_FLOW>)
      .When(kSegAtts, CIS_FLOW).Per(kPerSeg),
  Eqn(Form::kIsomerFlow, InSeg<TRANSFLO>, PerSeg<&S::TRANSFRA>, InSeg<SFLOW>, Scale<SFLOW>,
      Scale<TRANSFLO>)
      .When(kSegAtts, TRANSFLO).Per(kPerSeg),
  Eqn(Form::kIsomerFlow, InSeg<TDBFLOW>, PerSeg<&S::TDBFRAC>, SumSeg<InSeg<SFLOW>>,
      Scale<SFLOW>, Scale<TDBFLOW>)
      .When(kSegAtts, TDBFLOW).Per(kPerSeg),
  Eqn(Form::kVinylBalance, PerSeg<&S::VINYLFRA>, PerSeg<&S::CIS_FRAC>, PerSeg<&S::TRANSFRA>,
      PerSeg<&S::XDENSITY>, InSeg<SFLOW>, Scale<SFLOW>)
      .When(kSegAtts, TRANSFLO, CIS_FLOW, XFLOW).Per(kPerSeg).With(Real(kMinusOne)),
  Eqn(Form::kQuotient, InSeg<XFLOW>, PerSeg<&S::XDENSITY>, Scale<XFLOW>)
      .When(kSegAtts, XFLOW).Per(kPerSeg),
};

// --- a connected inlet's derived attributes with sites: 283-314 ----------------
// (315-318 are 183-186).

constexpr Row kSiteDerived[] = {
  // For each site in turn, 283-306.
  Eqn(Form::kA, PerSite<&S::SDPN>, SumSeg<InSiteSeg<SSFLOW>>, InSite<SZMOM>,
      Scale<SSFLOW>, Scale<SZMOM>)
      .In(kEachSite),
  Eqn(Form::kD, PerSite<&S::SPFRAC>, SumSeg<InSiteSeg<SSFLOW>>,
      SumSegSite<InSiteSeg<SSFLOW>>)
      .In(kEachSite),
  Eqn(Form::kD, PerSegSite<&S::SSFRAC>, InSiteSeg<SSFLOW>, SumSeg<InSiteSeg<SSFLOW>>)
      .In(kEachSite).Per(kPerSeg),
  Eqn(Form::kA, PerSite<&S::SDPW>, InSite<SSMOM>, SumSeg<InSiteSeg<SSFLOW>>, Scale<SSMOM>,
      Scale<SSFLOW>)
      .When(kSiteAtts, SSMOM).In(kEachSite),
  Eqn(Form::kA, PerSite<&S::SDPZ>, InSite<STMOM>, InSite<SSMOM>, Scale<STMOM>,
      Scale<SSMOM>)
      .When(kSiteAtts, STMOM).In(kEachSite),
  Eqn(Form::kB, PerSite<&S::SFLCB>, InSite<SLCB>, SumSeg<InSiteSeg<SSFLOW>>, Scale<SLCB>,
      Scale<SSFLOW>)
      .When(kSiteAtts, SLCB).In(kEachSite),
  Eqn(Form::kB, PerSite<&S::SFSCB>, InSite<SSCB>, SumSeg<InSiteSeg<SSFLOW>>, Scale<SSCB>,
      Scale<SSFLOW>)
      .When(kSiteAtts, SSCB).In(kEachSite),
  Eqn(Form::kC, PerSite<&S::SATFRAC>, InSite<SATFLOW>, SumSeg<InSiteSeg<SSFLOW>>,
      Scale<SATFLOW>, Scale<SSFLOW>)
      .When(kSiteAtts, SATFLOW).In(kEachSite),
  Eqn(Form::kA, PerSite<&S::LSDPN>, SumSeg<InSiteSeg<LSSFLOW>>, SumSeg<InSiteSeg<LSEFLOW>>,
      Scale<LSSFLOW>, Scale<LSEFLOW>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSite),
  Eqn(Form::kC, PerSite<&S::LSPFRAC>, SumSeg<InSiteSeg<LSEFLOW>>, InSite<SZMOM>,
      Scale<LSEFLOW>, Scale<SZMOM>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSite),
  Eqn(Form::kD, PerSegSite<&S::LSSFRAC>, InSiteSeg<LSSFLOW>, SumSeg<InSiteSeg<LSSFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSite).Per(Loop::kSegmentsMet),
  Eqn(Form::kD, PerSegSite<&S::LSEFRAC>, InSiteSeg<LSEFLOW>, SumSeg<InSiteSeg<LSEFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSite).Per(Loop::kSegmentsMet),
  Eqn(Form::kA, PerSite<&S::LSDPW>, InSite<LSSMOM>, SumSeg<InSiteSeg<LSSFLOW>>,
      Scale<LSSMOM>, Scale<LSSFLOW>)
      .When(kSiteAtts, LSSMOM).In(kEachSite),
  Eqn(Form::kH, PerSite<&S::ASDPN>, SumSeg<InSiteSeg<ASSFLOW>>, SumSeg<InSiteSeg<ASEFLOW>>)
      .When(kSiteSegAtts, ASSFLOW, ASEFLOW).In(kEachSite).With(Real(kK1)),
  Eqn(Form::kJ, PerSite<&S::ASPFRAC>, SumSeg<InSiteSeg<ASEFLOW>>, InSite<SZMOM>)
      .When(kSiteSegAtts, ASSFLOW, ASEFLOW).In(kEachSite).With(Real(kK2)),
  Eqn(Form::kD, PerSegSite<&S::ASSFRAC>, InSiteSeg<ASSFLOW>, SumSeg<InSiteSeg<ASSFLOW>>)
      .When(kSiteSegAtts, ASSFLOW, ASEFLOW).In(kEachSite).Per(kPerSeg),
  Eqn(Form::kD, PerSegSite<&S::ASEFRAC>, InSiteSeg<ASEFLOW>, SumSeg<InSiteSeg<ASEFLOW>>)
      .When(kSiteSegAtts, ASSFLOW, ASEFLOW).In(kEachSite).Per(kPerSeg),
  Eqn(Form::kL, PerSite<&S::ASDPW>, InSite<ASSMOM>, SumSeg<InSiteSeg<ASSFLOW>>)
      .When(kSiteAtts, ASSMOM).In(kEachSite),
  Eqn(Form::kH, PerSite<&S::DSDPN>, SumSeg<InSiteSeg<DSSFLOW>>, SumSeg<InSiteSeg<DSEFLOW>>)
      .When(kSiteSegAtts, DSSFLOW, DSEFLOW).In(kEachSite).With(Real(kK1)),
  Eqn(Form::kJ, PerSite<&S::DSPFRAC>, SumSeg<InSiteSeg<DSEFLOW>>, InSite<SZMOM>)
      .When(kSiteSegAtts, DSSFLOW, DSEFLOW).In(kEachSite).With(Real(kK2)),
  Eqn(Form::kD, PerSegSite<&S::DSSFRAC>, InSiteSeg<DSSFLOW>, SumSeg<InSiteSeg<DSSFLOW>>)
      .When(kSiteSegAtts, DSSFLOW, DSEFLOW).In(kEachSite).Per(kPerSeg),
  Eqn(Form::kD, PerSegSite<&S::DSEFRAC>, InSiteSeg<DSEFLOW>, SumSeg<InSiteSeg<DSEFLOW>>)
      .When(kSiteSegAtts, DSSFLOW, DSEFLOW).In(kEachSite).Per(kPerSeg),
  Eqn(Form::kL, PerSite<&S::DSDPW>, InSite<DSSMOM>, SumSeg<InSiteSeg<DSSFLOW>>)
      .When(kSiteAtts, DSSMOM).In(kEachSite),
  Eqn(Form::kWeightedMean, PerSite<&S::SMWSEG>, PerSeg<&S::MWSEGS>, PerSegSite<&S::SSFRAC>)
      .In(kEachSite),
  // For each segment in turn, 307-310; then 311-314.
  Eqn(Form::kSum, PerSeg<&S::LEFLOW>, SumSite<PerSegSite<&S::LSEFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSegment),
  Eqn(Form::kSum, PerSeg<&S::LSFLOW>, SumSite<PerSegSite<&S::LSSFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSegment),
  Eqn(Form::kD, PerSeg<&S::LSFRAC>, SumSite<InSiteSeg<LSSFLOW>>,
      SumSegSite<InSiteSeg<LSSFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSegment),
  Eqn(Form::kD, PerSeg<&S::LEFRAC>, SumSite<InSiteSeg<LSEFLOW>>,
      SumSegSite<InSiteSeg<LSEFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSegment),
  Eqn(Form::kSum, Var<&S::LZMOM>, SumSeg<PerSeg<&S::LEFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW),
  Eqn(Form::kSum, Var<&S::LFMOM>, SumSeg<PerSeg<&S::LSFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW),
  Eqn(Form::kA, Var<&S::LDPN>, SumSegSite<InSiteSeg<LSSFLOW>>,
      SumSegSite<InSiteSeg<LSEFLOW>>, Scale<LSSFLOW>, Scale<LSEFLOW>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW),
  Eqn(Form::kC, Var<&S::LPFRAC>, SumSegSite<InSiteSeg<LSEFLOW>>, SumSite<InSite<SZMOM>>,
      Scale<LSEFLOW>, Scale<SZMOM>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW),
};

// --- the polymer mass flow and the stream's attributes without sites -----------

constexpr Row kPolymerFlow[] = {
  Eqn(Form::kProduct3, Var<&S::RATE_POL>, InZ, InF, PerComp<&S::MWC>)
      .Per(Loop::kPolymer),
};

// Statements 320-339. Inlet attributes become stream attributes by way of RATE_POL from 319, and
// the sums are then taken over the stream's own variables: FMOM adds up SFLOW, LZMOM adds up
// LEFLOW. The averages use DPN, DPW, DPZ and MWSEG, which kBulkInlet relates to the inlet when it
// is open and kBulkDerived when it is connected. The rows are equations and not assignments, so a
// row may use a variable defined further down: LMWW at 332 uses LMWSEG, whose own row is 334.
constexpr Row kBulkOutputs[] = {
  Eqn(Form::kAttributeFlow, Var<&S::ZMOM>, Var<&S::RATE_POL>, Scale<ZMOM>, InScalar<ZMOM>),
  Eqn(Form::kAttributeFlow, PerSeg<&S::SFLOW>, Var<&S::RATE_POL>, Scale<SFLOW>,
      InSeg<SFLOW>)
      .Per(kPerSeg),
  Eqn(Form::kSum, Var<&S::FMOM>, SumSeg<PerSeg<&S::SFLOW>>),
  Eqn(Form::kAverageWeight, Var<&S::MWN>, Var<&S::MWSEG>, Var<&S::DPN>),
  Eqn(Form::kAttributeFlow, Var<&S::SMOM>, Var<&S::RATE_POL>, Scale<SMOM>, InScalar<SMOM>)
      .When(kAtts, SMOM),
  Eqn(Form::kPolydispersity, Var<&S::PDI>, Var<&S::DPN>, Var<&S::DPW>)
      .When(kAtts, SMOM),
  Eqn(Form::kAverageWeight, Var<&S::MWW>, Var<&S::MWSEG>, Var<&S::DPW>)
      .When(kAtts, SMOM),
  Eqn(Form::kAttributeFlow, Var<&S::TMOM>, Var<&S::RATE_POL>, Scale<TMOM>, InScalar<TMOM>)
      .When(kAtts, TMOM),
  Eqn(Form::kAverageWeight, Var<&S::MWZ>, Var<&S::MWSEG>, Var<&S::DPZ>)
      .When(kAtts, TMOM),
  Eqn(Form::kAttributeFlow, Var<&S::LCB>, Var<&S::RATE_POL>, Scale<LCB>, InScalar<LCB>)
      .When(kAtts, LCB),
  Eqn(Form::kAttributeFlow, Var<&S::SCB>, Var<&S::RATE_POL>, Scale<SCB>, InScalar<SCB>)
      .When(kAtts, SCB),
  Eqn(Form::kAttributeFlow, Var<&S::LSMOM>, Var<&S::RATE_POL>, Scale<LSMOM>,
      InScalar<LSMOM>)
      .When(kAtts, LSMOM),
  Eqn(Form::kAverageWeight, Var<&S::LMWW>, Var<&S::LMWSEG>, Var<&S::LDPW>)
      .When(kAtts, LSMOM),
  Eqn(Form::kPolydispersity, Var<&S::LPDI>, Var<&S::LDPN>, Var<&S::LDPW>)
      .When(kAtts, LSMOM),
  Eqn(Form::kWeightedMean, Var<&S::LMWSEG>, PerSeg<&S::LSFRAC>, PerSeg<&S::MWSEGS>)
      .When(kSegAtts, LEFLOW, LSFLOW),
  Eqn(Form::kAttributeFlow, PerSeg<&S::LEFLOW>, Var<&S::RATE_POL>, Scale<LEFLOW>,
      InSeg<LEFLOW>)
      .When(kSegAtts, LEFLOW, LSFLOW).Per(kPerSeg),
  Eqn(Form::kSum, Var<&S::LZMOM>, SumSeg<PerSeg<&S::LEFLOW>>)
      .When(kSegAtts, LEFLOW, LSFLOW),
  Eqn(Form::kAttributeFlow, PerSeg<&S::LSFLOW>, Var<&S::RATE_POL>, Scale<LSFLOW>,
      InSeg<LSFLOW>)
      .When(kSegAtts, LEFLOW, LSFLOW).Per(kPerSeg),
  Eqn(Form::kSum, Var<&S::LFMOM>, SumSeg<PerSeg<&S::LSFLOW>>)
      .When(kSegAtts, LEFLOW, LSFLOW),
  Eqn(Form::kAverageWeight, Var<&S::LMWN>, Var<&S::LMWSEG>, Var<&S::LDPN>)
      .When(kSegAtts, LEFLOW, LSFLOW),
};

// --- the stream's attributes per site: 341-404 (340 is 194) --------

constexpr Row kSiteOutputs[] = {
  Eqn(Form::kAttributeFlow, PerSite<&S::SZMOM>, Var<&S::RATE_POL>, Scale<SZMOM>,
      InSite<SZMOM>)
      .Per(kPerSite),
  Eqn(Form::kSum, Var<&S::ZMOM>, SumSite<PerSite<&S::SZMOM>>),
  Eqn(Form::kAttributeFlow, PerSegSite<&S::SSFLOW>, Var<&S::RATE_POL>, Scale<SSFLOW>,
      InSiteSeg<SSFLOW>)
      .Per(kPerSegSite),
  Eqn(Form::kSum, PerSeg<&S::SFLOW>, SumSite<PerSegSite<&S::SSFLOW>>)
      .Per(kPerSeg),
  Eqn(Form::kSum, PerSite<&S::SFMOM>, SumSeg<PerSegSite<&S::SSFLOW>>)
      .Per(kPerSite),
  Eqn(Form::kSum, Var<&S::FMOM>, SumSite<PerSite<&S::SFMOM>>),
  Eqn(Form::kWeightedMean, Var<&S::MWSEG>, PerSeg<&S::MWSEGS>, PerSeg<&S::SFRAC>),
  Eqn(Form::kA, Var<&S::DPN>, SumSegSite<InSiteSeg<SSFLOW>>, SumSite<InSite<SZMOM>>,
      Scale<SSFLOW>, Scale<SZMOM>),
  Eqn(Form::kAverageWeight, Var<&S::MWN>, Var<&S::MWSEG>, Var<&S::DPN>),
  Eqn(Form::kD, PerSeg<&S::SFRAC>, SumSite<InSiteSeg<SSFLOW>>, SumSegSite<InSiteSeg<SSFLOW>>)
      .Per(kPerSeg),
  Eqn(Form::kAverageWeight, PerSite<&S::SMWN>, PerSite<&S::SMWSEG>, PerSite<&S::SDPN>)
      .Per(kPerSite),
  // Second moments.
  Eqn(Form::kAttributeFlow, PerSite<&S::SSMOM>, Var<&S::RATE_POL>, Scale<SSMOM>,
      InSite<SSMOM>)
      .When(kSiteAtts, SSMOM).Per(kPerSite),
  Eqn(Form::kPolydispersity, PerSite<&S::SPDI>, PerSite<&S::SDPN>, PerSite<&S::SDPW>)
      .When(kSiteAtts, SSMOM).Per(kPerSite),
  Eqn(Form::kAverageWeight, PerSite<&S::SMWW>, PerSite<&S::SMWSEG>, PerSite<&S::SDPW>)
      .When(kSiteAtts, SSMOM).Per(kPerSite),
  Eqn(Form::kSum, Var<&S::SMOM>, SumSite<PerSite<&S::SSMOM>>)
      .When(kSiteAtts, SSMOM),
  Eqn(Form::kA, Var<&S::DPW>, SumSite<InSite<SSMOM>>, SumSegSite<InSiteSeg<SSFLOW>>,
      Scale<SSMOM>, Scale<SSFLOW>)
      .When(kSiteAtts, SSMOM),
  Eqn(Form::kAverageWeight, Var<&S::MWW>, Var<&S::MWSEG>, Var<&S::DPW>)
      .When(kSiteAtts, SSMOM),
  Eqn(Form::kPolydispersity, Var<&S::PDI>, Var<&S::DPN>, Var<&S::DPW>)
      .When(kSiteAtts, SSMOM),
  // Third moments.
  Eqn(Form::kAttributeFlow, PerSite<&S::STMOM>, Var<&S::RATE_POL>, Scale<STMOM>,
      InSite<STMOM>)
      .When(kSiteAtts, STMOM).Per(kPerSite),
  Eqn(Form::kAverageWeight, PerSite<&S::SMWZ>, PerSite<&S::SMWSEG>, PerSite<&S::SDPZ>)
      .When(kSiteAtts, STMOM).Per(kPerSite),
  Eqn(Form::kSum, Var<&S::TMOM>, SumSite<PerSite<&S::STMOM>>)
      .When(kSiteAtts, STMOM),
  Eqn(Form::kA, Var<&S::DPZ>, SumSite<InSite<STMOM>>, SumSite<InSite<SSMOM>>, Scale<STMOM>,
      Scale<SSMOM>)
      .When(kSiteAtts, STMOM),
  Eqn(Form::kAverageWeight, Var<&S::MWZ>, Var<&S::MWSEG>, Var<&S::DPZ>)
      .When(kSiteAtts, STMOM),
  // Long and short chain branching, atactic segments.
  Eqn(Form::kAttributeFlow, PerSite<&S::SLCB>, Var<&S::RATE_POL>, Scale<SLCB>, InSite<SLCB>)
      .When(kSiteAtts, SLCB).Per(kPerSite),
  Eqn(Form::kSum, Var<&S::LCB>, SumSite<PerSite<&S::SLCB>>)
      .When(kSiteAtts, SLCB),
  Eqn(Form::kB, Var<&S::FLCB>, SumSite<InSite<SLCB>>, SumSegSite<InSiteSeg<SSFLOW>>,
      Scale<SLCB>, Scale<SSFLOW>)
      .When(kSiteAtts, SLCB),
  Eqn(Form::kAttributeFlow, PerSite<&S::SSCB>, Var<&S::RATE_POL>, Scale<SSCB>, InSite<SSCB>)
      .When(kSiteAtts, SSCB).Per(kPerSite),
  Eqn(Form::kSum, Var<&S::SCB>, SumSite<PerSite<&S::SSCB>>)
      .When(kSiteAtts, SSCB),
  Eqn(Form::kB, Var<&S::FSCB>, SumSite<InSite<SSCB>>, SumSegSite<InSiteSeg<SSFLOW>>,
      Scale<SSCB>, Scale<SSFLOW>)
      .When(kSiteAtts, SSCB),
  Eqn(Form::kAttributeFlow, PerSite<&S::SATFLOW>, Var<&S::RATE_POL>, Scale<SATFLOW>,
      InSite<SATFLOW>)
      .When(kSiteAtts, SATFLOW).Per(kPerSite),
  Eqn(Form::kSum, Var<&S::ATFLOW>, SumSite<PerSite<&S::SATFLOW>>)
      .When(kSiteAtts, SATFLOW),
  Eqn(Form::kC, Var<&S::ATFRAC>, SumSite<InSite<SATFLOW>>, SumSegSite<InSiteSeg<SSFLOW>>,
      Scale<SATFLOW>, Scale<SSFLOW>)
      .When(kSiteAtts, SATFLOW),
  // Live moments and live segments.
  Eqn(Form::kAttributeFlow, PerSite<&S::LSSMOM>, Var<&S::RATE_POL>, Scale<LSSMOM>,
      InSite<LSSMOM>)
      .When(kSiteAtts, LSSMOM).When(kSiteSegAtts, LSSFLOW, LSEFLOW).Per(kPerSite),
  Eqn(Form::kSum, Var<&S::LSMOM>, SumSite<PerSite<&S::LSSMOM>>)
      .When(kSiteAtts, LSSMOM).When(kSiteSegAtts, LSSFLOW, LSEFLOW),
  Eqn(Form::kPolydispersity, PerSite<&S::LSPDI>, PerSite<&S::LSDPN>, PerSite<&S::LSDPW>)
      .When(kSiteAtts, LSSMOM).When(kSiteSegAtts, LSSFLOW, LSEFLOW).Per(kPerSite),
  Eqn(Form::kAverageWeight, PerSite<&S::LSMWW>, PerSite<&S::LSMWSEG>, PerSite<&S::LSDPW>)
      .When(kSiteAtts, LSSMOM).When(kSiteSegAtts, LSSFLOW, LSEFLOW).Per(kPerSite),
  Eqn(Form::kAverageWeight, PerSite<&S::LSMWN>, PerSite<&S::LSMWSEG>, PerSite<&S::LSDPN>)
      .When(kSiteSegAtts, LSEFLOW, LSSFLOW).Per(kPerSite),
  Eqn(Form::kAttributeFlow, PerSegSite<&S::LSEFLOW>, Var<&S::RATE_POL>, Scale<LSEFLOW>,
      InSiteSeg<LSEFLOW>)
      .When(kSiteSegAtts, LSEFLOW, LSSFLOW).Per(kPerSegSite),
  Eqn(Form::kAttributeFlow, PerSegSite<&S::LSSFLOW>, Var<&S::RATE_POL>, Scale<LSSFLOW>,
      InSiteSeg<LSSFLOW>)
      .When(kSiteSegAtts, LSEFLOW, LSSFLOW).Per(kPerSegSite),
  Eqn(Form::kSum, PerSite<&S::LSZMOM>, SumSeg<PerSegSite<&S::LSEFLOW>>)
      .When(kSiteSegAtts, LSEFLOW, LSSFLOW).In(kEachSite),
  Eqn(Form::kSum, PerSite<&S::LSFMOM>, SumSeg<PerSegSite<&S::LSSFLOW>>)
      .When(kSiteSegAtts, LSEFLOW, LSSFLOW).In(kEachSite),
  Eqn(Form::kWeightedMean, PerSite<&S::LSMWSEG>, PerSegSite<&S::LSSFRAC>, PerSeg<&S::MWSEGS>)
      .When(kSiteSegAtts, LSEFLOW, LSSFLOW).In(kEachSite),
  // Aggregate moments and aggregate segments.
  Eqn(Form::kFixedFactorFlow, PerSite<&S::ASSMOM>, Var<&S::RATE_POL>, InSite<ASSMOM>)
      .When(kSiteAtts, ASSMOM).When(kSiteSegAtts, ASSFLOW, ASEFLOW).Per(kPerSite)
      .With(Real(kKilo)),
  Eqn(Form::kPolydispersity, PerSite<&S::ASPDI>, PerSite<&S::ASDPN>, PerSite<&S::ASDPW>)
      .When(kSiteAtts, ASSMOM).When(kSiteSegAtts, ASSFLOW, ASEFLOW).Per(kPerSite),
  Eqn(Form::kAverageWeight, PerSite<&S::ASMWW>, PerSite<&S::ASMWSEG>, PerSite<&S::ASDPW>)
      .When(kSiteAtts, ASSMOM).When(kSiteSegAtts, ASSFLOW, ASEFLOW).Per(kPerSite),
  Eqn(Form::kAverageWeight, PerSite<&S::ASMWN>, PerSite<&S::ASMWSEG>, PerSite<&S::ASDPN>)
      .When(kSiteSegAtts, ASEFLOW, ASSFLOW).Per(kPerSite),
  Eqn(Form::kFixedFactorFlow, PerSegSite<&S::ASEFLOW>, Var<&S::RATE_POL>, InSiteSeg<ASEFLOW>)
      .When(kSiteSegAtts, ASEFLOW, ASSFLOW).Per(kPerSegSite).With(Real(kGiga)),
  Eqn(Form::kFixedFactorFlow, PerSegSite<&S::ASSFLOW>, Var<&S::RATE_POL>, InSiteSeg<ASSFLOW>)
      .When(kSiteSegAtts, ASEFLOW, ASSFLOW).Per(kPerSegSite).With(Real(kMega)),
  Eqn(Form::kSum, PerSite<&S::ASZMOM>, SumSeg<PerSegSite<&S::ASEFLOW>>)
      .When(kSiteSegAtts, ASEFLOW, ASSFLOW).In(kEachSite),
  Eqn(Form::kSum, PerSite<&S::ASFMOM>, SumSeg<PerSegSite<&S::ASSFLOW>>)
      .When(kSiteSegAtts, ASEFLOW, ASSFLOW).In(kEachSite),
  Eqn(Form::kWeightedMean, PerSite<&S::ASMWSEG>, PerSegSite<&S::ASSFRAC>, PerSeg<&S::MWSEGS>)
      .When(kSiteSegAtts, ASEFLOW, ASSFLOW).In(kEachSite),
  // Dissociated moments and dissociated segments.
  Eqn(Form::kFixedFactorFlow, PerSite<&S::DSSMOM>, Var<&S::RATE_POL>, InSite<DSSMOM>)
      .When(kSiteAtts, DSSMOM).When(kSiteSegAtts, DSSFLOW, DSEFLOW).Per(kPerSite)
      .With(Real(kKilo)),
  Eqn(Form::kPolydispersity, PerSite<&S::DSPDI>, PerSite<&S::DSDPN>, PerSite<&S::DSDPW>)
      .When(kSiteAtts, DSSMOM).When(kSiteSegAtts, DSSFLOW, DSEFLOW).Per(kPerSite),
  Eqn(Form::kAverageWeight, PerSite<&S::DSMWW>, PerSite<&S::DSMWSEG>, PerSite<&S::DSDPW>)
      .When(kSiteAtts, DSSMOM).When(kSiteSegAtts, DSSFLOW, DSEFLOW).Per(kPerSite),
  Eqn(Form::kAverageWeight, PerSite<&S::DSMWN>, PerSite<&S::DSMWSEG>, PerSite<&S::DSDPN>)
      .When(kSiteSegAtts, DSEFLOW, DSSFLOW).Per(kPerSite),
  Eqn(Form::kFixedFactorFlow, PerSegSite<&S::DSEFLOW>, Var<&S::RATE_POL>, InSiteSeg<DSEFLOW>)
      .When(kSiteSegAtts, DSEFLOW, DSSFLOW).Per(kPerSegSite).With(Real(kGiga)),
  Eqn(Form::kFixedFactorFlow, PerSegSite<&S::DSSFLOW>, Var<&S::RATE_POL>, InSiteSeg<DSSFLOW>)
      .When(kSiteSegAtts, DSEFLOW, DSSFLOW).Per(kPerSegSite).With(Real(kMega)),
  Eqn(Form::kSum, PerSite<&S::DSZMOM>, SumSeg<PerSegSite<&S::DSEFLOW>>)
      .When(kSiteSegAtts, DSEFLOW, DSSFLOW).In(kEachSite),
  Eqn(Form::kSum, PerSite<&S::DSFMOM>, SumSeg<PerSegSite<&S::DSSFLOW>>)
      .When(kSiteSegAtts, DSEFLOW, DSSFLOW).In(kEachSite),
  Eqn(Form::kWeightedMean, PerSite<&S::DSMWSEG>, PerSegSite<&S::DSSFRAC>, PerSeg<&S::MWSEGS>)
      .When(kSiteSegAtts, DSEFLOW, DSSFLOW).In(kEachSite),
  // Catalyst sites.
  Eqn(Form::kAttributeFlow, Var<&S::CPSFLOW>, Var<&S::RATE_CAT>, Scale<CPSFLOW>,
      InCat<CPSFLOW>)
      .When(kCatAtts, CPSFLOW),
  Eqn(Form::kAttributeFlow, Var<&S::CDSFLOW>, Var<&S::RATE_CAT>, Scale<CDSFLOW>,
      InCat<CDSFLOW>)
      .When(kCatAtts, CDSFLOW),
  Eqn(Form::kAttributeFlow, PerSite<&S::CVSFLOW>, Var<&S::RATE_CAT>, Scale<CVSFLOW>,
      InCatSite<CVSFLOW>)
      .When(kCatSiteAtts, CVSFLOW).Per(kPerSite),
  Eqn(Form::kAttributeFlow, PerSite<&S::CISFLOW>, Var<&S::RATE_CAT>, Scale<CISFLOW>,
      InCatSite<CISFLOW>)
      .When(kCatSiteAtts, CISFLOW).Per(kPerSite),
};
// clang-format on

static_assert(WellFormed(kCatalystInlet) && WellFormed(kCatalystFlows) && WellFormed(kBulkInlet) &&
                  WellFormed(kSiteInlet) && WellFormed(kBulkDerived) && WellFormed(kSiteDerived) &&
                  WellFormed(kPolymerFlow) && WellFormed(kBulkOutputs) && WellFormed(kSiteOutputs),
              "every row fills its form");

// --- the statements' numbers --------------------------------------------------------------

// The stretches of group 82 in the order of their numbers, which is the
// order of the block table (the catalyst-only branch first); a table that
// stands at several stretches has a stretch at each. A statement's number
// is the first number of its stretch (First) and its place within it.
enum Stretch {
  // The enumerators count up from zero and serve as indexes into kStretchSizes, so an explicit
  // value or a changed order here would shift the numbers of the stretches behind it. This one
  // starts the group and covers 179-180.
  kCatalystPassThroughStretch,
  kCatalystUnsuppliedStretch,
  kCatalystInletStretch,
  // Statements 190-193. They repeat rows that an open inlet already has at 183-186, under numbers
  // of their own. In any one stream just one of the two stretches can appear, because one needs a
  // connected inlet and the other an open one.
  kConnectedCatalystStretch,  // kCatalystInlet's site relations
  kCatalystFlowsStretch,
  // Statements 199-205. The numbers run on from the catalyst-only branch although a stream takes
  // at most one of the two branches. A number therefore belongs to a place in the tables and does
  // not depend on which blocks are active.
  kPassThroughStretch,
  kUnsuppliedBulkStretch,
  kUnsuppliedSitesStretch,
  // Statement 214. The procedure call has no table, yet it takes a number like any row, which is
  // why its size below is written out as 1.
  kOpenInletWeightsStretch,  // the call
  kBulkInletStretch,
  kSiteInletStretch,
  kSiteInletCatalystStretch,  // kCatalystInlet
  // Statement 263, the same call as 214 but for a connected inlet.
  kDerivedWeightsStretch,     // the call
  kBulkDerivedStretch,
  kSiteDerivedStretch,
  // Statements 315-318. Only the first four rows of kCatalystInlet are taken; counting all seven
  // here would push RATE_POL from 319 to 322 and move every later number with it.
  kSiteDerivedCatalystStretch,  // kCatalystInlet's site relations
  kPolymerFlowStretch,
  kBulkOutputsStretch,
  // Statement 340, a stretch of a single row borrowed from the head of kCatalystFlows. In the
  // catalyst-only branch the same row is 194.
  kSiteCatalystFlowStretch,  // kCatalystFlows's mass flow
  kSiteOutputsStretch,
  // Not a stretch but their count, 20. As the argument of First it gives the number after the last
  // statement of the group.
  kStretches
};

// Takes the table by reference so that its length is part of the type; a pointer to rows does not
// compile here, which rules out a silently wrong size. It works for tables of Row, of PortRow and
// of pointers to Row, and gives an int because statement numbers are ints.
template <class T, std::size_t N>
constexpr int Count(const T (&)[N]) {
  return static_cast<int>(N);
}

// The statements of each stretch, in the order of the stretches.
constexpr int kStretchSizes[] = {
    Count(kCatalystPassThrough),
    Count(kCatalystUnsupplied),
    Count(kCatalystInlet),
    kCatalystSiteRelations,
    Count(kCatalystFlows),
    Count(kPassThrough),
    Count(kUnsuppliedBulk),
    Count(kUnsuppliedSites),
    1,  // the call
    Count(kBulkInlet),
    Count(kSiteInlet),
    Count(kCatalystInlet),
    1,  // the call
    Count(kBulkDerived),
    Count(kSiteDerived),
    kCatalystSiteRelations,
    Count(kPolymerFlow),
    Count(kBulkOutputs),
    kCatalystMassFlow,
    Count(kSiteOutputs),
};
// The array takes its length from its initialisers, so a stretch added to the enum without a size,
// or a size without a stretch, stops the build. The order is not covered by this: two sizes that
// changed places would leave both this count and the total checked below as they are, so new
// entries must be put at matching positions by hand.
static_assert(std::size(kStretchSizes) == static_cast<std::size_t>(kStretches),
              "one size per stretch");

// Adds up the sizes of the stretches in front of the one asked for. For kCatalystInletStretch,
// with index 2, that is 179 + 2 + 2 = 183; for kCatalystFlowsStretch it is 179 + 2 + 2 + 7 + 4 =
// 194. As the sizes come from the tables, a row added to a table moves the later stretches by
// itself.
constexpr int First(Stretch stretch) {
  int first = kFirstAttributeStatement;
  // The loop stops before the stretch itself. The first stretch thus gets the starting number
  // unchanged, and kStretches, one past the last index, reads just the 20 entries there are.
  for (int i = 0; i < stretch; ++i) first += kStretchSizes[i];
  return first;
}
// The sizes add up to 226, which leads from 179 to 405, the number after 404. Adding or removing a
// row anywhere in group 82 trips this check, and then the constant for group 83 and the numbers
// quoted in the comments have to be brought into line.
static_assert(First(kStretches) == kFirstCompositeStatement,
              "group 82 holds its statements, group 83's follow");

// --- the segment molar weights, 214 and 263 -----------------------------------------------

// MWSEGS over SEGMENTS, the call's one output: one equation and one
// non-zero per segment, none for an empty SEGMENTS (the group still set).
void SegmentMolarWeights(const Walk& w, int n, int key) {
  S& s = w.s;
  // Read through the walk's view and used twice below, for the test and for the binding, so that
  // both work on the same set of segments.
  const QZ_SetValue& segments = w.eq.Read(s.SEGMENTS);
  // The test comes before the call because the binding names an element of MWSEGS for the segments
  // of this set. When it fails, the whole call is dropped, not just the segment concerned, and its
  // number stays unused.
  if (!qz::streams::HoldsEvery(w.eq, s.MWSEGS, segments)) return;
  // Both n and key come from the caller and differ between the two places that use this function,
  // so the calls remain distinct although they bind the same output. An open inlet leads to one
  // place and a connected inlet to the other, so MWSEGS is not given two sources in one stream.
  w.eq.Call<QZProc_PMOLWEIGHTS_SEG>(
      s, n, 82, key, 0,
      [&](QZ_DynamicProcExtensions& p) { qz::streams::BindArray(p, s.MWSEGS, segments); }, 0,
      &s.ComponentList);
}

// --- the frame ------------------------------------------------------------------------------

// A connected inlet whose attributes the connection does not supply: one
// test decides for all of them, on POLSCALAR("ZMOM") without sites, on
// POLSITE(1, "SZMOM") with (a missing element counts as not matched).
bool Unmatched(const Walk& w, QZ_Variable* v) {
  // The order of the operands matters: a null pointer, which stands for a missing element, has to
  // be answered before ISMATCHED is asked of it. The result is true for a missing element and for
  // one whose ISMATCHED reads false, and false for a matched one.
  return v == nullptr || IsFalse(w.eq.Read(v->ISMATCHED()));
}

// Called for a connected inlet only. It places at most one of its two tables, and none when the
// element it tests is matched.
void Unsupplied(const Walk& w) {
  S& s = w.s;
  // Without sites the test falls on a scalar attribute, since there is no site to look at. ZMOM
  // suits this because the rows for a stream without sites use it unconditionally. If it is
  // matched, 206-208 are all left out.
  if (SitesEmpty(w)) {
    if (Unmatched(w, s.IN_F.POLSCALAR.FindElement(ZMOM)))
      PortRows(w, kUnsuppliedBulk, First(kUnsuppliedBulkStretch));
    return;
  }
  // The set holds the single element 1, so the loop body runs once and tests site 1 on behalf of
  // all sites. Widening the set would place 209-213 once for each unmatched site, each time under
  // the same numbers.
  const QZ_IntSetValue first(1, 1);
  for (QZ_IntegerSetIter i(first); i.More(); i.Next())
    if (Unmatched(w, s.IN_F.POLSITE.FindElement(i.v(), SZMOM)))
      PortRows(w, kUnsuppliedSites, First(kUnsuppliedSitesStretch));
}

// 263-404.
void DerivedAttributes(const Walk& w) {
  // Limited to a connected inlet because an open one already has these relations in another shape.
  // For example, 216 ties DPN to MWSEG and the inlet's ZMOM for an open inlet, while 266 gets DPN
  // from the sum of SFLOW and from ZMOM for a connected one. Placing both would state the same
  // dependence twice.
  if (Connected(w)) {
    // The weights are needed by the mean segment weights that follow: MWSEG at 265 without sites,
    // SMWSEG for each site at 306 with them.
    SegmentMolarWeights(w, First(kDerivedWeightsStretch), 131277440);
    if (SitesEmpty(w)) {
      Rows(w, kBulkDerived, First(kBulkDerivedStretch));
    } else {
      // Statements 283-314: the relations site by site, then the live sums for each segment, then
      // the live totals of the whole stream. The last group uses LEFLOW and LSFLOW of the middle
      // one for LZMOM and LFMOM.
      Rows(w, kSiteDerived, First(kSiteDerivedStretch));
      // The count stops after the CPSFRAC, CDSFRAC, CVSFRAC and CISFRAC relations. The rows for
      // P0FLOW, PT0FLOW and CIONFLOW are thus placed for an open inlet alone.
      Rows(w, kCatalystInlet, kCatalystSiteRelations, First(kSiteDerivedCatalystStretch));
    }
  }
  // Stands outside the test for a connected inlet, as the stream's attributes on both paths below
  // are multiples of RATE_POL whether the inlet is connected or open.
  Rows(w, kPolymerFlow, First(kPolymerFlowStretch));
  // This has to be the same choice as the one made for the inlet. The outputs without sites lean
  // on DPN, MWSEG and their like from the bulk tables, and the outputs per site on SDPN, SMWSEG
  // and SPFRAC's companions from the site tables.
  if (SitesEmpty(w)) {
    Rows(w, kBulkOutputs, First(kBulkOutputsStretch));
  } else {
    // Only the RATE_CAT row is borrowed. The last four rows of kSiteOutputs, 401-404, multiply by
    // RATE_CAT and give CPSFLOW, CDSFLOW, CVSFLOW and CISFLOW themselves, so placing the rest of
    // kCatalystFlows as well would define those variables a second time.
    Rows(w, kCatalystFlows, kCatalystMassFlow, First(kSiteCatalystFlowStretch));
    // Statements 341-404. Attributes are first formed per site and then summed, as SZMOM into ZMOM
    // and SSFLOW by way of SFMOM into FMOM. The averages of the whole stream, such as DPN, are
    // taken from the sums over sites of the inlet's values. MWSEG and SFRAC are also set here,
    // since kSiteInlet and kSiteDerived give them per site only.
    Rows(w, kSiteOutputs, First(kSiteOutputsStretch));
  }
}

// 199-404.
void PolymerBranch(const Walk& w) {
  // Placed before any test, so the outlet receives the inlet's attributes whether the inlet is
  // connected or open, with or without sites, and also when DERIVEDATTRIBUTES is not "YES".
  PortRows(w, kPassThrough, First(kPassThroughStretch));
  // The two sides exclude each other. A connected inlet gets at most the zeros for what the
  // connection does not supply; an open one has its attributes tied to the stream's own variables.
  if (Connected(w)) {
    Unsupplied(w);
  } else {
    // Placed ahead of the inlet rows that use MWSEGS: 215 for MWSEG without sites and 239 for
    // SMWSEG with them.
    SegmentMolarWeights(w, First(kOpenInletWeightsStretch), 131268416);
    if (SitesEmpty(w)) {
      // Statements 215-234. Conditions on the selected attributes are settled row by row inside
      // the table, so with few attributes many rows yield nothing while the numbers of the others
      // stay put.
      Rows(w, kBulkInlet, First(kBulkInletStretch));
    } else {
      Rows(w, kSiteInlet, First(kSiteInletStretch));
      // Here the whole of kCatalystInlet is taken, all seven rows, starting at 235 + 21 = 256. A
      // stream whose SITES is empty gets no catalyst relations in this branch.
      Rows(w, kCatalystInlet, First(kSiteInletCatalystStretch));
    }
  }
  // Any other value ends the branch here, and 263-404 are left out together, RATE_POL among them.
  // The inlet relations above do not depend on this option.
  if (Reads(w, w.s.DERIVEDATTRIBUTES, "YES")) DerivedAttributes(w);
}

// 179-198.
void CatalystBranch(const Walk& w) {
  // As in the polymer branch, the pass-through comes first and does not depend on the connection.
  // Here it covers just the two catalyst arrays.
  PortRows(w, kCatalystPassThrough, First(kCatalystPassThroughStretch));
  // A connected inlet takes 181-182 and an open one 183-189. There is no choice on SITES in this
  // function, because it is entered only when SITES is not empty.
  if (Connected(w))
    PortRows(w, kCatalystUnsupplied, First(kCatalystUnsuppliedStretch));
  else
    Rows(w, kCatalystInlet, First(kCatalystInletStretch));
  // Needed for RATE_CAT and the stream's catalyst flows, 194-198, and for a connected inlet's
  // relations, 190-193. Without it the branch ends with the inlet.
  if (Reads(w, w.s.DERIVEDATTRIBUTES, "YES")) {
    // An open inlet has had these four relations since 183-186, so repeating them is limited to a
    // connected inlet. As in the polymer branch, the three fixed-factor rows are left out.
    if (Connected(w))
      Rows(w, kCatalystInlet, kCatalystSiteRelations, First(kConnectedCatalystStretch));
    // The whole table, on both paths: RATE_CAT at 194 and the four flows built on it at 195-198.
    // This is the one place that uses the rows after the first; the polymer branch takes its
    // catalyst flows from kSiteOutputs.
    Rows(w, kCatalystFlows, First(kCatalystFlowsStretch));
  }
}

}  // namespace

namespace qz::streams::polymer {

// Gives group 83 access to the composite rows without exposing the tables. The list refers to
// arrays that last for the whole program, so the caller may keep it and has nothing to release.
RowList OpenInletComposites(bool sites) {
  // The caller says which set it wants; SITES is not read here. Its answer has to agree with the
  // choice made by SitesEmpty in group 82: true goes with a SITES that is not empty. Each list has
  // four entries, two of which exclude each other by the test on the second moment.
  if (sites) return {kSiteComposites, Count(kSiteComposites)};
  return {kBulkComposites, Count(kBulkComposites)};
}

}  // namespace qz::streams::polymer

// Group 82: the polymer branch, or the catalyst-only branch, whose
// SITES is read only when CATALYST_IN_STREAM reads "Yes".
void QZ_POLYMERSTREAM::AttributeEquations(::qz::EquationWalk& eq) {
  namespace polymer = qz::streams::polymer;
  // Bundles the walk and this stream for the helpers, which take it by reference during this call.
  // The branches below exclude each other. Any value of POLYMER_IN_STREAM other than "No" leads to
  // the polymer branch, even if CATALYST_IN_STREAM reads "Yes". With "No", and with
  // CATALYST_IN_STREAM not "Yes" or SITES empty, group 82 adds nothing.
  const polymer::Walk w{eq, *this};
  if (!polymer::Reads(w, POLYMER_IN_STREAM, "No"))
    PolymerBranch(w);
  else if (polymer::Reads(w, CATALYST_IN_STREAM, "Yes") && !polymer::SitesEmpty(w))
    CatalystBranch(w);
}
