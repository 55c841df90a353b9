#include "zebexp/vars.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "registry.h"
#include "zebexp/arrays.h"
#include "zebexp/log.h"
#include "zebexp/routines.h"
#include "zebexp/testing.h"

namespace zebexp {

// An object's own attributes. The host keeps copies here; the default
// objects it read them from are never written.
struct SystemAttributes {
  YWValue value;
  YWValue lower;
  YWValue upper;
  YWValue quantity;
  YWValue unit;
  YWValue scale;
  YWValue valid;
  YWValue description;
  int row = 0;
  int column = 0;
};

// A set's members, and the arrays bound to it in the order they bound.
struct SetState {
  explicit SetState(bool holdsTexts)
      : texts(holdsTexts), members(holdsTexts ? YWValue::kTextSet : YWValue::kIntSet) {}
  bool texts;
  QZ_SetValue members;
  std::vector<QZ_Matrix*> arrays;
};

namespace {
std::uint64_t g_initialisations = 0;
std::uint64_t g_failInitialisationAt = 0;
}  // namespace

void FailInitialisationAt(std::uint64_t n) {
  g_failInitialisationAt = n == 0 ? 0 : g_initialisations + n;
}

}  // namespace zebexp

namespace {

using zebexp::SystemAttributes;

const YWValue& Empty() {
  static const YWValue empty;
  return empty;
}

// A copy of a default. A null default (a type without one) leaves the
// attribute empty.
void Read(YWValue& attribute, const QZ_Value* source) {
  if (source != nullptr) attribute = *source;
}

using Attributes = std::unique_ptr<SystemAttributes>;

// The start of every initialisation: the value and what every kind has
// (row, column, description), read through the object's virtual default
// operations, so the most derived type answers. Everything goes into a
// fresh set, so a failure leaves the object's own attributes as they were.
Attributes BeginInitialisation(const QZ_VarParam& object) {
  const std::uint64_t n = ++zebexp::g_initialisations;
  if (n == zebexp::g_failInitialisationAt) {
    zebexp::g_failInitialisationAt = 0;
    throw zebexp::HostFault("host: initialisation refused (test fault)");
  }
  auto fresh = std::make_unique<SystemAttributes>();
  Read(fresh->value, object.QZ_DefaultVALUE());
  fresh->row = object.QZ_PQRow();
  fresh->column = object.QZ_PQCol();
  fresh->description = YWValue(object.QZ_DefaultDESCRIPTION());
  return fresh;
}

// The widest bounds the host gives a real: room for defaults such as 1e+35.
constexpr double kHostLowest = -1e+37;
constexpr double kHostHighest = 1e+37;

}  // namespace

// --- QZ_VarParam ---------------------------------------------------------------

QZ_VarParam::QZ_VarParam() = default;
QZ_VarParam::~QZ_VarParam() { delete m_attributes; }

QZ_VarParam& QZ_VarParam::operator=(const QZ_VarParam& other) {
  if (this == &other) return *this;
  QZ_Type::operator=(other);
  std::unique_ptr<SystemAttributes> copy;
  if (other.m_attributes != nullptr) copy.reset(new SystemAttributes(*other.m_attributes));
  delete m_attributes;
  m_attributes = copy.release();
  return *this;
}

void QZ_VarParam::NoteInitialisation(const char* kind) {
  ++m_initialisations;
  zebexp::CallLog::Get().Record("InitializeSystemAttributes", this, nullptr, kind);
}

void QZ_VarParam::InstallAttributes(SystemAttributes* fresh, const char* kind) {
  delete m_attributes;
  m_attributes = fresh;
  NoteInitialisation(kind);
}

QZ_Value* QZ_VarParam::QZ_DefaultVALUE() const {
  static QZ_Value Default;  // no value
  return &Default;
}
int QZ_VarParam::QZ_PQRow() const { return 0; }
int QZ_VarParam::QZ_PQCol() const { return 0; }

const YWValue& QZ_VarParam::CurrentValue() const {
  return m_attributes ? m_attributes->value : Empty();
}
const YWValue& QZ_VarParam::CurrentLower() const {
  return m_attributes ? m_attributes->lower : Empty();
}
const YWValue& QZ_VarParam::CurrentUpper() const {
  return m_attributes ? m_attributes->upper : Empty();
}
const YWValue& QZ_VarParam::CurrentQuantity() const {
  return m_attributes ? m_attributes->quantity : Empty();
}
const YWValue& QZ_VarParam::CurrentUnit() const {
  return m_attributes ? m_attributes->unit : Empty();
}
const YWValue& QZ_VarParam::CurrentScale() const {
  return m_attributes ? m_attributes->scale : Empty();
}
const YWValue& QZ_VarParam::CurrentValidSet() const {
  return m_attributes ? m_attributes->valid : Empty();
}
int QZ_VarParam::CurrentRow() const { return m_attributes ? m_attributes->row : 0; }
int QZ_VarParam::CurrentColumn() const { return m_attributes ? m_attributes->column : 0; }
const char* QZ_VarParam::CurrentDescription() const {
  return m_attributes ? m_attributes->description.String() : "";
}

void QZ_VarParam::SetCurrentValue(const YWValue& value) {
  if (m_attributes == nullptr) m_attributes = new SystemAttributes;
  m_attributes->value = value;
}

void QZ_VarParam::SetCurrentValue(double value) {
  if (CurrentValue().ValueType() == YWValue::kInteger && std::isfinite(value) &&
      std::fabs(value) <= static_cast<double>(INT_MAX)) {
    SetCurrentValue(YWValue(static_cast<int>(std::lround(value))));
  } else {
    SetCurrentValue(YWValue(value));
  }
}

void QZ_VarParam::SetCurrentValue(const char* text) { SetCurrentValue(YWValue(text)); }

bool QZ_VarParam::IsSolverVariable() const { return false; }
bool QZ_VarParam::IsDefaultAssignment() const { return false; }

// --- real variables --------------------------------------------------------------

QZ_Variable::QZ_Variable() = default;
QZ_Variable::~QZ_Variable() = default;
bool QZ_Variable::IsSolverVariable() const { return true; }
double QZ_Variable::QZ_UPPERValue() const { return CurrentUpper().Real(); }
double QZ_Variable::QZ_LOWERValue() const { return CurrentLower().Real(); }
void QZ_Variable::InitializeSystemAttributes() {
  Attributes fresh = BeginInitialisation(*this);
  Read(fresh->lower, QZ_DefaultLOWER());
  Read(fresh->upper, QZ_DefaultUPPER());
  Read(fresh->quantity, QZ_DefaultPHYSICALQUANTITY());
  Read(fresh->unit, QZ_DefaultBASEUOMNAME());
  Read(fresh->scale, QZ_DefaultSCALE());
  InstallAttributes(fresh.release(), "Variable");
}

QZ_Value* QZ_Variable::QZ_DefaultVALUE() const {
  static QZ_Value Default(1.0, 0u);
  return &Default;
}
QZ_Value* QZ_Variable::QZ_DefaultLOWER() const {
  static QZ_Value Default(kHostLowest, 0u);
  return &Default;
}
QZ_Value* QZ_Variable::QZ_DefaultUPPER() const {
  static QZ_Value Default(kHostHighest, 0u);
  return &Default;
}
QZ_Value* QZ_Variable::QZ_DefaultPHYSICALQUANTITY() const {
  static QZ_Value Default("", 0u);  // no physical quantity
  return &Default;
}
QZ_Value* QZ_Variable::QZ_DefaultBASEUOMNAME() const {
  static QZ_Value Default("", 0u);
  return &Default;
}
QZ_Value* QZ_Variable::QZ_DefaultSCALE() const {
  static QZ_Value Default(1.0, 0u);
  return &Default;
}

QZ_REALVARIABLE::QZ_REALVARIABLE(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_REALVARIABLE::~QZ_REALVARIABLE() = default;
const char* QZ_REALVARIABLE::QZ_ContainerId() { return "Variable REALVARIABLE"; }

// --- parameters ------------------------------------------------------------------

QZ_REALPARAMETER::QZ_REALPARAMETER(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_REALPARAMETER::~QZ_REALPARAMETER() = default;
void QZ_REALPARAMETER::InitializeSystemAttributes() {
  Attributes fresh = BeginInitialisation(*this);
  Read(fresh->lower, QZ_DefaultLOWER());
  Read(fresh->upper, QZ_DefaultUPPER());
  Read(fresh->quantity, QZ_DefaultPHYSICALQUANTITY());
  Read(fresh->unit, QZ_DefaultBASEUOMNAME());
  InstallAttributes(fresh.release(), "REALPARAMETER");
}
const char* QZ_REALPARAMETER::QZ_ContainerId() { return "Parameter REALPARAMETER"; }

QZ_Value* QZ_REALPARAMETER::QZ_DefaultVALUE() const {
  static QZ_Value Default(0.0, 0u);
  return &Default;
}
QZ_Value* QZ_REALPARAMETER::QZ_DefaultLOWER() const {
  static QZ_Value Default(kHostLowest, 0u);
  return &Default;
}
QZ_Value* QZ_REALPARAMETER::QZ_DefaultUPPER() const {
  static QZ_Value Default(kHostHighest, 0u);
  return &Default;
}
QZ_Value* QZ_REALPARAMETER::QZ_DefaultPHYSICALQUANTITY() const {
  static QZ_Value Default("", 0u);
  return &Default;
}
QZ_Value* QZ_REALPARAMETER::QZ_DefaultBASEUOMNAME() const {
  static QZ_Value Default("", 0u);
  return &Default;
}

QZ_INTEGERPARAMETER::QZ_INTEGERPARAMETER(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_INTEGERPARAMETER::~QZ_INTEGERPARAMETER() = default;
void QZ_INTEGERPARAMETER::InitializeSystemAttributes() {
  Attributes fresh = BeginInitialisation(*this);
  Read(fresh->lower, QZ_DefaultLOWER());
  Read(fresh->upper, QZ_DefaultUPPER());
  InstallAttributes(fresh.release(), "INTEGERPARAMETER");
}
const char* QZ_INTEGERPARAMETER::QZ_ContainerId() { return "Parameter INTEGERPARAMETER"; }

QZ_Value* QZ_INTEGERPARAMETER::QZ_DefaultVALUE() const {
  static QZ_Value Default(0, 0u);
  return &Default;
}
QZ_Value* QZ_INTEGERPARAMETER::QZ_DefaultLOWER() const {
  static QZ_Value Default(INT_MIN, 0u);
  return &Default;
}
QZ_Value* QZ_INTEGERPARAMETER::QZ_DefaultUPPER() const {
  static QZ_Value Default(INT_MAX, 0u);
  return &Default;
}

QZ_STRINGPARAMETER::QZ_STRINGPARAMETER(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_STRINGPARAMETER::~QZ_STRINGPARAMETER() = default;
void QZ_STRINGPARAMETER::InitializeSystemAttributes() {
  Attributes fresh = BeginInitialisation(*this);
  Read(fresh->valid, QZ_DefaultVALID());
  InstallAttributes(fresh.release(), "STRINGPARAMETER");
}
const char* QZ_STRINGPARAMETER::QZ_ContainerId() { return "Parameter STRINGPARAMETER"; }

QZ_Value* QZ_STRINGPARAMETER::QZ_DefaultVALUE() const {
  static QZ_Value Default("", 0u);  // no text chosen
  return &Default;
}
QZ_Value* QZ_STRINGPARAMETER::QZ_DefaultVALID() const {
  static QZ_StrSetValue Value(static_cast<const char*>(nullptr));  // no valid values
  static QZ_Value Default(Value, 0u);
  return &Default;
}

QZ_LOGICALPARAMETER::QZ_LOGICALPARAMETER(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_LOGICALPARAMETER::~QZ_LOGICALPARAMETER() = default;
void QZ_LOGICALPARAMETER::InitializeSystemAttributes() { NoteInitialisation("LOGICALPARAMETER"); }
const char* QZ_LOGICALPARAMETER::QZ_ContainerId() { return "Parameter LOGICALPARAMETER"; }

// --- sets --------------------------------------------------------------------------

QZ_Set::QZ_Set() : QZ_Set(true) {}
QZ_Set::QZ_Set(bool texts) : m_set(new zebexp::SetState(texts)) {}

QZ_Set::~QZ_Set() {
  // Arrays still bound lose their binding and their elements; none keeps a
  // pointer to this set.
  const std::vector<QZ_Matrix*> arrays = m_set->arrays;
  for (QZ_Matrix* array : arrays) array->SetGone(this);
  delete m_set;
}

QZ_Set& QZ_Set::operator=(const QZ_Set& other) {
  if (this == &other) return *this;
  QZ_VarParam::operator=(other);
  SetMembers(other.Members());
  return *this;
}

bool QZ_Set::HoldsTexts() const { return m_set->texts; }
const QZ_SetValue& QZ_Set::Members() const { return m_set->members; }
const YWValue& QZ_Set::CurrentValue() const { return m_set->members; }
int QZ_Set::BoundArrays() const { return static_cast<int>(m_set->arrays.size()); }

long QZ_Set::SetMembers(const YWValue& value) {
  const bool fits = value.IsSet() && (value.SetSize() == 0 ||
                                      (value.ValueType() != YWValue::kIntSet) == m_set->texts);
  if (!fits) {
    char text[64];
    std::snprintf(text, sizeof text, " refused: type=%u", value.ValueType());
    zebexp::CallLog::Get().Record("SetMembers", this, &value,
                                  zebexp::detail::Describe(this, m_name) + text);
    return kRefused;
  }
  QZ_SetValue fresh(m_set->texts ? YWValue::kTextSet : YWValue::kIntSet);
  fresh += value;  // keeps the first of members that compare equal
  m_set->members = fresh;

  // Every bound array follows; one that goes away while another follows
  // (an element of one may hold the other) is skipped.
  long status = 0;
  const std::vector<QZ_Matrix*> arrays = m_set->arrays;
  for (QZ_Matrix* array : arrays) {
    const auto& now = m_set->arrays;
    if (std::find(now.begin(), now.end(), array) == now.end()) continue;
    if (array->Synchronise() < 0) status = kElementsMissing;
  }
  return status;
}

long QZ_Set::Assign(QZ_Value* value) {
  char text[96] = "";
  if (value != nullptr)
    std::snprintf(text, sizeof text, " type=%u k=%d flags=%u", value->ValueType(), value->Number(),
                  value->Flags());
  zebexp::CallLog::Get().Record("Assign", this, value,
                                zebexp::detail::Describe(this, m_name) + text);
  if (value == nullptr) return kRefused;
  return SetMembers(*value);
}

void QZ_Set::SetCurrentValue(const YWValue& value) { SetMembers(value); }

void QZ_Set::Attach(QZ_Matrix* array) {
  auto& arrays = m_set->arrays;
  if (std::find(arrays.begin(), arrays.end(), array) == arrays.end()) arrays.push_back(array);
}

void QZ_Set::Detach(QZ_Matrix* array) {
  auto& arrays = m_set->arrays;
  arrays.erase(std::remove(arrays.begin(), arrays.end(), array), arrays.end());
}

QZ_STRINGSET::QZ_STRINGSET(bool init) : QZ_Set(true) {
  if (init) InitializeSystemAttributes();
}
QZ_STRINGSET::~QZ_STRINGSET() = default;
void QZ_STRINGSET::InitializeSystemAttributes() { NoteInitialisation("STRINGSET"); }
const char* QZ_STRINGSET::QZ_ContainerId() { return "Set STRINGSET"; }

QZ_INTEGERSET::QZ_INTEGERSET() : QZ_Set(false) { NoteInitialisation("INTEGERSET"); }
QZ_INTEGERSET::~QZ_INTEGERSET() = default;
const char* QZ_INTEGERSET::QZ_ContainerId() { return "Set INTEGERSET"; }

// --- component lists ---------------------------------------------------------------

namespace zebexp {

struct ComponentListState {
  std::vector<std::string> names;
  int id = 0;          // the routine libraries' list id; 0 until one is taken
  bool dirty = false;  // the names changed since the libraries last learnt them
  bool defined = false;  // the libraries took the list under id
  int depth = 0;
  unsigned long brackets = 0;
};

namespace {

// Routine list ids not held by a component list, lowest first.
std::vector<int>& FreeListIds() {
  static std::vector<int>* ids = [] {
    auto* free = new std::vector<int>;
    for (int id = kMaxComponentListId; id >= 1; --id) free->push_back(id);
    return free;
  }();
  return *ids;
}

QZ_IncrementalUpdate* g_updateController = nullptr;

}  // namespace

void SetUpdateController(QZ_IncrementalUpdate* controller) { g_updateController = controller; }
QZ_IncrementalUpdate* CurrentUpdateController() { return g_updateController; }

}  // namespace zebexp

QZ_COMPONENTLISTNAME::QZ_COMPONENTLISTNAME(bool init) : m_list(new zebexp::ComponentListState) {
  if (init) InitializeSystemAttributes();
}

QZ_COMPONENTLISTNAME::~QZ_COMPONENTLISTNAME() {
  if (m_list->id != 0) {
    zebexp::DefineRoutineComponentList(m_list->id, nullptr, 0);
    zebexp::FreeListIds().push_back(m_list->id);
  }
  delete m_list;
}

void QZ_COMPONENTLISTNAME::InitializeSystemAttributes() { NoteInitialisation("COMPONENTLISTNAME"); }
const char* QZ_COMPONENTLISTNAME::QZ_ContainerId() { return "Parameter COMPONENTLISTNAME"; }

void QZ_COMPONENTLISTNAME::SetComponents(const char* const* names, int count) {
  m_list->names.clear();
  for (int i = 0; names != nullptr && i < count; ++i)
    m_list->names.emplace_back(names[i] != nullptr ? names[i] : "");
  m_list->dirty = true;
  zebexp::CallLog::Get().Record("SetComponents", this, nullptr,
                                std::to_string(m_list->names.size()) + " component(s)");
}

int QZ_COMPONENTLISTNAME::ComponentCount() const { return static_cast<int>(m_list->names.size()); }

const char* QZ_COMPONENTLISTNAME::Component(int index) const {
  if (index < 0 || index >= ComponentCount()) return "";
  return m_list->names[static_cast<std::size_t>(index)].c_str();
}

int QZ_COMPONENTLISTNAME::RoutineListId() {
  zebexp::ComponentListState& list = *m_list;
  if (!list.dirty) return list.defined ? list.id : 0;
  list.dirty = false;
  list.defined = false;
  if (list.names.empty() || static_cast<int>(list.names.size()) > zebexp::kMaxListComponents)
    return 0;
  if (list.id == 0) {
    std::vector<int>& free = zebexp::FreeListIds();
    if (free.empty()) return 0;
    list.id = free.back();
    free.pop_back();
  }
  std::vector<const char*> names;
  for (const std::string& n : list.names) names.push_back(n.c_str());
  const int unknown =
      zebexp::DefineRoutineComponentList(list.id, names.data(), static_cast<int>(names.size()));
  // A list with names the libraries do not know is theirs to refuse at the
  // call; only a list they could not take at all has no id.
  list.defined = unknown >= 0;
  return list.defined ? list.id : 0;
}

void QZ_COMPONENTLISTNAME::BeginPropertiesCall() {
  ++m_list->depth;
  ++m_list->brackets;
}

void QZ_COMPONENTLISTNAME::EndPropertiesCall() {
  if (m_list->depth > 0) --m_list->depth;
}

int QZ_COMPONENTLISTNAME::PropertiesCallDepth() const { return m_list->depth; }
unsigned long QZ_COMPONENTLISTNAME::PropertiesCallCount() const { return m_list->brackets; }

// --- the update controller -------------------------------------------------------------

QZ_IncrementalUpdate::QZ_IncrementalUpdate() = default;
QZ_IncrementalUpdate::~QZ_IncrementalUpdate() {
  if (zebexp::g_updateController == this) zebexp::g_updateController = nullptr;
}

long QZ_IncrementalUpdate::NotifyChanged(QZ_VarParamProp* v, int how) {
  ++m_notices;
  zebexp::CallLog::Get().Record("NotifyChanged", v, this,
                                zebexp::detail::Describe(v, v != nullptr ? v->Name() : "") +
                                    " how=" + std::to_string(how));
  return 0;
}

bool QZ_IncrementalUpdate::IsActiveVariable(QZ_VarParamProp*) { return true; }
