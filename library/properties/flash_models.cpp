// The bindings of the flash sub-models (rows in flash_models.h): their
// composition arrays over their own component list, which the host reads
// afresh at every dimensioning.

#include "frame/container_ops.h"
#include "properties/property_types.h"

namespace {

// The two-phase flash's own arrays: the compositions, efficiencies,
// residuals and K-values over its components, the segment flows over
// SEGMENTS. The external-variable form binds only its own: X and Y are the
// holder's.
template <class Flash>
void BindTwoPhaseFlash(Flash& flash) {
  QZ_STRINGSET& components = flash.ComponentList.Components();
  if constexpr (!qz::detail::OwnsExternals<Flash>::value) {
    (*flash.X).SetDim(components);
    (*flash.Y).SetDim(components);
  }
  (*flash.Z).SetDim(components);
  (*flash.EFF).SetDim(components);
  (*flash.YIN).SetDim(components);
  (*flash.RESID).SetDim(components);
  (*flash.K).SetDim(components);
  (*flash.SFLOWC).SetDim(flash.SEGMENTS);
}

}  // namespace

void QZ_PROPS_FLASH2::Dimensions() { BindTwoPhaseFlash(*this); }
void QZ_PROPS_FLASH2_EXT::Dimensions() { BindTwoPhaseFlash(*this); }
void QZ_PROPS_FLASH2_ENTR::Dimensions() { BindTwoPhaseFlash(*this); }
