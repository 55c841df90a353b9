// Unpacking of every procedure adapter: after a successful residual-type
// call, the input values the routine changed in the argument buffer go back
// into their variables.
//
// The walk follows packing: inputs in argument order, each from its first
// unit, its elements at their widths (integers 4 bytes apart, reals 8,
// texts 40), the dimension cursor over the recorded sizes and the variable
// cursor over the bound-variable table. Only inputs the declaration marks
// as variable inputs and that were bound to variables are read; of their
// elements only solver variables are asked, and only a value that differs
// from the variable's is written (reals by IEEE comparison: a NaN always
// differs, +0 and -0 never; texts exactly, after trailing blanks and NULs
// are cut; an empty text is never written). Each write is told to the
// host's update controller.
//
// Every input's elements are checked against the buffer and the table
// before they are read; an input that does not fit breaks the adapter and
// ends the walk.

#include <cstdint>
#include <cstring>

#include "procedures/procedure_invoke.h"
#include "zebexp/procedures.h"
#include "zebexp/values.h"
#include "zebexp/vars.h"

namespace qz::proc {
namespace {

// The flags of the value a write-back assigns through the variable's Assign.
constexpr unsigned kWriteBackFlags = 0x3e000000u;

void Notify(QZ_ProcedureType& b, QZ_VarParam* var) {
  if (QZ_IncrementalUpdate* controller = b.UpdateController()) controller->NotifyChanged(var, 0);
}

void WriteReal(QZ_ProcedureType& b, QZ_VarParam* var, double x, QZ_Value& value) {
  if (var->IsDefaultAssignment()) {
    value = QZ_Value(x, kWriteBackFlags);
    var->Assign(&value);
  } else {
    var->SetCurrentValue(x);
  }
  Notify(b, var);
}

void WriteText(QZ_ProcedureType& b, QZ_VarParam* var, const char* text, QZ_Value& value) {
  if (var->IsDefaultAssignment()) {
    value = QZ_Value(text, kWriteBackFlags);
    var->Assign(&value);
  } else {
    var->SetCurrentValue(text);
  }
  Notify(b, var);
}

void UnpackElements(QZ_ProcedureType& b, int type, const unsigned char* at, QZ_VarParam** vars,
                    std::uint64_t count, QZ_Value& value) {
  for (std::uint64_t k = 0; k < count; ++k) {
    QZ_VarParam* var = vars[k];
    switch (type) {
      case 2:
      case 3: {
        int n = 0;
        std::memcpy(&n, at + 4 * k, sizeof n);
        if (var->IsSolverVariable() && var->CurrentValue().Integer() != n)
          WriteReal(b, var, static_cast<double>(n), value);
        break;
      }
      case 4: {
        double x = 0.0;
        std::memcpy(&x, at + 8 * k, sizeof x);
        if (var->IsSolverVariable() && !(var->CurrentValue().Real() == x))
          WriteReal(b, var, x, value);
        break;
      }
      case 5: {
        const int width = QZ_ProcedureType::kTextBytes;
        char text[QZ_ProcedureType::kTextBytes + 1] = {};
        const char* field = reinterpret_cast<const char*>(at) + width * k;
        std::size_t length = 0;
        while (length < static_cast<std::size_t>(width) && field[length] != '\0') ++length;
        while (length > 0 && field[length - 1] == ' ') --length;
        std::memcpy(text, field, length);
        if (length == 0 || !var->IsSolverVariable()) break;
        const char* now = var->CurrentValue().String();
        if (now != nullptr && std::strcmp(now, text) == 0) break;
        WriteText(b, var, text, value);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

void UnpackInputVars(const ProcedureView& v) {
  QZ_ProcedureType& b = v.base;
  if (b.IsBroken() || !v.binding.bBound) return;
  v.iDimCursor = 0;
  b.m_ppNextVar = b.m_ppArgVars;
  QZ_Value value(0.0, kWriteBackFlags);
  for (v.iArg = 0; v.iArg < v.shape.nIn; ++v.iArg) {
    const int i = v.iArg;
    const int dims = v.shape.dimensions(i);
    std::uint64_t count = 1;
    if (dims > 0) {
      if (v.iDimCursor < 0 || v.iDimCursor > v.shape.nDimSlots - dims ||
          !QZ_ProcedureType::ElementCount(dims, v.nDimSizes + v.iDimCursor, count)) {
        b.MarkBroken("dimension cursor outside the recorded sizes");
        return;
      }
      v.iDimCursor += dims;
    }
    if (!v.bByRef[i]) continue;  // a constant has no variables
    QZ_VarParam** vars = b.TakeArgVars(count);
    if (vars == nullptr) return;  // the table is short: the adapter is broken
    const int type = v.shape.type(i);
    if (!v.shape.isVariableInput(i) || count == 0) continue;
    const int width = type == 5 ? QZ_ProcedureType::kTextBytes : b.TypeSize(type);
    const std::int64_t unit = static_cast<std::int64_t>(v.iOffsets[i]) - b.LanguageBaseIndex();
    const std::uint64_t bytes = count * static_cast<std::uint64_t>(width);
    if (unit < 0 || static_cast<std::uint64_t>(unit) * 8 + bytes >
                        static_cast<std::uint64_t>(b.m_nArgSlots) * 8) {
      b.MarkBroken("input to unpack outside the argument buffer");
      return;
    }
    // The C form puts a text array's fields behind its table of addresses.
    std::uint64_t skip = 0;
    if (type == 5 && dims > 0 && !b.IsFortran()) {
      skip = QZ_ProcedureType_C::CStringTableUnits(count) * 8;
      if (static_cast<std::uint64_t>(unit) * 8 + skip + bytes >
          static_cast<std::uint64_t>(b.m_nArgSlots) * 8) {
        b.MarkBroken("input to unpack outside the argument buffer");
        return;
      }
    }
    const unsigned char* at =
        reinterpret_cast<const unsigned char*>(b.m_pArgBuffer) + unit * 8 + skip;
    UnpackElements(b, type, at, vars, count, value);
  }
  v.iDimCursor = 0;
  v.iArg = 0;
}

}  // namespace qz::proc
