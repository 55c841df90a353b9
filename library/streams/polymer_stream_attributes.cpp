// The polymer stream's attribute layer, group 82: statements 179 to 404 in
// one walk that serves both views, as tables of rows filled into the
// forms of polymer_stream_attribute_forms.h.
//
// The frame, in the order of the documented block table:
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

#include "base/helpers.h"
#include "frame/equation_walk.h"
#include "procedures/declarations.h"
#include "streams/pass_through_forms.h"
#include "streams/polymer_stream_attribute_forms.h"

namespace {

using namespace qz::streams::polymer;
using namespace qz::streams::polymer::key;
using S = QZ_POLYMERSTREAM;

constexpr Selection kAtts = Selection::kAtts;
constexpr Selection kSegAtts = Selection::kSegAtts;
constexpr Selection kSiteAtts = Selection::kSiteAtts;
constexpr Selection kSiteSegAtts = Selection::kSiteSegAtts;
constexpr Selection kCatAtts = Selection::kCatAtts;
constexpr Selection kCatSiteAtts = Selection::kCatSiteAtts;

constexpr Loop kPerSeg = Loop::kSegments;
constexpr Loop kPerSite = Loop::kSites;
constexpr Loop kPerSegSite = Loop::kSegmentsSites;
constexpr Run kEachSite = Run::kEachSite;
constexpr Run kEachSegment = Run::kEachSegment;

// --- the catalyst-only branch ------------------------------------------------

constexpr PortRow kCatalystPassThrough[] = {
    {179, PortArray::kCatScalar, PortForm::kPassThrough, false},
    {180, PortArray::kCatSite, PortForm::kPassThrough, false},
};

constexpr PortRow kCatalystUnsupplied[] = {
    {181, PortArray::kCatScalar, PortForm::kUnmatchedZero, false},
    {182, PortArray::kCatSite, PortForm::kUnmatchedZero, false},
};

// 183-189; its first four rows are also 190-193 (a connected inlet's
// derived attributes) and 315-318, all seven 256-262.
// clang-format off
constexpr Row kCatalystInlet[] = {
  Eqn(183, Form::kSiteRelation, InCat<CPSFLOW>, Var<&S::CPSFRAC>, Scale<CPSFLOW>)
      .When(kCatAtts, CPSFLOW),
  Eqn(184, Form::kSiteRelation, InCat<CDSFLOW>, Var<&S::CDSFRAC>, Scale<CDSFLOW>)
      .When(kCatAtts, CDSFLOW),
  Eqn(185, Form::kSiteRelation, InCatSite<CVSFLOW>, PerSite<&S::CVSFRAC>, Scale<CVSFLOW>)
      .When(kCatSiteAtts, CVSFLOW).Per(kPerSite),
  Eqn(186, Form::kSiteRelation, InCatSite<CISFLOW>, PerSite<&S::CISFRAC>, Scale<CISFLOW>)
      .When(kCatSiteAtts, CISFLOW).Per(kPerSite),
  Eqn(187, Form::kFixedFactor, InCatSite<P0FLOW>, PerSite<&S::P0FLOW>)
      .When(kCatSiteAtts, P0FLOW).Per(kPerSite).With(Real(kGiga)),
  Eqn(188, Form::kFixedFactor, InCatSite<PT0FLOW>, PerSite<&S::PT0FLOW>)
      .When(kCatSiteAtts, PT0FLOW).Per(kPerSite).With(Real(kGiga)),
  Eqn(189, Form::kFixedFactor, InCatSite<CIONFLOW>, PerSite<&S::CIONFLOW>)
      .When(kCatSiteAtts, CIONFLOW).Per(kPerSite).With(Real(kGiga)),
};
constexpr int kCatalystSiteRelations = 4;  // 183-186
constexpr int kConnectedCatalystShift = 190 - 183;  // 190-193 are 183-186

// 194-198; the first row is also 340.
constexpr Row kCatalystFlows[] = {
  Eqn(194, Form::kProduct3, Var<&S::RATE_CAT>, InZ, InF, PerComp<&S::MWC>)
      .Per(Loop::kCatalyst),
  Eqn(195, Form::kScaledLink, Var<&S::CPSFLOW>, Scale<CPSFLOW>, Var<&S::RATE_CAT>, InCat<CPSFLOW>)
      .When(kCatAtts, CPSFLOW),
  Eqn(196, Form::kScaledLink, Var<&S::CDSFLOW>, Scale<CDSFLOW>, Var<&S::RATE_CAT>, InCat<CDSFLOW>)
      .When(kCatAtts, CDSFLOW),
  Eqn(197, Form::kScaledLink, PerSite<&S::CVSFLOW>, Scale<CVSFLOW>, Var<&S::RATE_CAT>,
      InCatSite<CVSFLOW>)
      .When(kCatSiteAtts, CVSFLOW).Per(kPerSite),
  Eqn(198, Form::kScaledLink, PerSite<&S::CISFLOW>, Scale<CISFLOW>, Var<&S::RATE_CAT>,
      InCatSite<CISFLOW>)
      .When(kCatSiteAtts, CISFLOW).Per(kPerSite),
};
// clang-format on

// --- the polymer branch: pass-through and unsupplied attributes ---------------

constexpr PortRow kPassThrough[] = {
    {199, PortArray::kPolScalar, PortForm::kPassThrough, false},
    {200, PortArray::kPolSeg, PortForm::kPassThrough, false},
    {201, PortArray::kPolSite, PortForm::kPassThrough, false},
    {202, PortArray::kPolSiteSeg, PortForm::kPassThrough, false},
    {203, PortArray::kCatScalar, PortForm::kPassThrough, false},
    {204, PortArray::kCatSite, PortForm::kPassThrough, false},
    {205, PortArray::kW, PortForm::kPassThrough, true},
};

constexpr PortRow kUnsuppliedBulk[] = {
    {206, PortArray::kPolScalar, PortForm::kInletZero, false},
    {207, PortArray::kPolSeg, PortForm::kInletZero, false},
    {208, PortArray::kW, PortForm::kInletZero, true},
};

constexpr PortRow kUnsuppliedSites[] = {
    {209, PortArray::kPolSite, PortForm::kInletZero, false},
    {210, PortArray::kPolSiteSeg, PortForm::kInletZero, false},
    {211, PortArray::kCatScalar, PortForm::kInletZero, false},
    {212, PortArray::kCatSite, PortForm::kInletZero, false},
    {213, PortArray::kW, PortForm::kInletZero, true},
};

// --- an open inlet without sites: 215-234 -----------------------------------------

// clang-format off
constexpr Row kBulkInlet[] = {
  Eqn(215, Form::kWeightedMean, Var<&S::MWSEG>, PerSeg<&S::MWSEGS>, PerSeg<&S::SFRAC>),
  Eqn(216, Form::kProductOfPairs, kTheConstant, Scale<ZMOM>, Var<&S::DPN>, Var<&S::MWSEG>,
      InScalar<ZMOM>)
      .With(Integer(1)),
  Eqn(217, Form::kProduct3, PerSeg<&S::SFRAC>, Scale<SFLOW>, InSeg<SFLOW>, Var<&S::MWSEG>)
      .Per(kPerSeg),
  Eqn(218, Form::kScaledComposite, Var<&S::ZMOMC>, Scale<ZMOM>, InScalar<ZMOM>),
  Eqn(219, Form::kScaledComposite, PerSeg<&S::SFLOWC>, Scale<SFLOW>, InSeg<SFLOW>)
      .Per(kPerSeg),
  Eqn(220, Form::kDegreeOfMoment, Var<&S::DPW>, InScalar<SMOM>, Scale<SMOM>, Var<&S::MWSEG>)
      .When(kAtts, SMOM),
  Eqn(221, Form::kQuotientIs, Var<&S::SMOMC>, Scale<SMOM>, InScalar<SMOM>)
      .When(kAtts, SMOM),
  Eqn(222, Form::kZero, Var<&S::SMOMC>)
      .Unless(kAtts, SMOM),
  Eqn(223, Form::kThirdMoment, Var<&S::DPZ>, InScalar<SMOM>, Scale<SMOM>, Scale<TMOM>,
      InScalar<TMOM>)
      .When(kAtts, TMOM),
  Eqn(224, Form::kBranchFrequency, Var<&S::FLCB>, Scale<LCB>, Var<&S::MWSEG>, InScalar<LCB>)
      .When(kAtts, LCB),
  Eqn(225, Form::kBranchFrequency, Var<&S::FSCB>, Scale<SCB>, Var<&S::MWSEG>, InScalar<SCB>)
      .When(kAtts, SCB),
  Eqn(226, Form::kQuotient, InScalar<FRAGFLOW>, Var<&S::FRAGFLOW>, Scale<FRAGFLOW>)
      .When(kAtts, FRAGFLOW),
  Eqn(227, Form::kHeadToHead, InScalar<HTHFLOW>, Var<&S::HTHFRAC>, SumSeg<PerSeg<&S::SFLOWC>>,
      Var<&S::ZMOMC>, Scale<HTHFLOW>)
      .When(kAtts, HTHFLOW),
  Eqn(228, Form::kIsomerOfComposite, InSeg<CIS_FLOW>, PerSeg<&S::CIS_FRAC>, PerSeg<&S::SFLOWC>,
      Scale<CIS_FLOW>)
      .When(kSegAtts, CIS_FLOW).Per(kPerSeg),
  Eqn(229, Form::kIsomerOfComposite, InSeg<TRANSFLO>, PerSeg<&S::TRANSFRA>, PerSeg<&S::SFLOWC>,
      Scale<TRANSFLO>)
      .When(kSegAtts, TRANSFLO).Per(kPerSeg),
  Eqn(230, Form::kIsomerOfComposite, InSeg<TDBFLOW>, PerSeg<&S::TDBFRAC>,
      SumSeg<PerSeg<&S::SFLOWC>>, Scale<TDBFLOW>)
      .When(kSegAtts, TDBFLOW).Per(kPerSeg),
  Eqn(231, Form::kQuotient, InSeg<XFLOW>, PerSeg<&S::XDENSITY>, Scale<XFLOW>)
      .When(kSegAtts, XFLOW).Per(kPerSeg),
  Eqn(232, Form::kLiveFlow, InSeg<LSFLOW>, PerSeg<&S::LSFRAC>, Var<&S::LDPN>, Var<&S::LPFRAC>,
      InScalar<ZMOM>, Scale<ZMOM>, Scale<LSFLOW>)
      .When(kSegAtts, LSFLOW, LEFLOW).Per(kPerSeg),
  Eqn(233, Form::kLiveEndFlow, InSeg<LEFLOW>, PerSeg<&S::LEFRAC>, Var<&S::LPFRAC>,
      InScalar<ZMOM>, Scale<ZMOM>, Scale<LEFLOW>)
      .When(kSegAtts, LSFLOW, LEFLOW).Per(kPerSeg),
  Eqn(234, Form::kLiveFlow, InScalar<LSMOM>, Var<&S::LDPN>, Var<&S::LPFRAC>, InScalar<ZMOM>,
      Scale<ZMOM>, Var<&S::LDPW>, Scale<LSMOM>)
      .When(kAtts, LSMOM),
};

// --- an open inlet with sites: 235-255 (256-262 are 183-189) -------------------

constexpr Row kSiteInlet[] = {
  Eqn(235, Form::kProductOfPairs, PerSite<&S::SPFRAC>, PerSite<&S::SDPN>, PerSite<&S::SMWSEG>,
      InSite<SZMOM>, Scale<SZMOM>)
      .Per(kPerSite),
  Eqn(236, Form::kSiteSum, Var<&S::ZMOMC>, SumSite<InSite<SZMOM>>, Scale<SZMOM>)
      .With(Real(kKilo)),
  Eqn(237, Form::kSiteSum, PerSeg<&S::SFLOWC>, SumSite<InSiteSeg<SSFLOW>>, Scale<SSFLOW>)
      .Per(kPerSeg).With(Real(kKilo)),
  Eqn(238, Form::kSiteSegmentFraction, PerSegSite<&S::SSFRAC>, PerSite<&S::SPFRAC>,
      InSiteSeg<SSFLOW>, Scale<SSFLOW>, PerSite<&S::SMWSEG>)
      .In(kEachSite).Per(kPerSeg),
  Eqn(239, Form::kWeightedMean, PerSite<&S::SMWSEG>, PerSeg<&S::MWSEGS>, PerSegSite<&S::SSFRAC>)
      .In(kEachSite),
  Eqn(240, Form::kSiteSum, Var<&S::SMOMC>, SumSite<InSite<SSMOM>>, Scale<SSMOM>)
      .When(kSiteAtts, SSMOM),
  Eqn(241, Form::kSiteDegree, PerSite<&S::SDPW>, PerSite<&S::SPFRAC>, InSite<SSMOM>,
      Scale<SSMOM>, PerSite<&S::SMWSEG>)
      .When(kSiteAtts, SSMOM).Per(kPerSite),
  Eqn(242, Form::kZero, Var<&S::SMOMC>)
      .Unless(kSiteAtts, SSMOM),
  Eqn(243, Form::kThirdMoment, PerSite<&S::SDPZ>, InSite<SSMOM>, Scale<SSMOM>, Scale<STMOM>,
      InSite<STMOM>)
      .When(kSiteAtts, STMOM).Per(kPerSite),
  Eqn(244, Form::kSiteBranch, PerSite<&S::SFLCB>, PerSite<&S::SPFRAC>, Scale<SLCB>,
      PerSite<&S::SMWSEG>, InSite<SLCB>)
      .When(kSiteAtts, SLCB).Per(kPerSite).With(Real(kKilo)),
  Eqn(245, Form::kSiteBranch, PerSite<&S::SFSCB>, PerSite<&S::SPFRAC>, Scale<SSCB>,
      PerSite<&S::SMWSEG>, InSite<SSCB>)
      .When(kSiteAtts, SSCB).Per(kPerSite).With(Real(kKilo)),
  Eqn(246, Form::kSiteBranch, PerSite<&S::SATFRAC>, PerSite<&S::SPFRAC>, Scale<SATFLOW>,
      PerSite<&S::SMWSEG>, InSite<SATFLOW>)
      .When(kSiteAtts, SATFLOW).Per(kPerSite),
  Eqn(247, Form::kLiveFlow, InSiteSeg<LSSFLOW>, PerSegSite<&S::LSSFRAC>, PerSite<&S::LSDPN>,
      PerSite<&S::LSPFRAC>, InSite<SZMOM>, Scale<SZMOM>, Scale<LSSFLOW>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSite).Per(kPerSeg),
  Eqn(248, Form::kLiveEndFlow, InSiteSeg<LSEFLOW>, PerSegSite<&S::LSEFRAC>, PerSite<&S::LSPFRAC>,
      InSite<SZMOM>, Scale<SZMOM>, Scale<LSEFLOW>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSite).Per(kPerSeg),
  Eqn(249, Form::kLiveFlow, InSite<LSSMOM>, PerSite<&S::LSDPN>, PerSite<&S::LSPFRAC>,
      InSite<SZMOM>, Scale<SZMOM>, PerSite<&S::LSDPW>, Scale<LSSMOM>)
      .When(kSiteAtts, LSSMOM).Per(kPerSite),
  Eqn(250, Form::kFactorPairs, InSiteSeg<ASSFLOW>, PerSegSite<&S::ASSFRAC>, PerSite<&S::ASDPN>,
      PerSite<&S::ASPFRAC>, InSite<SZMOM>)
      .When(kSiteSegAtts, ASSFLOW, ASEFLOW).In(kEachSite).Per(kPerSeg).With(Real(kKilo)),
  Eqn(251, Form::kFactorTriple, InSiteSeg<ASEFLOW>, PerSegSite<&S::ASEFRAC>, PerSite<&S::ASPFRAC>,
      InSite<SZMOM>)
      .When(kSiteSegAtts, ASSFLOW, ASEFLOW).In(kEachSite).Per(kPerSeg).With(Real(kMega)),
  Eqn(252, Form::kProductOfPairs, InSite<ASSMOM>, PerSite<&S::ASDPN>, PerSite<&S::ASPFRAC>,
      InSite<SZMOM>, PerSite<&S::ASDPW>)
      .When(kSiteAtts, ASSMOM).Per(kPerSite),
  Eqn(253, Form::kFactorPairs, InSiteSeg<DSSFLOW>, PerSegSite<&S::DSSFRAC>, PerSite<&S::DSDPN>,
      PerSite<&S::DSPFRAC>, InSite<SZMOM>)
      .When(kSiteSegAtts, DSSFLOW, DSEFLOW).In(kEachSite).Per(kPerSeg).With(Real(kKilo)),
  Eqn(254, Form::kFactorTriple, InSiteSeg<DSEFLOW>, PerSegSite<&S::DSEFRAC>, PerSite<&S::DSPFRAC>,
      InSite<SZMOM>)
      .When(kSiteSegAtts, DSSFLOW, DSEFLOW).In(kEachSite).Per(kPerSeg).With(Real(kMega)),
  Eqn(255, Form::kProductOfPairs, InSite<DSSMOM>, PerSite<&S::DSDPN>, PerSite<&S::DSPFRAC>,
      InSite<SZMOM>, PerSite<&S::DSDPW>)
      .When(kSiteAtts, DSSMOM).Per(kPerSite),
};
constexpr int kSiteInletShift = 256 - 183;  // 256-262 are 183-189

// --- a connected inlet's derived attributes without sites: 264-282 -------------

constexpr Row kBulkDerived[] = {
  Eqn(264, Form::kQuotient, PerSeg<&S::SFRAC>, InSeg<SFLOW>, SumSeg<InSeg<SFLOW>>)
      .Per(kPerSeg),
  Eqn(265, Form::kWeightedMean, Var<&S::MWSEG>, PerSeg<&S::MWSEGS>, PerSeg<&S::SFRAC>),
  Eqn(266, Form::kA, Var<&S::DPN>, SumSeg<InSeg<SFLOW>>, InScalar<ZMOM>, Scale<SFLOW>,
      Scale<ZMOM>),
  Eqn(267, Form::kA, Var<&S::DPW>, InScalar<SMOM>, SumSeg<InSeg<SFLOW>>, Scale<SMOM>,
      Scale<SFLOW>)
      .When(kAtts, SMOM),
  Eqn(268, Form::kA, Var<&S::DPZ>, InScalar<TMOM>, InScalar<SMOM>, Scale<TMOM>, Scale<SMOM>)
      .When(kAtts, TMOM),
  Eqn(269, Form::kB, Var<&S::FLCB>, InScalar<LCB>, SumSeg<InSeg<SFLOW>>, Scale<LCB>,
      Scale<SFLOW>)
      .When(kAtts, LCB),
  Eqn(270, Form::kB, Var<&S::FSCB>, InScalar<SCB>, SumSeg<InSeg<SFLOW>>, Scale<SCB>,
      Scale<SFLOW>)
      .When(kAtts, SCB),
  Eqn(271, Form::kA, Var<&S::LDPN>, SumSeg<InSeg<LSFLOW>>, SumSeg<InSeg<LEFLOW>>, Scale<LSFLOW>,
      Scale<LEFLOW>)
      .When(kSegAtts, LSFLOW, LEFLOW),
  Eqn(272, Form::kC, Var<&S::LPFRAC>, SumSeg<InSeg<LEFLOW>>, InScalar<ZMOM>, Scale<LEFLOW>,
      Scale<ZMOM>)
      .When(kSegAtts, LSFLOW, LEFLOW),
  Eqn(273, Form::kD, PerSeg<&S::LSFRAC>, InSeg<LSFLOW>, SumSeg<InSeg<LSFLOW>>)
      .When(kSegAtts, LSFLOW, LEFLOW).Per(kPerSeg),
  Eqn(274, Form::kD, PerSeg<&S::LEFRAC>, InSeg<LEFLOW>, SumSeg<InSeg<LEFLOW>>)
      .When(kSegAtts, LSFLOW, LEFLOW).Per(kPerSeg),
  Eqn(275, Form::kA, Var<&S::LDPW>, InScalar<LSMOM>, SumSeg<InSeg<LSFLOW>>, Scale<LSMOM>,
      Scale<LSFLOW>)
      .When(kAtts, LSMOM),
  Eqn(276, Form::kQuotient, InScalar<FRAGFLOW>, Var<&S::FRAGFLOW>, Scale<FRAGFLOW>)
      .When(kAtts, FRAGFLOW),
  Eqn(277, Form::kHeadToHeadInlet, InScalar<HTHFLOW>, Var<&S::HTHFRAC>, SumSeg<InSeg<SFLOW>>,
      Scale<SFLOW>, InScalar<ZMOM>, Scale<ZMOM>, Scale<HTHFLOW>)
      .When(kAtts, HTHFLOW),
  Eqn(278, Form::kIsomerFlow, InSeg<CIS_FLOW>, PerSeg<&S::CIS_FRAC>, InSeg<SFLOW>, Scale<SFLOW>,
      Scale<CIS_FLOW>)
      .When(kSegAtts, CIS_FLOW).Per(kPerSeg),
  Eqn(279, Form::kIsomerFlow, InSeg<TRANSFLO>, PerSeg<&S::TRANSFRA>, InSeg<SFLOW>, Scale<SFLOW>,
      Scale<TRANSFLO>)
      .When(kSegAtts, TRANSFLO).Per(kPerSeg),
  Eqn(280, Form::kIsomerFlow, InSeg<TDBFLOW>, PerSeg<&S::TDBFRAC>, SumSeg<InSeg<SFLOW>>,
      Scale<SFLOW>, Scale<TDBFLOW>)
      .When(kSegAtts, TDBFLOW).Per(kPerSeg),
  Eqn(281, Form::kVinylBalance, PerSeg<&S::VINYLFRA>, PerSeg<&S::CIS_FRAC>, PerSeg<&S::TRANSFRA>,
      PerSeg<&S::XDENSITY>, InSeg<SFLOW>, Scale<SFLOW>)
      .When(kSegAtts, TRANSFLO, CIS_FLOW, XFLOW).Per(kPerSeg).With(Real(kMinusOne)),
  Eqn(282, Form::kQuotient, InSeg<XFLOW>, PerSeg<&S::XDENSITY>, Scale<XFLOW>)
      .When(kSegAtts, XFLOW).Per(kPerSeg),
};

// --- a connected inlet's derived attributes with sites: 283-314 ----------------
// (315-318 are 183-186).

constexpr Row kSiteDerived[] = {
  // For each site in turn, 283-306.
  Eqn(283, Form::kA, PerSite<&S::SDPN>, SumSeg<InSiteSeg<SSFLOW>>, InSite<SZMOM>,
      Scale<SSFLOW>, Scale<SZMOM>)
      .In(kEachSite),
  Eqn(284, Form::kD, PerSite<&S::SPFRAC>, SumSeg<InSiteSeg<SSFLOW>>,
      SumSegSite<InSiteSeg<SSFLOW>>)
      .In(kEachSite),
  Eqn(285, Form::kD, PerSegSite<&S::SSFRAC>, InSiteSeg<SSFLOW>, SumSeg<InSiteSeg<SSFLOW>>)
      .In(kEachSite).Per(kPerSeg),
  Eqn(286, Form::kA, PerSite<&S::SDPW>, InSite<SSMOM>, SumSeg<InSiteSeg<SSFLOW>>, Scale<SSMOM>,
      Scale<SSFLOW>)
      .When(kSiteAtts, SSMOM).In(kEachSite),
  Eqn(287, Form::kA, PerSite<&S::SDPZ>, InSite<STMOM>, InSite<SSMOM>, Scale<STMOM>,
      Scale<SSMOM>)
      .When(kSiteAtts, STMOM).In(kEachSite),
  Eqn(288, Form::kB, PerSite<&S::SFLCB>, InSite<SLCB>, SumSeg<InSiteSeg<SSFLOW>>, Scale<SLCB>,
      Scale<SSFLOW>)
      .When(kSiteAtts, SLCB).In(kEachSite),
  Eqn(289, Form::kB, PerSite<&S::SFSCB>, InSite<SSCB>, SumSeg<InSiteSeg<SSFLOW>>, Scale<SSCB>,
      Scale<SSFLOW>)
      .When(kSiteAtts, SSCB).In(kEachSite),
  Eqn(290, Form::kC, PerSite<&S::SATFRAC>, InSite<SATFLOW>, SumSeg<InSiteSeg<SSFLOW>>,
      Scale<SATFLOW>, Scale<SSFLOW>)
      .When(kSiteAtts, SATFLOW).In(kEachSite),
  Eqn(291, Form::kA, PerSite<&S::LSDPN>, SumSeg<InSiteSeg<LSSFLOW>>, SumSeg<InSiteSeg<LSEFLOW>>,
      Scale<LSSFLOW>, Scale<LSEFLOW>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSite),
  Eqn(292, Form::kC, PerSite<&S::LSPFRAC>, SumSeg<InSiteSeg<LSEFLOW>>, InSite<SZMOM>,
      Scale<LSEFLOW>, Scale<SZMOM>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSite),
  Eqn(293, Form::kD, PerSegSite<&S::LSSFRAC>, InSiteSeg<LSSFLOW>, SumSeg<InSiteSeg<LSSFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSite).Per(Loop::kSegmentsMet),
  Eqn(294, Form::kD, PerSegSite<&S::LSEFRAC>, InSiteSeg<LSEFLOW>, SumSeg<InSiteSeg<LSEFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSite).Per(Loop::kSegmentsMet),
  Eqn(295, Form::kA, PerSite<&S::LSDPW>, InSite<LSSMOM>, SumSeg<InSiteSeg<LSSFLOW>>,
      Scale<LSSMOM>, Scale<LSSFLOW>)
      .When(kSiteAtts, LSSMOM).In(kEachSite),
  Eqn(296, Form::kH, PerSite<&S::ASDPN>, SumSeg<InSiteSeg<ASSFLOW>>, SumSeg<InSiteSeg<ASEFLOW>>)
      .When(kSiteSegAtts, ASSFLOW, ASEFLOW).In(kEachSite).With(Real(kK1)),
  Eqn(297, Form::kJ, PerSite<&S::ASPFRAC>, SumSeg<InSiteSeg<ASEFLOW>>, InSite<SZMOM>)
      .When(kSiteSegAtts, ASSFLOW, ASEFLOW).In(kEachSite).With(Real(kK2)),
  Eqn(298, Form::kD, PerSegSite<&S::ASSFRAC>, InSiteSeg<ASSFLOW>, SumSeg<InSiteSeg<ASSFLOW>>)
      .When(kSiteSegAtts, ASSFLOW, ASEFLOW).In(kEachSite).Per(kPerSeg),
  Eqn(299, Form::kD, PerSegSite<&S::ASEFRAC>, InSiteSeg<ASEFLOW>, SumSeg<InSiteSeg<ASEFLOW>>)
      .When(kSiteSegAtts, ASSFLOW, ASEFLOW).In(kEachSite).Per(kPerSeg),
  Eqn(300, Form::kL, PerSite<&S::ASDPW>, InSite<ASSMOM>, SumSeg<InSiteSeg<ASSFLOW>>)
      .When(kSiteAtts, ASSMOM).In(kEachSite),
  Eqn(301, Form::kH, PerSite<&S::DSDPN>, SumSeg<InSiteSeg<DSSFLOW>>, SumSeg<InSiteSeg<DSEFLOW>>)
      .When(kSiteSegAtts, DSSFLOW, DSEFLOW).In(kEachSite).With(Real(kK1)),
  Eqn(302, Form::kJ, PerSite<&S::DSPFRAC>, SumSeg<InSiteSeg<DSEFLOW>>, InSite<SZMOM>)
      .When(kSiteSegAtts, DSSFLOW, DSEFLOW).In(kEachSite).With(Real(kK2)),
  Eqn(303, Form::kD, PerSegSite<&S::DSSFRAC>, InSiteSeg<DSSFLOW>, SumSeg<InSiteSeg<DSSFLOW>>)
      .When(kSiteSegAtts, DSSFLOW, DSEFLOW).In(kEachSite).Per(kPerSeg),
  Eqn(304, Form::kD, PerSegSite<&S::DSEFRAC>, InSiteSeg<DSEFLOW>, SumSeg<InSiteSeg<DSEFLOW>>)
      .When(kSiteSegAtts, DSSFLOW, DSEFLOW).In(kEachSite).Per(kPerSeg),
  Eqn(305, Form::kL, PerSite<&S::DSDPW>, InSite<DSSMOM>, SumSeg<InSiteSeg<DSSFLOW>>)
      .When(kSiteAtts, DSSMOM).In(kEachSite),
  Eqn(306, Form::kWeightedMean, PerSite<&S::SMWSEG>, PerSeg<&S::MWSEGS>, PerSegSite<&S::SSFRAC>)
      .In(kEachSite),
  // For each segment in turn, 307-310; then 311-314.
  Eqn(307, Form::kSum, PerSeg<&S::LEFLOW>, SumSite<PerSegSite<&S::LSEFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSegment),
  Eqn(308, Form::kSum, PerSeg<&S::LSFLOW>, SumSite<PerSegSite<&S::LSSFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSegment),
  Eqn(309, Form::kD, PerSeg<&S::LSFRAC>, SumSite<InSiteSeg<LSSFLOW>>,
      SumSegSite<InSiteSeg<LSSFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSegment),
  Eqn(310, Form::kD, PerSeg<&S::LEFRAC>, SumSite<InSiteSeg<LSEFLOW>>,
      SumSegSite<InSiteSeg<LSEFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW).In(kEachSegment),
  Eqn(311, Form::kSum, Var<&S::LZMOM>, SumSeg<PerSeg<&S::LEFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW),
  Eqn(312, Form::kSum, Var<&S::LFMOM>, SumSeg<PerSeg<&S::LSFLOW>>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW),
  Eqn(313, Form::kA, Var<&S::LDPN>, SumSegSite<InSiteSeg<LSSFLOW>>,
      SumSegSite<InSiteSeg<LSEFLOW>>, Scale<LSSFLOW>, Scale<LSEFLOW>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW),
  Eqn(314, Form::kC, Var<&S::LPFRAC>, SumSegSite<InSiteSeg<LSEFLOW>>, SumSite<InSite<SZMOM>>,
      Scale<LSEFLOW>, Scale<SZMOM>)
      .When(kSiteSegAtts, LSSFLOW, LSEFLOW),
};
constexpr int kSiteDerivedShift = 315 - 183;  // 315-318 are 183-186

// --- the polymer mass flow and the stream's attributes without sites -----------

constexpr Row kPolymerFlow[] = {
  Eqn(319, Form::kProduct3, Var<&S::RATE_POL>, InZ, InF, PerComp<&S::MWC>)
      .Per(Loop::kPolymer),
};

constexpr Row kBulkOutputs[] = {
  Eqn(320, Form::kAttributeFlow, Var<&S::ZMOM>, Var<&S::RATE_POL>, Scale<ZMOM>, InScalar<ZMOM>),
  Eqn(321, Form::kAttributeFlow, PerSeg<&S::SFLOW>, Var<&S::RATE_POL>, Scale<SFLOW>,
      InSeg<SFLOW>)
      .Per(kPerSeg),
  Eqn(322, Form::kSum, Var<&S::FMOM>, SumSeg<PerSeg<&S::SFLOW>>),
  Eqn(323, Form::kAverageWeight, Var<&S::MWN>, Var<&S::MWSEG>, Var<&S::DPN>),
  Eqn(324, Form::kAttributeFlow, Var<&S::SMOM>, Var<&S::RATE_POL>, Scale<SMOM>, InScalar<SMOM>)
      .When(kAtts, SMOM),
  Eqn(325, Form::kPolydispersity, Var<&S::PDI>, Var<&S::DPN>, Var<&S::DPW>)
      .When(kAtts, SMOM),
  Eqn(326, Form::kAverageWeight, Var<&S::MWW>, Var<&S::MWSEG>, Var<&S::DPW>)
      .When(kAtts, SMOM),
  Eqn(327, Form::kAttributeFlow, Var<&S::TMOM>, Var<&S::RATE_POL>, Scale<TMOM>, InScalar<TMOM>)
      .When(kAtts, TMOM),
  Eqn(328, Form::kAverageWeight, Var<&S::MWZ>, Var<&S::MWSEG>, Var<&S::DPZ>)
      .When(kAtts, TMOM),
  Eqn(329, Form::kAttributeFlow, Var<&S::LCB>, Var<&S::RATE_POL>, Scale<LCB>, InScalar<LCB>)
      .When(kAtts, LCB),
  Eqn(330, Form::kAttributeFlow, Var<&S::SCB>, Var<&S::RATE_POL>, Scale<SCB>, InScalar<SCB>)
      .When(kAtts, SCB),
  Eqn(331, Form::kAttributeFlow, Var<&S::LSMOM>, Var<&S::RATE_POL>, Scale<LSMOM>,
      InScalar<LSMOM>)
      .When(kAtts, LSMOM),
  Eqn(332, Form::kAverageWeight, Var<&S::LMWW>, Var<&S::LMWSEG>, Var<&S::LDPW>)
      .When(kAtts, LSMOM),
  Eqn(333, Form::kPolydispersity, Var<&S::LPDI>, Var<&S::LDPN>, Var<&S::LDPW>)
      .When(kAtts, LSMOM),
  Eqn(334, Form::kWeightedMean, Var<&S::LMWSEG>, PerSeg<&S::LSFRAC>, PerSeg<&S::MWSEGS>)
      .When(kSegAtts, LEFLOW, LSFLOW),
  Eqn(335, Form::kAttributeFlow, PerSeg<&S::LEFLOW>, Var<&S::RATE_POL>, Scale<LEFLOW>,
      InSeg<LEFLOW>)
      .When(kSegAtts, LEFLOW, LSFLOW).Per(kPerSeg),
  Eqn(336, Form::kSum, Var<&S::LZMOM>, SumSeg<PerSeg<&S::LEFLOW>>)
      .When(kSegAtts, LEFLOW, LSFLOW),
  Eqn(337, Form::kAttributeFlow, PerSeg<&S::LSFLOW>, Var<&S::RATE_POL>, Scale<LSFLOW>,
      InSeg<LSFLOW>)
      .When(kSegAtts, LEFLOW, LSFLOW).Per(kPerSeg),
  Eqn(338, Form::kSum, Var<&S::LFMOM>, SumSeg<PerSeg<&S::LSFLOW>>)
      .When(kSegAtts, LEFLOW, LSFLOW),
  Eqn(339, Form::kAverageWeight, Var<&S::LMWN>, Var<&S::LMWSEG>, Var<&S::LDPN>)
      .When(kSegAtts, LEFLOW, LSFLOW),
};

// --- the stream's attributes per site: 341-404 (340 is 194) --------

constexpr Row kSiteOutputs[] = {
  Eqn(341, Form::kAttributeFlow, PerSite<&S::SZMOM>, Var<&S::RATE_POL>, Scale<SZMOM>,
      InSite<SZMOM>)
      .Per(kPerSite),
  Eqn(342, Form::kSum, Var<&S::ZMOM>, SumSite<PerSite<&S::SZMOM>>),
  Eqn(343, Form::kAttributeFlow, PerSegSite<&S::SSFLOW>, Var<&S::RATE_POL>, Scale<SSFLOW>,
      InSiteSeg<SSFLOW>)
      .Per(kPerSegSite),
  Eqn(344, Form::kSum, PerSeg<&S::SFLOW>, SumSite<PerSegSite<&S::SSFLOW>>)
      .Per(kPerSeg),
  Eqn(345, Form::kSum, PerSite<&S::SFMOM>, SumSeg<PerSegSite<&S::SSFLOW>>)
      .Per(kPerSite),
  Eqn(346, Form::kSum, Var<&S::FMOM>, SumSite<PerSite<&S::SFMOM>>),
  Eqn(347, Form::kWeightedMean, Var<&S::MWSEG>, PerSeg<&S::MWSEGS>, PerSeg<&S::SFRAC>),
  Eqn(348, Form::kA, Var<&S::DPN>, SumSegSite<InSiteSeg<SSFLOW>>, SumSite<InSite<SZMOM>>,
      Scale<SSFLOW>, Scale<SZMOM>),
  Eqn(349, Form::kAverageWeight, Var<&S::MWN>, Var<&S::MWSEG>, Var<&S::DPN>),
  Eqn(350, Form::kD, PerSeg<&S::SFRAC>, SumSite<InSiteSeg<SSFLOW>>, SumSegSite<InSiteSeg<SSFLOW>>)
      .Per(kPerSeg),
  Eqn(351, Form::kAverageWeight, PerSite<&S::SMWN>, PerSite<&S::SMWSEG>, PerSite<&S::SDPN>)
      .Per(kPerSite),
  // Second moments.
  Eqn(352, Form::kAttributeFlow, PerSite<&S::SSMOM>, Var<&S::RATE_POL>, Scale<SSMOM>,
      InSite<SSMOM>)
      .When(kSiteAtts, SSMOM).Per(kPerSite),
  Eqn(353, Form::kPolydispersity, PerSite<&S::SPDI>, PerSite<&S::SDPN>, PerSite<&S::SDPW>)
      .When(kSiteAtts, SSMOM).Per(kPerSite),
  Eqn(354, Form::kAverageWeight, PerSite<&S::SMWW>, PerSite<&S::SMWSEG>, PerSite<&S::SDPW>)
      .When(kSiteAtts, SSMOM).Per(kPerSite),
  Eqn(355, Form::kSum, Var<&S::SMOM>, SumSite<PerSite<&S::SSMOM>>)
      .When(kSiteAtts, SSMOM),
  Eqn(356, Form::kA, Var<&S::DPW>, SumSite<InSite<SSMOM>>, SumSegSite<InSiteSeg<SSFLOW>>,
      Scale<SSMOM>, Scale<SSFLOW>)
      .When(kSiteAtts, SSMOM),
  Eqn(357, Form::kAverageWeight, Var<&S::MWW>, Var<&S::MWSEG>, Var<&S::DPW>)
      .When(kSiteAtts, SSMOM),
  Eqn(358, Form::kPolydispersity, Var<&S::PDI>, Var<&S::DPN>, Var<&S::DPW>)
      .When(kSiteAtts, SSMOM),
  // Third moments.
  Eqn(359, Form::kAttributeFlow, PerSite<&S::STMOM>, Var<&S::RATE_POL>, Scale<STMOM>,
      InSite<STMOM>)
      .When(kSiteAtts, STMOM).Per(kPerSite),
  Eqn(360, Form::kAverageWeight, PerSite<&S::SMWZ>, PerSite<&S::SMWSEG>, PerSite<&S::SDPZ>)
      .When(kSiteAtts, STMOM).Per(kPerSite),
  Eqn(361, Form::kSum, Var<&S::TMOM>, SumSite<PerSite<&S::STMOM>>)
      .When(kSiteAtts, STMOM),
  Eqn(362, Form::kA, Var<&S::DPZ>, SumSite<InSite<STMOM>>, SumSite<InSite<SSMOM>>, Scale<STMOM>,
      Scale<SSMOM>)
      .When(kSiteAtts, STMOM),
  Eqn(363, Form::kAverageWeight, Var<&S::MWZ>, Var<&S::MWSEG>, Var<&S::DPZ>)
      .When(kSiteAtts, STMOM),
  // Long and short chain branching, atactic segments.
  Eqn(364, Form::kAttributeFlow, PerSite<&S::SLCB>, Var<&S::RATE_POL>, Scale<SLCB>, InSite<SLCB>)
      .When(kSiteAtts, SLCB).Per(kPerSite),
  Eqn(365, Form::kSum, Var<&S::LCB>, SumSite<PerSite<&S::SLCB>>)
      .When(kSiteAtts, SLCB),
  Eqn(366, Form::kB, Var<&S::FLCB>, SumSite<InSite<SLCB>>, SumSegSite<InSiteSeg<SSFLOW>>,
      Scale<SLCB>, Scale<SSFLOW>)
      .When(kSiteAtts, SLCB),
  Eqn(367, Form::kAttributeFlow, PerSite<&S::SSCB>, Var<&S::RATE_POL>, Scale<SSCB>, InSite<SSCB>)
      .When(kSiteAtts, SSCB).Per(kPerSite),
  Eqn(368, Form::kSum, Var<&S::SCB>, SumSite<PerSite<&S::SSCB>>)
      .When(kSiteAtts, SSCB),
  Eqn(369, Form::kB, Var<&S::FSCB>, SumSite<InSite<SSCB>>, SumSegSite<InSiteSeg<SSFLOW>>,
      Scale<SSCB>, Scale<SSFLOW>)
      .When(kSiteAtts, SSCB),
  Eqn(370, Form::kAttributeFlow, PerSite<&S::SATFLOW>, Var<&S::RATE_POL>, Scale<SATFLOW>,
      InSite<SATFLOW>)
      .When(kSiteAtts, SATFLOW).Per(kPerSite),
  Eqn(371, Form::kSum, Var<&S::ATFLOW>, SumSite<PerSite<&S::SATFLOW>>)
      .When(kSiteAtts, SATFLOW),
  Eqn(372, Form::kC, Var<&S::ATFRAC>, SumSite<InSite<SATFLOW>>, SumSegSite<InSiteSeg<SSFLOW>>,
      Scale<SATFLOW>, Scale<SSFLOW>)
      .When(kSiteAtts, SATFLOW),
  // Live moments and live segments.
  Eqn(373, Form::kAttributeFlow, PerSite<&S::LSSMOM>, Var<&S::RATE_POL>, Scale<LSSMOM>,
      InSite<LSSMOM>)
      .When(kSiteAtts, LSSMOM).When(kSiteSegAtts, LSSFLOW, LSEFLOW).Per(kPerSite),
  Eqn(374, Form::kSum, Var<&S::LSMOM>, SumSite<PerSite<&S::LSSMOM>>)
      .When(kSiteAtts, LSSMOM).When(kSiteSegAtts, LSSFLOW, LSEFLOW),
  Eqn(375, Form::kPolydispersity, PerSite<&S::LSPDI>, PerSite<&S::LSDPN>, PerSite<&S::LSDPW>)
      .When(kSiteAtts, LSSMOM).When(kSiteSegAtts, LSSFLOW, LSEFLOW).Per(kPerSite),
  Eqn(376, Form::kAverageWeight, PerSite<&S::LSMWW>, PerSite<&S::LSMWSEG>, PerSite<&S::LSDPW>)
      .When(kSiteAtts, LSSMOM).When(kSiteSegAtts, LSSFLOW, LSEFLOW).Per(kPerSite),
  Eqn(377, Form::kAverageWeight, PerSite<&S::LSMWN>, PerSite<&S::LSMWSEG>, PerSite<&S::LSDPN>)
      .When(kSiteSegAtts, LSEFLOW, LSSFLOW).Per(kPerSite),
  Eqn(378, Form::kAttributeFlow, PerSegSite<&S::LSEFLOW>, Var<&S::RATE_POL>, Scale<LSEFLOW>,
      InSiteSeg<LSEFLOW>)
      .When(kSiteSegAtts, LSEFLOW, LSSFLOW).Per(kPerSegSite),
  Eqn(379, Form::kAttributeFlow, PerSegSite<&S::LSSFLOW>, Var<&S::RATE_POL>, Scale<LSSFLOW>,
      InSiteSeg<LSSFLOW>)
      .When(kSiteSegAtts, LSEFLOW, LSSFLOW).Per(kPerSegSite),
  Eqn(380, Form::kSum, PerSite<&S::LSZMOM>, SumSeg<PerSegSite<&S::LSEFLOW>>)
      .When(kSiteSegAtts, LSEFLOW, LSSFLOW).In(kEachSite),
  Eqn(381, Form::kSum, PerSite<&S::LSFMOM>, SumSeg<PerSegSite<&S::LSSFLOW>>)
      .When(kSiteSegAtts, LSEFLOW, LSSFLOW).In(kEachSite),
  Eqn(382, Form::kWeightedMean, PerSite<&S::LSMWSEG>, PerSegSite<&S::LSSFRAC>, PerSeg<&S::MWSEGS>)
      .When(kSiteSegAtts, LSEFLOW, LSSFLOW).In(kEachSite),
  // Aggregate moments and aggregate segments.
  Eqn(383, Form::kFixedFactorFlow, PerSite<&S::ASSMOM>, Var<&S::RATE_POL>, InSite<ASSMOM>)
      .When(kSiteAtts, ASSMOM).When(kSiteSegAtts, ASSFLOW, ASEFLOW).Per(kPerSite)
      .With(Real(kKilo)),
  Eqn(384, Form::kPolydispersity, PerSite<&S::ASPDI>, PerSite<&S::ASDPN>, PerSite<&S::ASDPW>)
      .When(kSiteAtts, ASSMOM).When(kSiteSegAtts, ASSFLOW, ASEFLOW).Per(kPerSite),
  Eqn(385, Form::kAverageWeight, PerSite<&S::ASMWW>, PerSite<&S::ASMWSEG>, PerSite<&S::ASDPW>)
      .When(kSiteAtts, ASSMOM).When(kSiteSegAtts, ASSFLOW, ASEFLOW).Per(kPerSite),
  Eqn(386, Form::kAverageWeight, PerSite<&S::ASMWN>, PerSite<&S::ASMWSEG>, PerSite<&S::ASDPN>)
      .When(kSiteSegAtts, ASEFLOW, ASSFLOW).Per(kPerSite),
  Eqn(387, Form::kFixedFactorFlow, PerSegSite<&S::ASEFLOW>, Var<&S::RATE_POL>, InSiteSeg<ASEFLOW>)
      .When(kSiteSegAtts, ASEFLOW, ASSFLOW).Per(kPerSegSite).With(Real(kGiga)),
  Eqn(388, Form::kFixedFactorFlow, PerSegSite<&S::ASSFLOW>, Var<&S::RATE_POL>, InSiteSeg<ASSFLOW>)
      .When(kSiteSegAtts, ASEFLOW, ASSFLOW).Per(kPerSegSite).With(Real(kMega)),
  Eqn(389, Form::kSum, PerSite<&S::ASZMOM>, SumSeg<PerSegSite<&S::ASEFLOW>>)
      .When(kSiteSegAtts, ASEFLOW, ASSFLOW).In(kEachSite),
  Eqn(390, Form::kSum, PerSite<&S::ASFMOM>, SumSeg<PerSegSite<&S::ASSFLOW>>)
      .When(kSiteSegAtts, ASEFLOW, ASSFLOW).In(kEachSite),
  Eqn(391, Form::kWeightedMean, PerSite<&S::ASMWSEG>, PerSegSite<&S::ASSFRAC>, PerSeg<&S::MWSEGS>)
      .When(kSiteSegAtts, ASEFLOW, ASSFLOW).In(kEachSite),
  // Dissociated moments and dissociated segments.
  Eqn(392, Form::kFixedFactorFlow, PerSite<&S::DSSMOM>, Var<&S::RATE_POL>, InSite<DSSMOM>)
      .When(kSiteAtts, DSSMOM).When(kSiteSegAtts, DSSFLOW, DSEFLOW).Per(kPerSite)
      .With(Real(kKilo)),
  Eqn(393, Form::kPolydispersity, PerSite<&S::DSPDI>, PerSite<&S::DSDPN>, PerSite<&S::DSDPW>)
      .When(kSiteAtts, DSSMOM).When(kSiteSegAtts, DSSFLOW, DSEFLOW).Per(kPerSite),
  Eqn(394, Form::kAverageWeight, PerSite<&S::DSMWW>, PerSite<&S::DSMWSEG>, PerSite<&S::DSDPW>)
      .When(kSiteAtts, DSSMOM).When(kSiteSegAtts, DSSFLOW, DSEFLOW).Per(kPerSite),
  Eqn(395, Form::kAverageWeight, PerSite<&S::DSMWN>, PerSite<&S::DSMWSEG>, PerSite<&S::DSDPN>)
      .When(kSiteSegAtts, DSEFLOW, DSSFLOW).Per(kPerSite),
  Eqn(396, Form::kFixedFactorFlow, PerSegSite<&S::DSEFLOW>, Var<&S::RATE_POL>, InSiteSeg<DSEFLOW>)
      .When(kSiteSegAtts, DSEFLOW, DSSFLOW).Per(kPerSegSite).With(Real(kGiga)),
  Eqn(397, Form::kFixedFactorFlow, PerSegSite<&S::DSSFLOW>, Var<&S::RATE_POL>, InSiteSeg<DSSFLOW>)
      .When(kSiteSegAtts, DSEFLOW, DSSFLOW).Per(kPerSegSite).With(Real(kMega)),
  Eqn(398, Form::kSum, PerSite<&S::DSZMOM>, SumSeg<PerSegSite<&S::DSEFLOW>>)
      .When(kSiteSegAtts, DSEFLOW, DSSFLOW).In(kEachSite),
  Eqn(399, Form::kSum, PerSite<&S::DSFMOM>, SumSeg<PerSegSite<&S::DSSFLOW>>)
      .When(kSiteSegAtts, DSEFLOW, DSSFLOW).In(kEachSite),
  Eqn(400, Form::kWeightedMean, PerSite<&S::DSMWSEG>, PerSegSite<&S::DSSFRAC>, PerSeg<&S::MWSEGS>)
      .When(kSiteSegAtts, DSEFLOW, DSSFLOW).In(kEachSite),
  // Catalyst sites.
  Eqn(401, Form::kAttributeFlow, Var<&S::CPSFLOW>, Var<&S::RATE_CAT>, Scale<CPSFLOW>,
      InCat<CPSFLOW>)
      .When(kCatAtts, CPSFLOW),
  Eqn(402, Form::kAttributeFlow, Var<&S::CDSFLOW>, Var<&S::RATE_CAT>, Scale<CDSFLOW>,
      InCat<CDSFLOW>)
      .When(kCatAtts, CDSFLOW),
  Eqn(403, Form::kAttributeFlow, PerSite<&S::CVSFLOW>, Var<&S::RATE_CAT>, Scale<CVSFLOW>,
      InCatSite<CVSFLOW>)
      .When(kCatSiteAtts, CVSFLOW).Per(kPerSite),
  Eqn(404, Form::kAttributeFlow, PerSite<&S::CISFLOW>, Var<&S::RATE_CAT>, Scale<CISFLOW>,
      InCatSite<CISFLOW>)
      .When(kCatSiteAtts, CISFLOW).Per(kPerSite),
};
// clang-format on
constexpr int kRateCatalystShift = 340 - 194;  // 340 is 194

static_assert(WellFormed(kCatalystInlet) && WellFormed(kCatalystFlows) && WellFormed(kBulkInlet) &&
                  WellFormed(kSiteInlet) && WellFormed(kBulkDerived) && WellFormed(kSiteDerived) &&
                  WellFormed(kPolymerFlow) && WellFormed(kBulkOutputs) && WellFormed(kSiteOutputs),
              "every row fills its form");

// Each table numbered in order: one row per statement, none left out.
template <std::size_t N>
constexpr bool Numbered(const Row (&rows)[N], int first, int last) {
  if (static_cast<int>(N) != last - first + 1) return false;
  for (std::size_t i = 0; i < N; ++i)
    if (rows[i].n != first + static_cast<int>(i)) return false;
  return true;
}
static_assert(Numbered(kCatalystInlet, 183, 189) && Numbered(kCatalystFlows, 194, 198) &&
                  Numbered(kBulkInlet, 215, 234) && Numbered(kSiteInlet, 235, 255) &&
                  Numbered(kBulkDerived, 264, 282) && Numbered(kSiteDerived, 283, 314) &&
                  Numbered(kPolymerFlow, 319, 319) && Numbered(kBulkOutputs, 320, 339) &&
                  Numbered(kSiteOutputs, 341, 404),
              "the statements of group 82 in order");

// --- the segment molar weights, 214 and 263 -----------------------------------------------

// MWSEGS over SEGMENTS, the call's one output: one equation and one
// non-zero per segment, none for an empty SEGMENTS (the group still set).
void SegmentMolarWeights(const Walk& w, int n, int key) {
  S& s = w.s;
  const QZ_SetValue& segments = w.eq.Read(s.SEGMENTS);
  if (!qz::streams::HoldsEvery(w.eq, s.MWSEGS, segments)) return;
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
  return v == nullptr || IsFalse(w.eq.Read(v->ISMATCHED()));
}

void Unsupplied(const Walk& w) {
  S& s = w.s;
  if (SitesEmpty(w)) {
    if (Unmatched(w, s.IN_F.POLSCALAR.FindElement(ZMOM))) PortRows(w, kUnsuppliedBulk);
    return;
  }
  const QZ_IntSetValue first(1, 1);
  for (QZ_IntegerSetIter i(first); i.More(); i.Next())
    if (Unmatched(w, s.IN_F.POLSITE.FindElement(i.v(), SZMOM))) PortRows(w, kUnsuppliedSites);
}

// 263-404.
void DerivedAttributes(const Walk& w) {
  if (Connected(w)) {
    SegmentMolarWeights(w, 263, 131277440);
    if (SitesEmpty(w)) {
      Rows(w, kBulkDerived);
    } else {
      Rows(w, kSiteDerived);
      Rows(w, kCatalystInlet, kCatalystSiteRelations, kSiteDerivedShift);
    }
  }
  Rows(w, kPolymerFlow);
  if (SitesEmpty(w)) {
    Rows(w, kBulkOutputs);
  } else {
    Rows(w, kCatalystFlows, 1, kRateCatalystShift);
    Rows(w, kSiteOutputs);
  }
}

// 199-404.
void PolymerBranch(const Walk& w) {
  PortRows(w, kPassThrough);
  if (Connected(w)) {
    Unsupplied(w);
  } else {
    SegmentMolarWeights(w, 214, 131268416);
    if (SitesEmpty(w)) {
      Rows(w, kBulkInlet);
    } else {
      Rows(w, kSiteInlet);
      Rows(w, kCatalystInlet, kSiteInletShift);
    }
  }
  if (Reads(w, w.s.DERIVEDATTRIBUTES, "YES")) DerivedAttributes(w);
}

// 179-198.
void CatalystBranch(const Walk& w) {
  PortRows(w, kCatalystPassThrough);
  if (Connected(w))
    PortRows(w, kCatalystUnsupplied);
  else
    Rows(w, kCatalystInlet);
  if (Reads(w, w.s.DERIVEDATTRIBUTES, "YES")) {
    if (Connected(w)) Rows(w, kCatalystInlet, kCatalystSiteRelations, kConnectedCatalystShift);
    Rows(w, kCatalystFlows);
  }
}

}  // namespace

namespace qz::streams::polymer {

const Row* AttributeRow(int n) {
  struct Table {
    const Row* rows;
    int count;
  };
  const Table tables[] = {
      {kCatalystInlet, static_cast<int>(std::size(kCatalystInlet))},
      {kCatalystFlows, static_cast<int>(std::size(kCatalystFlows))},
      {kBulkInlet, static_cast<int>(std::size(kBulkInlet))},
      {kSiteInlet, static_cast<int>(std::size(kSiteInlet))},
      {kBulkDerived, static_cast<int>(std::size(kBulkDerived))},
      {kSiteDerived, static_cast<int>(std::size(kSiteDerived))},
      {kPolymerFlow, static_cast<int>(std::size(kPolymerFlow))},
      {kBulkOutputs, static_cast<int>(std::size(kBulkOutputs))},
      {kSiteOutputs, static_cast<int>(std::size(kSiteOutputs))},
  };
  for (const Table& t : tables)
    for (const Row* r = t.rows; r != t.rows + t.count; ++r)
      if (r->n == n) return r;
  return nullptr;
}

}  // namespace qz::streams::polymer

// Group 82: the polymer branch, or the catalyst-only branch, whose
// SITES is read only when CATALYST_IN_STREAM reads "Yes".
void QZ_POLYMERSTREAM::AttributeEquations(::qz::EquationWalk& eq) {
  namespace polymer = qz::streams::polymer;
  const polymer::Walk w{eq, *this};
  if (!polymer::Reads(w, POLYMER_IN_STREAM, "No"))
    PolymerBranch(w);
  else if (polymer::Reads(w, CATALYST_IN_STREAM, "Yes") && !polymer::SitesEmpty(w))
    CatalystBranch(w);
}
