/*
 * Implements the pointers through which a model reaches objects it may not contain. External
 * references hold a bare link with no simulation behind it. Global links and global-structure
 * references also keep the simulation that bound them, and must leave its tracking before they
 * die. Virtual references may own their target: whoever replaces it releases an owned one first,
 * and the change goes to the call log. Constructors of all four kinds raise one shared count, from
 * which a bind walk can tell whether references were made since the last walk.
 */
#include "zebexp/references.h"

#include <cassert>
#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "reference_access.h"
#include "registry.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"

using zebexp::CallLog;
using zebexp::ReferenceAccess;
using zebexp::detail::Describe;

namespace zebexp {
namespace {
// Grows on construction and is not lowered on destruction. A count of live references would miss
// one destroyed and one made between two walks: 12 would stay 12, whereas here it reads 13.
std::uint64_t g_referencesMade = 0;
}  // namespace
std::uint64_t ReferencesMade() { return g_referencesMade; }
}  // namespace zebexp

// --- external references ------------------------------------------------------------

QZ_ExternalBase::QZ_ExternalBase(QZ_Container* owner) {
  m_owner = owner;
  ++zebexp::g_referencesMade;
}

// The base part starts fresh through QZ_Type(), so only the link is taken from the other. The copy
// counts as a new reference even though it arrives already linked.
QZ_ExternalBase::QZ_ExternalBase(const QZ_ExternalBase& other) : QZ_Type(), m_link(other.m_link) {
  ++zebexp::g_referencesMade;
}

QZ_ExternalBase& QZ_ExternalBase::operator=(const QZ_ExternalBase& other) {
  QZ_Type::operator=(other);
  m_link = other.m_link;
  return *this;
}

QZ_ExternalBase::~QZ_ExternalBase() = default;

// Returns this instead of the base's result, so the caller keeps the reference type.
QZ_ExternalBase* QZ_ExternalBase::AddProperty(QZ_Container* owner, const char* name,
                                              const char* description, int direction, bool flag) {
  QZ_Type::AddProperty(owner, name, description, direction, flag);
  return this;
}

void QZ_ExternalBase::Link(QZ_Type* object) { m_link = object; }

// --- global links --------------------------------------------------------------------

static_assert(sizeof(QZ_GlobalBase) == sizeof(QZ_Type) + 2 * sizeof(void*),
              "a link's place in its simulation's list takes no room of its own");

QZ_GlobalBase::QZ_GlobalBase(QZ_Container* owner) {
  m_owner = owner;
  ++zebexp::g_referencesMade;
}

QZ_GlobalBase& QZ_GlobalBase::operator=(const QZ_GlobalBase& other) {
  // Without this check, self-assignment would clear the link and binder below before reading them
  // back from the same object.
  if (this == &other) return *this;
  QZ_Type::operator=(other);
  if (m_binder != nullptr) ReferenceAccess::Forget(*m_binder, this);
  // Unbound until tracked: a failure to track leaves no link behind that
  // the other's simulation would not reset.
  ReferenceAccess::Set(*this, nullptr, nullptr);
  if (other.m_binder != nullptr) ReferenceAccess::Track(*other.m_binder, this);
  ReferenceAccess::Set(*this, other.m_link, other.m_binder);
  return *this;
}

QZ_GlobalBase::~QZ_GlobalBase() {
  // The simulation holds the address of a link it tracks, so the link has to be taken out before
  // its memory goes. A link with no binder is not tracked.
  if (m_binder != nullptr) ReferenceAccess::Forget(*m_binder, this);
}

QZ_GlobalBase* QZ_GlobalBase::AddProperty(QZ_Container* owner, const char* name,
                                          const char* description, int direction, bool flag) {
  QZ_Type::AddProperty(owner, name, description, direction, flag);
  return this;
}

// --- global-structure references -----------------------------------------------------

QZ_GlobalStructureRefBase::QZ_GlobalStructureRefBase(QZ_ModelType* model)
    : QZ_STRINGPARAMETER(true) {
  SetLink(model, nullptr);
  ++zebexp::g_referencesMade;
}

QZ_GlobalStructureRefBase& QZ_GlobalStructureRefBase::operator=(
    const QZ_GlobalStructureRefBase& other) {
  // Copies the string parameter part alone; link, structure and binder stay as this reference had
  // them.
  QZ_STRINGPARAMETER::operator=(other);
  return *this;
}

QZ_GlobalStructureRefBase::~QZ_GlobalStructureRefBase() {
  // Saved first because SetLink overwrites m_binder. SetLink also clears the structure's
  // m_reachedThrough if it points here, so no pointer to this reference outlives it.
  zebexp::Simulation* binder = m_binder;
  SetLink(nullptr, nullptr);
  if (binder != nullptr) ReferenceAccess::Forget(*binder, this);
}

void QZ_GlobalStructureRefBase::SetLink(QZ_ModelType* link, zebexp::Simulation* binder) {
  // The mark is cleared only when it names this reference, since a later Dereference through
  // another one may have replaced it.
  if (m_structure != nullptr && m_structure->m_reachedThrough == this)
    m_structure->m_reachedThrough = nullptr;
  m_link = link;
  // Null when the link is null or the model is not a structure; in both cases Dereference leaves
  // no mark.
  m_structure = dynamic_cast<QZ_StructureType*>(link);
  m_binder = binder;
}

QZ_ModelType* QZ_GlobalStructureRefBase::Dereference() const {
  // The structure remembers the reference it was last reached through, so each dereference
  // overwrites the mark of the one before.
  if (m_structure != nullptr)
    m_structure->m_reachedThrough = const_cast<QZ_GlobalStructureRefBase*>(this);
  return m_link;
}

QZ_GlobalStructureRefBase* QZ_GlobalStructureRefBase::AddProperty(QZ_Container* owner,
                                                                  const char* name,
                                                                  const char* description,
                                                                  int direction, bool flag) {
  QZ_Type::AddProperty(owner, name, description, direction, flag);
  return this;
}

// --- virtual references ----------------------------------------------------------------

QZ_VirtualBase::QZ_VirtualBase(QZ_Type* attached) : QZ_STRINGPARAMETER(false), m_link(attached) {
  ++zebexp::g_referencesMade;
}

QZ_VirtualBase& QZ_VirtualBase::operator=(const QZ_VirtualBase& other) {
  // The attachment is not copied: sharing m_link together with m_owned would make two references
  // release the same object.
  QZ_STRINGPARAMETER::operator=(other);
  return *this;
}

QZ_VirtualBase::~QZ_VirtualBase() { DropOwned(); }

QZ_Type* QZ_VirtualBase::AddProperty(QZ_Container* owner, const char* name, const char* description,
                                     int direction, bool flag) {
  return QZ_Type::AddProperty(owner, name, description, direction, flag);
}

// A placed instance made through a factory holds the factory's reference;
// a default instance holds none.
void QZ_VirtualBase::DropOwned() {
  if (m_owned) {
    // Link and flag are cleared before the object goes, so a call back into this reference during
    // its destruction finds nothing left to drop. An object that is not owned keeps its link here;
    // the callers overwrite it.
    QZ_Type* doomed = m_link;
    m_link = nullptr;
    m_owned = false;
    if (doomed != nullptr && doomed->RefCount() > 0)
      doomed->Release();
    else
      delete doomed;
  }
}

void QZ_VirtualBase::Attach(QZ_Type* object) {
  // Attaching the present object again changes nothing, ownership included; going on would release
  // an owned object and then link to it.
  if (object == m_link) return;
  DropOwned();
  m_link = object;
  CallLog::Get().Record("Attach", this, object, Describe(this, Name()));
}

void QZ_VirtualBase::AttachOwned(QZ_Type* object) {
  // Only ownership changes here: after Attach(p), AttachOwned(p) makes this reference responsible
  // for p without dropping it first.
  if (object == m_link) {
    m_owned = object != nullptr;
    return;
  }
  DropOwned();
  m_link = object;
  m_owned = object != nullptr;
  CallLog::Get().Record("AttachOwned", this, object, Describe(this, Name()));
}

bool QZ_VirtualBase::AttachDefault() {
  QZ_Type* fresh = nullptr;
  std::string why = "no object";
  // Read before the attempt, so that a null result can be checked against refusals that happened
  // during it, including those NewDefaultVirtual swallowed or turned into another exception.
  const std::uint64_t refused = zebexp::RefusedBySystem();
  try {
    fresh = NewDefaultVirtual();
  } catch (const std::bad_alloc&) {
    throw;  // out of memory is said as such
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
    why = "unknown exception";
  }
  if (fresh == nullptr) zebexp::ThrowIfRefusedSince(refused);
  if (fresh == nullptr) {
    CallLog::Get().Record("AttachDefault failed", this, nullptr,
                          Describe(this, Name()) + " " + why);
    return false;
  }
  // The old object is dropped only once the new one exists, so a failed attempt leaves the earlier
  // attachment in place.
  DropOwned();
  m_link = fresh;
  m_owned = true;
  CallLog::Get().Record("AttachDefault", this, fresh, Describe(this, Name()));
  return true;
}

// --- the host's own external references ------------------------------------------------

#define ZEBEXP_HOST_EXTERNAL_DEFINE(T)                                                     \
  QZ_External<T>::QZ_External() : QZ_ExternalBase(nullptr) {}                              \
  QZ_External<T>::QZ_External(const QZ_External& other) : QZ_ExternalBase(other) {}        \
  QZ_External<T>::~QZ_External() = default;                                                \
  QZ_External<T>& QZ_External<T>::operator=(const QZ_External& other) {                    \
    QZ_ExternalBase::operator=(other);                                                     \
    return *this;                                                                          \
  }                                                                                        \
  T& QZ_External<T>::operator*() {                                                         \
    QZ_Type* link = ExternalLink();                                                        \
    assert(link != nullptr && "external reference dereferenced before the host bound it"); \
    return *static_cast<T*>(link);                                                         \
  }                                                                                        \
  const char* QZ_External<T>::ExternalTypeName() { return T::QZ_ContainerId(); }
// The definitions carry no template<>, so each type listed needs its explicit specialization
// declared beforehand. operator* casts without a type check: the linked object must really be a T,
// as the assert tests for null alone.
ZEBEXP_HOST_EXTERNAL_DEFINE(QZ_INTEGERPARAMETER)
ZEBEXP_HOST_EXTERNAL_DEFINE(QZ_STRINGPARAMETER)
ZEBEXP_HOST_EXTERNAL_DEFINE(QZ_REALPARAMETER)
ZEBEXP_HOST_EXTERNAL_DEFINE(QZ_STRINGSET)
