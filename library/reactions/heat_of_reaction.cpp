// The heat of reaction's binding, assignments and equations (rows in
// configuration_models.h).
#include "frame/assignments.h"
#include "reactions/reaction_types.h"

void QZ_CALCDHRXN::Dimensions() {
  QZ_STRINGSET& components = ComponentList.Components();
  if (qz::IsBound(IRXNCFG)) {
    QZ_STRINGSET& reactions = (*IRXNCFG).RXNSET;
    (*DHPROP).SetDim(reactions);
    (*HREAC).SetDim(reactions);
    (*HPROD).SetDim(reactions);
    (*ZREAC).SetDim(reactions, components);
    (*ZPROD).SetDim(reactions, components);
    (*SUMREAC).SetDim(reactions);
    (*SUMPROD).SetDim(reactions);
    (*INERTS).SetDim(reactions);
  }
  (*CPMC).SetDim(components);
  (*MWC).SetDim(components);
  (*COMPPRIMARYPHASE).SetDim(components);
}
