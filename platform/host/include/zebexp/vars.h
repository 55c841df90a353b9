// The host's variables, parameters and sets. Each takes an initialisation
// flag: with true the constructor initialises the system attributes; a type
// built on one passes false and initialises once it is complete.
#pragma once

#include "zebexp/types.h"

class QZ_VarParam : public QZ_Type {
 public:
  QZ_VarParam();
  ~QZ_VarParam() override;
  // How often the system attributes of this object were initialised.
  int SystemAttributeInitialisations() const { return m_initialisations; }

 protected:
  void NoteInitialisation(const char* kind);
  int m_initialisations = 0;
};

class QZ_Variable : public QZ_VarParam {
 public:
  QZ_Variable();
  ~QZ_Variable() override;
  void InitializeSystemAttributes();
};

class QZ_REALVARIABLE : public QZ_Variable {
 public:
  explicit QZ_REALVARIABLE(bool init = true);
  ~QZ_REALVARIABLE() override;
  static const char* QZ_ContainerId();
};

class QZ_REALPARAMETER : public QZ_VarParam {
 public:
  explicit QZ_REALPARAMETER(bool init = true);
  ~QZ_REALPARAMETER() override;
  void InitializeSystemAttributes();
  static const char* QZ_ContainerId();
};

class QZ_INTEGERPARAMETER : public QZ_VarParam {
 public:
  explicit QZ_INTEGERPARAMETER(bool init = true);
  ~QZ_INTEGERPARAMETER() override;
  void InitializeSystemAttributes();
  static const char* QZ_ContainerId();
};

class QZ_STRINGPARAMETER : public QZ_VarParam {
 public:
  explicit QZ_STRINGPARAMETER(bool init = true);
  ~QZ_STRINGPARAMETER() override;
  void InitializeSystemAttributes();
  static const char* QZ_ContainerId();
};

class QZ_LOGICALPARAMETER : public QZ_VarParam {
 public:
  explicit QZ_LOGICALPARAMETER(bool init = true);
  ~QZ_LOGICALPARAMETER() override;
  void InitializeSystemAttributes();
  static const char* QZ_ContainerId();
};

class QZ_Set : public QZ_VarParam {
 public:
  QZ_Set();
  ~QZ_Set() override;
};

class QZ_STRINGSET : public QZ_Set {
 public:
  explicit QZ_STRINGSET(bool init = true);
  ~QZ_STRINGSET() override;
  void InitializeSystemAttributes();
  static const char* QZ_ContainerId();
};

class QZ_INTEGERSET : public QZ_Set {
 public:
  QZ_INTEGERSET();
  ~QZ_INTEGERSET() override;
  static const char* QZ_ContainerId();
};
