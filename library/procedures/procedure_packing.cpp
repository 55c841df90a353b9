// Packing of every procedure adapter: the inputs' current values into the
// packed argument buffer before a call of the routine, with the change rule
// that decides whether the routine must run; the outputs' values into their
// slots where the declaration presets them; the address tables of C-form
// text arrays.
//
// Change rule: an integer counts as changed when its 32 bits differ, a real
// when it is not IEEE-equal to the slot (a NaN always, +0 against -0
// never); texts and arrays are compared by the host's packers. A change
// sets the host's m_bCallNeeded; packing never clears it.
//
// Every slot is checked against the buffer the host gave, every variable
// taken against the bound-variable table, before anything is written. The
// buffer is read and written through memcpy only.

#include <cstdint>
#include <cstring>

#include "procedures/procedure_operations.h"
#include "zebexp/procedures.h"
#include "zebexp/values.h"
#include "zebexp/vars.h"

namespace qz::proc {
namespace {

enum class Kind { kInteger, kReal, kText };

bool Refuse(const ProcedureView& v, const char* why) {
  v.base.MarkBroken(why);
  return false;
}

int Offset(const ProcedureView& v, int i) { return v.iOffsets[i] - v.base.LanguageBaseIndex(); }

std::int64_t UnitsOf(std::int64_t count, int width) {
  return width <= 0 ? 0 : (count * width + 7) / 8;
}

// The address of unit `unit` of the buffer when it and the `units` that
// follow lie inside the buffer; null otherwise.
unsigned char* Slot(const ProcedureView& v, std::int64_t unit, std::int64_t units) {
  const QZ_ProcedureType& b = v.base;
  if (b.m_pArgBuffer == nullptr || unit < 0 || units < 0 || unit + units > b.m_nArgSlots)
    return nullptr;
  return reinterpret_cast<unsigned char*>(b.m_pArgBuffer) + unit * 8;
}

// The input argument iArg names, moving iArg on; -1 when there is none.
int NextInput(const ProcedureView& v) {
  const int i = v.iArg;
  if (v.base.IsBroken()) return -1;
  if (i < 0 || i >= v.shape.nIn) {
    Refuse(v, "packing past the inputs");
    return -1;
  }
  v.iArg = i + 1;
  return i;
}

bool PackText(const ProcedureView& v, char* slot, const char* text) {
  QZ_ProcedureType& b = v.base;
  return b.IsFortran() ? static_cast<QZ_ProcedureType_F&>(b).PackStr(slot, text)
                       : static_cast<QZ_ProcedureType_C&>(b).PackStr(slot, text);
}

// Input iArg from its bound variables: a scalar through PackVal, an array
// through the host's packer of its kind.
bool PackVar(const ProcedureView& v, Kind kind) {
  QZ_ProcedureType& b = v.base;
  const int i = v.iArg;
  if (b.IsBroken()) return false;
  if (i < 0 || i >= v.shape.nIn) return Refuse(v, "packing past the inputs");
  const int dims = v.shape.dimensions(i);
  if (dims == 0) {
    QZ_VarParam** var = b.TakeArgVars(1);
    if (var == nullptr) return false;
    const YWValue& value = (*var)->CurrentValue();
    switch (kind) {
      case Kind::kInteger:
        return PackVal(v, value.Integer());
      case Kind::kReal:
        return PackVal(v, value.Real());
      case Kind::kText:
        return PackVal(v, value.String());
    }
    return false;
  }
  if (v.iDimCursor < 0 || v.iDimCursor > v.shape.nDimSlots - dims)
    return Refuse(v, "dimension cursor outside the recorded sizes");
  unsigned char* slot = Slot(v, Offset(v, i), 0);
  if (slot == nullptr) return Refuse(v, "input slot outside the buffer");
  const int* sizes = v.nDimSizes + v.iDimCursor;
  v.iArg = i + 1;
  switch (kind) {
    case Kind::kInteger:
      b.PackIntegerArray(reinterpret_cast<int*>(slot), dims, sizes);
      break;
    case Kind::kReal:
      b.PackRealArray(reinterpret_cast<double*>(slot), dims, sizes);
      break;
    case Kind::kText: {
      char* text = reinterpret_cast<char*>(slot);
      if (b.IsFortran())
        static_cast<QZ_ProcedureType_F&>(b).PackStringArray(text, dims, sizes);
      else
        static_cast<QZ_ProcedureType_C&>(b).PackStringArray(text, dims, sizes);
      break;
    }
  }
  v.iDimCursor += dims;
  return b.m_bCallNeeded;
}

// Moves the cursors past input i's variables and sizes without packing.
void SkipVariables(const ProcedureView& v, int i) {
  const int dims = v.shape.dimensions(i);
  std::uint64_t count = 1;
  if (dims > 0) {
    if (v.iDimCursor < 0 || v.iDimCursor > v.shape.nDimSlots - dims ||
        !QZ_ProcedureType::ElementCount(dims, v.nDimSizes + v.iDimCursor, count)) {
      Refuse(v, "dimension cursor outside the recorded sizes");
      return;
    }
    v.iDimCursor += dims;
  }
  v.base.TakeArgVars(count);
}

}  // namespace

bool PackVal(const ProcedureView& v, int value) {
  const int i = NextInput(v);
  if (i < 0) return false;
  unsigned char* slot = Slot(v, Offset(v, i), 1);
  if (slot == nullptr) return Refuse(v, "input slot outside the buffer");
  // The first 4 bytes of the unit only; the other 4 stay as they are.
  int old = 0;
  std::memcpy(&old, slot, sizeof old);
  if (old != value) {
    std::memcpy(slot, &value, sizeof value);
    v.base.m_bCallNeeded = true;
  }
  return v.base.m_bCallNeeded;
}

bool PackVal(const ProcedureView& v, double value) {
  const int i = NextInput(v);
  if (i < 0) return false;
  unsigned char* slot = Slot(v, Offset(v, i), 1);
  if (slot == nullptr) return Refuse(v, "input slot outside the buffer");
  double old = 0.0;
  std::memcpy(&old, slot, sizeof old);
  if (!(old == value)) {
    std::memcpy(slot, &value, sizeof value);
    v.base.m_bCallNeeded = true;
  }
  return v.base.m_bCallNeeded;
}

bool PackVal(const ProcedureView& v, const char* text) {
  const int i = NextInput(v);
  if (i < 0) return false;
  unsigned char* slot = Slot(v, Offset(v, i), UnitsOf(1, v.base.TypeSize(5)));
  if (slot == nullptr) return Refuse(v, "input slot outside the buffer");
  return PackText(v, reinterpret_cast<char*>(slot), text);
}

bool PackVarInteger(const ProcedureView& v) { return PackVar(v, Kind::kInteger); }
bool PackVarReal(const ProcedureView& v) { return PackVar(v, Kind::kReal); }
bool PackVarString(const ProcedureView& v) { return PackVar(v, Kind::kText); }

void PackInputVars(const ProcedureView& v) {
  QZ_ProcedureType& b = v.base;
  if (b.IsBroken()) return;
  if (!v.binding.bBound) {
    Refuse(v, "inputs packed before both argument passes ended");
    return;
  }
  v.iDimCursor = 0;
  v.iArg = 0;
  b.m_ppNextVar = b.m_ppArgVars;
  // Every packer moves iArg on by one or breaks the adapter.
  while (v.iArg < v.shape.nIn && !b.IsBroken()) {
    const int i = v.iArg;
    switch (v.shape.type(i)) {
      case 2:
      case 3:
        if (v.bByRef[i])
          PackVar(v, Kind::kInteger);
        else
          PackVal(v, v.constArgs[i].Integer());
        break;
      case 4:
        if (v.bByRef[i])
          PackVar(v, Kind::kReal);
        else
          PackVal(v, v.constArgs[i].Real());
        break;
      case 5:
        if (v.bByRef[i])
          PackVar(v, Kind::kText);
        else
          PackVal(v, v.constArgs[i].String());
        break;
      default:
        // A type the routine gets nothing for. Bound to variables, its
        // elements and sizes are passed over, so that the inputs after it
        // and the outputs find theirs.
        if (v.bByRef[i]) SkipVariables(v, i);
        ++v.iArg;
        break;
    }
  }
}

void PackOutputVars(const ProcedureView& v) {
  QZ_ProcedureType& b = v.base;
  if (b.IsBroken()) return;
  if (!v.binding.bBound) {
    Refuse(v, "outputs preset before both argument passes ended");
    return;
  }
  const int count = b.m_nOutputValues;
  if (count <= 0) return;
  unsigned char* slot = Slot(v, Offset(v, v.shape.nIn), count);
  if (slot == nullptr) {
    Refuse(v, "output values beyond the buffer");
    return;
  }
  QZ_VarParam** vars = b.TakeArgVars(static_cast<std::uint64_t>(count));
  if (vars == nullptr) return;
  for (int k = 0; k < count; ++k, slot += 8) {
    const double value = vars[k]->CurrentValue().Real();
    std::memcpy(slot, &value, sizeof value);
  }
}

void InitializeCStrings(const ProcedureView& v) {
  QZ_ProcedureType& b = v.base;
  if (b.IsFortran() || b.IsBroken() || b.m_pArgBuffer == nullptr) return;
  const int width = b.TypeSize(5);
  int cursor = 0;  // its own walk over the recorded sizes
  for (int i = 0; i < v.shape.nIn; ++i) {
    const int dims = v.shape.dimensions(i);
    if (dims == 0) continue;
    if (cursor > v.shape.nDimSlots - dims) {
      Refuse(v, "text array sizes outside the recorded sizes");
      return;
    }
    if (v.shape.type(i) != 5) {
      cursor += dims;
      continue;
    }
    std::uint64_t count = 0;
    if (!QZ_ProcedureType::ElementCount(dims, v.nDimSizes + cursor, count)) {
      Refuse(v, "text array of an impossible size");
      return;
    }
    cursor += dims;
    const auto table = static_cast<std::int64_t>(QZ_ProcedureType_C::CStringTableUnits(count));
    const auto n = static_cast<std::int64_t>(count);
    unsigned char* slot = Slot(v, Offset(v, i), table + UnitsOf(n, width));
    if (slot == nullptr) {
      Refuse(v, "text array outside the buffer");
      return;
    }
    unsigned char* field = slot + table * 8;
    for (std::int64_t k = 0; k < n; ++k, field += width) {
      const char* address = reinterpret_cast<const char*>(field);
      std::memcpy(slot + k * QZ_ProcedureType_C::kCStringEntryBytes, &address, sizeof address);
    }
  }
}

// --- the adapter's members ---------------------------------------------------------

void PackInputVars(QZ_ProcedureType& a, ViewOf view) { PackInputVars(view(a)); }
bool PackVal(QZ_ProcedureType& a, ViewOf view, int value) { return PackVal(view(a), value); }
bool PackVal(QZ_ProcedureType& a, ViewOf view, double value) { return PackVal(view(a), value); }
bool PackVal(QZ_ProcedureType& a, ViewOf view, const char* text) { return PackVal(view(a), text); }
bool PackVarInteger(QZ_ProcedureType& a, ViewOf view) { return PackVarInteger(view(a)); }
bool PackVarReal(QZ_ProcedureType& a, ViewOf view) { return PackVarReal(view(a)); }
bool PackVarString(QZ_ProcedureType& a, ViewOf view) { return PackVarString(view(a)); }
void PackOutputVars(QZ_ProcedureType& a, ViewOf view) { PackOutputVars(view(a)); }
void InitializeCStrings(QZ_ProcedureType& a, ViewOf view) { InitializeCStrings(view(a)); }

}  // namespace qz::proc
