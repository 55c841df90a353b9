// The procedure adapter: one class template over the declaration class, its
// argument counts, its host base and the routine library's compatibility
// level. Every declaration QZProc_<NAME> derives from its own instantiation
// (procedures.def lists them) and every adapter object is a declaration
// object.
//
// The template holds what binding, packing, the call, unpacking, the
// derivatives and equation set-up share. Its member functions are defined
// in procedure_template_impl.h, which only the translation units that
// instantiate the 174 adapters include; everyone else uses the instantiations
// the plug-in exports. An operation that serves every declaration is written
// once: either here as a member, or as a plain function over the adapter's
// ProcedureView (below), so that the 174 instantiations stay thin wrappers.
#pragma once

#include "export.h"
#include "zebexp/procedures.h"

namespace qz {

struct PackingPlan;  // procedure_plan.h

// The fixed facts of one declaration.
struct ProcedureShape {
  int nIn;
  int nOut;
  int nDimSlots;
  int compat;
  int (*type)(int i);              // the declaration's Type
  int (*dimensions)(int i);        // the declaration's Dimensions
  bool (*isVariableInput)(int i);  // the declaration's IsVariableInput
  unsigned switchOutputs;          // bit j: output j is a name or a switch (switch_outputs.h)
};

// The outputs of declaration Proc that are names or switches, piecewise
// constant in every input; none unless switch_outputs.h names Proc.
template <class Proc>
inline constexpr unsigned kSwitchOutputs = 0u;

// What binding keeps besides the adapter's named members to hold model code
// to the argument protocol. The first pass lays out the buffer in the named
// members; the second pass checks itself against that layout here and
// leaves the named members as the first pass made them.
struct BindingProgress {
  int nElementsPending = 0;  // elements the current argument still expects
  int nSizesPending = 0;     // second pass: sizes the current argument still expects
  int iSizeCursor = 0;       // second pass: the next recorded size to compare
  int nSizeProduct = 0;      // second pass: product of the current argument's sizes so far
  // The counts of the first pass, which the second must reach again.
  int nFirstInputs = 0;
  int nFirstValues = 0;
  int nFirstOutputs = 0;
  bool bBound = false;  // the second pass ended complete: the adapter may be packed
};

// One adapter seen by code written once for all declarations: its fixed
// facts, the answers of its declaration's optional members (its own where it
// defines them, else the host's), its host base and its members.
struct ProcedureView {
  const ProcedureShape& shape;
  QZ_ProcedureType& base;
  bool alwaysCall;
  bool returnsDerivatives;
  bool presetOutputs;
  bool postsetInputs;
  int& nCurElements;
  int& nDimsPending;
  int& iDimCursor;
  int& iFirstOutputDim;
  int* nDimSizes;  // shape.nDimSlots + 1 entries
  int& iArg;
  int& iNextOffset;
  int* iOffsets;  // nIn + nOut entries
  double*& pSavedOutputs;
  bool& bFirstPass;
  bool* bByRef;               // nIn + nOut entries
  ConstProcValue* constArgs;  // nIn + 1 entries
  int*& pRowIndices;
  int*& pColIndices;
  bool& bDerivsStale;
  BindingProgress& binding;
  PackingPlan*& plan;
};

namespace proc {
// The declaration's own CreateDerivatives and NegateDerivatives where it
// defines them, else the host's, for the code written once. Hidden helpers
// rather than lambdas inside the adapter's members: a lambda there belongs to
// an exported class, and the plug-in would export its members in one build
// and not in another, as the optimiser inlines them or not.
template <class Proc>
void CreateDerivativesOf(QZ_ProcedureType& adapter) {
  static_cast<Proc&>(adapter).CreateDerivatives();
}
template <class Proc>
void NegateDerivativesOf(QZ_ProcedureType& adapter) {
  static_cast<Proc&>(adapter).NegateDerivatives();
}
}  // namespace proc

}  // namespace qz

template <class Proc, int nIn, int nOut, int nDimSlots, class Base, int Compat>
class QZ_EXPORT QZ_ProcedureTemplate : public Base, public QZ_DynamicProcExtensions {
  static_assert(nIn >= 0 && nOut >= 1 && nDimSlots >= 0, "argument counts");
  static_assert(Compat == 1 || Compat == 2 || Compat == 4, "compatibility level");

 public:
  // Only a declaration's constructor builds an adapter; it then stores its
  // component list and calls the host's SetMode.
  QZ_ProcedureTemplate();
  // Releases what the adapter allocated for evaluation; the host base frees
  // its own blocks.
  ~QZ_ProcedureTemplate() override;
  QZ_ProcedureTemplate(const QZ_ProcedureTemplate&) = delete;
  QZ_ProcedureTemplate& operator=(const QZ_ProcedureTemplate&) = delete;

  static int InputArgs() { return nIn; }
  static int OutputArgs() { return nOut; }
  static int TotalArgs() { return nIn + nOut; }

  // One request of the host against the routine (pre-call, post-call,
  // residuals, Jacobian); 0 when no call was needed, negative on failure
  // (procedure_invoke.h).
  int CallFn(QZ_ProcedureType::CallType type, bool flag);
  // The derivative rows of the call's equations (procedure_jacobian.h).
  int Jacobian(double* values, int& position) override;
  // The residuals of the outputs: output variable minus routine value.
  int Residuals(double* residualVector, int& residualPosition) override;
  // Writes inputs the routine changed back into their variables.
  void UnpackInputVars();

  static const qz::ProcedureShape& Shape();
  qz::ProcedureView View();

  // --- argument binding (QZ_DynamicProcExtensions) ---------------------------
  // Each call that breaks the protocol is refused and marks the adapter
  // broken; see zebexp/procedures.h.
  void Argument() override;
  void Argument(QZ_VarParam& v) override;
  void Argument(double value) override;
  void Argument(QZ_IntegerSetIter& iter) override;
  void Argument(int value) override;
  void Argument(QZ_StringSetIter& iter) override;
  void Argument(const char* text) override;
  void LastArgument() override;
  void SetDimensionSize(int size) override;
  void Element(QZ_VarParam& v) override;

  // --- equation set-up (QZ_DynamicProcExtensions) -----------------------------
  // See procedure_equations.h.
  int NZAndEqnContribution(QZ_StructureTypeEx* owner, int group, int& eqnCount) override;
  int NZAndEqnContribution(QZ_ModelTypeEx* owner, int group, int& eqnCount) override;
  void CreateEquationsAndSetGroup(int group, int key, int*& rows, int*& cols, int& counter,
                                  QZ_StructureTypeEx* owner, const char* name, int flag) override;
  void CreateEquationsAndSetGroup(int group, int key, int*& rows, int*& cols, int& counter,
                                  QZ_ModelTypeEx* owner, const char* name, int flag) override;

  // --- slots and offsets -------------------------------------------------------
  // Opens the next argument, bound to variables (true) or to a constant.
  void SetArg(bool byReference);
  // Records the current argument's offset in 8-byte units.
  void SetOffset(int offset);
  // Argument i's first unit in the buffer (0 for an index outside the
  // arguments); the stored entries, which carry LanguageBaseIndex(), from
  // argument i on, handed to the routine in place (null outside).
  int GetOffset(int i) const;
  const int* GetOffsets(int i) const;

  // --- what binding recorded -----------------------------------------------------
  // Whether argument i is bound to variables; input i's constant. An index
  // outside gives false, 0, 0.0 or "".
  bool ByReference(int i) const;
  int GetIntegerArg(int i) const;
  double GetRealArg(int i) const;
  const char* GetStringArg(int i) const;

  // --- packing ---------------------------------------------------------------------
  // Every input into its slot, setting m_bCallNeeded when a slot changes.
  // Runs only once both passes have ended complete; otherwise it packs
  // nothing and marks the adapter broken.
  void PackInputVars();
  // One scalar into the slot of argument iArg, which moves on by one.
  bool PackVal(int value);
  bool PackVal(double value);
  bool PackVal(const char* text);
  // Input iArg from its bound variables.
  bool PackVarInteger();
  bool PackVarReal();
  bool PackVarString();
  // The output variables' values into the output slots; m_ppNextVar moves
  // past them.
  void PackOutputVars();
  // Fills the address tables of the text-array inputs (C form; does nothing
  // in the Fortran form). Overrides the C base's member of that name.
  void InitializeCStrings();

 private:
  // The object as its declaration: a member the declaration defines hides
  // the host's member of the same name.
  Proc* P() { return static_cast<Proc*>(this); }
  const Proc* P() const { return static_cast<const Proc*>(this); }
  // The view of an adapter of this class seen as its host base; the code
  // written once for all declarations builds it through this.
  static qz::ProcedureView AdapterView(QZ_ProcedureType& adapter);

 protected:
  // The adapter's members. Other names they go by in older notes of the
  // adapter (never a second member):
  //   nCurElements     m_nArrayElements, DimensionProduct, m_ElementCount
  //   nDimsPending     m_nDimsPending, DimensionsPending, m_DimsPending
  //   iDimCursor       m_nDimsUsed, DimensionCursor, m_DimCursor, DimensionCount
  //                    (a cursor that packing resets, never a count)
  //   iFirstOutputDim  m_nInputDims, OutputDimensionStart, m_OutputDimStart,
  //                    FirstOutputDimension
  //   nDimSizes        m_iDims, DimensionSizes, m_DimSizes
  //   iArg             m_iArg, ArgumentCursor, m_ArgIndex
  //   iNextOffset      m_iNextOffset, SlotCursor, m_SlotCount
  //   iOffsets         m_iOffsets, ArgumentOffsets, m_ArgOffsets
  //   pSavedOutputs    SavedOutputs, m_SavedOutputs
  //   bFirstPass       m_bFirstPass, FirstPass, m_FirstPass
  //   bByRef           m_bByRef, ReferenceFlags, m_ArgByRef, ByReferenceFlags
  //   constArgs        m_ConstVals, ConstantValues, m_ConstArgs
  //   pRowIndices      RowIndices, m_DerivRows
  //   pColIndices      ColumnIndices, m_DerivCols
  //   bDerivsStale     DerivativesStale, m_InputsChanged (not the host's
  //                    call-needed flag)
  // Every member starts with a value: those the first argument pass fills
  // start at zero.
  int nCurElements{};                 // elements of the array argument being bound
  int nDimsPending{};                 // dimension sizes still expected for it
  int iDimCursor = 0;                 // next slot of nDimSizes to fill or read
  int iFirstOutputDim = 0;            // slot of nDimSizes where the outputs' sizes begin
  int nDimSizes[nDimSlots + 1]{};     // every dimension size, in argument order
  int iArg = -1;                      // argument being bound, packed or unpacked
  int iNextOffset = 0;                // next free slot; after the first pass, the buffer's size
  int iOffsets[nIn + nOut]{};         // each argument's slot plus LanguageBaseIndex()
  double* pSavedOutputs = nullptr;    // outputs saved while finite differences run
  bool bFirstPass = true;             // until the first LastArgument
  bool bByRef[nIn + nOut]{};          // per argument: bound to variables, not a constant
  ConstProcValue constArgs[nIn + 1];  // constants bound to inputs, by argument index
  int* pRowIndices = nullptr;         // derivative entries' output elements, 1-based
  int* pColIndices = nullptr;         // derivative entries' input values, 1-based
  bool bDerivsStale = true;           // the routine ran since the last finite differences
  qz::BindingProgress binding;        // the protocol's checks (not the layout)
  qz::PackingPlan* plan = nullptr;    // made when binding ends (procedure_plan.h)
};
