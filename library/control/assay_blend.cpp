// The bindings of the assay and blend blocks (rows in assay_blend.h): the
// three compositions over the block's own component list.

#include "control/control_types.h"

namespace {

template <class Block>
void BindCompositions(Block& block) {
  QZ_STRINGSET& components = block.ComponentList.Components();
  (*block.ZN).SetDim(components);
  (*block.ZMN).SetDim(components);
  (*block.ZVLSTDN).SetDim(components);
}

}  // namespace

void QZ_ASSAY::Dimensions() { BindCompositions(*this); }
void QZ_BLEND::Dimensions() { BindCompositions(*this); }
