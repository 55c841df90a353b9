// The procedure declarations as constant data: one row per line of
// procedures.def, in its order. This is the one expansion of the table into
// rows; everyone who needs a declaration's facts without its class reads it:
// the table's own counts (procedure_table.cpp), the stand-in routine
// libraries (platform/routines/routine_rows.h), qzhost's --call and the
// tests. Light on purpose: no class, no standard header.
#pragma once

#include "procedures/procedure_macros.h"

namespace qz {

// The optional members a declaration defines for itself.
enum ProcedureFlag : unsigned {
  kAlwaysCall = 1u << 0,
  kReturnsDerivatives = 1u << 1,  // with CreateDerivatives and NegateDerivatives
  kPresetOutputs = 1u << 2,
  kPostsetInputs = 1u << 3,
  kPrecall = 1u << 4,
  kPostcall = 1u << 5,
};

constexpr int kNotConstructed = -1;
constexpr int kMaxProcedureInputs = 23;
constexpr int kMaxProcedureArgs = 26;

struct ProcedureRow {
  const char* name;     // "PFLASH" for QZProc_PFLASH
  const char* library;  // DLLName()
  const char* entry;    // ProcedureName()
  char form;            // 'F' or 'C'
  int compat;
  bool componentList;
  int nIn, nOut, nDimSlots;
  int mode;  // kNotConstructed when no model constructs it
  unsigned flags;
  // How many values the row lists in each of its three tables.
  int typesListed, dimsListed, varsListed;
  unsigned char iTypes[kMaxProcedureArgs];
  unsigned char nDims[kMaxProcedureArgs];
  bool bIsVar[kMaxProcedureInputs];
};

namespace proc {
template <class... T>
constexpr int Count(T...) {
  return static_cast<int>(sizeof...(T));
}
}  // namespace proc

#define QZ_PROC_BIT_none(x)
#define QZ_PROC_BIT_AlwaysCall(x) | ::qz::kAlwaysCall
#define QZ_PROC_BIT_ReturnsDerivatives(x) | ::qz::kReturnsDerivatives
#define QZ_PROC_BIT_PresetOutputs(x) | ::qz::kPresetOutputs
#define QZ_PROC_BIT_PostsetInputs(x) | ::qz::kPostsetInputs
#define QZ_PROC_BIT_Precall(x) | ::qz::kPrecall
#define QZ_PROC_BIT_Postcall(x) | ::qz::kPostcall
#define QZ_PROC_LIST_yes true
#define QZ_PROC_LIST_no false

inline constexpr ProcedureRow kProcedureRows[] = {
#define QZ_PROCEDURE(NAME, LIBRARY, ENTRY, FORM, COMPAT, LIST, IN, OUT, DIMS, MODE, FLAGS, TYPES, \
                     DIMENSIONS, VARIABLE)                                                        \
  {#NAME,                                                                                         \
   #LIBRARY,                                                                                      \
   ENTRY,                                                                                         \
   #FORM[0],                                                                                      \
   COMPAT,                                                                                        \
   QZ_PROC_LIST_##LIST,                                                                           \
   IN,                                                                                            \
   OUT,                                                                                           \
   DIMS,                                                                                          \
   MODE,                                                                                          \
   0u QZ_PROC_FOR_EACH(QZ_PROC_BIT_, ~, QZ_PROC_UNPACK FLAGS),                                    \
   proc::Count TYPES,                                                                             \
   proc::Count DIMENSIONS,                                                                        \
   proc::Count VARIABLE,                                                                          \
   {QZ_PROC_UNPACK TYPES},                                                                        \
   {QZ_PROC_UNPACK DIMENSIONS},                                                                   \
   {QZ_PROC_UNPACK VARIABLE}},
#include "procedures/procedures.def"
};

constexpr int kProcedureCount = static_cast<int>(sizeof kProcedureRows / sizeof kProcedureRows[0]);

// A declaration's position in kProcedureRows, named after it:
// kProcedureRows[static_cast<int>(ProcedureId::PFLASH)] is PFLASH's row.
enum class ProcedureId : int {
#define QZ_PROCEDURE(NAME, ...) NAME,
#include "procedures/procedures.def"
  kCount
};
static_assert(static_cast<int>(ProcedureId::kCount) == kProcedureCount, "one name per row");

constexpr const ProcedureRow& RowOf(ProcedureId id) { return kProcedureRows[static_cast<int>(id)]; }

}  // namespace qz
