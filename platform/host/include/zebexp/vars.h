// The host's variables, parameters and sets. Each takes an initialisation
// flag: with true the constructor initialises the system attributes; a type
// built on one passes false and initialises once it is complete.
//
// Initialising the system attributes reads the object's defaults through its
// virtual default operations (so a value type's own answers count) and keeps
// a copy of each as the object's own attributes. The default objects stay
// untouched: the host only ever reads them.
#pragma once

#include "zebexp/api.h"

#include <cstdint>

#include "zebexp/types.h"
#include "zebexp/values.h"

class QZ_Matrix;

namespace zebexp {
struct SystemAttributes;  // an object's own attributes; lives in the host
struct SetState;          // a set's members and the arrays bound to it
struct ComponentListState;  // a component list's names and routine list id

// Fault injection: the nth system-attribute initialisation from now (1 = the
// next) throws HostFault (zebexp/testing.h) before it changes anything; 0
// disarms.
void FailInitialisationAt(std::uint64_t n);
}  // namespace zebexp

class ZEBEXP_API QZ_VarParam : public QZ_Type {
 public:
  QZ_VarParam();
  ~QZ_VarParam() override;
  // Takes the other object's attributes (value, bounds, ...); identity,
  // registration and the count of initialisations stay.
  QZ_VarParam& operator=(const QZ_VarParam& other);

  // How often the system attributes of this object were initialised.
  int SystemAttributeInitialisations() const { return m_initialisations; }

  // Defaults every variable and parameter has; value types override them.
  // The result points to one object shared by every instance of the type:
  // readers copy it and never write through it.
  virtual QZ_Value* QZ_DefaultVALUE() const;
  // The place of the physical quantity (row, column); 0, 0 for none.
  virtual int QZ_PQRow() const;
  virtual int QZ_PQCol() const;

  // The object's own attributes, copied from its defaults when its system
  // attributes were initialised; empty values (and 0, "") before that, and
  // for attributes its kind does not have. A set's value is its members.
  virtual const YWValue& CurrentValue() const;
  const YWValue& CurrentLower() const;
  const YWValue& CurrentUpper() const;
  const YWValue& CurrentQuantity() const;  // physical quantity
  const YWValue& CurrentUnit() const;      // base unit of measure
  const YWValue& CurrentScale() const;
  const YWValue& CurrentValidSet() const;
  int CurrentRow() const;
  int CurrentColumn() const;
  const char* CurrentDescription() const;
  // Sets the object's own value (what a user does in the host); its
  // defaults are not affected. A set takes it as its new members.
  virtual void SetCurrentValue(const YWValue& value);
  // The same for a number or a text. A number keeps the kind of the value
  // the object holds: an integer value takes it rounded (when it fits),
  // any other value takes it as a real. Null reads as the empty text.
  void SetCurrentValue(double value);
  void SetCurrentValue(const char* text);

  // Whether the solver solves for the object: true for variables, false for
  // parameters and sets. Constant for the object's life.
  virtual bool IsSolverVariable() const;
  // Whether a value the host writes back into the object goes through its
  // Assign (true) or its SetCurrentValue (false). The stand-in keeps no
  // marks of how a value came about and answers false: write-backs set the
  // object's own value.
  virtual bool IsDefaultAssignment() const;

 protected:
  // Makes `fresh` the object's own attributes (the object takes it over)
  // and records the initialisation.
  void InstallAttributes(zebexp::SystemAttributes* fresh, const char* kind);
  void NoteInitialisation(const char* kind);
  int m_initialisations = 0;

 private:
  zebexp::SystemAttributes* m_attributes = nullptr;
};

class ZEBEXP_API QZ_Variable : public QZ_VarParam {
 public:
  QZ_Variable();
  ~QZ_Variable() override;
  void InitializeSystemAttributes();

  // Every object the solver solves for is one of these (IsSolverVariable).
  bool IsSolverVariable() const override;  // true
  // The variable's own bounds as reals (CurrentUpper, CurrentLower).
  virtual double QZ_UPPERValue() const;
  virtual double QZ_LOWERValue() const;

  // The host's answers for a real variable.
  QZ_Value* QZ_DefaultVALUE() const override;
  virtual QZ_Value* QZ_DefaultLOWER() const;
  virtual QZ_Value* QZ_DefaultUPPER() const;
  virtual QZ_Value* QZ_DefaultPHYSICALQUANTITY() const;
  virtual QZ_Value* QZ_DefaultBASEUOMNAME() const;
  virtual QZ_Value* QZ_DefaultSCALE() const;
};

class ZEBEXP_API QZ_REALVARIABLE : public QZ_Variable {
 public:
  explicit QZ_REALVARIABLE(bool init = true);
  ~QZ_REALVARIABLE() override;
  static const char* QZ_ContainerId();
};

class ZEBEXP_API QZ_REALPARAMETER : public QZ_VarParam {
 public:
  explicit QZ_REALPARAMETER(bool init = true);
  ~QZ_REALPARAMETER() override;
  void InitializeSystemAttributes();
  static const char* QZ_ContainerId();

  QZ_Value* QZ_DefaultVALUE() const override;
  virtual QZ_Value* QZ_DefaultLOWER() const;
  virtual QZ_Value* QZ_DefaultUPPER() const;
  virtual QZ_Value* QZ_DefaultPHYSICALQUANTITY() const;
  virtual QZ_Value* QZ_DefaultBASEUOMNAME() const;
};

class ZEBEXP_API QZ_INTEGERPARAMETER : public QZ_VarParam {
 public:
  explicit QZ_INTEGERPARAMETER(bool init = true);
  ~QZ_INTEGERPARAMETER() override;
  void InitializeSystemAttributes();
  static const char* QZ_ContainerId();

  QZ_Value* QZ_DefaultVALUE() const override;
  virtual QZ_Value* QZ_DefaultLOWER() const;
  virtual QZ_Value* QZ_DefaultUPPER() const;
};

class ZEBEXP_API QZ_STRINGPARAMETER : public QZ_VarParam {
 public:
  explicit QZ_STRINGPARAMETER(bool init = true);
  ~QZ_STRINGPARAMETER() override;
  void InitializeSystemAttributes();
  static const char* QZ_ContainerId();

  QZ_Value* QZ_DefaultVALUE() const override;
  // The valid values: a set of texts.
  virtual QZ_Value* QZ_DefaultVALID() const;
};

class ZEBEXP_API QZ_LOGICALPARAMETER : public QZ_VarParam {
 public:
  explicit QZ_LOGICALPARAMETER(bool init = true);
  ~QZ_LOGICALPARAMETER() override;
  void InitializeSystemAttributes();
  static const char* QZ_ContainerId();
};

// An index set: distinct members in their order, texts (compared without
// regard to case) or integers. Arrays bound to a set (QZ_Matrix, through
// their SetDim) follow every change of its members at once: they gain an
// element for each new member and lose the elements of members that left.
class ZEBEXP_API QZ_Set : public QZ_VarParam {
 public:
  QZ_Set();  // a set of texts
  ~QZ_Set() override;
  // Takes the other set's attributes and members (this set's arrays follow);
  // the arrays bound to each set stay with it.
  QZ_Set& operator=(const QZ_Set& other);

  bool HoldsTexts() const;
  const QZ_SetValue& Members() const;
  operator const QZ_SetValue&() const { return Members(); }
  const YWValue& CurrentValue() const override;  // the members

  // Replaces the members with those of `value`, duplicates dropped, and lets
  // the bound arrays follow. 0: done. kRefused: `value` is not a set of this
  // set's kind (an empty set of any kind will do); nothing changed.
  // kElementsMissing: done, but a bound array could not create the element
  // of some member (QZ_Matrix::MissingElements tells which array).
  long SetMembers(const YWValue& value);
  // An assignment of a set value: SetMembers, with the same results.
  long Assign(QZ_Value* value) override;
  void SetCurrentValue(const YWValue& value) override;  // SetMembers

  // Arrays bound to this set now.
  int BoundArrays() const;

  static constexpr long kRefused = -1;
  static constexpr long kElementsMissing = -2;

 protected:
  explicit QZ_Set(bool texts);

 private:
  friend class QZ_Matrix;
  void Attach(QZ_Matrix* array);
  void Detach(QZ_Matrix* array);
  zebexp::SetState* m_set;
};

class ZEBEXP_API QZ_STRINGSET : public QZ_Set {
 public:
  explicit QZ_STRINGSET(bool init = true);
  ~QZ_STRINGSET() override;
  QZ_STRINGSET& operator=(const QZ_STRINGSET& other) {
    QZ_Set::operator=(other);
    return *this;
  }
  void InitializeSystemAttributes();
  static const char* QZ_ContainerId();
};

class ZEBEXP_API QZ_INTEGERSET : public QZ_Set {
 public:
  QZ_INTEGERSET();
  ~QZ_INTEGERSET() override;
  QZ_INTEGERSET& operator=(const QZ_INTEGERSET& other) {
    QZ_Set::operator=(other);
    return *this;
  }
  static const char* QZ_ContainerId();
};

// A component list: the components a model works on, by name. The routine
// libraries know it under a list id of the host's, which travels to a
// routine in the procedure's host integer (zebexp/procedures.h); a routine
// call on the list's components is bracketed by BeginPropertiesCall and
// EndPropertiesCall.
class ZEBEXP_API QZ_COMPONENTLISTNAME : public QZ_VarParam {
 public:
  explicit QZ_COMPONENTLISTNAME(bool init = true);
  // Gives the list id back; the routine libraries' list of that id is
  // emptied.
  ~QZ_COMPONENTLISTNAME() override;
  QZ_COMPONENTLISTNAME(const QZ_COMPONENTLISTNAME&) = delete;
  QZ_COMPONENTLISTNAME& operator=(const QZ_COMPONENTLISTNAME&) = delete;
  void InitializeSystemAttributes();
  static const char* QZ_ContainerId();

  // Replaces the components (null names count as empty); the routine
  // libraries learn them the next time a routine call asks for the id.
  void SetComponents(const char* const* names, int count);
  int ComponentCount() const;
  const char* Component(int index) const;  // "" outside the list

  // The id the routine libraries know the list by, defining it with them
  // first when the components changed since; 0 (no list) when the list is
  // empty, longer than the libraries take, or no id is free.
  int RoutineListId();

  // The bracket of a routine call on the list. The stand-in counts them.
  void BeginPropertiesCall();
  void EndPropertiesCall();
  int PropertiesCallDepth() const;          // open brackets now
  unsigned long PropertiesCallCount() const;  // brackets opened so far

 private:
  zebexp::ComponentListState* m_list;
};

// The host's update controller: told of every value that a procedure call
// wrote back into a variable.
class ZEBEXP_API QZ_IncrementalUpdate {
 public:
  QZ_IncrementalUpdate();
  virtual ~QZ_IncrementalUpdate();
  QZ_IncrementalUpdate(const QZ_IncrementalUpdate&) = delete;
  QZ_IncrementalUpdate& operator=(const QZ_IncrementalUpdate&) = delete;

  // `v` got a new value; `how` is 0 for a write-back of a routine's input.
  // The stand-in counts the notices and records them in the call log; the
  // result is 0.
  virtual long NotifyChanged(QZ_VarParamProp* v, int how);
  // Whether `v` takes part in the current update; the stand-in answers true.
  virtual bool IsActiveVariable(QZ_VarParamProp* v);

  unsigned long Notices() const { return m_notices; }

 private:
  unsigned long m_notices = 0;
};

namespace zebexp {
// The update controller procedure calls report to (QZ_ProcedureType::
// UpdateController); null (the default) for none. Not owned.
void SetUpdateController(QZ_IncrementalUpdate* controller);
QZ_IncrementalUpdate* CurrentUpdateController();
}  // namespace zebexp
