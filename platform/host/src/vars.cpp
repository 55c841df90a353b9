#include "zebexp/vars.h"

#include "zebexp/log.h"

void QZ_VarParam::NoteInitialisation(const char* kind) {
  ++m_initialisations;
  zebexp::CallLog::Get().Record("InitializeSystemAttributes", this, nullptr, kind);
}

QZ_VarParam::QZ_VarParam() = default;
QZ_VarParam::~QZ_VarParam() = default;

QZ_Variable::QZ_Variable() = default;
QZ_Variable::~QZ_Variable() = default;
void QZ_Variable::InitializeSystemAttributes() { NoteInitialisation("Variable"); }

QZ_REALVARIABLE::QZ_REALVARIABLE(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_REALVARIABLE::~QZ_REALVARIABLE() = default;
const char* QZ_REALVARIABLE::QZ_ContainerId() { return "Variable REALVARIABLE"; }

QZ_REALPARAMETER::QZ_REALPARAMETER(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_REALPARAMETER::~QZ_REALPARAMETER() = default;
void QZ_REALPARAMETER::InitializeSystemAttributes() { NoteInitialisation("REALPARAMETER"); }
const char* QZ_REALPARAMETER::QZ_ContainerId() { return "Parameter REALPARAMETER"; }

QZ_INTEGERPARAMETER::QZ_INTEGERPARAMETER(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_INTEGERPARAMETER::~QZ_INTEGERPARAMETER() = default;
void QZ_INTEGERPARAMETER::InitializeSystemAttributes() { NoteInitialisation("INTEGERPARAMETER"); }
const char* QZ_INTEGERPARAMETER::QZ_ContainerId() { return "Parameter INTEGERPARAMETER"; }

QZ_STRINGPARAMETER::QZ_STRINGPARAMETER(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_STRINGPARAMETER::~QZ_STRINGPARAMETER() = default;
void QZ_STRINGPARAMETER::InitializeSystemAttributes() { NoteInitialisation("STRINGPARAMETER"); }
const char* QZ_STRINGPARAMETER::QZ_ContainerId() { return "Parameter STRINGPARAMETER"; }

QZ_LOGICALPARAMETER::QZ_LOGICALPARAMETER(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_LOGICALPARAMETER::~QZ_LOGICALPARAMETER() = default;
void QZ_LOGICALPARAMETER::InitializeSystemAttributes() { NoteInitialisation("LOGICALPARAMETER"); }
const char* QZ_LOGICALPARAMETER::QZ_ContainerId() { return "Parameter LOGICALPARAMETER"; }

QZ_Set::QZ_Set() = default;
QZ_Set::~QZ_Set() = default;

QZ_STRINGSET::QZ_STRINGSET(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_STRINGSET::~QZ_STRINGSET() = default;
void QZ_STRINGSET::InitializeSystemAttributes() { NoteInitialisation("STRINGSET"); }
const char* QZ_STRINGSET::QZ_ContainerId() { return "Set STRINGSET"; }

QZ_INTEGERSET::QZ_INTEGERSET() { NoteInitialisation("INTEGERSET"); }
QZ_INTEGERSET::~QZ_INTEGERSET() = default;
const char* QZ_INTEGERSET::QZ_ContainerId() { return "Set INTEGERSET"; }
