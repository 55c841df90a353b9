// The bindings of the single-phase property sub-models (rows in
// phase_models.h): the phase composition over the model's own component
// list.

#include "properties/property_types.h"

void QZ_PROPS_VAPOR::Dimensions() { (*Y).SetDim(ComponentList.Components()); }
void QZ_PROPS_LIQUID::Dimensions() { (*X).SetDim(ComponentList.Components()); }
void QZ_PROPS_SOLID::Dimensions() { (*X).SetDim(ComponentList.Components()); }
