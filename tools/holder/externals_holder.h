// The holder of external-variable sub-models: the objects such a sub-model
// expects of its enclosing model, under the names it expects, and one such
// sub-model as its member FLASH. The tests drive every external-variable
// class inside it, and qzhost shows those classes held in it.
#pragma once

#include "frame/container_ops.h"
#include "control/control_types.h"
#include "properties/property_types.h"

namespace qzhold {

// Every external-variable class finds its names here (the two-phase
// flash's eleven, the free-water flash's fourteen, the two-liquid
// equilibria's eight, the assay's and blend's four); the holder's arrays
// are dimensioned over its own component list.
template <class Flash>
class ExternalsHolder : public QZ_GENERICMODEL {
 public:
  ExternalsHolder() : QZ_GENERICMODEL(false, nullptr) {
    QZ_GENERICMODEL::Construct();
    Register(COMPBASIS, "COMPBASIS");
    Register(EFFTYPE, "EFFTYPE");
    Register(FLOWBASIS, "FLOWBASIS");
    Register(HL, "HL");
    Register(HL1, "HL1");
    Register(HL2, "HL2");
    Register(HV, "HV");
    Register(LF, "LF");
    Register(LF1, "LF1");
    Register(LF2, "LF2");
    Register(MWC, "MWC");
    Register(MWV, "MWV");
    Register(P, "P");
    Register(RHOV, "RHOV");
    Register(T, "T");
    Register(VF, "VF");
    Register(VLSTDC, "VLSTDC");
    Register(X, "X");
    Register(X1, "X1");
    Register(X2, "X2");
    Register(Y, "Y");
    Register(FLASH, "FLASH");
  }
  void SetDims() override {
    MWC.SetDim(ComponentList.Components());
    VLSTDC.SetDim(ComponentList.Components());
    X.SetDim(ComponentList.Components());
    X1.SetDim(ComponentList.Components());
    X2.SetDim(ComponentList.Components());
    Y.SetDim(ComponentList.Components());
    QZ_GENERICMODEL::SetDims();
  }

  QZ_STRINGPARAMETER COMPBASIS;
  QZ_EFFICTYPE EFFTYPE;
  QZ_STRINGPARAMETER FLOWBASIS;
  QZ_ENTH_MOL_LIQ HL;
  QZ_ENTH_MOL_LIQ HL1;
  QZ_ENTH_MOL_LIQ HL2;
  QZ_ENTH_MOL_VAP HV;
  QZ_LIQFRACTION LF;
  QZ_LIQFRACTION LF1;
  QZ_LIQFRACTION LF2;
  qz::Array_S<QZ_MOLWEIGHT> MWC;
  QZ_MOLWEIGHT MWV;
  QZ_PRESSURE P;
  QZ_DENS_MOL_VAP RHOV;
  QZ_TEMPERATURE T;
  QZ_VAPFRACTION VF;
  qz::Array_S<QZ_VOL_MOL_LIQ> VLSTDC;
  qz::Array_S<QZ_MOLEFRACTION> X;
  qz::Array_S<QZ_MOLEFRACTION> X1;
  qz::Array_S<QZ_MOLEFRACTION> X2;
  qz::Array_S<QZ_MOLEFRACTION> Y;
  Flash FLASH{true, nullptr};

 private:
  void Register(QZ_Type& member, const char* name) {
    member.AddProperty(this, name, nullptr, 0, false);
  }
};

}  // namespace qzhold
