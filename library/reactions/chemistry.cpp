// The chemistry structure's binding (rows in chemistry.h): the
// per-component members over its own component list, the per-reaction
// members over its reaction numbers.
#include "frame/container_ops.h"
#include "reactions/reaction_types.h"

void QZ_CHEMISTRY::Dimensions() {
  QZ_STRINGSET& components = ComponentList.Components();
  (*CTYPE).SetDim(components);
  (*CSALT).SetDim(components);
  (*RXN_STATUS).SetDim(NRXN);
  (*RXN_TYPE).SetDim(NRXN);
  (*STOIC).SetDim(NRXN, components);
  (*REAC).SetDim(NRXN);
  (*PROD).SetDim(NRXN);
  (*P1).SetDim(NRXN);
  (*P2).SetDim(NRXN);
  (*RXNSET).SetDim(components);
}
