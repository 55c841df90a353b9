// The host's procedure objects: the base every procedure adapter of a
// plug-in stands on, the interface model code binds arguments through, and
// the holder of one constant argument.
//
// A procedure object lives in one of two modes, fixed by SetMode when it is
// constructed:
// - set-up mode: a local object of a model's equation count; it belongs to
//   the scope that holds it and is never reference counted;
// - pattern mode: a heap object of a model's equation registration. The
//   creator holds its first reference; every host holder (the registered
//   call, each procedure equation) adds one; the last Release frees it.
#pragma once

#include <cstdint>

#include "zebexp/types.h"

class QZ_VarParam;
class QZ_COMPONENTLISTNAME;
struct DLLFunction;

// Plug-ins compile with hidden visibility; these classes are the host's and
// appear in the plug-in's exported template instantiations, so they keep the
// default visibility wherever they are seen.
#define ZEBEXP_PROCEDURE_API __attribute__((visibility("default")))

// One constant input of a procedure call: an integer, a real or a text,
// read back with the accessor of its kind. Trivially destructible.
class ZEBEXP_PROCEDURE_API ConstProcValue {
 public:
  ConstProcValue() = default;
  ConstProcValue& operator=(int value);
  ConstProcValue& operator=(double value);
  // The host keeps its own copy of the text for the life of the process;
  // null is taken as an empty text.
  ConstProcValue& operator=(const char* text);

  int Integer() const { return m_integer; }
  double Real() const { return m_real; }
  const char* String() const { return m_text; }

 private:
  int m_integer = 0;
  double m_real = 0.0;
  const char* m_text = "";
};

// The interface through which model code reaches a procedure adapter's
// argument binding and equation operations; the adapter implements it.
// Nothing is destroyed through it: the object goes with its last Release.
struct ZEBEXP_PROCEDURE_API QZ_DynamicProcExtensions {
 protected:
  QZ_DynamicProcExtensions() = default;
  ~QZ_DynamicProcExtensions() = default;
};

// The base of every procedure adapter. The adapter reads and writes the
// state below by its role; the host sizes and owns every block it points to
// and frees them all when the object is destroyed.
class ZEBEXP_PROCEDURE_API QZ_ProcedureType : public IUnknown {
 public:
  enum CallType {
    CallTypeNone = -1,
    CallTypeResiduals = 0,
    CallTypePrecall = 1,
    CallTypePostcall = 2,
    CallTypeJacobian = 3,
    CallTypeWithDerivatives = 4,
  };

  QZ_ProcedureType(const QZ_ProcedureType&) = delete;
  QZ_ProcedureType& operator=(const QZ_ProcedureType&) = delete;
  ~QZ_ProcedureType() override;

  // Reference counting: see the head of this file. On a set-up object both
  // do nothing and answer 0.
  unsigned long AddRef() override;
  unsigned long Release() override;

  // What the declaration names: the routine's entry and its library.
  virtual const char* ProcedureName() const = 0;
  virtual const char* DLLName() const = 0;
  // The component list the routine works on; none by default.
  virtual QZ_COMPONENTLISTNAME* ComponentListName() const;
  // The host's pre-call and post-call requests; by default nothing is
  // called and the answer is 0.
  virtual int Precall(bool flag);
  virtual int Postcall(bool flag);

  // Defaults of the optional members a declaration may define for itself;
  // a declaration's own member hides these.
  static bool AlwaysCall();
  static bool ReturnsDerivatives();
  static bool PostsetInputs();
  static void CreateDerivatives();
  static void NegateDerivatives();
  bool PresetOutputs() const;

  // The last step of a declaration's construction. The object already
  // answers as the declaration. Pattern mode (setup false) gives the creator
  // its reference.
  void SetMode(bool setup, int mode);
  bool SetupMode() const { return m_setup; }
  int Mode() const { return m_mode; }

  // The end of the first argument pass: the input part and the whole buffer
  // in 8-byte slots. Provides the argument buffer (zeroed) and the table of
  // bound variables for the counts the pass left, and sets the output value
  // count. Called again, it replaces both blocks. Negative or oversized
  // sizes throw std::length_error, a refused block std::bad_alloc; the
  // object then holds no buffer and no table.
  void FinalizeConstruction(int firstOutputSlot, int slotCount);

  // false: provides the derivative block, one real per output element per
  // input value (zeroed; none when either count is 0). true: negates the
  // derivatives the routine returned in it.
  void HandleDerivatives(bool negate);

  // Width in bytes of one value of an argument type code: 4 for integers
  // (2, 3), 8 for reals (4), 40 for texts (5), 0 for any other code.
  int TypeSize(int code) const;
  // Added to every offset handed to a routine: 1 in the Fortran form, 0 in
  // the C form. Constant for the object's life.
  int LanguageBaseIndex() const { return m_languageBase; }
  bool IsFortran() const { return m_fortran; }

  // --- state the adapter works on -------------------------------------------
  // The packed argument buffer, in 8-byte slots, and what FinalizeConstruction
  // was told of it.
  double* m_pArgBuffer = nullptr;
  int m_nArgSlots = 0;
  int m_iFirstOutputSlot = 0;
  // The bound variables: input elements in binding order, then the output
  // elements; the cursor packing and unpacking advance; the table's room.
  QZ_VarParam** m_ppArgVars = nullptr;
  QZ_VarParam** m_ppNextVar = nullptr;
  int m_nArgVarRoom = 0;

  // Counters, by role. Other names the same roles go by in older notes of the
  // adapter; a name marked ! stands for another role elsewhere, so read it
  // only with its context:
  //   m_nSolverInputs  m_nSolverInputs, SolverInputCount, m_SolverInputCount
  //   m_nBoundInputs   m_nVarInputs, InputVariableIndex, m_InputVarCount,
  //                    InputVariableCount, InputElementCount!
  //   m_nInputValues   m_nInputValues, InputElementCount!, m_InputElementCount,
  //                    DerivativeColumnCount
  //   m_nBoundOutputs  m_nOutputElements, OutputElementIndex, m_OutputElementCount,
  //                    OutputElementCount!
  //   m_nOutputValues  m_nOutputValues, OutputElementCount!, m_OutputVarCount,
  //                    OutputValueCount
  //   m_bCallNeeded    m_bInputsChanged, CallNeeded, m_CallNeeded; not the
  //                    adapter's bDerivsStale (alias m_InputsChanged)
  int m_nSolverInputs = 0;  // input elements bound to solver variables
  int m_nBoundInputs = 0;   // input elements bound to variables
  int m_nInputValues = 0;   // input values, constants included
  int m_nBoundOutputs = 0;  // output elements bound to variables
  int m_nOutputValues = 0;  // output values in the buffer; set by the host
  bool m_bCallNeeded = true;

  // What the routine fills with derivatives, and the values the call hands
  // it besides the buffer.
  double* m_pDerivatives = nullptr;
  int m_nDerivatives = 0;
  double* m_pHostReals = nullptr;
  int m_nHostReals = 0;
  int m_hostInteger = 0;
  // The routine's descriptor, from which the host gives its address.
  DLLFunction* m_pRoutine = nullptr;
  // The derivative block the adapter's Jacobian keeps between calls; the
  // adapter allocates it, the host frees it.
  double* m_pJacobianBlock = nullptr;
  // The host's own flag; the adapter clears it at construction.
  bool m_bHostFlag = false;

 protected:
  QZ_ProcedureType(bool fortran, int languageBase);

 private:
  void FreeArgumentBlocks();

  const bool m_fortran;
  const int m_languageBase;
  bool m_setup = false;
  int m_mode = 0;
};

// Routines in the Fortran calling form.
class ZEBEXP_PROCEDURE_API QZ_ProcedureType_F : public QZ_ProcedureType {
 public:
  QZ_ProcedureType_F();
  ~QZ_ProcedureType_F() override;
};

// Routines in the C calling form, whose text arrays carry a table of
// string addresses.
class ZEBEXP_PROCEDURE_API QZ_ProcedureType_C : public QZ_ProcedureType {
 public:
  QZ_ProcedureType_C();
  ~QZ_ProcedureType_C() override;
  // Fills the string address tables; the adapter supplies it.
  virtual void InitializeCStrings();
};

// Fault injection of the stand-in host, for tests.
namespace zebexp {
// The nth SetMode from now (1 = the next) throws HostFault; 0 disarms.
void FailSetModeAt(std::uint64_t n);
// Procedure objects alive now.
std::uint64_t LiveProcedures();
}  // namespace zebexp
