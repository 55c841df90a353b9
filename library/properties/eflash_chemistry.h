// What the electrolyte flashes read of their chemistry structure, shared by
// their assignments (eflash.cpp) and their equations
// (eflash_equations.cpp).
#pragma once

#include "properties/flash_kit.h"
#include "properties/property_types.h"

namespace qz::by_name {
QZ_MEMBER_BY_NAME(GEN)
QZ_MEMBER_BY_NAME(HLS)
QZ_MEMBER_BY_NAME(LSF)
QZ_MEMBER_BY_NAME(XS)
}  // namespace qz::by_name

namespace qz::flash {

// The chemistry CHEM reaches, or null while it is unbound.
QZ_CHEMISTRY* BoundChemistry(QZ_GLOBALSTRUCTUREREFNAME<QZ_CHEMISTRY>& chem);

// 0 when CHEM is bound and its component list holds every member of
// `components`; else kUnboundReference, with a message on `model` naming
// CHEMISTRYNAME's text (`name`) or the first missing component and the
// structure.
int ChemistryRefusal(const QZ_Type& model, QZ_GLOBALSTRUCTUREREFNAME<QZ_CHEMISTRY>& chem,
                     const QZ_STRINGPARAMETER& name, const YWValue& components);

// CTYPE of a component ("" without an element) and its CSALT (0 without).
const char* ComponentType(const QZ_CHEMISTRY& chem, const char* component);
int SaltReactionOf(const QZ_CHEMISTRY& chem, const char* component);

}  // namespace qz::flash
