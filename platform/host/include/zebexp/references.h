// The host's reference bases: members that stand for an object the holder
// does not own. The plug-in's templates over them add only the declared type
// (QZ_External<T>, QZ_Global<T>, QZ_GLOBALSTRUCTUREREFNAME<T>,
// QZ_Virtual<T>); everything else lives here.
//
//   QZ_ExternalBase            an object of an enclosing model, found by name
//   QZ_GlobalBase              the simulation's global parameter of a name
//   QZ_GlobalStructureRefBase  a global structure, named by the reference's
//                              text value (it is a string parameter)
//   QZ_VirtualBase             an object attached at run time (it is a string
//                              parameter)
//
// A reference starts unbound. The host binds it (zebexp::Simulation::Bind)
// before the holder's first operation that reads it; the link operations
// give null while it is unbound. Every reference registers in its holder
// like any member, through its AddProperty.
#pragma once

#include <cstdint>

#include "zebexp/api.h"
#include "zebexp/types.h"
#include "zebexp/vars.h"

namespace zebexp {
class Simulation;
struct ReferenceAccess;  // the host's binding code
}  // namespace zebexp

class ZEBEXP_API QZ_ExternalBase : public QZ_Type {
 public:
  // The owner is only recorded; AddProperty registers.
  explicit QZ_ExternalBase(QZ_Container* owner);
  // A copy and an assignment take the other's link; registration stays.
  QZ_ExternalBase(const QZ_ExternalBase& other);
  QZ_ExternalBase& operator=(const QZ_ExternalBase& other);
  ~QZ_ExternalBase() override;

  QZ_ExternalBase* AddProperty(QZ_Container* owner, const char* name, const char* description,
                               int direction, bool flag);

  // The linked object; null while unbound.
  QZ_Type* ExternalLink() const { return m_link; }
  // The container identifier of the declared type: what the host may link.
  virtual const char* ExternalTypeName() = 0;

  // Host side: links the reference to `object` (null unbinds). The caller
  // keeps the object alive while it is linked.
  void Link(QZ_Type* object);

 private:
  QZ_Type* m_link = nullptr;
};

class ZEBEXP_API QZ_GlobalBase : public QZ_Type {
 public:
  explicit QZ_GlobalBase(QZ_Container* owner);
  // Takes the other's global (and so the simulation that bound it).
  QZ_GlobalBase& operator=(const QZ_GlobalBase& other);
  // Tells the simulation that bound it.
  ~QZ_GlobalBase() override;

  QZ_GlobalBase* AddProperty(QZ_Container* owner, const char* name, const char* description,
                             int direction, bool flag);

  // The simulation's global parameter of the registered name; null while
  // unbound and once that simulation is gone.
  QZ_Type* GlobalLink() const { return m_link; }
  // A new default object of the link's value type, or null; the caller owns
  // it.
  virtual QZ_Type* NewDefaultGlobal() = 0;

 private:
  friend struct zebexp::ReferenceAccess;
  // Its place in the list of links the simulation that bound it keeps
  // (simulation.cpp); it fills the four bytes the type layer leaves free.
  std::uint32_t m_tracked = UINT32_MAX;
  QZ_Type* m_link = nullptr;
  zebexp::Simulation* m_binder = nullptr;
};

class ZEBEXP_API QZ_GlobalStructureRefBase : public QZ_STRINGPARAMETER {
 public:
  // The model is only recorded as the structure found so far (null: none).
  explicit QZ_GlobalStructureRefBase(QZ_ModelType* model);
  // Takes the other's value (the structure's name); the link stays until
  // the host binds again.
  QZ_GlobalStructureRefBase& operator=(const QZ_GlobalStructureRefBase& other);
  // Tells the simulation that bound it (which destroys the dummy instance
  // it made for it) and the structure it reached last.
  ~QZ_GlobalStructureRefBase() override;

  QZ_GlobalStructureRefBase* AddProperty(QZ_Container* owner, const char* name,
                                         const char* description, int direction, bool flag);

  // The global structure the host found for the name, or the dummy instance
  // it made when the name matches no structure; null while unbound. The
  // structure notes that it was reached through this reference, so its
  // v() and Assign speak of this reference (QZ_StructureType).
  QZ_ModelType* Dereference() const;
  // Whether `candidate` is a structure of the declared type or derived
  // from it.
  virtual bool CheckCompatibleStructureType(QZ_ModelType* candidate) = 0;
  // A new instance of the declared type, or null; the caller owns it.
  virtual QZ_ModelType* CreateDummyInstance() = 0;

 private:
  friend struct zebexp::ReferenceAccess;
  friend class QZ_StructureType;
  void SetLink(QZ_ModelType* link, zebexp::Simulation* binder);
  QZ_ModelType* m_link = nullptr;
  QZ_StructureType* m_structure = nullptr;  // m_link as a structure, or null
  zebexp::Simulation* m_binder = nullptr;
};

class ZEBEXP_API QZ_VirtualBase : public QZ_STRINGPARAMETER {
 public:
  // `attached`: an object to start with (not owned), or null. The system
  // attributes are left to the type built on this base.
  explicit QZ_VirtualBase(QZ_Type* attached);
  // Takes the other's value; the attached object stays.
  QZ_VirtualBase& operator=(const QZ_VirtualBase& other);
  // Destroys the default instance it made, if any.
  ~QZ_VirtualBase() override;

  QZ_Type* AddProperty(QZ_Container* owner, const char* name, const char* description,
                       int direction, bool flag);

  // The attached object; null while nothing is attached.
  QZ_Type* VirtualLink() const { return m_link; }
  // A new default object of the declared type, or null; the caller owns it.
  virtual QZ_Type* NewDefaultVirtual() = 0;
  // The container identifier of the declared type.
  virtual const char* VirtualBaseType() = 0;

  // Host side. Attach: `object` (not owned; null detaches). AttachDefault:
  // a new default instance that the reference owns from then on; false,
  // with nothing attached, when none can be made.
  void Attach(QZ_Type* object);
  bool AttachDefault();
  // Attaches `object`, which the reference owns from then on as it owns a
  // default instance: an instance of a type derived from the declared one
  // that the user placed (null detaches).
  void AttachOwned(QZ_Type* object);
  bool OwnsAttached() const { return m_owned; }

 private:
  void DropOwned();
  QZ_Type* m_link = nullptr;
  bool m_owned = false;
};

// The external references over the host's own parameter and set types: the
// host provides them, and a plug-in uses these rather than instantiating
// its own. They behave like the plug-in's QZ_External<T>.
template <class T>
class QZ_External;

#define ZEBEXP_HOST_EXTERNAL(T)                              \
  template <>                                                \
  class ZEBEXP_API QZ_External<T> : public QZ_ExternalBase { \
   public:                                                   \
    QZ_External();                                           \
    QZ_External(const QZ_External& other);                   \
    ~QZ_External() override;                                 \
    QZ_External& operator=(const QZ_External& other);        \
    T& operator*();                                          \
    const char* ExternalTypeName() override;                 \
  };
ZEBEXP_HOST_EXTERNAL(QZ_INTEGERPARAMETER)
ZEBEXP_HOST_EXTERNAL(QZ_STRINGPARAMETER)
ZEBEXP_HOST_EXTERNAL(QZ_REALPARAMETER)
ZEBEXP_HOST_EXTERNAL(QZ_STRINGSET)
#undef ZEBEXP_HOST_EXTERNAL
