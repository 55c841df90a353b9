// The host's object model: reference counting, members and their owners,
// the type layer every model, port, structure, variable and parameter shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "zebexp/api.h"

class QZ_Container;
class QZ_ModelType;
class QZ_Value;
class QZ_VarParam;
class QZ_Set;
class QZ_SetIter;
class QZ_STRINGPARAMETER;
class QZ_GlobalStructureRefBase;
class QZ_EquationType;
namespace zebexp {
struct MemberList;
struct ModelEquations;
class EquationRecord;
const ModelEquations* StateOf(const QZ_ModelType& model);
}  // namespace zebexp

// Root of every host object. Objects are reference counted; the last Release
// deletes the object through its virtual destructor. Whoever allocates an
// object of this family, host or plug-in, the block comes from MyAllocate and
// goes back to MyFree.
class ZEBEXP_API IUnknown {
 public:
  IUnknown();
  IUnknown(const IUnknown&) = delete;
  // Identity and reference count stay with the object.
  IUnknown& operator=(const IUnknown&) { return *this; }
  virtual ~IUnknown();

  virtual unsigned long AddRef();
  virtual unsigned long Release();
  unsigned long RefCount() const { return m_refs; }

  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept;
  static void operator delete(void*, void*) noexcept {}

 private:
  // Four bytes: the members of a derived class start in the rest of the
  // eight (every host object is one of thousands of a problem).
  std::uint32_t m_refs = 0;
};

namespace zebexp::detail {
// The texts of the interned labels (a name, then a description: see
// QZ_VarParamProp::Description), by number; label 0 is "" without one.
ZEBEXP_API extern const char* const* g_labelTexts;
}  // namespace zebexp::detail

// What every member has: the name, owner, description and direction under
// which it was registered, and assignment.
class ZEBEXP_API QZ_VarParamProp : public IUnknown {
 public:
  QZ_VarParamProp();
  ~QZ_VarParamProp() override;
  // Registration stays with the object; nothing is copied at this level.
  QZ_VarParamProp& operator=(const QZ_VarParamProp&);

  const char* Name() const { return zebexp::detail::g_labelTexts[m_label]; }  // "" until registered
  const char* Description() const;                                            // null: none
  QZ_Container* Owner() const { return m_owner; }
  int Direction() const;  // 4 input port, 8 output port, 0 otherwise
  bool RegistrationFlag() const { return m_flag != 0; }

  // Takes an assignment. The result is a host status (0 accepted).
  virtual long Assign(QZ_Value* value);

 protected:
  friend class QZ_Type;
  friend class QZ_Container;
  friend struct zebexp::MemberList;
  // The direction as registered (AddProperty, SetDirection).
  void SetRegisteredDirection(int direction);

  // The members of every host object are laid out in 20 bytes after the
  // reference count, and a derived class's first word fits in the four
  // left of the eight (every host object is one of thousands of a problem).
  // The name and description: an interned label's number.
  std::uint32_t m_label;
  QZ_Container* m_owner = nullptr;
  unsigned m_slot : 24;  // the place in its owner's list (zebexp::MemberList)
  unsigned m_flag : 1;
  // The direction when it fits in seven bits; kDirectionElsewhere: kept
  // beside the object (any other number a caller registers).
  signed m_direction : 7;
};

// The type layer.
class ZEBEXP_API QZ_Type : public QZ_VarParamProp {
 public:
  QZ_Type();
  ~QZ_Type() override;
  QZ_Type& operator=(const QZ_Type& other) {
    QZ_VarParamProp::operator=(other);
    return *this;
  }

  // Registers this object as member `name` of `owner` and returns it. Names
  // and descriptions are copied by the host.
  QZ_Type* AddProperty(QZ_Container* owner, const char* name, const char* description,
                       int direction, bool flag);

  // The host's answers; types override them.
  virtual void SetDims();
  virtual const char* QZ_DefaultDESCRIPTION() const;
  virtual bool ContainerDerivesFrom(const char* id) const;

  // The externals map of this member: how the external names of the
  // sub-models reached through it (the member itself, or the elements of
  // an array) read in the model that registered it. `block` is a sequence
  // of zero-terminated names in pairs, external name then member name,
  // ended by an empty name; it replaces the earlier map, and null clears
  // it. The host copies the names.
  virtual void ExternalsMap(const char* block);
  // The member name that `external` maps to (without regard to case), or
  // null when the map does not list it.
  const char* MappedExternal(const char* external) const;

  // The host port kind a holder gives a port member after registering it
  // (0 until given). The host records it; arrays and multiports of ports
  // answer for their ports.
  virtual void HostPortType(int kind);
  virtual int HostPortType() const;

 private:
  friend struct zebexp::MemberList;
};

// An object that holds registered members.
class ZEBEXP_API QZ_Container : public QZ_Type {
 public:
  QZ_Container();
  ~QZ_Container() override;
  QZ_Container& operator=(const QZ_Container& other) {
    QZ_Type::operator=(other);
    return *this;
  }

  // Members in the order of their registration.
  int PropertyCount() const;
  QZ_Type* Property(int index) const;
  // By name, without regard to case; the first registered of that name;
  // null when there is none. A large container answers from an index of its
  // names, built at its first search.
  QZ_Type* FindProperty(const char* name) const;

  // Gives an internal index set of the container its members: `value` is a
  // set value, `pass` the pass of the assignment body that asks (0 before
  // the assignments, 1 after). Arrays bound to the set follow at once. The
  // result is the set's (QZ_Set::SetMembers), or QZ_Set::kRefused for a
  // null value.
  long InitialiseInternalIndexSet(QZ_Set& set, QZ_Value* value, int pass);

 private:
  friend struct zebexp::MemberList;
  friend class QZ_Type;
  int m_hostPortType = 0;                   // QZ_Type::HostPortType
  zebexp::MemberList* m_members = nullptr;  // null until a member registers
};

// Models; ports and structures are models to the host.
class ZEBEXP_API QZ_ModelType : public QZ_Container {
 public:
  QZ_ModelType();
  ~QZ_ModelType() override;
  QZ_ModelType& operator=(const QZ_ModelType& other) {
    QZ_Container::operator=(other);
    return *this;
  }

  unsigned long AddRef() override;

  virtual long ExecuteAssignments(int a, int b);

  // The host's part of the two equation views and of the evaluation
  // operations. SetUpEquations forgets what the model's last set-up
  // declared and gives the host's equation count, 0; JacPattern gives the
  // running counter's start, 0; Residuals and Jacobian do nothing and give
  // 0 (the host evaluates registered expressions itself).
  virtual int SetUpEquations();
  virtual int JacPattern(int*& rows, int*& cols, QZ_EquationType** equations);
  virtual int Residuals(double* residuals, int first, int count);
  virtual int Jacobian(double* values, int first, int count);

  // The text of the model's script `name` as 16-bit text, or null; `n` is
  // the host's selector, passed on unchanged. The host's own answer, null,
  // stands for every model type without a script; a type that carries one
  // answers from its script pair (QZ_Script::Script, zebexp/script.h).
  // (The host's interface places it after FindConnectionPort and before
  // Precall; the stand-in has neither.)
  virtual const char16_t* Script(const char16_t* name, int n);

  // --- equations (zebexp/equations.h; defined in equations.cpp, equations/) -----
  // The host's last group number in use; a model reads it as its group base.
  static int m_stLastGroup;
  // Set-up view: makes `group` current (and the last in use when it is
  // higher); declares that the current group's equation uses a variable or a
  // loop index; adds the entries of a procedure call; the model's total
  // equation count, which is also the result.
  void SetGroupLimits(int group);
  void AddNonZero(QZ_VarParam& v);
  void AddNonZero(QZ_SetIter& index);
  void AddNonZeroCount(int count);
  int SetLocalEqnCount(int total);
  // Pattern view: registers an equation by name, or takes `equation` (one it
  // cannot keep it destroys before the exception goes on), in `group` with
  // the index `counter`, and advances `counter` by one. A null equation, or
  // one registered before, is refused and leaves the counter.
  void AddEquation(const char* name, int& counter, int group);
  void AddEquation(QZ_EquationType* equation, int& counter, int group);
  // Closes one branch of a run-time conditional block.
  void AddConditional();

 protected:
  zebexp::ModelEquations& EquationState();
  // ResetExpressions: forgets the pattern the model registered.
  void ResetEquationPattern();

 private:
  friend class zebexp::EquationRecord;
  friend const zebexp::ModelEquations* zebexp::StateOf(const QZ_ModelType& model);
  void DropEquations();
  zebexp::ModelEquations* m_pEquations = nullptr;
};

// A structure is reached through the global-structure references that name
// it (QZ_GlobalStructureRefBase::Dereference). v() and Assign speak of the
// string parameter whose text names it: the reference through which it was
// reached last (its Dereference made just before), or, for a structure never
// reached through one, a name of its own, empty until assigned.
class ZEBEXP_API QZ_StructureType : public QZ_ModelType {
 public:
  QZ_StructureType();
  // A reference that reached it last no longer does.
  ~QZ_StructureType() override;
  // Identity and the name that reached it stay.
  QZ_StructureType& operator=(const QZ_StructureType& other) {
    QZ_ModelType::operator=(other);
    return *this;
  }

  // The string parameter whose text names this structure.
  QZ_STRINGPARAMETER& v();
  // Takes a structure name from an assignment value (a text) into v(): so
  // a holder names, through its reference, the structure the reference is
  // to follow; the host binds the new name at its next binding. The
  // result is v()'s Assign; -1 for a null value.
  long Assign(QZ_Value* value) override;

 private:
  friend class QZ_GlobalStructureRefBase;
  QZ_GlobalStructureRefBase* m_reachedThrough = nullptr;  // not owned
  QZ_STRINGPARAMETER* m_ownName = nullptr;                // owned; made when first needed
};

class ZEBEXP_API QZ_PortType : public QZ_ModelType {
 public:
  QZ_PortType();
  ~QZ_PortType() override;
};
