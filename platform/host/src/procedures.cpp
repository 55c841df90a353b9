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

namespace zebexp {
namespace {
std::uint64_t g_setModes = 0;
std::uint64_t g_failSetModeAt = 0;
std::uint64_t g_liveProcedures = 0;
}  // namespace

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
  if (count != 0 && bytes / count != size)
    throw std::length_error("host: procedure block too large");
  if (bytes > UINT32_MAX) throw std::length_error("host: procedure block too large");
  void* block = MyAllocate(bytes == 0 ? 1u : static_cast<unsigned int>(bytes));
  if (block == nullptr) throw std::bad_alloc();
  std::memset(block, 0, bytes == 0 ? 1u : static_cast<std::size_t>(bytes));
  return block;
}

std::string Text(const char* text) { return text != nullptr ? text : "-"; }

}  // namespace

// --- ConstProcValue --------------------------------------------------------------

ConstProcValue& ConstProcValue::operator=(int value) {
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
  if (m_setup) return 0;
  const unsigned long n = IUnknown::AddRef();
  CallLog::Get().Record("AddRef", this, nullptr, std::to_string(n));
  return n;
}

unsigned long QZ_ProcedureType::Release() {
  if (m_setup) return 0;
  const unsigned long held = RefCount();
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
  if (n == zebexp::g_failSetModeAt) {
    zebexp::g_failSetModeAt = 0;
    throw zebexp::HostFault("host: procedure mode refused (test fault)");
  }
  m_setup = setup;
  m_mode = mode;
  if (!setup && RefCount() == 0) IUnknown::AddRef();  // the creator's reference
  CallLog::Get().Record("SetMode", this, ComponentListName(),
                        Text(DLLName()) + ":" + Text(ProcedureName()) +
                            " setup=" + (setup ? "1" : "0") + " mode=" + std::to_string(mode));
}

void QZ_ProcedureType::FinalizeConstruction(int firstOutputSlot, int slotCount) {
  FreeArgumentBlocks();
  if (slotCount < 0 || firstOutputSlot < 0 || firstOutputSlot > slotCount || m_nBoundInputs < 0 ||
      m_nBoundOutputs < 0)
    throw std::length_error("host: procedure buffer sizes out of range");
  const std::uint64_t variables =
      static_cast<std::uint64_t>(m_nBoundInputs) + static_cast<std::uint64_t>(m_nBoundOutputs);
  if (variables > INT32_MAX) throw std::length_error("host: procedure buffer sizes out of range");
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
  m_nOutputValues = m_nBoundOutputs;
  CallLog::Get().Record("FinalizeConstruction", this, nullptr,
                        "first=" + std::to_string(firstOutputSlot) +
                            " slots=" + std::to_string(slotCount) +
                            " inputs=" + std::to_string(m_nBoundInputs) +
                            " outputs=" + std::to_string(m_nBoundOutputs));
}

void QZ_ProcedureType::HandleDerivatives(bool negate) {
  if (negate) {
    for (int i = 0; i < m_nDerivatives; ++i) m_pDerivatives[i] = -m_pDerivatives[i];
    return;
  }
  MyFree(m_pDerivatives);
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

// --- the two calling forms ------------------------------------------------------------

QZ_ProcedureType_F::QZ_ProcedureType_F() : QZ_ProcedureType(true, 1) {}
QZ_ProcedureType_F::~QZ_ProcedureType_F() = default;

QZ_ProcedureType_C::QZ_ProcedureType_C() : QZ_ProcedureType(false, 0) {}
QZ_ProcedureType_C::~QZ_ProcedureType_C() = default;
void QZ_ProcedureType_C::InitializeCStrings() {}
