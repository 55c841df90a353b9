// Argument binding of every procedure adapter: the two passes, the layout of
// the packed argument buffer in 8-byte units, array sizes and elements, the
// table of bound variables, constants.
//
// The first pass lays the buffer out in the adapter's members (offsets,
// dimension sizes, the next free unit) and counts the bound elements; its
// LastArgument has the host provide the buffer and the table. The second
// pass stores the variables, checking each call against what the first
// pass recorded; its LastArgument checks that the counts came out the same
// and makes the packing plan every request runs (procedure_plan.h); only
// then may the adapter be packed.
//
// Sizes are worked out in 64 bits: element counts stay within 32 bits and
// every block within what the host allocates (kMaxBlockBytes).

#include <cstdint>

#include "procedures/procedure_operations.h"
#include "zebexp/procedures.h"
#include "zebexp/values.h"

namespace qz::proc {
namespace {

constexpr std::int64_t kMaxUnits = static_cast<std::int64_t>(QZ_ProcedureType::kMaxBlockBytes / 8);

// How an argument is bound: to variables, or to a constant of one kind.
// kNone is the kind of the type codes that take no constant.
enum class Kind { kVariables, kInteger, kReal, kText, kNone };

Kind ConstantKind(int type) {
  switch (type) {
    case 2:
    case 3:
      return Kind::kInteger;
    case 4:
      return Kind::kReal;
    case 5:
      return Kind::kText;
    default:
      return Kind::kNone;
  }
}

int Total(const ProcedureView& v) { return v.shape.nIn + v.shape.nOut; }

bool Refuse(const ProcedureView& v, const char* why) {
  v.base.MarkBroken(why);
  return false;
}

// Units that `count` values of `width` bytes take, rounded up.
std::int64_t UnitsOf(std::int64_t count, int width) {
  return width <= 0 ? 0 : (count * width + 7) / 8;
}

// Moves the next free unit on by `units`, within what the host can give.
bool Reserve(const ProcedureView& v, std::int64_t units) {
  const std::int64_t next = static_cast<std::int64_t>(v.iNextOffset) + units;
  if (units < 0 || next > kMaxUnits) return Refuse(v, "argument buffer beyond the host's range");
  v.iNextOffset = static_cast<int>(next);
  return true;
}

// Whether the current argument has all its sizes and elements.
bool ArgumentDone(const ProcedureView& v) {
  if (v.iArg < 0) return true;
  const int sizesPending = v.bFirstPass ? v.nDimsPending : v.binding.nSizesPending;
  return sizesPending == 0 && v.binding.nElementsPending == 0;
}

// Opens the next argument: bound to variables (kVariables) or a constant of
// the given kind.
bool Open(const ProcedureView& v, Kind kind) {
  if (v.base.IsBroken()) return false;
  if (v.binding.bBound) return Refuse(v, "argument after the second pass");
  if (!ArgumentDone(v)) return Refuse(v, "argument opened before the previous one was complete");
  const int i = v.iArg + 1;
  if (i < 0 || i >= Total(v)) return Refuse(v, "more arguments than the declaration has");
  const int dims = v.shape.dimensions(i);
  const bool byReference = kind == Kind::kVariables;
  if (!byReference) {
    if (i >= v.shape.nIn) return Refuse(v, "constant for an output");
    if (dims != 0) return Refuse(v, "constant for an array argument");
    if (kind == Kind::kNone || ConstantKind(v.shape.type(i)) != kind)
      return Refuse(v, "constant of another kind than the argument's type");
  }
  if (!v.bFirstPass && v.bByRef[i] != byReference)
    return Refuse(v, "second pass binds an argument otherwise than the first");

  v.iArg = i;
  v.bByRef[i] = byReference;
  v.binding.nElementsPending = byReference && dims == 0 ? 1 : 0;
  if (!v.bFirstPass) {
    v.binding.nSizesPending = dims;
    v.binding.nSizeProduct = 1;
    return true;
  }
  v.iOffsets[i] = v.iNextOffset + v.base.LanguageBaseIndex();
  v.nDimsPending = dims;
  if (i == v.shape.nIn) v.iFirstOutputDim = v.iDimCursor;
  if (dims != 0) {
    v.nCurElements = 1;  // the slot is reserved with the last size
    return true;
  }
  return Reserve(v, UnitsOf(1, v.base.TypeSize(v.shape.type(i))));
}

// The holder of the constant argument just opened.
ConstProcValue* OpenConstant(const ProcedureView& v, Kind kind) {
  if (!Open(v, kind)) return nullptr;
  QZ_ProcedureType& b = v.base;
  if (b.m_nInputValues == INT32_MAX) {
    Refuse(v, "input count beyond the host's range");
    return nullptr;
  }
  ++b.m_nInputValues;
  return &v.constArgs[v.iArg];
}

void FirstPassSize(const ProcedureView& v, int size) {
  if (v.nDimsPending <= 0) {
    Refuse(v, "more sizes than the argument has dimensions");
    return;
  }
  if (v.iDimCursor < 0 || v.iDimCursor >= v.shape.nDimSlots) {
    Refuse(v, "more sizes than the declaration has dimensions");
    return;
  }
  const std::int64_t elements = static_cast<std::int64_t>(v.nCurElements) * size;
  if (elements > INT32_MAX) {
    Refuse(v, "array beyond the host's range");
    return;
  }
  v.nDimSizes[v.iDimCursor++] = size;
  --v.nDimsPending;
  v.nCurElements = static_cast<int>(elements);
  if (v.nDimsPending > 0) return;

  // The last size: reserve the slot, with the address table of a C-form
  // text array in front of its fields.
  const int type = v.shape.type(v.iArg);
  std::int64_t units = 0;
  if (!v.base.IsFortran() && type == 5)
    units += static_cast<std::int64_t>(QZ_ProcedureType_C::CStringTableUnits(elements));
  units += UnitsOf(elements, v.base.TypeSize(type));
  if (Reserve(v, units)) v.binding.nElementsPending = v.nCurElements;
}

void SecondPassSize(const ProcedureView& v, int size) {
  BindingProgress& p = v.binding;
  if (p.nSizesPending <= 0) {
    Refuse(v, "more sizes than the argument has dimensions");
    return;
  }
  if (p.iSizeCursor < 0 || p.iSizeCursor >= v.shape.nDimSlots ||
      v.nDimSizes[p.iSizeCursor] != size) {
    Refuse(v, "second pass gives another size than the first");
    return;
  }
  ++p.iSizeCursor;
  --p.nSizesPending;
  p.nSizeProduct *= size;  // the first pass's sizes: within 32 bits
  if (p.nSizesPending == 0) p.nElementsPending = p.nSizeProduct;
}

}  // namespace

bool SetArg(const ProcedureView& v, bool byReference) {
  if (byReference) return Open(v, Kind::kVariables);
  // A constant of the argument's own kind, whose holder the caller fills.
  const int i = v.iArg + 1;
  const Kind kind = i >= 0 && i < Total(v) ? ConstantKind(v.shape.type(i)) : Kind::kNone;
  return OpenConstant(v, kind) != nullptr;
}

void IntegerArgument(const ProcedureView& v, int value) {
  if (ConstProcValue* holder = OpenConstant(v, Kind::kInteger)) *holder = value;
}

void RealArgument(const ProcedureView& v, double value) {
  if (ConstProcValue* holder = OpenConstant(v, Kind::kReal)) *holder = value;
}

void TextArgument(const ProcedureView& v, const char* text) {
  // The holder keeps its own copy; null is the empty text.
  if (ConstProcValue* holder = OpenConstant(v, Kind::kText)) *holder = text;
}

void IntegerArgument(const ProcedureView& v, QZ_IntegerSetIter& iter) {
  if (v.base.IsBroken()) return;
  if (!iter.More()) {
    Refuse(v, "set iterator past its last element");
    return;
  }
  IntegerArgument(v, iter.Current());
}

void TextArgument(const ProcedureView& v, QZ_StringSetIter& iter) {
  if (v.base.IsBroken()) return;
  if (!iter.More()) {
    Refuse(v, "set iterator past its last element");
    return;
  }
  // The element's text dies with the loop; the holder copies it.
  TextArgument(v, iter.Current());
}

void SetDimensionSize(const ProcedureView& v, int size) {
  if (v.base.IsBroken()) return;
  if (v.binding.bBound) {
    Refuse(v, "size after the second pass");
    return;
  }
  if (v.iArg < 0) {
    Refuse(v, "size before any argument");
    return;
  }
  if (size < 0) {
    Refuse(v, "negative dimension size");
    return;
  }
  if (v.bFirstPass)
    FirstPassSize(v, size);
  else
    SecondPassSize(v, size);
}

void Element(const ProcedureView& v, QZ_VarParam& var) {
  if (v.base.IsBroken()) return;
  BindingProgress& p = v.binding;
  if (p.bBound) {
    Refuse(v, "element after the second pass");
    return;
  }
  if (v.iArg < 0) {
    Refuse(v, "element before any argument");
    return;
  }
  if ((v.bFirstPass ? v.nDimsPending : p.nSizesPending) != 0) {
    Refuse(v, "element before all sizes of its argument");
    return;
  }
  if (p.nElementsPending <= 0) {
    Refuse(v, "more elements than the argument has");
    return;
  }
  QZ_ProcedureType& b = v.base;
  if (v.iArg < v.shape.nIn) {
    if (b.m_nInputValues == INT32_MAX) {
      Refuse(v, "input count beyond the host's range");
      return;
    }
    if (v.bFirstPass) {
      if (b.IsSolverVariable(var)) ++b.m_nSolverInputs;
    } else {
      const int k = b.m_nBoundInputs;
      if (b.m_ppArgVars == nullptr || k >= p.nFirstInputs || k >= b.m_nArgVarRoom) {
        Refuse(v, "more input elements than the first pass bound");
        return;
      }
      b.m_ppArgVars[k] = &var;
    }
    ++b.m_nBoundInputs;
    ++b.m_nInputValues;
  } else {
    if (b.m_nBoundOutputs == INT32_MAX) {
      Refuse(v, "output count beyond the host's range");
      return;
    }
    if (!v.bFirstPass) {
      const std::int64_t k = static_cast<std::int64_t>(b.m_nBoundInputs) + b.m_nBoundOutputs;
      if (b.m_ppArgVars == nullptr || b.m_nBoundInputs != p.nFirstInputs ||
          b.m_nBoundOutputs >= p.nFirstOutputs || k >= b.m_nArgVarRoom) {
        Refuse(v, "output elements other than the first pass bound");
        return;
      }
      b.m_ppArgVars[k] = &var;
    }
    ++b.m_nBoundOutputs;
  }
  --p.nElementsPending;
}

bool PassComplete(const ProcedureView& v) {
  return !v.base.IsBroken() && v.iArg == Total(v) - 1 && ArgumentDone(v);
}

void LastArgument(const ProcedureView& v, void (*createDerivatives)(QZ_ProcedureType&)) {
  QZ_ProcedureType& b = v.base;
  BindingProgress& p = v.binding;
  if (b.IsBroken() || p.bBound) return;  // after the second pass: no effect
  if (!PassComplete(v)) {
    Refuse(v, "pass ended before every argument was complete");
    return;
  }
  if (!v.bFirstPass) {
    if (b.m_nBoundInputs != p.nFirstInputs || b.m_nInputValues != p.nFirstValues ||
        b.m_nBoundOutputs != p.nFirstOutputs) {
      Refuse(v, "second pass bound other elements than the first");
      return;
    }
    p.bBound = true;
    MakePackingPlan(v);  // refused: the adapter is broken
    return;
  }

  // The end of the first pass. A set-up adapter has only the one pass, which
  // its counts report.
  if (b.SetupMode()) {
    Refuse(v, "set-up adapter ended its pass");
    return;
  }
  const std::int64_t variables = static_cast<std::int64_t>(b.m_nBoundInputs) + b.m_nBoundOutputs;
  if (variables * static_cast<std::int64_t>(sizeof(QZ_VarParam*)) >
      static_cast<std::int64_t>(QZ_ProcedureType::kMaxBlockBytes)) {
    Refuse(v, "bound-variable table beyond the host's range");
    return;
  }
  if (v.returnsDerivatives &&
      static_cast<std::int64_t>(b.m_nBoundOutputs) * b.m_nInputValues > kMaxUnits) {
    Refuse(v, "derivative block beyond the host's range");
    return;
  }
  const int firstOutput = v.iOffsets[v.shape.nIn] - b.LanguageBaseIndex();
  try {
    createDerivatives(b);
    if (b.IsFortran())
      b.FinalizeConstruction(firstOutput, v.iNextOffset);
    else
      static_cast<QZ_ProcedureType_C&>(b).FinalizeConstruction(firstOutput, v.iNextOffset);
  } catch (...) {
    b.MarkBroken("host refused the procedure's blocks");
    throw;
  }
  p.nFirstInputs = b.m_nBoundInputs;
  p.nFirstValues = b.m_nInputValues;
  p.nFirstOutputs = b.m_nBoundOutputs;
  p.nElementsPending = 0;
  p.nSizesPending = 0;
  p.iSizeCursor = 0;
  b.m_nBoundInputs = 0;
  b.m_nBoundOutputs = 0;
  b.m_nInputValues = 0;
  v.iArg = -1;
  v.bFirstPass = false;
}

// --- the adapter's members ---------------------------------------------------------

bool SetArg(QZ_ProcedureType& a, ViewOf view, bool byReference) {
  return SetArg(view(a), byReference);
}
void IntegerArgument(QZ_ProcedureType& a, ViewOf view, int value) {
  IntegerArgument(view(a), value);
}
void RealArgument(QZ_ProcedureType& a, ViewOf view, double value) { RealArgument(view(a), value); }
void TextArgument(QZ_ProcedureType& a, ViewOf view, const char* text) {
  TextArgument(view(a), text);
}
void IntegerArgument(QZ_ProcedureType& a, ViewOf view, QZ_IntegerSetIter& iter) {
  IntegerArgument(view(a), iter);
}
void TextArgument(QZ_ProcedureType& a, ViewOf view, QZ_StringSetIter& iter) {
  TextArgument(view(a), iter);
}
void SetDimensionSize(QZ_ProcedureType& a, ViewOf view, int size) {
  SetDimensionSize(view(a), size);
}
void Element(QZ_ProcedureType& a, ViewOf view, QZ_VarParam& var) { Element(view(a), var); }
void LastArgument(QZ_ProcedureType& a, ViewOf view, void (*createDerivatives)(QZ_ProcedureType&)) {
  LastArgument(view(a), createDerivatives);
}

}  // namespace qz::proc
