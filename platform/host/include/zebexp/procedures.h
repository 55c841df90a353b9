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

#include <cstddef>
#include <cstdint>

#include "zebexp/routines.h"
#include "zebexp/types.h"

class QZ_VarParam;
class QZ_COMPONENTLISTNAME;
class QZ_IncrementalUpdate;
class QZ_IntegerSetIter;
class QZ_StringSetIter;
class QZ_ModelTypeEx;
class QZ_StructureTypeEx;
struct DLLFunction;

// One constant input of a procedure call: an integer, a real or a text,
// read back with the accessor of its kind. Trivially destructible.
class ZEBEXP_API ConstProcValue {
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
//
// Model code passes a call's arguments in declaration order, inputs first:
// a scalar bound to a variable or parameter with Argument(v); an array with
// Argument(), then one SetDimensionSize per dimension (first dimension
// first), then one Element per element (first index fastest); a constant
// input with the overload of its kind. A pattern object gets the list twice,
// each pass closed by LastArgument; a set-up object gets it once, unclosed.
// A call that breaks this protocol is refused and leaves the object broken
// (QZ_ProcedureType::IsBroken); a broken object ignores every later call.
struct ZEBEXP_API QZ_DynamicProcExtensions {
  // Opens the next argument as an array bound to variables.
  virtual void Argument() = 0;
  // Opens the next argument as a scalar bound to v, and binds v.
  virtual void Argument(QZ_VarParam& v) = 0;
  // Each opens the next argument, a scalar input, as a constant: a real; an
  // iterator's current integer; an integer; an iterator's current text; a
  // text (null reads as the empty text). The object keeps its own copy.
  virtual void Argument(double value) = 0;
  virtual void Argument(QZ_IntegerSetIter& iter) = 0;
  virtual void Argument(int value) = 0;
  virtual void Argument(QZ_StringSetIter& iter) = 0;
  virtual void Argument(const char* text) = 0;
  // Ends a pass. The first on a pattern object lays out the argument buffer
  // and asks the host for it; the one after the second pass checks that it
  // bound what the first did; any later one does nothing.
  virtual void LastArgument() = 0;
  // Equation set-up, for a structure or a model owner. Counting (after the
  // one pass of a set-up object): makes `group` the owner's current group,
  // adds the call's equations (one per output element) to `eqnCount` and
  // gives their non-zero entries, outputs x (solver-variable inputs + 1);
  // negative, with nothing changed, for an object that is broken or whose
  // pass is not complete. Creation (after both passes of a pattern object):
  // one procedure equation per output element registered with the owner in
  // `group`, its entries added through the cursors, then the call itself.
  virtual int NZAndEqnContribution(QZ_StructureTypeEx* owner, int group, int& eqnCount) = 0;
  virtual int NZAndEqnContribution(QZ_ModelTypeEx* owner, int group, int& eqnCount) = 0;
  virtual void CreateEquationsAndSetGroup(int group, int key, int*& rows, int*& cols, int& counter,
                                          QZ_StructureTypeEx* owner, const char* name,
                                          int flag) = 0;
  virtual void CreateEquationsAndSetGroup(int group, int key, int*& rows, int*& cols, int& counter,
                                          QZ_ModelTypeEx* owner, const char* name, int flag) = 0;
  // The next dimension size of the array argument just opened.
  virtual void SetDimensionSize(int size) = 0;
  // Binds v as the next element of the current argument.
  virtual void Element(QZ_VarParam& v) = 0;

 protected:
  QZ_DynamicProcExtensions() = default;
  ~QZ_DynamicProcExtensions() = default;
};

// The base of every procedure adapter. The adapter reads and writes the
// state below by its role; the host sizes and owns every block it points to
// and frees them all when the object is destroyed.
class ZEBEXP_API QZ_ProcedureType : public IUnknown {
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
  // The host's derivative request: the rows of the object's equations from
  // values[position] on, one row per output value of (solver-variable
  // inputs + 1) entries, the position moved past them in any case. The
  // adapter answers it; this default has no routine to differentiate and
  // fails (kNotCallable) without writing.
  virtual int Jacobian(double* values, int& position);
  // The host's residual request: one residual per output value from
  // residualVector[residualPosition] on, the position moved past them in
  // any case. The adapter answers it; this default has no routine to call
  // and fails (kNotCallable) without writing.
  virtual int Residuals(double* residualVector, int& residualPosition);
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

  // false: provides the routine's derivative block m_pDerivatives, one
  // real per output element per input value (zeroed; none when either count
  // is 0). true: negates what the routine returned there, in place, so that
  // it holds the derivatives of the residuals (output by output, input
  // values fastest). The Jacobian's own block, m_pJacobianBlock, is not
  // touched.
  void HandleDerivatives(bool negate);

  // Width in bytes of one value of an argument type code: 4 for integers
  // (2, 3), 8 for reals (4), 40 for texts (5), 0 for any other code.
  int TypeSize(int code) const;
  static constexpr int kTextBytes = 40;
  // The host provides every procedure block in one allocation whose size in
  // bytes is a 32-bit count: buffers, tables and derivative blocks larger
  // than this are refused.
  static constexpr std::uint64_t kMaxBlockBytes = UINT32_MAX;
  // Added to every offset handed to a routine: 1 in the Fortran form, 0 in
  // the C form. Constant for the object's life.
  int LanguageBaseIndex() const { return m_languageBase; }
  bool IsFortran() const { return m_fortran; }

  // --- binding and packing services ------------------------------------------
  // Whether the routine may be called for the object: a binding or packing
  // step that broke the argument protocol, or found the object's blocks
  // other than binding laid them out, refused itself and marked the object
  // broken for good. The call returns a failure for a broken object without
  // calling the routine.
  bool IsBroken() const { return m_bBroken; }
  void MarkBroken(const char* reason);

  // Whether the solver solves for v: true for a variable, false for a
  // parameter or a set.
  bool IsSolverVariable(const QZ_VarParam& v) const;

  // --- procedure call services -------------------------------------------------
  // Negative statuses of a request; 0 or more is success.
  static constexpr int kNoLibrary = -1;      // the routine library cannot be found or loaded
  static constexpr int kIncompatible = -2;   // it does not serve the compatibility level
  static constexpr int kNoEntry = -3;        // it has no such entry
  static constexpr int kRoutineFailed = -4;  // the routine's failure flag was not 0
  static constexpr int kNotCallable = -5;    // the object is broken or its blocks do not fit
  static constexpr int kNoMemory = -6;       // a block the request needs could not be had

  // The host's record of the object's calls: the type of the last call
  // handed to CheckIFailAndOutputs (CallTypeNone before any), and whether
  // the last request that went for the routine failed, at the library, the
  // entry or the check. A failed request leaves the output slots stale, so
  // the adapter calls again at the next request whatever its inputs.
  bool LastCall(CallType type) const { return m_lastCall == type; }
  bool LastCallFailed() const { return m_bLastCallFailed; }
  // The failure flag the last check was given (0 before any).
  int LastFailureFlag() const { return m_lastFailureFlag; }

  // Makes the routine callable at the compatibility level: loads its
  // library (DLLName(), without regard to case), checks that it serves the
  // level and finds the entry (ProcedureName()); sets m_pRoutine and, for
  // a procedure with a component list, m_hostInteger to the list's routine
  // list id. 0, or kNoLibrary, kIncompatible or kNoEntry (logged as
  // "RoutineNotReady"). What it found is kept; a failure is tried again.
  int EnsureCompatibleDLLLoaded(int level);
  // The entry EnsureCompatibleDLLLoaded found, typed for the fourteen- and
  // the sixteen-argument lists; null for a null or unready routine.
  zebexp::Routine14 GetProcedureAddress(DLLFunction* routine);
  zebexp::Routine16 GetProcedure13Address(DLLFunction* routine);
  // Judges a call from the failure flag the routine left: 0 is success (0),
  // any other value a failure (kRoutineFailed). Records `type` as the last
  // call and whether it failed. The caller's flag asks for a failure to be
  // logged ("RoutineFailed").
  int CheckIFailAndOutputs(int failureFlag, CallType type, bool report);
  // A service entry of the routine's library, loaded by
  // EnsureCompatibleDLLLoaded (the failure reason, the routines' traits);
  // null for an unready routine or an entry the library lacks.
  void* LibraryEntry(const char* entry) const;

  // The update controller to tell of values written back, or null.
  QZ_IncrementalUpdate* UpdateController() const;

  // The next `count` entries of the bound-variable table, from m_ppNextVar,
  // which moves past them; null (and the object broken) when the table does
  // not hold that many bound entries from the cursor on.
  QZ_VarParam** TakeArgVars(std::uint64_t count);

  // Array packers: the slot of an array argument of `nDims` dimensions with
  // the given sizes. Element k (first index fastest) takes the current value
  // of the kth variable from m_ppNextVar on, at position k of the slot
  // (integers 4 bytes apart, reals 8); a slot that changes sets
  // m_bCallNeeded. The result is m_bCallNeeded; false when the sizes, the
  // variables or the slot do not fit the object's blocks (nothing is then
  // written and the object is broken).
  bool PackIntegerArray(int* slot, int nDims, const int* sizes);
  bool PackRealArray(double* slot, int nDims, const int* sizes);
  // The element count of an array of `nDims` sizes; false for a negative
  // size or a count beyond 32 bits.
  static bool ElementCount(int nDims, const int* sizes, std::uint64_t& count);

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
  // The routine's descriptor, from which the host gives its address; the
  // host's, shared by every object that calls the same entry, set by
  // EnsureCompatibleDLLLoaded.
  DLLFunction* m_pRoutine = nullptr;
  // The derivative block the adapter's Jacobian keeps between calls for
  // finite differences (laid out as m_pDerivatives) and its count of reals;
  // the adapter allocates it from MyAllocate, the host frees it.
  double* m_pJacobianBlock = nullptr;
  int m_nJacobianBlock = 0;
  // The host's own flag; the adapter clears it at construction.
  bool m_bHostFlag = false;

 protected:
  QZ_ProcedureType(bool fortran, int languageBase);

  // The text packers of both forms: one field of kTextBytes at `field`, or
  // one per element of a text array whose fields begin at `fields`.
  // Fortran form: the text padded with blanks, cut at the field's width.
  // C form: at most kTextBytes - 1 characters, then zero bytes. A null text
  // is the empty text.
  bool PackTextField(char* field, const char* text);
  bool PackTextArray(char* fields, int nDims, const int* sizes);

 private:
  void FreeArgumentBlocks();
  // Whether the `bytes` from `at` lie wholly inside the argument buffer.
  bool InBuffer(const void* at, std::uint64_t bytes) const;
  // Stores `bytes` at `slot` when they differ from what it holds.
  void Store(unsigned char* slot, const unsigned char* bytes, std::size_t n);

  const bool m_fortran;
  const int m_languageBase;
  bool m_setup = false;
  int m_mode = 0;
  bool m_bBroken = false;
  // The host's record of calls (LastCall, LastCallFailed).
  CallType m_lastCall = CallTypeNone;
  bool m_bLastCallFailed = false;
  int m_lastFailureFlag = 0;
};

// Routines in the Fortran calling form: a text is a field of kTextBytes
// padded with blanks; a text array is its fields back to back.
class ZEBEXP_API QZ_ProcedureType_F : public QZ_ProcedureType {
 public:
  QZ_ProcedureType_F();
  ~QZ_ProcedureType_F() override;

  // Stores the text in the field at `slot`; sets m_bCallNeeded when the
  // field changes. The result is m_bCallNeeded; false when the field does
  // not lie in the buffer (the object is then broken).
  bool PackStr(char* slot, const char* text);
  // As the array packers of the base, for texts.
  bool PackStringArray(char* slot, int nDims, const int* sizes);
};

// Routines in the C calling form: a text is zero-terminated in its field of
// kTextBytes; a text array's slot begins with a table of the addresses of
// its fields, which follow the table.
class ZEBEXP_API QZ_ProcedureType_C : public QZ_ProcedureType {
 public:
  QZ_ProcedureType_C();
  ~QZ_ProcedureType_C() override;

  // One table entry holds one address; the table of a text array of
  // `count` elements takes this many 8-byte units in front of its fields.
  // The layout of the buffer, the table filler and the text-array packer
  // all use it.
  static constexpr int kCStringEntryBytes = sizeof(char*);
  static constexpr std::uint64_t CStringTableUnits(std::uint64_t count) {
    return (count * kCStringEntryBytes + 7) / 8;
  }

  // The base's buffer and table, then the address tables filled for it.
  void FinalizeConstruction(int firstOutputSlot, int slotCount);
  bool PackStr(char* slot, const char* text);
  // `slot` is the start of the argument's slot, its address table; the
  // fields follow the table. The table itself is InitializeCStrings's.
  bool PackStringArray(char* slot, int nDims, const int* sizes);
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
