// Packing of every procedure adapter: the inputs' current values into the
// packed argument buffer before a call of the routine, with the change rule
// that decides whether the routine must run; the outputs' values into their
// slots where the declaration presets them; the address tables of C-form
// text arrays.
//
// Change rule: an integer counts as changed when its 32 bits differ, a real
// when it is not IEEE-equal to the slot (a NaN always, +0 against -0
// never), a text when its field differs. A change sets the host's
// m_bCallNeeded; packing never clears it.
//
// A request packs by the plan binding fixed (procedure_plan.h): the plan is
// checked against the buffer and the bound-variable table once, when it is
// made, and a request only confirms that the host's blocks are still those.
// The per-argument packers (PackVal, PackVar*) check every slot against the
// buffer and take every variable against the table before they write. The
// buffer is read and written through memcpy only.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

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

// Stores an integer or a real in its slot when it differs by the change
// rule (== compares reals by IEEE); whether it did. An integer takes the
// first 4 bytes of its unit only.
template <class T>
bool Store(unsigned char* at, T value) {
  T old{};
  std::memcpy(&old, at, sizeof old);
  if (old == value) return false;
  std::memcpy(at, &value, sizeof value);
  return true;
}

// Whether table entries [first, first + count) are all bound.
bool AllBound(QZ_VarParam* const* table, std::int64_t first, std::int64_t count) {
  for (std::int64_t k = first; k < first + count; ++k)
    if (table[k] == nullptr) return false;
  return true;
}

// The next input, an integer or a real, stored in its one-unit slot.
template <class T>
bool PackNumber(const ProcedureView& v, T value) {
  const int i = NextInput(v);
  if (i < 0) return false;
  unsigned char* slot = Slot(v, Offset(v, i), 1);
  if (slot == nullptr) return Refuse(v, "input slot outside the buffer");
  if (Store(slot, value)) v.base.m_bCallNeeded = true;
  return v.base.m_bCallNeeded;
}

}  // namespace

bool PackVal(const ProcedureView& v, int value) { return PackNumber(v, value); }
bool PackVal(const ProcedureView& v, double value) { return PackNumber(v, value); }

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

// --- the plan ----------------------------------------------------------------------

bool MakePackingPlan(const ProcedureView& v) {
  QZ_ProcedureType& b = v.base;
  FreePackingPlan(v.plan);
  const char* const blocks = "argument blocks other than binding laid out";
  const char* const variables = "bound variables other than binding counted";
  const int nIn = v.shape.nIn;
  const std::int64_t inputs = b.m_nBoundInputs;
  const std::int64_t outputs = b.m_nBoundOutputs;
  if (b.m_pArgBuffer == nullptr || b.m_nArgSlots < 0 || b.m_ppArgVars == nullptr || inputs < 0 ||
      outputs < 0 || inputs + outputs > b.m_nArgVarRoom || b.m_nInputValues < inputs ||
      v.iFirstOutputDim < 0 || v.iFirstOutputDim > v.shape.nDimSlots)
    return Refuse(v, blocks);
  if (!AllBound(b.m_ppArgVars, 0, inputs + outputs)) return Refuse(v, variables);
  unsigned char* const buffer = reinterpret_cast<unsigned char*>(b.m_pArgBuffer);
  const std::int64_t bytes = std::int64_t{b.m_nArgSlots} * 8;
  auto inside = [bytes](std::int64_t unit, std::int64_t length) {
    return unit >= 0 && unit * 8 + length <= bytes;
  };

  // The inputs' runs, laid out twice: once to check them and count them, so
  // that the block has room for exactly those, then into the plan. `vars`
  // is where the runs' variables lie: the host's table, then the plan's
  // copy of it; `out` takes the runs (null: counted only). The count, or -1
  // when the binding does not fit, with `why` telling what.
  const char* why = nullptr;
  int sizes = 0;  // the dimension cursor over the inputs' sizes
  auto layRuns = [&](QZ_VarParam* const* vars, PackRun* out) -> int {
    std::int64_t next = 0;  // the next input variable
    int runs = 0;
    PackRun last;  // the newest run, written to `out` when the next one starts
    sizes = 0;
    for (int i = 0; i < nIn; ++i) {
      const int dims = v.shape.dimensions(i);
      std::uint64_t count = 1;
      if (dims < 0 || dims > v.iFirstOutputDim - sizes ||
          !QZ_ProcedureType::ElementCount(dims, v.nDimSizes + sizes, count)) {
        why = blocks;
        return -1;
      }
      sizes += dims;
      const auto n = static_cast<std::int64_t>(count);
      const int type = v.shape.type(i);
      const int width = b.TypeSize(type);
      PackRun run;
      if (v.bByRef[i]) {
        if (n > inputs - next) {
          why = variables;
          return -1;
        }
        run.vars = vars + next;
        next += n;
        run.op = type == 5 ? PackRun::kTexts : type == 4 ? PackRun::kReals : PackRun::kIntegers;
      } else {
        if (dims != 0) {
          why = blocks;
          return -1;
        }
        run.constant = &v.constArgs[i];
        run.op = type == 5 ? PackRun::kText : type == 4 ? PackRun::kReal : PackRun::kInteger;
      }
      if (width == 0 || n == 0) continue;  // the routine gets nothing for it
      // The C form puts a text array's fields behind its table of addresses.
      const std::int64_t skip =
          type == 5 && dims > 0 && !b.IsFortran()
              ? static_cast<std::int64_t>(QZ_ProcedureType_C::CStringTableUnits(count)) * 8
              : 0;
      const std::int64_t unit = Offset(v, i);
      if (!inside(unit, skip + n * width)) {
        why = blocks;
        return -1;
      }
      run.at = buffer + unit * 8 + skip;
      run.count = static_cast<int>(n);
      if (runs > 0 && run.vars != nullptr && last.op == run.op &&
          last.vars + last.count == run.vars &&
          last.at + std::int64_t{width} * last.count == run.at) {
        last.count += run.count;
        continue;
      }
      if (runs > 0 && out != nullptr) out[runs - 1] = last;
      last = run;
      ++runs;
    }
    if (runs > 0 && out != nullptr) out[runs - 1] = last;
    if (next != inputs || sizes != v.iFirstOutputDim) {
      why = variables;
      return -1;
    }
    return runs;
  };
  const int runs = layRuns(b.m_ppArgVars, nullptr);
  if (runs < 0) return Refuse(v, why);
  const std::int64_t first = Offset(v, nIn);
  if (!inside(first, outputs * 8)) return Refuse(v, blocks);

  // The plan, its runs and its copy of the variables in one block; the
  // throwing allocation.
  static_assert(
      sizeof(PackingPlan) % alignof(PackRun) == 0 && sizeof(PackRun) % alignof(QZ_VarParam*) == 0,
      "one block");
  const auto varCount = static_cast<std::size_t>(inputs + outputs);
  void* block = nullptr;
  try {
    block = ::operator new(sizeof(PackingPlan) + static_cast<std::size_t>(runs) * sizeof(PackRun) +
                           varCount * sizeof(QZ_VarParam*));
  } catch (...) {
    b.MarkBroken("no memory for the packing plan");
    throw;
  }
  auto* plan = ::new (block) PackingPlan;
  plan->run = reinterpret_cast<PackRun*>(plan + 1);
  for (int k = 0; k < runs; ++k) ::new (plan->run + k) PackRun;
  plan->vars = reinterpret_cast<QZ_VarParam**>(plan->run + runs);
  std::copy(b.m_ppArgVars, b.m_ppArgVars + varCount, plan->vars);
  layRuns(plan->vars, plan->run);  // as counted: the same checks pass
  v.plan = plan;

  plan->runs = runs;
  plan->buffer = b.m_pArgBuffer;
  plan->slots = b.m_nArgSlots;
  plan->table = b.m_ppArgVars;
  plan->room = b.m_nArgVarRoom;
  plan->boundInputs = b.m_nBoundInputs;
  plan->inputValues = b.m_nInputValues;
  plan->outputs = b.m_nBoundOutputs;
  plan->inputDims = sizes;
  plan->outputAt = buffer + first * 8;
  plan->outputVars = plan->vars + inputs;
  return true;
}

void FreePackingPlan(PackingPlan*& plan) {
  ::operator delete(plan);  // the plan and its runs are trivially destructible
  plan = nullptr;
}

bool PlanHolds(const ProcedureView& v, const char* notReady) {
  const QZ_ProcedureType& b = v.base;
  if (b.IsBroken()) return false;
  const PackingPlan* plan = v.plan;
  if (plan == nullptr) return Refuse(v, notReady);
  if (b.m_pArgBuffer != plan->buffer || b.m_nArgSlots != plan->slots ||
      b.m_ppArgVars != plan->table || b.m_nArgVarRoom != plan->room ||
      b.m_nBoundInputs != plan->boundInputs || b.m_nInputValues != plan->inputValues ||
      b.m_nBoundOutputs != plan->outputs)
    return Refuse(v, "argument blocks other than binding laid out");
  return true;
}

void RunPackingPlan(const ProcedureView& v) {
  QZ_ProcedureType& b = v.base;
  const PackingPlan& plan = *v.plan;
  bool changed = false;
  for (const PackRun *run = plan.run, *end = plan.run + plan.runs; run != end; ++run) {
    unsigned char* at = run->at;
    QZ_VarParam* const* vars = run->vars;
    const int count = run->count;
    switch (run->op) {
      case PackRun::kReals:
        for (int k = 0; k < count; ++k, at += 8)
          changed |= Store(at, vars[k]->CurrentValue().Real());
        break;
      case PackRun::kIntegers:
        for (int k = 0; k < count; ++k, at += 4)
          changed |= Store(at, vars[k]->CurrentValue().Integer());
        break;
      case PackRun::kTexts:
        for (int k = 0; k < count; ++k, at += QZ_ProcedureType::kTextBytes)
          PackText(v, reinterpret_cast<char*>(at), vars[k]->CurrentValue().String());
        break;
      case PackRun::kReal:
        changed |= Store(at, run->constant->Real());
        break;
      case PackRun::kInteger:
        changed |= Store(at, run->constant->Integer());
        break;
      case PackRun::kText:
        PackText(v, reinterpret_cast<char*>(at), run->constant->String());
        break;
    }
  }
  if (changed) b.m_bCallNeeded = true;
  v.iArg = v.shape.nIn;
  v.iDimCursor = plan.inputDims;
  b.m_ppNextVar = plan.table + plan.boundInputs;
}

// --- packing -------------------------------------------------------------------------

void PackInputVars(const ProcedureView& v) {
  if (PlanHolds(v, "inputs packed before both argument passes ended")) RunPackingPlan(v);
}

void PackOutputVars(const ProcedureView& v) {
  QZ_ProcedureType& b = v.base;
  if (!PlanHolds(v, "outputs preset before both argument passes ended")) return;
  const int count = b.m_nOutputValues;
  if (count <= 0) return;
  const PackingPlan& plan = *v.plan;
  if (count > plan.outputs) {
    Refuse(v, "output values beyond the buffer");
    return;
  }
  unsigned char* slot = plan.outputAt;
  QZ_VarParam* const* vars = plan.outputVars;
  for (int k = 0; k < count; ++k, slot += 8) {
    const double value = vars[k]->CurrentValue().Real();
    std::memcpy(slot, &value, sizeof value);
  }
  b.m_ppNextVar = plan.table + plan.boundInputs + count;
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
