// The holder of external-variable sub-models: the objects such a sub-model
// expects of its enclosing model, under the names it expects, and one such
// sub-model as its member FLASH. The tests drive every external-variable
// class inside it, and qzhost shows those classes held in it.
#pragma once

#include <type_traits>

#include "control/control_types.h"
#include "frame/container_ops.h"
#include "properties/property_types.h"
#include "reactions/reaction_types.h"
#include "sensors/sensor_types.h"

namespace qzhold {

// A class that reads a stream (the stream sensor): its TSTREAM and Z read
// the holder's T and ZN through the map a stream gives it.
template <class Flash, class = void>
struct ReadsAStream : std::false_type {};
template <class Flash>
struct ReadsAStream<Flash, std::void_t<decltype(&decltype(Flash::m_externals)::TSTREAM)>>
    : std::true_type {};

// Every external-variable class finds its names here (the two-phase
// flash's eleven, the free-water flash's fourteen, the two-liquid
// equilibria's eight, the three-phase flash's fourteen, the four-phase
// polymer flash's thirty-five, the electrolyte flash's twelve, the stream
// sensor's seven, the assay's and blend's four, the kinetic rate models'
// twenty-two, the equilibrium constant's ten and the concentration
// conversion's four); the holder's arrays are dimensioned over its own
// component list, but for SFLOWC, which it leaves without elements, and the
// reaction arrays, dimensioned over the holder's own sets of reactions
// (RXNS), phases (PHASES), concentration types (CONCTYPES), configuration
// models (CFGS) and classes (CLASSES), which a test fills.
//
// The holder's own members, whatever sub-model it holds: a class of its
// own, so that their construction, registration and destruction are
// compiled once and not again for every sub-model the template holds.
class ExternalsHolderMembers : public QZ_GENERICMODEL {
 public:
  ExternalsHolderMembers() : QZ_GENERICMODEL(false, nullptr) {}

  void SetDims() override {
    VLSTDC.SetDim(ComponentList.Components());
    X.SetDim(ComponentList.Components());
    X1.SetDim(ComponentList.Components());
    X2.SetDim(ComponentList.Components());
    XS.SetDim(ComponentList.Components());
    GEN.SetDim(ComponentList.Components());
    Y.SetDim(ComponentList.Components());
    for (QZ_BASE_S* array : {static_cast<QZ_BASE_S*>(&CHI), static_cast<QZ_BASE_S*>(&KP2),
                             static_cast<QZ_BASE_S*>(&MWC), static_cast<QZ_BASE_S*>(&PSAT),
                             static_cast<QZ_BASE_S*>(&XMA), static_cast<QZ_BASE_S*>(&XMM),
                             static_cast<QZ_BASE_S*>(&XMP), static_cast<QZ_BASE_S*>(&XP)})
      array->SetDim(ComponentList.Components());
    ZN.SetDim(ComponentList.Components());
    for (QZ_BASE_S* array : {static_cast<QZ_BASE_S*>(&DRVFORCETERM),
                             static_cast<QZ_BASE_S*>(&DRVFORCETERMREV), static_cast<QZ_BASE_S*>(&K),
                             static_cast<QZ_BASE_S*>(&KEQ), static_cast<QZ_BASE_S*>(&KREV),
                             static_cast<QZ_BASE_S*>(&LNKEQ), static_cast<QZ_BASE_S*>(&RATE)})
      array->SetDim(RXNS);
    CATEFF.SetDim(PHASES);
    HOLDUP.SetDim(PHASES);
    RHO.SetDim(PHASES);
    MW.SetDim(ComponentList.Components());
    Z.SetDim(PHASES, ComponentList.Components());
    DRVFORCE.SetDim(CONCTYPES);
    IRXNCFGMODEL.SetDim(CFGS);
    CLSDIST.SetDim(CLASSES);
    QZ_GENERICMODEL::SetDims();
  }

  QZ_STRINGPARAMETER COMPBASIS;
  QZ_EFFICTYPE EFFTYPE;
  qz::Array_S<QZ_NOTYPE> GEN;
  QZ_FLOW_MOL_REV F;
  QZ_FLOW_VOL_REV FV;
  QZ_ENTH_MOL H;
  QZ_STRINGPARAMETER FLOWBASIS;
  QZ_ENTH_MOL_LIQ HL;
  QZ_ENTH_MOL_LIQ HL1;
  QZ_ENTH_MOL_LIQ HL2;
  QZ_ENTH_MOL HLS;
  QZ_ENTH_MOL_VAP HV;
  QZ_LIQFRACTION LF;
  QZ_LIQFRACTION LF1;
  QZ_LIQFRACTION LF2;
  QZ_LIQFRACTION LSF;
  QZ_MOLWEIGHT MWV;
  QZ_PRESSURE P;
  QZ_DENS_MOL_VAP RHOV;
  QZ_TEMPERATURE T;
  QZ_VAPFRACTION VF;
  qz::Array_S<QZ_VOL_MOL_LIQ> VLSTDC;
  qz::Array_S<QZ_MOLEFRACTION> X;
  qz::Array_S<QZ_MOLEFRACTION> X1;
  qz::Array_S<QZ_MOLEFRACTION> X2;
  qz::Array_S<QZ_MOLEFRACTION> XS;
  qz::Array_S<QZ_MOLEFRACTION> Y;
  qz::Array_S<QZ_POS_LARGE> CHI;
  QZ_ENTH_MOL_LIQ HLP;
  qz::Array_S<QZ_K_VALUE> KP2;
  QZ_LIQFRACTION LFP;
  qz::Array_S<QZ_MOLWEIGHT> MWC;
  QZ_MOLWEIGHT MWL1;
  QZ_MOLWEIGHT MWL2;
  QZ_MOLWEIGHT MWP;
  QZ_YESNO PARTITION;
  QZ_FRACTION PHIP;
  qz::Array_S<QZ_PRESSURE> PSAT;
  QZ_DENS_MOL_LIQ RHOL1;
  QZ_DENS_MOL_LIQ RHOL2;
  QZ_DENS_MOL_LIQ RHOLP;
  QZ_DENS_MASS_LIQ RHOML1;
  qz::Array_S<QZ_SEG_MASS> SFLOWC;
  QZ_SMOM_MASS SMOMC;
  QZ_REALPARAMETER TAU_KPY;
  qz::Array_S<QZ_MASSFRACTION> XMA;
  qz::Array_S<QZ_MASSFRACTION> XMM;
  qz::Array_S<QZ_MASSFRACTION> XMP;
  qz::Array_S<QZ_MOLEFRACTION> XP;
  QZ_ZMOM_MASS ZMOMC;
  qz::Array_S<QZ_MOLEFRACTION> ZN;
  QZ_STRINGSET RXNS;
  QZ_STRINGSET PHASES;
  QZ_INTEGERSET CONCTYPES;
  QZ_INTEGERSET CFGS;
  QZ_INTEGERSET CLASSES;
  qz::Array_S<QZ_FRACTION> CATEFF;
  qz::Array_I<QZ_VEXCLSDISTUNION> CLSDIST;
  qz::Array_I<QZ_MF2CONC> DRVFORCE;
  qz::Array_S<QZ_POS_LARGE> DRVFORCETERM;
  qz::Array_S<QZ_POS_LARGE> DRVFORCETERMREV;
  qz::Array_S<QZ_FRACTION> HOLDUP;
  QZ_INTEGERPARAMETER ICFG;
  QZ_INTEGERPARAMETER ICLS;
  QZ_STRINGPARAMETER IRXN;
  qz::Array_I<QZ_VEXRXNCFGMODEL> IRXNCFGMODEL;
  QZ_INTEGERPARAMETER IRXNCONCTYPE;
  QZ_INTEGERPARAMETER ISUBCLS;
  qz::Array_S<QZ_POS_LARGE> K;
  qz::Array_S<QZ_NOTYPE> KEQ;
  qz::Array_S<QZ_POS_LARGE> KREV;
  qz::Array_S<QZ_NOTYPE> LNKEQ;
  qz::Array_S<QZ_MOLWEIGHT> MW;
  qz::Array_S<QZ_REACTION> RATE;
  qz::Array_S<QZ_DENS_MOL> RHO;
  qz::Array_SS<QZ_MOLEFRACTION> Z;

 protected:
  // The members in registration order (the holder registers its sub-model
  // after them).
  void RegisterMembers() {
    Register(COMPBASIS, "COMPBASIS");
    Register(EFFTYPE, "EFFTYPE");
    Register(GEN, "GEN");
    Register(F, "F");
    Register(FV, "FV");
    Register(H, "H");
    Register(FLOWBASIS, "FLOWBASIS");
    Register(HL, "HL");
    Register(HL1, "HL1");
    Register(HL2, "HL2");
    Register(HLS, "HLS");
    Register(HV, "HV");
    Register(LF, "LF");
    Register(LF1, "LF1");
    Register(LF2, "LF2");
    Register(LSF, "LSF");
    Register(MWV, "MWV");
    Register(P, "P");
    Register(RHOV, "RHOV");
    Register(T, "T");
    Register(VF, "VF");
    Register(VLSTDC, "VLSTDC");
    Register(X, "X");
    Register(X1, "X1");
    Register(X2, "X2");
    Register(XS, "XS");
    Register(Y, "Y");
    Register(CHI, "CHI");
    Register(HLP, "HLP");
    Register(KP2, "KP2");
    Register(LFP, "LFP");
    Register(MWC, "MWC");
    Register(MWL1, "MWL1");
    Register(MWL2, "MWL2");
    Register(MWP, "MWP");
    Register(PARTITION, "PARTITION");
    Register(PHIP, "PHIP");
    Register(PSAT, "PSAT");
    Register(RHOL1, "RHOL1");
    Register(RHOL2, "RHOL2");
    Register(RHOLP, "RHOLP");
    Register(RHOML1, "RHOML1");
    Register(SFLOWC, "SFLOWC");
    Register(SMOMC, "SMOMC");
    Register(TAU_KPY, "TAU_KPY");
    Register(XMA, "XMA");
    Register(XMM, "XMM");
    Register(XMP, "XMP");
    Register(XP, "XP");
    Register(ZMOMC, "ZMOMC");
    Register(ZN, "ZN");
    Register(RXNS, "RXNS");
    Register(PHASES, "PHASES");
    Register(CONCTYPES, "CONCTYPES");
    Register(CFGS, "CFGS");
    Register(CLASSES, "CLASSES");
    Register(CATEFF, "CATEFF");
    Register(CLSDIST, "CLSDIST");
    Register(DRVFORCE, "DRVFORCE");
    Register(DRVFORCETERM, "DRVFORCETERM");
    Register(DRVFORCETERMREV, "DRVFORCETERMREV");
    Register(HOLDUP, "HOLDUP");
    Register(ICFG, "ICFG");
    Register(ICLS, "ICLS");
    Register(IRXN, "IRXN");
    Register(IRXNCFGMODEL, "IRXNCFGMODEL");
    Register(IRXNCONCTYPE, "IRXNCONCTYPE");
    Register(ISUBCLS, "ISUBCLS");
    Register(K, "K");
    Register(KEQ, "KEQ");
    Register(KREV, "KREV");
    Register(LNKEQ, "LNKEQ");
    Register(MW, "MW");
    Register(RATE, "RATE");
    Register(RHO, "RHO");
    Register(Z, "Z");
  }

  void Register(QZ_Type& member, const char* name) {
    member.AddProperty(this, name, nullptr, 0, false);
  }
};

template <class Flash>
class ExternalsHolder : public ExternalsHolderMembers {
 public:
  static constexpr bool kHoldsPointModel = std::is_same_v<Flash, QZ_VEXRXNMODEL>;

  ExternalsHolder() {
    QZ_GENERICMODEL::Construct();
    RegisterMembers();
    Register(FLASH, "FLASH");
    if constexpr (ReadsAStream<Flash>::value) FLASH.ExternalsMap("TSTREAM\0T\0Z\0ZN\0");
    if constexpr (kHoldsPointModel) Register(IRXNCFG, "IRXNCFG");
  }

  // Holding a point model, the holder plays its reactor's part: one
  // configuration model IRXNCFGMODEL(1), and the name of the configuration
  // its IRXNCFG refers to handed to that model and to the point model,
  // whose ICFG selects element 1.
  long ExecuteAssignments(int a, int b) override {
    const long result = QZ_GENERICMODEL::ExecuteAssignments(a - 1, b);
    if constexpr (kHoldsPointModel) {
      const auto assign = [a, b](int k, QZ_VarParamProp& target, const auto& value) {
        QZ_Value object(value, b, a, k);
        target.Assign(&object);
      };
      assign(1, CFGS, QZ_IntSetValue(1, 1));
      for (QZ_IntegerSetIter i(CFGS.v()); i.More(); i.Next())
        if (QZ_VEXRXNCFGMODEL* model = IRXNCFGMODEL.FindElement(i.v()))
          assign(2, model->IRXNCFG, IRXNCFG.v());
      assign(3, FLASH.IRXNCFG, IRXNCFG.v());
      assign(4, FLASH.ICFG, 1);
    }
    return result;
  }

  Flash FLASH{true, nullptr};
  // Registered only while the holder holds a point model.
  QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG> IRXNCFG;
};

}  // namespace qzhold
