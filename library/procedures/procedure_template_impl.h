// Member definitions of the procedure adapter. Included only by the
// translation units that instantiate the adapters (declarations_*.cpp).
#pragma once

#include "procedures/procedure_equations.h"
#include "procedures/procedure_invoke.h"
#include "procedures/procedure_jacobian.h"
#include "procedures/procedure_operations.h"
#include "procedures/procedure_template.h"
#include "procedures/switch_outputs.h"

// Gives each adapter member its body, which in most cases only forwards to a function in qz::proc
// written once for all declarations. The adapter goes down as its host base together with the
// address of AdapterView, which turns that base back into the concrete class and hands out
// references to its fields. What differs between declarations travels through Shape, View and the
// two function pointers for creating and negating derivatives. The offset accessors and the
// getters for recorded constants work directly on the adapter's arrays and check the index first.
// Binding has to end complete before inputs can be packed or unpacked.
#define QZ_PROC_TEMPLATE \
  template <class Proc, int nIn, int nOut, int nDimSlots, class Base, int Compat>
#define QZ_PROC_ADAPTER QZ_ProcedureTemplate<Proc, nIn, nOut, nDimSlots, Base, Compat>

// Base is a template parameter, so the host's flag is found only through this->; the bare name
// would not compile. The adapter's own fields take their in-class initialisers, before the
// declaration's constructor body runs.
QZ_PROC_TEMPLATE
QZ_PROC_ADAPTER::QZ_ProcedureTemplate() { this->m_bHostFlag = false; }

// Copying is deleted, so these blocks have one owner. This body runs before the host base's
// destructor.
QZ_PROC_TEMPLATE
QZ_PROC_ADAPTER::~QZ_ProcedureTemplate() {
  qz::proc::FreePackingPlan(plan);
  // Needs no null test, because delete[] on a null pointer does nothing.
  delete[] pSavedOutputs;
  if (pRowIndices != nullptr) delete[] pRowIndices;
  if (pColIndices != nullptr) delete[] pColIndices;
}

// --- the call --------------------------------------------------------------------------
// The declaration's own NegateDerivatives where it defines one, else the
// host's.

QZ_PROC_TEMPLATE
int QZ_PROC_ADAPTER::CallFn(QZ_ProcedureType::CallType type, bool flag) {
  // The function pointer casts the adapter back to Proc before calling, so name lookup starts at
  // the declaration and finds a NegateDerivatives there ahead of the host's.
  return qz::proc::CallFn(*this, &AdapterView, type, flag, &qz::proc::NegateDerivativesOf<Proc>);
}

QZ_PROC_TEMPLATE
int QZ_PROC_ADAPTER::Jacobian(double* values, int& position) {
  return qz::proc::Jacobian(*this, &AdapterView, values, position,
                            &qz::proc::NegateDerivativesOf<Proc>);
}

QZ_PROC_TEMPLATE
int QZ_PROC_ADAPTER::Residuals(double* residualVector, int& residualPosition) {
  return qz::proc::Residuals(*this, &AdapterView, residualVector, residualPosition,
                             &qz::proc::NegateDerivativesOf<Proc>);
}

// The qz::proc:: qualification is needed: unqualified, the name would find this member, which
// takes no arguments.
QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::UnpackInputVars() { qz::proc::UnpackInputVars(*this, &AdapterView); }

QZ_PROC_TEMPLATE
const qz::ProcedureShape& QZ_PROC_ADAPTER::Shape() {
  // One constant per instantiation with static lifetime, so the reference kept in a ProcedureView
  // stays valid. The mask needs the specialisations of switch_outputs.h to be visible here:
  // PFLASH3_PAR gets 0b111, marking outputs 0, 1 and 2, while a declaration without a row gets 0.
  static constexpr qz::ProcedureShape shape{nIn,
                                            nOut,
                                            nDimSlots,
                                            Compat,
                                            &Proc::Type,
                                            &Proc::Dimensions,
                                            &Proc::IsVariableInput,
                                            qz::kSwitchOutputs<Proc>};
  return shape;
}

// The cast is not checked at run time, so the adapter must really be of this instantiation. Being
// static, the function has a plain address that code outside the template can call.
QZ_PROC_TEMPLATE
qz::ProcedureView QZ_PROC_ADAPTER::AdapterView(QZ_ProcedureType& adapter) {
  return static_cast<QZ_ProcedureTemplate&>(adapter).View();
}

// The initialisers are matched to ProcedureView's fields by position; swapping two of the int
// members would still compile and mix up the cursors. The four answers of the declaration are
// copied when the view is built, while the other fields refer to the adapter, so writes through a
// view reach it and no view may outlive it. PresetOutputs is called on the object; the other three
// must be static in Proc or its bases.
QZ_PROC_TEMPLATE
qz::ProcedureView QZ_PROC_ADAPTER::View() {
  return qz::ProcedureView{Shape(),
                           *this,
                           Proc::AlwaysCall(),
                           Proc::ReturnsDerivatives(),
                           P()->PresetOutputs(),
                           Proc::PostsetInputs(),
                           nCurElements,
                           nDimsPending,
                           iDimCursor,
                           iFirstOutputDim,
                           nDimSizes,
                           iArg,
                           iNextOffset,
                           iOffsets,
                           pSavedOutputs,
                           bFirstPass,
                           bByRef,
                           constArgs,
                           pRowIndices,
                           pColIndices,
                           bDerivsStale,
                           binding,
                           plan};
}

// --- argument binding ----------------------------------------------------------------

QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::Argument() { qz::proc::SetArg(*this, &AdapterView, true); }

// A scalar variable is an opened argument plus one element. When SetArg refuses, the variable is
// not passed on. Element is virtual, so an override further down receives it.
QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::Argument(QZ_VarParam& v) {
  if (qz::proc::SetArg(*this, &AdapterView, true))
    static_cast<QZ_DynamicProcExtensions*>(this)->Element(v);
}

QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::Argument(double value) { qz::proc::RealArgument(*this, &AdapterView, value); }

QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::Argument(QZ_IntegerSetIter& iter) {
  qz::proc::IntegerArgument(*this, &AdapterView, iter);
}

QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::Argument(int value) { qz::proc::IntegerArgument(*this, &AdapterView, value); }

QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::Argument(QZ_StringSetIter& iter) {
  qz::proc::TextArgument(*this, &AdapterView, iter);
}

QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::Argument(const char* text) {
  qz::proc::TextArgument(*this, &AdapterView, text);
}

QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::LastArgument() {
  // The declaration's own CreateDerivatives where it defines one, else the
  // host's.
  qz::proc::LastArgument(*this, &AdapterView, &qz::proc::CreateDerivativesOf<Proc>);
}

// The first pass records sizes in argument order, and the second compares against them without
// changing the layout, so model code must give the same sizes in the same order both times.
QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::SetDimensionSize(int size) {
  qz::proc::SetDimensionSize(*this, &AdapterView, size);
}

QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::Element(QZ_VarParam& v) { qz::proc::Element(*this, &AdapterView, v); }

// --- equation set-up -------------------------------------------------------------------

QZ_PROC_TEMPLATE
int QZ_PROC_ADAPTER::NZAndEqnContribution(QZ_StructureTypeEx* owner, int group, int& eqnCount) {
  return qz::proc::NZAndEqnContribution(*this, &AdapterView, owner, group, eqnCount);
}

QZ_PROC_TEMPLATE
int QZ_PROC_ADAPTER::NZAndEqnContribution(QZ_ModelTypeEx* owner, int group, int& eqnCount) {
  return qz::proc::NZAndEqnContribution(*this, &AdapterView, owner, group, eqnCount);
}

QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::CreateEquationsAndSetGroup(int group, int key, int*& rows, int*& cols,
                                                 int& counter, QZ_StructureTypeEx* owner,
                                                 const char* name, int flag) {
  qz::proc::CreateEquationsAndSetGroup(*this, &AdapterView, group, key, rows, cols, counter, owner,
                                       name, flag);
}

QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::CreateEquationsAndSetGroup(int group, int key, int*& rows, int*& cols,
                                                 int& counter, QZ_ModelTypeEx* owner,
                                                 const char* name, int flag) {
  qz::proc::CreateEquationsAndSetGroup(*this, &AdapterView, group, key, rows, cols, counter, owner,
                                       name, flag);
}

// --- slots and offsets -----------------------------------------------------------------

QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::SetArg(bool byReference) {
  qz::proc::SetArg(*this, &AdapterView, byReference);
}

// Stores the offset with the language's base index added, so the routine can read the entry as it
// stands. With a base index of 1, offset 5 is stored as 6 and GetOffset returns 5. Since iArg
// starts at -1, a call before any argument is opened marks the adapter broken.
QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::SetOffset(int offset) {
  if (iArg >= 0 && iArg < nIn + nOut)
    iOffsets[iArg] = offset + this->LanguageBaseIndex();
  else
    this->MarkBroken("offset for no argument");
}

// A result of 0 is ambiguous: it is also the proper offset of an argument at the start of the
// buffer.
QZ_PROC_TEMPLATE
int QZ_PROC_ADAPTER::GetOffset(int i) const {
  return i >= 0 && i < nIn + nOut ? iOffsets[i] - this->LanguageBaseIndex() : 0;
}

// Points into the adapter's own array, so it lives no longer than the adapter. With five arguments
// and i = 2, three entries may be read.
QZ_PROC_TEMPLATE
const int* QZ_PROC_ADAPTER::GetOffsets(int i) const {
  return i >= 0 && i < nIn + nOut ? iOffsets + i : nullptr;
}

// --- what binding recorded ---------------------------------------------------------------

QZ_PROC_TEMPLATE
bool QZ_PROC_ADAPTER::ByReference(int i) const { return i >= 0 && i < nIn + nOut && bByRef[i]; }

// The bound is i <= nIn, not i < nIn, because constArgs has nIn + 1 entries; the extra one keeps
// the array non-empty when there are no inputs. GetRealArg and GetStringArg use the same bound.
QZ_PROC_TEMPLATE
int QZ_PROC_ADAPTER::GetIntegerArg(int i) const {
  return i >= 0 && i <= nIn ? constArgs[i].Integer() : 0;
}

QZ_PROC_TEMPLATE
double QZ_PROC_ADAPTER::GetRealArg(int i) const {
  return i >= 0 && i <= nIn ? constArgs[i].Real() : 0.0;
}

QZ_PROC_TEMPLATE
const char* QZ_PROC_ADAPTER::GetStringArg(int i) const {
  return i >= 0 && i <= nIn ? constArgs[i].String() : "";
}

// --- packing -----------------------------------------------------------------------------

QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::PackInputVars() { qz::proc::PackInputVars(*this, &AdapterView); }

// The overloads keep the value's type on the way down: an int 3 and a double 3.0 select different
// functions in qz::proc.
QZ_PROC_TEMPLATE
bool QZ_PROC_ADAPTER::PackVal(int value) { return qz::proc::PackVal(*this, &AdapterView, value); }

QZ_PROC_TEMPLATE
bool QZ_PROC_ADAPTER::PackVal(double value) {
  return qz::proc::PackVal(*this, &AdapterView, value);
}

QZ_PROC_TEMPLATE
bool QZ_PROC_ADAPTER::PackVal(const char* text) {
  return qz::proc::PackVal(*this, &AdapterView, text);
}

QZ_PROC_TEMPLATE
bool QZ_PROC_ADAPTER::PackVarInteger() { return qz::proc::PackVarInteger(*this, &AdapterView); }

QZ_PROC_TEMPLATE
bool QZ_PROC_ADAPTER::PackVarReal() { return qz::proc::PackVarReal(*this, &AdapterView); }

QZ_PROC_TEMPLATE
bool QZ_PROC_ADAPTER::PackVarString() { return qz::proc::PackVarString(*this, &AdapterView); }

QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::PackOutputVars() { qz::proc::PackOutputVars(*this, &AdapterView); }

// In the C form a text array begins with its address table, and its fields follow
// CStringTableUnits(count) * 8 bytes later. UnpackInputVars skips the same distance, so the two
// must agree on the layout.
QZ_PROC_TEMPLATE
void QZ_PROC_ADAPTER::InitializeCStrings() { qz::proc::InitializeCStrings(*this, &AdapterView); }

#undef QZ_PROC_TEMPLATE
#undef QZ_PROC_ADAPTER
