// The host's variables, parameters and sets. Each takes an initialisation
// flag: with true the constructor initialises the system attributes; a type
// built on one passes false and initialises once it is complete.
//
// Initialising the system attributes reads the object's defaults through its
// virtual default operations (so a value type's own answers count) and keeps
// a copy of each as the object's own attributes. The default objects stay
// untouched: the host only ever reads them.
//
// The value state. The value, the bounds, the valid set, a variable's
// specification and record flag, and the host's connection flags of a
// variable each hold up to three layers: the default, the last library
// assignment and the user's value. (Storage: objects whose defaults are
// equal share one copy of them; objects whose defaults and layers are alike
// share one block of attributes, which no change writes: a change makes or
// finds the block of the new state; the other layers are kept only once
// given, and a variable keeps the user's value of its value in itself.) The user's value
// beats every library assignment, made before or after it. Library
// assignments come through Assign with an assignment value (QZ_Value's
// four-argument forms), reaching an attribute through its property (SPEC,
// LOWER, UPPER, VALID, RECORD; VALUE is the value itself); the user sets
// values through SetCurrentValue. Readers see the layer that wins: the
// Current* readers, and the v and fv readers the library uses (v in set-up
// and assignments, fv in the pattern; they read the same).
//
// Competing library assignments. The host keeps every library assignment
// that stands on an attribute, one per source: the object whose run made it
// (zebexp::RunAssignments; none outside such a run), the first argument a
// its value carries and its number k. The library's layer is the one with
// the highest a, and at equal a the latest. A run of an object ends by
// withdrawing what its previous run made and this one did not (same target,
// same a and k): the attribute falls back to the next assignment that
// stands, else to its default. Assignments made outside a run are never
// withdrawn. A set's members and a component list's name follow the same
// rules (the user's members and name stand).
#pragma once

#include <cstdint>

#include "zebexp/api.h"
#include "zebexp/types.h"
#include "zebexp/values.h"

class QZ_Matrix;

class QZ_VarParam;
class QZ_Variable;
class QZ_STRINGSET;

namespace zebexp {
struct SystemAttributes;    // an object's own attributes; lives in the host
struct SetState;            // a set's members
struct ComponentListState;  // a component list's names and routine list id
struct OptionTable;         // a component list's options
struct AssignmentSources;   // the library assignments that stand

class PassWatch;  // what a pass of the assignment step changes

// An object's number in a record the host keeps of it (the assignments
// that stand on it, what a pass of the assignment step assigned): kNone
// while it has none. A copy of an object is in no record yet, so copying
// leaves the number where it was.
struct RecordNumber {
  static constexpr std::uint32_t kNone = UINT32_MAX;
  std::uint32_t id = kNone;
  RecordNumber() = default;
  RecordNumber(const RecordNumber&) {}
  RecordNumber& operator=(const RecordNumber&) { return *this; }
};

// The attributes that hold layers (see the head of this file).
enum class Attribute : int {
  kValue,
  kLower,
  kUpper,
  kValid,
  kSpec,
  kRecord,
  kIsConnected,
  kIsMatched,
  kIsConnectedAsOutput,
};

// Fault injection: the nth system-attribute initialisation from now (1 = the
// next) throws HostFault (zebexp/testing.h) before it changes anything; 0
// disarms.
void FailInitialisationAt(std::uint64_t n);
}  // namespace zebexp

// One attribute of a variable or parameter, reached as an object: the
// target of a library assignment to the attribute (Assign) and its reader.
class ZEBEXP_API QZ_AttributeProp : public QZ_VarParamProp {
 public:
  QZ_AttributeProp(QZ_VarParam& holder, zebexp::Attribute which);
  ~QZ_AttributeProp() override;

  QZ_VarParam& Holder() const { return *m_holder; }
  zebexp::Attribute Which() const { return m_which; }
  // "VALUE", "LOWER", "UPPER", "VALID", "SPEC", "RECORD", "ISCONNECTED",
  // "ISMATCHED", "ISCONNECTEDASOUTPUT".
  const char* AttributeName() const;

  // The layer that wins.
  const YWValue& Current() const;
  // The user's value (the host's own setting, such as a connection flag).
  void SetCurrentValue(const YWValue& value);
  bool HasUserValue() const;
  // A library assignment (an assignment value) or, for any other value, the
  // host's own setting. 0; -1 for a null value.
  long Assign(QZ_Value* value) override;

 private:
  friend class QZ_VarParam;
  // Whether the user's layer of `which` is set.
  static bool HeldByUser(const QZ_VarParam& holder, zebexp::Attribute which);
  zebexp::Attribute m_which;  // first: beside the base's last member
  QZ_VarParam* m_holder;
  // The holder's next property; the last holds the holder's attributes
  // instead, with bit 0 set (QZ_VarParam::m_attributes).
  std::uintptr_t m_next = 0;
};

class ZEBEXP_API QZ_SpecVarParamProp : public QZ_AttributeProp {
 public:
  using QZ_AttributeProp::QZ_AttributeProp;
  QZ_SpecType v() const { return Current().Spec(); }
  QZ_SpecType fv() const { return v(); }
};

class ZEBEXP_API QZ_LogicalVarParamProp : public QZ_AttributeProp {
 public:
  using QZ_AttributeProp::QZ_AttributeProp;
  bool v() const { return Current().Logical(); }
  bool fv() const { return v(); }
};

class ZEBEXP_API QZ_RealVarParamProp : public QZ_AttributeProp {
 public:
  using QZ_AttributeProp::QZ_AttributeProp;
  double v() const { return Current().Real(); }
  double fv() const { return v(); }
};

class ZEBEXP_API QZ_SetVarParamProp : public QZ_AttributeProp {
 public:
  using QZ_AttributeProp::QZ_AttributeProp;
  const YWValue& v() const { return Current(); }
  const YWValue& fv() const { return v(); }
};

class ZEBEXP_API QZ_VarParam : public QZ_Type {
 public:
  QZ_VarParam();
  ~QZ_VarParam() override;
  // Takes the other object's attributes (value, bounds, ... with their
  // layers); identity, registration and the count of initialisations stay.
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
  // Sets the object's value as the user does in the host: it beats every
  // library assignment; its defaults are not affected. A set takes it as
  // its new members.
  virtual void SetCurrentValue(const YWValue& value);
  // The same for a number or a text. A number keeps the kind of the value
  // the object holds: an integer value takes it rounded (when it fits),
  // any other value takes it as a real. Null reads as the empty text.
  void SetCurrentValue(double value);
  void SetCurrentValue(const char* text);
  bool HasUserValue() const;

  // A library assignment of the value (an assignment value); any other value
  // is the host's own setting, as SetCurrentValue. 0; -1 for a null value.
  long Assign(QZ_Value* value) override;

  // The value as an assignment target: an assignment through it is one to
  // the object itself.
  QZ_AttributeProp& VALUE();
  // The bound attributes of a real variable, real parameter or integer
  // parameter, as assignment targets and readers.
  QZ_RealVarParamProp& LOWER();
  QZ_RealVarParamProp& UPPER();

  // The attribute object of `which` (the value's own is this object's
  // layers, reached through a property all the same), made on first use.
  QZ_AttributeProp& AttributeProperty(zebexp::Attribute which);
  const YWValue& CurrentAttribute(zebexp::Attribute which) const;
  // The user's value of an attribute, as its property's SetCurrentValue,
  // without making the property.
  void SetCurrentAttribute(zebexp::Attribute which, const YWValue& value);

  // Whether the solver solves for the object: true for variables, false for
  // parameters and sets. Constant for the object's life.
  virtual bool IsSolverVariable() const;
  // Whether a value the host writes back into the object goes through its
  // Assign (true) or its SetCurrentValue (false). The stand-in keeps no
  // marks of how a value came about and answers false: write-backs set the
  // object's own value.
  virtual bool IsDefaultAssignment() const;

 protected:
  // Makes `fresh` the object's own attributes (the object takes it over,
  // and the user's value goes) and records the initialisation.
  void InstallAttributes(zebexp::SystemAttributes* fresh, const char* kind);
  void NoteInitialisation(const char* kind);
  // How often the object's attributes were initialised (saturating). The
  // counter and the flags below share one word, which the object's base
  // leaves free beside its slot.
  unsigned m_initialisations : 23;
  // A variable's own user value is set (QZ_Variable::m_userValue).
  unsigned m_userValueHeld : 1;
  // Any other object's user value when it is a logical (a connection
  // flag): 0 none, 2 false, 3 true.
  unsigned m_userLogical : 2;
  // The user's value of ISCONNECTED (bits 0-1), ISMATCHED (bits 2-3) and
  // ISCONNECTEDASOUTPUT (bits 4-5) when it is a logical, as m_userLogical:
  // the host sets them on every variable it connects, which then needs no
  // attributes of its own.
  unsigned m_userFlags : 6;

  // The object's attributes: null until the object is initialised or given
  // a layer. A shared block (see the head of this file) is never written:
  // a change goes through ChangeAttributes.
  zebexp::SystemAttributes* Block() const;
  // Takes `block` (held for this object) as the object's attributes and
  // lets the one before go.
  void ReplaceBlock(zebexp::SystemAttributes* block);
  // The attribute property of `which`, made on first use.
  template <class Prop>
  Prop& PropertyOf(zebexp::Attribute which);
  // Where the user's value of the value is kept: with the other layers,
  // unless a kind keeps it in itself. Null: none; setting null removes it.
  virtual const YWValue* UserValue() const;
  virtual void SetUserValue(const YWValue* value);

 private:
  friend class QZ_AttributeProp;
  friend struct zebexp::AssignmentSources;
  // The library's layer of `which` after the assignments that stand on it
  // changed: `winner`, or none (null). The pass's watch sees the change.
  void TakeLibraryLayer(zebexp::Attribute which, const YWValue* winner);
  // A value given to one attribute: a library assignment to the library's
  // layer, any other value to the user's; logged under its path.
  long ApplyValue(zebexp::Attribute which, const QZ_VarParamProp* target, QZ_Value* value);
  // Applies `change` to the object's attributes; nothing changes when it
  // throws.
  template <class Change>
  void ChangeAttributes(const Change& change);
  // The object's attributes (null: none, as above); or, once the object
  // made an attribute property, the first property with bit 0 set: the
  // properties are chained from it, and the last holds the attributes.
  std::uintptr_t m_attributes = 0;
  // Where the assignments that stand on the object are kept, and its
  // latest target in the assignment step's watch (which checks that the
  // target is the object's): found without a search when the object is
  // assigned and when it goes.
  friend class zebexp::PassWatch;
  mutable zebexp::RecordNumber m_ledger;
  zebexp::RecordNumber m_watched;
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
  // Free.
  virtual QZ_Value* QZ_DefaultSPEC() const;

  // The current value as a real.
  double v() const;
  double fv() const { return v(); }

  // The SPEC attribute (1 free, 2 initial, 4 fixed, 8 rate-initial; free
  // until assigned), the record flag, and the flags the host sets when it
  // connects the variable (ISCONNECTED) and matches it with the variable of
  // a connected port (ISMATCHED); both false until the host sets them.
  QZ_SpecVarParamProp& SPEC();
  QZ_LogicalVarParamProp& RECORD();
  QZ_LogicalVarParamProp& ISCONNECTED();
  QZ_LogicalVarParamProp& ISMATCHED();
  // True on the source of a signal connection (Problem::ConnectSignal):
  // the variable whose value the connected variable takes; false until
  // the host sets it.
  QZ_LogicalVarParamProp& ISCONNECTEDASOUTPUT();
  QZ_SpecType CurrentSpec() const;
  // The host's current simulation time (zebexp::SimulationTime).
  static double Time();

  // The variable's time derivative: a variable of its own (value 0.0 until
  // set), made on first use and owned by this variable; the same object at
  // every call.
  QZ_Variable& DERIVATIVE();
  // The variable whose derivative this is; null for any other variable.
  virtual QZ_Variable* DerivativeOf() const;

 protected:
  const YWValue* UserValue() const override;
  void SetUserValue(const YWValue* value) override;

 private:
  // The user's value (when m_userValueHeld), which the solver reads and
  // writes: kept in the variable, beside its neighbours, rather than with
  // its other layers.
  YWValue m_userValue;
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

  double v() const;
  double fv() const { return v(); }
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

  // The current value as an integer (a whole real converts).
  int v() const;
  int fv() const { return v(); }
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

  // The current text ("" when it holds none).
  const char* v() const;
  const char* fv() const { return v(); }
  operator const char*() const { return v(); }
  // The valid set as an assignment target and reader.
  QZ_SetVarParamProp& VALID();
};

class ZEBEXP_API QZ_LOGICALPARAMETER : public QZ_VarParam {
 public:
  explicit QZ_LOGICALPARAMETER(bool init = true);
  ~QZ_LOGICALPARAMETER() override;
  void InitializeSystemAttributes();
  static const char* QZ_ContainerId();

  // The current value; false while it holds none.
  bool v() const;
  bool fv() const { return v(); }
};

// A logical parameter that is false until set: the connection flag of a
// port (IsConnected).
class ZEBEXP_API QZ_FalseLOGICALPARAMETER : public QZ_LOGICALPARAMETER {
 public:
  explicit QZ_FalseLOGICALPARAMETER(bool init = true);
  ~QZ_FalseLOGICALPARAMETER() override;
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
  // An assignment of a set value: SetMembers, with the same results. A
  // library assignment (an assignment value) leaves members the user set
  // (SetCurrentValue) as they are and gives 0.
  long Assign(QZ_Value* value) override;
  void SetCurrentValue(const YWValue& value) override;  // SetMembers, as the user's
  // The members.
  const QZ_SetValue& v() const { return Members(); }
  const QZ_SetValue& fv() const { return Members(); }

  // Arrays bound to this set now.
  int BoundArrays() const;

  static constexpr long kRefused = -1;
  static constexpr long kElementsMissing = -2;

 protected:
  explicit QZ_Set(bool texts);

 private:
  friend class QZ_Matrix;
  friend class QZ_VarParam;
  // The members after the library assignments that stand changed: the
  // winner's, or none; the user's members stand.
  void TakeLibraryMembers(const YWValue* winner);
  void Attach(QZ_Matrix* array);
  void Detach(QZ_Matrix* array);
  // A bound array came to lack elements of some members (true) or no
  // longer does (false).
  void ArrayMissing(bool missing);
  zebexp::SetState& Own();  // the set's own state, made when first changed
  zebexp::SetState* m_set;
  // The arrays bound to this set, in the order they bound: none, one, or a
  // list of the host's (zebexp::PointerWord). A set without members needs
  // no state for them.
  std::uintptr_t m_arrays = 0;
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

// One named option of a component list: a set value.
class ZEBEXP_API QZ_ComponentListOption {
 public:
  QZ_ComponentListOption();
  const QZ_SetValue& v() const { return m_value; }
  const QZ_SetValue& fv() const { return m_value; }
  // The host side: a set value, or a text taken as a set of that one text;
  // any other value gives an empty set.
  void Set(const YWValue& value);

 private:
  QZ_SetValue m_value;
};

// A component list's options, found by name without regard to case.
class ZEBEXP_API QZ_ComponentListOptionArray {
 public:
  QZ_ComponentListOptionArray();
  QZ_ComponentListOptionArray(const QZ_ComponentListOptionArray& other);
  QZ_ComponentListOptionArray& operator=(const QZ_ComponentListOptionArray& other);
  ~QZ_ComponentListOptionArray();

  // The option of that name; an unknown name (or null) gives an option
  // whose value is an empty set.
  const QZ_ComponentListOption& operator()(const char* name) const;
  // The host side: sets the option of that name (see
  // QZ_ComponentListOption::Set); removes every option.
  void SetOption(const char* name, const YWValue& value);
  void Clear();
  int Count() const;
  // The host side: the option of that name, or null; unlike operator(), an
  // unknown name is no event of the log.
  const QZ_ComponentListOption* Find(const char* name) const;

 private:
  zebexp::OptionTable* m_table;
};

// A component list: the components a model works on, by name, with named
// options. The routine libraries know it under a list id of the host's,
// which travels to a routine in the procedure's host integer
// (zebexp/procedures.h); a routine call on the list's components is
// bracketed by BeginPropertiesCall and EndPropertiesCall.
class ZEBEXP_API QZ_COMPONENTLISTNAME : public QZ_VarParam {
 public:
  explicit QZ_COMPONENTLISTNAME(bool init = true);
  // Gives the list id back; the routine libraries' list of that id is
  // emptied.
  ~QZ_COMPONENTLISTNAME() override;
  QZ_COMPONENTLISTNAME(const QZ_COMPONENTLISTNAME&) = delete;
  // Takes the other list's components and options; the list id stays.
  QZ_COMPONENTLISTNAME& operator=(const QZ_COMPONENTLISTNAME& other);
  void InitializeSystemAttributes();
  static const char* QZ_ContainerId();

  // Replaces the components (null names count as empty); the routine
  // libraries learn them the next time a routine call asks for the id, and
  // arrays bound to the list's set follow at once.
  void SetComponents(const char* const* names, int count);
  int ComponentCount() const;
  const char* Component(int index) const;  // "" outside the list

  // The components as a set of texts in list order: the set that component
  // arrays bind to, and its set value.
  QZ_STRINGSET& Components();
  operator QZ_STRINGSET&() { return Components(); }
  const QZ_SetValue& v() const;
  const QZ_SetValue& fv() const { return v(); }

  // The named options.
  QZ_ComponentListOptionArray& OptionArray();
  const QZ_ComponentListOptionArray& OptionArray() const;

  // The list's name. A text given to the list, as a library assignment or
  // as the user's value (the user's wins, as for every value), names one of
  // the host's named lists (zebexp::DefineComponentList): the list takes its
  // components and options at that moment, and a name the host has no list
  // of leaves it empty. "" while the list has been given no name.
  const char* ListName() const;
  long Assign(QZ_Value* value) override;
  void SetCurrentValue(const YWValue& value) override;
  using QZ_VarParam::SetCurrentValue;

  // The id the routine libraries know the list by, defining it with them
  // first when the components changed since; 0 (no list) when the list is
  // empty, longer than the libraries take, or no id is free. The libraries
  // learn the list's polymer segments (the texts of its "Segments" option,
  // in order) beside its components, here too, whenever they changed.
  int RoutineListId();

  // The bracket of a routine call on the list. The stand-in counts them.
  void BeginPropertiesCall();
  void EndPropertiesCall();
  int PropertiesCallDepth() const;            // open brackets now
  unsigned long PropertiesCallCount() const;  // brackets opened so far

 private:
  friend class QZ_VarParam;
  void TakeNamedList();
  // The list's state, made when first changed or handed out: a list never
  // given components, options or a routine call holds none.
  zebexp::ComponentListState& List();
  zebexp::ComponentListState* m_list = nullptr;
};

namespace zebexp {
// The host's named component lists ("NC1", "CI1", ...), which a component
// list takes by name (QZ_COMPONENTLISTNAME::ListName); names compare
// without regard to case. Defining a name again replaces its components
// (its options stay); lists that took the name before keep what they took
// until they are given the name again.
ZEBEXP_API void DefineComponentList(const char* name, const char* const* components, int count);
ZEBEXP_API bool HasComponentList(const char* name);
// The named list's options, for the host side to set; null when there is no
// list of that name.
ZEBEXP_API QZ_ComponentListOptionArray* ComponentListOptions(const char* name);
// Forgets every named list.
ZEBEXP_API void RemoveComponentLists();
}  // namespace zebexp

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
