// The configuration model's binding, assignments and equations (rows in
// configuration_models.h).
//
// The model reads its configuration through IRXNCFG; while that names no
// structure the host has bound, the arrays over the configuration's sets
// stay unbound and nothing of the configuration is read.
#include "frame/assignments.h"
#include "reactions/reaction_types.h"

namespace {

#define QZ_CFGM_COUNT_ROW(KIND, ...) QZ_CFGM_COUNT_ROW_##KIND(__VA_ARGS__)
#define QZ_CFGM_COUNT_ROW_LINKS(HOLDER) +qz::links::HOLDER::kCount
#define QZ_CFGM_COUNT_ROW_EXTERNALS(...) +QZ_REF_COUNT(__VA_ARGS__)
#define QZ_CFGM_COUNT_ROW_MEMBER(...) +1
#define QZ_CFGM_COUNT_ROW_REGISTER(...) +1
#define QZ_CFGM_COUNT_ROW_DECLARE(...)
#define QZ_CFGM_COUNT_ROW_GLOBAL_DEFAULTS(...)
#define QZ_CFGM_COUNT_ROW_INDEX_SETS(...)
#define QZ_CFGM_COUNT_ROW_ASSIGNMENTS(...)
#define QZ_CFGM_COUNT_ROW_EQUATIONS(...)
#define QZ_CFGM_COUNT_ROW_DIMENSIONS(...)
#define QZ_CFGM_COUNT_ROW_USABLE(...)
#define QZ_CFGM_MEMBERS(NAME) (0 QZ_TYPE_ROWS(NAME, QZ_CFGM_COUNT_ROW))
static_assert(QZ_CFGM_MEMBERS(VEXRXNBASECFGMODEL) == 12, "VEXRXNBASECFGMODEL: 12 members");
static_assert(QZ_CFGM_MEMBERS(VEXRXNCFGMODEL) == 9, "VEXRXNCFGMODEL: 9 members of its own");
static_assert(QZ_CFGM_MEMBERS(CALCDHRXN) == 20, "CALCDHRXN: 20 members");
#undef QZ_CFGM_MEMBERS
#undef QZ_CFGM_COUNT_ROW_USABLE
#undef QZ_CFGM_COUNT_ROW_DIMENSIONS
#undef QZ_CFGM_COUNT_ROW_EQUATIONS
#undef QZ_CFGM_COUNT_ROW_ASSIGNMENTS
#undef QZ_CFGM_COUNT_ROW_INDEX_SETS
#undef QZ_CFGM_COUNT_ROW_GLOBAL_DEFAULTS
#undef QZ_CFGM_COUNT_ROW_DECLARE
#undef QZ_CFGM_COUNT_ROW_REGISTER
#undef QZ_CFGM_COUNT_ROW_MEMBER
#undef QZ_CFGM_COUNT_ROW_EXTERNALS
#undef QZ_CFGM_COUNT_ROW_LINKS
#undef QZ_CFGM_COUNT_ROW

}  // namespace

void QZ_VEXRXNBASECFGMODEL::Dimensions() {
  QZ_STRINGSET& components = ComponentList.Components();
  (*MWS).SetDim(components);
  if (qz::IsBound(IRXNCFG)) {
    QZ_VEXRXNBASECFG& configuration = *IRXNCFG;
    (*DHRXNREF).SetDim(configuration.RXNSET);
    (*DHRXNCORR).SetDim(configuration.RXNSET);
    (*DHRXNCORRPHASE).SetDim(configuration.ACTIVEPHASE, configuration.RXNSET);
  }
  (*CPMC).SetDim(components);
  (*COMPPRIMARYPHASE).SetDim(components);
  if (qz::IsBound(IRXNCFG)) (*HREACTION).SetDim((*IRXNCFG).RXNSET);
}

void QZ_VEXRXNCFGMODEL::Dimensions() {
  if (qz::IsBound(IRXNCFG)) {
    QZ_VEXRXNBASECFG& configuration = *IRXNCFG;
    (*RXNACT).SetDim(configuration.RXNACTDEF);
    (*TOTALACT).SetDim(configuration.RXNSET);
    (*RXNSTATUS).SetDim(configuration.RXNSET);
  }
  (*CALCDHRXN).SetDim(QZ_CALCDHRXN_SET1);
}
