// What the electrolyte flashes read of their chemistry structure, shared by
// their assignments (eflash.cpp) and their equations
// (eflash_equations.cpp).
#pragma once

#include "properties/flash_kit.h"
#include "properties/property_types.h"

namespace qz::flash {

namespace by_name {
QZ_FLASH_MEMBER(GEN)
QZ_FLASH_MEMBER(HLS)
QZ_FLASH_MEMBER(LSF)
QZ_FLASH_MEMBER(XS)
}  // namespace by_name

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
