// Binding and packing of procedure arguments, written once for every
// declaration: each operation works on one adapter through its
// ProcedureView. The adapter's members of the same names only build the
// view and call these (procedure_template_impl.h).
//
// Every operation checks the protocol and the adapter's blocks before it
// writes: a call that would leave the layout, the bound-variable table or
// the buffer is refused, and the adapter marked broken (the host's
// MarkBroken). A broken adapter ignores every later binding and packing
// call.
#pragma once

#include "procedures/procedure_plan.h"
#include "procedures/procedure_template.h"

class QZ_VarParam;
class QZ_IntegerSetIter;
class QZ_StringSetIter;

namespace qz::proc {

// --- binding --------------------------------------------------------------------
// Opens the next argument; false when it was refused.
bool SetArg(const ProcedureView& v, bool byReference);
// The constant forms of Argument: the next argument must be a scalar input
// whose type code takes that kind (2 and 3 integers, 4 reals, 5 texts). An
// iterator must stand on an element.
void IntegerArgument(const ProcedureView& v, int value);
void RealArgument(const ProcedureView& v, double value);
void TextArgument(const ProcedureView& v, const char* text);
void IntegerArgument(const ProcedureView& v, QZ_IntegerSetIter& iter);
void TextArgument(const ProcedureView& v, QZ_StringSetIter& iter);
void SetDimensionSize(const ProcedureView& v, int size);
void Element(const ProcedureView& v, QZ_VarParam& var);
// Ends a pass. At the end of the first pass of a pattern adapter it calls
// createDerivatives (the declaration's CreateDerivatives), then the host's
// FinalizeConstruction of the adapter's form; an exception of either marks
// the adapter broken and goes on to the caller. At the end of the second it
// makes the packing plan (MakePackingPlan).
void LastArgument(const ProcedureView& v, void (*createDerivatives)(QZ_ProcedureType&));
// Whether the current pass has opened every argument and given each all
// its sizes and elements.
bool PassComplete(const ProcedureView& v);

// --- the packing plan ------------------------------------------------------------
// Made by the LastArgument that ends the second pass: every input's run and
// the outputs, checked once against the host's buffer and bound-variable
// table (procedure_plan.h). False, with no plan and the adapter marked
// broken, when the host's blocks do not hold what binding laid out; an
// allocation that fails marks it broken and throws std::bad_alloc.
bool MakePackingPlan(const ProcedureView& v);
void FreePackingPlan(PackingPlan*& plan);
// Whether a request may run the plan: there is one (else the adapter is
// marked broken with `notReady`) and the host's blocks and counts are still
// those it was made for (else broken). A broken adapter gives false.
bool PlanHolds(const ProcedureView& v, const char* notReady);
// Packs every input by the plan; the caller has made sure PlanHolds. Leaves
// iArg past the inputs, the dimension cursor past their sizes and the
// variable cursor at the first output variable.
void RunPackingPlan(const ProcedureView& v);

// --- packing ---------------------------------------------------------------------
void PackInputVars(const ProcedureView& v);
bool PackVal(const ProcedureView& v, int value);
bool PackVal(const ProcedureView& v, double value);
bool PackVal(const ProcedureView& v, const char* text);
bool PackVarInteger(const ProcedureView& v);
bool PackVarReal(const ProcedureView& v);
bool PackVarString(const ProcedureView& v);
void PackOutputVars(const ProcedureView& v);
void InitializeCStrings(const ProcedureView& v);

// --- the same for the adapter's members ------------------------------------------
// Each member of the adapter is one call of these, with the adapter and its
// function that builds the view: the view is built here, once for all
// declarations, not in each of the 174 adapters' members.
using ViewOf = ProcedureView (*)(QZ_ProcedureType& adapter);
bool SetArg(QZ_ProcedureType& a, ViewOf view, bool byReference);
void IntegerArgument(QZ_ProcedureType& a, ViewOf view, int value);
void RealArgument(QZ_ProcedureType& a, ViewOf view, double value);
void TextArgument(QZ_ProcedureType& a, ViewOf view, const char* text);
void IntegerArgument(QZ_ProcedureType& a, ViewOf view, QZ_IntegerSetIter& iter);
void TextArgument(QZ_ProcedureType& a, ViewOf view, QZ_StringSetIter& iter);
void SetDimensionSize(QZ_ProcedureType& a, ViewOf view, int size);
void Element(QZ_ProcedureType& a, ViewOf view, QZ_VarParam& var);
void LastArgument(QZ_ProcedureType& a, ViewOf view, void (*createDerivatives)(QZ_ProcedureType&));
void PackInputVars(QZ_ProcedureType& a, ViewOf view);
bool PackVal(QZ_ProcedureType& a, ViewOf view, int value);
bool PackVal(QZ_ProcedureType& a, ViewOf view, double value);
bool PackVal(QZ_ProcedureType& a, ViewOf view, const char* text);
bool PackVarInteger(QZ_ProcedureType& a, ViewOf view);
bool PackVarReal(QZ_ProcedureType& a, ViewOf view);
bool PackVarString(QZ_ProcedureType& a, ViewOf view);
void PackOutputVars(QZ_ProcedureType& a, ViewOf view);
void InitializeCStrings(QZ_ProcedureType& a, ViewOf view);

}  // namespace qz::proc
