// The 174 procedure declarations, one class per row of procedures.def.
//
// QZProc_<NAME> derives from its adapter instantiation and adds what is
// particular to one routine: its library and entry, its component list when
// it takes one, its three argument tables, and the optional members its row
// names, each answering true. Where it defines none, the adapter's use of
// the name reaches the host's default. The constructor takes the setup flag,
// the mode and, for declarations with a component list, the list; its last
// step hands the flag and the mode to the host's SetMode.
//
// A set-up object is a local; a pattern object is created with `new`, which
// throws std::bad_alloc when the host has no block (no constructor runs), and
// is handed to the host, which frees it with its last reference.
#pragma once

#include "export.h"
#include "procedures/procedure_macros.h"
#include "procedures/procedure_template.h"
#include "zebexp/procedures.h"

// The constructor, with or without a component list.
#define QZ_PROC_CTOR_yes(NAME)                                     \
  QZProc_##NAME(bool setup, int mode, QZ_COMPONENTLISTNAME* list); \
  QZ_COMPONENTLISTNAME* ComponentListName() const override;        \
                                                                   \
 private:                                                          \
  QZ_COMPONENTLISTNAME* pComponentList;                            \
                                                                   \
 public:
#define QZ_PROC_CTOR_no(NAME) QZProc_##NAME(bool setup, int mode);

// The optional members a row names. Like every member of the class they
// are defined out of line (instantiate.inc), so the plug-in exports each of
// them whatever the optimisation.
#define QZ_PROC_OWN_none(NAME)
#define QZ_PROC_OWN_AlwaysCall(NAME) static bool AlwaysCall();
#define QZ_PROC_OWN_ReturnsDerivatives(NAME) \
  static bool ReturnsDerivatives();          \
  void CreateDerivatives();                  \
  void NegateDerivatives();
#define QZ_PROC_OWN_PresetOutputs(NAME) bool PresetOutputs() const;
#define QZ_PROC_OWN_PostsetInputs(NAME) static bool PostsetInputs();
#define QZ_PROC_OWN_Precall(NAME) int Precall(bool flag) override;
#define QZ_PROC_OWN_Postcall(NAME) int Postcall(bool flag) override;

// IsVariableInput: a table of one entry per input, or none without inputs.
#define QZ_PROC_ISVAR_0(VARIABLE)                                        \
  static bool IsVariableInput(int i) {                                   \
    static const bool bIsVar[] QZ_PROC_KEEP = {QZ_PROC_UNPACK VARIABLE}; \
    return bIsVar[i];                                                    \
  }
#define QZ_PROC_ISVAR_1(VARIABLE) \
  static bool IsVariableInput(int) { return false; }

#define QZ_PROC_ADAPTER_OF(NAME, FORM, COMPAT, IN, OUT, DIMS) \
  QZ_ProcedureTemplate<QZProc_##NAME, IN, OUT, DIMS, QZ_ProcedureType_##FORM, COMPAT>

// clang-format off
#define QZ_PROCEDURE(NAME, LIBRARY, ENTRY, FORM, COMPAT, LIST, IN, OUT, DIMS, MODE, FLAGS, TYPES, \
                     DIMENSIONS, VARIABLE)                                                        \
  class QZ_EXPORT QZProc_##NAME;                                                                  \
  extern template class QZ_PROC_ADAPTER_OF(NAME, FORM, COMPAT, IN, OUT, DIMS);                    \
  class QZ_EXPORT QZProc_##NAME : public QZ_PROC_ADAPTER_OF(NAME, FORM, COMPAT, IN, OUT, DIMS) {  \
   public:                                                                                        \
    QZ_PROC_CTOR_##LIST(NAME)                                                                     \
    ~QZProc_##NAME() override;                                                                    \
    QZProc_##NAME(const QZProc_##NAME&) = delete;                                                 \
    QZProc_##NAME& operator=(const QZProc_##NAME&) = delete;                                      \
    const char* ProcedureName() const override;                                                   \
    const char* DLLName() const override;                                                         \
    static int Type(int i) {                                                                      \
      static const unsigned char iTypes[] QZ_PROC_KEEP = {QZ_PROC_UNPACK TYPES};                  \
      return iTypes[i];                                                                           \
    }                                                                                             \
    static int Dimensions(int i) {                                                                \
      static const unsigned char nDims[] QZ_PROC_KEEP = {QZ_PROC_UNPACK DIMENSIONS};              \
      return nDims[i];                                                                            \
    }                                                                                             \
    QZ_PROC_CAT(QZ_PROC_ISVAR_, QZ_PROC_IS_ZERO(IN))(VARIABLE)                                    \
    QZ_PROC_FOR_EACH(QZ_PROC_OWN_, NAME, QZ_PROC_UNPACK FLAGS)                                    \
  };
// clang-format on
#include "procedures/procedures.def"
