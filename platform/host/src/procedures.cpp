/*
 * Keeps the memory and state behind a routine call: the argument buffer, the table of bound
 * variables and the derivative block. FinalizeConstruction sizes the buffer and table from the
 * bound counts, so it has to run before anything is packed. The pack methods then take variables
 * from the table through one shared cursor, so their calls must follow the table's order, and copy
 * current values into the buffer. A value that differs from what the buffer holds sets
 * m_bCallNeeded, while a request that does not fit marks the object broken instead of writing. The
 * Fortran and C forms share this packing and differ in how texts are ended and laid out.
 */
#include "zebexp/procedures.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "registry.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/testing.h"
#include "zebexp/values.h"
#include "zebexp/vars.h"

namespace zebexp {
namespace {
std::uint64_t g_setModes = 0;
// The value of g_setModes at which SetMode throws; 0 means no fault is armed, and the count is at
// least 1 by the time it is compared.
std::uint64_t g_failSetModeAt = 0;
std::uint64_t g_liveProcedures = 0;
}  // namespace

// Counts n from now: after 5 calls of SetMode, n = 2 stores 7, so the second call from here
// throws. Passing 0 disarms the fault.
void FailSetModeAt(std::uint64_t n) { g_failSetModeAt = n == 0 ? 0 : g_setModes + n; }
std::uint64_t LiveProcedures() { return g_liveProcedures; }

}  // namespace zebexp

using zebexp::CallLog;

namespace {

// A zeroed block of `count` elements of `size` bytes from the host's
// allocator, at least one byte. Counts the host's 32-bit interface cannot
// carry are refused before anything is allocated.
void* ZeroedBlock(std::uint64_t count, std::uint64_t size) {
  const std::uint64_t bytes = count * size;
  // The 64-bit product may wrap; dividing it back by count reveals that, and a count of 0 is left
  // out to avoid dividing by zero.
  if (count != 0 && bytes / count != size)
    throw std::length_error("host: procedure block too large");
  if (bytes > UINT32_MAX) throw std::length_error("host: procedure block too large");
  // An empty block still gets one byte, so a procedure without bound variables has a table that is
  // not null; TakeArgVars treats a null table as a fault.
  void* block = MyAllocate(bytes == 0 ? 1u : static_cast<unsigned int>(bytes));
  if (block == nullptr) throw std::bad_alloc();
  std::memset(block, 0, bytes == 0 ? 1u : static_cast<std::size_t>(bytes));
  return block;
}

std::string Text(const char* text) { return text != nullptr ? text : "-"; }

}  // namespace

// --- ConstProcValue --------------------------------------------------------------

ConstProcValue& ConstProcValue::operator=(int value) {
  // Each assignment sets just the field of its own type; the other two keep what they held.
  m_integer = value;
  return *this;
}

ConstProcValue& ConstProcValue::operator=(double value) {
  m_real = value;
  return *this;
}

ConstProcValue& ConstProcValue::operator=(const char* text) {
  m_text = zebexp::detail::Intern(text);
  return *this;
}

// --- QZ_ProcedureType --------------------------------------------------------------

QZ_ProcedureType::QZ_ProcedureType(bool fortran, int languageBase)
    : m_fortran(fortran), m_languageBase(languageBase) {
  ++zebexp::g_liveProcedures;
}

QZ_ProcedureType::~QZ_ProcedureType() {
  FreeArgumentBlocks();
  MyFree(m_pDerivatives);
  MyFree(m_pJacobianBlock);
  MyFree(m_pHostReals);
  --zebexp::g_liveProcedures;
}

// Clears the cursor and the counts with the pointers, so that InBuffer and TakeArgVars refuse
// every request until FinalizeConstruction has made new blocks, and no block is freed twice.
void QZ_ProcedureType::FreeArgumentBlocks() {
  MyFree(m_pArgBuffer);
  MyFree(m_ppArgVars);
  m_pArgBuffer = nullptr;
  m_ppArgVars = nullptr;
  m_ppNextVar = nullptr;
  m_nArgSlots = 0;
  m_iFirstOutputSlot = 0;
  m_nArgVarRoom = 0;
}

unsigned long QZ_ProcedureType::AddRef() {
  // During setup references are not counted: AddRef and Release both return 0 and leave the count
  // alone.
  if (m_setup) return 0;
  const unsigned long n = IUnknown::AddRef();
  CallLog::Get().Record("AddRef", this, nullptr, std::to_string(n));
  return n;
}

unsigned long QZ_ProcedureType::Release() {
  if (m_setup) return 0;
  const unsigned long held = RefCount();
  // Recorded before the release, since the object may be gone afterwards. The test for 0 keeps the
  // unsigned count from wrapping in the message.
  CallLog::Get().Record("Release", this, nullptr, std::to_string(held == 0 ? 0 : held - 1));
  return IUnknown::Release();  // the last reference frees the object
}

QZ_COMPONENTLISTNAME* QZ_ProcedureType::ComponentListName() const { return nullptr; }
int QZ_ProcedureType::Precall(bool) { return 0; }
int QZ_ProcedureType::Postcall(bool) { return 0; }

bool QZ_ProcedureType::AlwaysCall() { return false; }
bool QZ_ProcedureType::ReturnsDerivatives() { return false; }
bool QZ_ProcedureType::PostsetInputs() { return false; }
void QZ_ProcedureType::CreateDerivatives() {}
void QZ_ProcedureType::NegateDerivatives() {}
bool QZ_ProcedureType::PresetOutputs() const { return false; }

void QZ_ProcedureType::SetMode(bool setup, int mode) {
  const std::uint64_t n = ++zebexp::g_setModes;
  // The fault fires once, and before m_setup and m_mode change, so a refused object keeps its
  // former mode.
  if (n == zebexp::g_failSetModeAt) {
    zebexp::g_failSetModeAt = 0;
    throw zebexp::HostFault("host: procedure mode refused (test fault)");
  }
  m_setup = setup;
  m_mode = mode;
  // Taken once, when setup ends with a count of 0; a later SetMode(false, ...) with references
  // held adds none. The base AddRef is called directly, so no AddRef record is written.
  if (!setup && RefCount() == 0) IUnknown::AddRef();  // the creator's reference
  CallLog::Get().Record("SetMode", this, ComponentListName(),
                        Text(DLLName()) + ":" + Text(ProcedureName()) +
                            " setup=" + (setup ? "1" : "0") + " mode=" + std::to_string(mode));
}

// Needs the bound input and output counts set beforehand. It may be called again: the old blocks
// go first, so if a size is refused or an allocation fails, the object is left with no blocks
// rather than stale ones.
void QZ_ProcedureType::FinalizeConstruction(int firstOutputSlot, int slotCount) {
  FreeArgumentBlocks();
  // firstOutputSlot may equal slotCount, which means that no slot is left for outputs.
  if (slotCount < 0 || firstOutputSlot < 0 || firstOutputSlot > slotCount || m_nBoundInputs < 0 ||
      m_nBoundOutputs < 0)
    throw std::length_error("host: procedure buffer sizes out of range");
  const std::uint64_t variables =
      static_cast<std::uint64_t>(m_nBoundInputs) + static_cast<std::uint64_t>(m_nBoundOutputs);
  if (variables > INT32_MAX) throw std::length_error("host: procedure buffer sizes out of range");
  // The buffer stays in a local until the table is allocated too; if that throws, it is freed here
  // and the members remain null.
  double* buffer = static_cast<double*>(ZeroedBlock(static_cast<std::uint64_t>(slotCount), 8));
  try {
    m_ppArgVars = static_cast<QZ_VarParam**>(ZeroedBlock(variables, sizeof(QZ_VarParam*)));
  } catch (...) {
    MyFree(buffer);
    throw;
  }
  m_pArgBuffer = buffer;
  m_ppNextVar = m_ppArgVars;
  m_nArgVarRoom = static_cast<int>(variables);
  m_nArgSlots = slotCount;
  m_iFirstOutputSlot = firstOutputSlot;
  // Starts with one value for each bound output. Residuals moves its position on by this count,
  // and Jacobian uses it as its number of rows.
  m_nOutputValues = m_nBoundOutputs;
  CallLog::Get().Record("FinalizeConstruction", this, nullptr,
                        "first=" + std::to_string(firstOutputSlot) +
                            " slots=" + std::to_string(slotCount) +
                            " inputs=" + std::to_string(m_nBoundInputs) +
                            " outputs=" + std::to_string(m_nBoundOutputs));
}

namespace {
// Negates n reals in place. Derivative blocks grow with outputs x inputs and
// are negated after every call with derivatives: the widest vector unit the
// processor has does it.
__attribute__((target_clones("avx512f", "avx2", "default"))) void NegateReals(double* x, int n) {
  for (int i = 0; i < n; ++i) x[i] = -x[i];
}
}  // namespace

// Does one of two jobs: with negate it flips the signs of the present block, if there is one;
// without, it replaces the block by a zeroed one with a real for each pair of bound output and
// input value. 3 outputs and 4 input values give 12 reals, or 96 bytes.
void QZ_ProcedureType::HandleDerivatives(bool negate) {
  if (negate) {
    if (m_pDerivatives != nullptr) NegateReals(m_pDerivatives, m_nDerivatives);
    return;
  }
  MyFree(m_pDerivatives);
  // Reset before the early return and the throws below, so that the destructor cannot free the old
  // block again.
  m_pDerivatives = nullptr;
  m_nDerivatives = 0;
  if (m_nBoundOutputs <= 0 || m_nInputValues <= 0) return;
  const std::uint64_t count =
      static_cast<std::uint64_t>(m_nBoundOutputs) * static_cast<std::uint64_t>(m_nInputValues);
  if (count > INT32_MAX) throw std::length_error("host: derivative block too large");
  m_pDerivatives = static_cast<double*>(ZeroedBlock(count, sizeof(double)));
  m_nDerivatives = static_cast<int>(count);
}

int QZ_ProcedureType::TypeSize(int code) const {
  switch (code) {
    case 2:
    case 3:
      return 4;
    case 4:
      return 8;
    case 5:
      return 40;
    default:
      return 0;
  }
}

// --- binding and packing services ----------------------------------------------------

void QZ_ProcedureType::MarkBroken(const char* reason) {
  // Only the first fault is recorded; later ones return at once and leave its reason as the one in
  // the log.
  if (m_bBroken) return;
  m_bBroken = true;
  CallLog::Get().Record("ProcedureBroken", this, nullptr,
                        Text(DLLName()) + ":" + Text(ProcedureName()) + " " + Text(reason));
}

bool QZ_ProcedureType::IsSolverVariable(const QZ_VarParam& v) const { return v.IsSolverVariable(); }

// Hands out the next `count` entries of the table and moves the cursor past them. On a fault it
// returns null and the cursor stays put. A count of 0 succeeds with a pointer that is not null,
// even at the table's end, so null always means a fault.
QZ_VarParam** QZ_ProcedureType::TakeArgVars(std::uint64_t count) {
  // The cursor is compared as an integer because ordering pointers from different blocks has no
  // defined result.
  const auto list = reinterpret_cast<std::uintptr_t>(m_ppArgVars);
  const auto next = reinterpret_cast<std::uintptr_t>(m_ppNextVar);
  if (m_ppArgVars == nullptr || next < list || (next - list) % sizeof(QZ_VarParam*) != 0 ||
      m_nArgVarRoom < 0) {
    MarkBroken("variable cursor outside the bound-variable table");
    return nullptr;
  }
  const std::uint64_t used = (next - list) / sizeof(QZ_VarParam*);
  const auto room = static_cast<std::uint64_t>(m_nArgVarRoom);
  // Testing used first keeps room - used from wrapping, and subtracting avoids the overflow that
  // used + count could have. With room 5 and 3 used, a count of 2 fits and 3 does not.
  if (used > room || count > room - used) {
    MarkBroken("more variables taken than the bound-variable table holds");
    return nullptr;
  }
  QZ_VarParam** first = m_ppArgVars + used;
  for (std::uint64_t k = 0; k < count; ++k) {
    if (first[k] == nullptr) {
      MarkBroken("an entry of the bound-variable table never bound");
      return nullptr;
    }
  }
  m_ppNextVar = first + count;
  return first;
}

bool QZ_ProcedureType::InBuffer(const void* at, std::uint64_t bytes) const {
  if (m_pArgBuffer == nullptr || m_nArgSlots < 0) return false;
  const auto begin = reinterpret_cast<std::uintptr_t>(m_pArgBuffer);
  const auto where = reinterpret_cast<std::uintptr_t>(at);
  const std::uint64_t size = static_cast<std::uint64_t>(m_nArgSlots) * 8;
  // Compares against the bytes left, so that no sum can overflow. In a buffer of 4 slots (32
  // bytes), offset 24 has room for 8 bytes but not 9; the very end is accepted for 0 bytes, as an
  // empty array needs.
  return where >= begin && where - begin <= size && bytes <= size - (where - begin);
}

// Multiplies the sizes: 3 by 4 gives 12, no dimensions give 1, and a size of 0 gives 0. Checking
// the limit after each step keeps the next product within 64 bits. After a false result, count
// holds no usable number.
bool QZ_ProcedureType::ElementCount(int nDims, const int* sizes, std::uint64_t& count) {
  count = 1;
  if (nDims < 0 || (nDims > 0 && sizes == nullptr)) return false;
  for (int d = 0; d < nDims; ++d) {
    if (sizes[d] < 0) return false;
    count *= static_cast<std::uint64_t>(sizes[d]);
    if (count > INT32_MAX) return false;
  }
  return true;
}

// Writes only bytes that differ, and asks for a call when they do. The flag is set here but not
// cleared, so changes add up over successive packs.
void QZ_ProcedureType::Store(unsigned char* slot, const unsigned char* bytes, std::size_t n) {
  if (std::memcmp(slot, bytes, n) == 0) return;
  std::memcpy(slot, bytes, n);
  m_bCallNeeded = true;
}

// Packs the integers 4 bytes apart, two to a slot. The result is the flag for everything packed so
// far, not for this array alone, and false can also mean a fault, which m_bBroken tells apart.
bool QZ_ProcedureType::PackIntegerArray(int* slot, int nDims, const int* sizes) {
  std::uint64_t count = 0;
  // The range is checked before any variable is taken, so an array that does not fit leaves the
  // cursor where it was.
  if (!ElementCount(nDims, sizes, count) || !InBuffer(slot, count * 4)) {
    MarkBroken("integer array outside the argument buffer");
    return false;
  }
  QZ_VarParam** vars = TakeArgVars(count);
  if (vars == nullptr) return false;
  auto* at = reinterpret_cast<unsigned char*>(slot);
  for (std::uint64_t k = 0; k < count; ++k, at += 4) {
    const int value = vars[k]->CurrentValue().Integer();
    unsigned char bytes[4];
    std::memcpy(bytes, &value, 4);
    Store(at, bytes, 4);
  }
  return m_bCallNeeded;
}

bool QZ_ProcedureType::PackRealArray(double* slot, int nDims, const int* sizes) {
  std::uint64_t count = 0;
  if (!ElementCount(nDims, sizes, count) || !InBuffer(slot, count * 8)) {
    MarkBroken("real array outside the argument buffer");
    return false;
  }
  QZ_VarParam** vars = TakeArgVars(count);
  if (vars == nullptr) return false;
  auto* at = reinterpret_cast<unsigned char*>(slot);
  for (std::uint64_t k = 0; k < count; ++k, at += 8) {
    // IEEE comparison: a NaN always counts as new, +0 and -0 as the same.
    const double value = vars[k]->CurrentValue().Real();
    double old = 0.0;
    std::memcpy(&old, at, 8);
    // When the slot holds +0 and the new value is -0, the slot keeps +0 and no call is asked for.
    if (!(old == value)) {
      std::memcpy(at, &value, 8);
      m_bCallNeeded = true;
    }
  }
  return m_bCallNeeded;
}

bool QZ_ProcedureType::PackTextField(char* field, const char* text) {
  if (!InBuffer(field, kTextBytes)) {
    MarkBroken("text field outside the argument buffer");
    return false;
  }
  if (text == nullptr) text = "";
  unsigned char bytes[kTextBytes];
  // A Fortran text may fill the whole field and has no terminator; a C text gives up the last byte
  // to its closing zero. Longer texts are cut to this room.
  const std::size_t room = m_fortran ? kTextBytes : kTextBytes - 1;
  const std::size_t length = strnlen(text, room);
  std::memcpy(bytes, text, length);
  // The rest of the field is filled as well, so that Store compares defined bytes and a shorter
  // text leaves no tail of the previous one.
  std::memset(bytes + length, m_fortran ? ' ' : 0, kTextBytes - length);
  Store(reinterpret_cast<unsigned char*>(field), bytes, kTextBytes);
  return m_bCallNeeded;
}

bool QZ_ProcedureType::PackTextArray(char* fields, int nDims, const int* sizes) {
  std::uint64_t count = 0;
  if (!ElementCount(nDims, sizes, count) || !InBuffer(fields, count * kTextBytes)) {
    MarkBroken("text array outside the argument buffer");
    return false;
  }
  QZ_VarParam** vars = TakeArgVars(count);
  if (vars == nullptr) return false;
  for (std::uint64_t k = 0; k < count; ++k) {
    // The single results are not needed: m_bCallNeeded collects a change in any of the fields.
    PackTextField(fields + k * kTextBytes, vars[k]->CurrentValue().String());
  }
  return m_bCallNeeded;
}

// --- the two calling forms ------------------------------------------------------------

QZ_ProcedureType_F::QZ_ProcedureType_F() : QZ_ProcedureType(true, 1) {}
QZ_ProcedureType_F::~QZ_ProcedureType_F() = default;

bool QZ_ProcedureType_F::PackStr(char* slot, const char* text) { return PackTextField(slot, text); }

bool QZ_ProcedureType_F::PackStringArray(char* slot, int nDims, const int* sizes) {
  return PackTextArray(slot, nDims, sizes);
}

QZ_ProcedureType_C::QZ_ProcedureType_C() : QZ_ProcedureType(false, 0) {}
QZ_ProcedureType_C::~QZ_ProcedureType_C() = default;
void QZ_ProcedureType_C::InitializeCStrings() {}

void QZ_ProcedureType_C::FinalizeConstruction(int firstOutputSlot, int slotCount) {
  QZ_ProcedureType::FinalizeConstruction(firstOutputSlot, slotCount);
  // Runs after the base method, so that the new zeroed buffer is already in place.
  InitializeCStrings();
}

bool QZ_ProcedureType_C::PackStr(char* slot, const char* text) { return PackTextField(slot, text); }

bool QZ_ProcedureType_C::PackStringArray(char* slot, int nDims, const int* sizes) {
  std::uint64_t count = 0;
  // The count is needed before packing because the length of the address table, and so the start
  // of the fields, depends on it. PackTextArray then checks the range of the fields themselves.
  if (!ElementCount(nDims, sizes, count)) {
    MarkBroken("text array outside the argument buffer");
    return false;
  }
  // The fields follow the address table, whose entries are not the
  // packer's to write.
  const auto fields = reinterpret_cast<std::uintptr_t>(slot) + CStringTableUnits(count) * 8;
  return PackTextArray(reinterpret_cast<char*>(fields), nDims, sizes);
}
