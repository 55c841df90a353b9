// The host's system library: the generic model, stream, port and structure
// types that plug-in types derive from, and the length parameter.
#pragma once

#include "zebexp/api.h"
#include "zebexp/equations.h"
#include "zebexp/types.h"
#include "zebexp/vars.h"

// Each generic type takes (construct, container) like the types built on
// it: construct runs its own build, container is where that build registers.
// They register no members of their own; the members below are the host
// base's, present in every object and never registered: a model's and a
// port's and a structure's component list, a port's connection flag. The equation and
// evaluation operations are the host's: no equations, a count and a counter
// of 0.
class ZEBEXP_API QZ_GENERICMODEL : public QZ_ModelTypeEx {
 public:
  explicit QZ_GENERICMODEL(bool construct = true, QZ_Container* container = nullptr);
  ~QZ_GENERICMODEL() override;
  // Takes the other's component list.
  QZ_GENERICMODEL& operator=(const QZ_GENERICMODEL& other);
  void Construct();
  void SetDims() override;
  long ExecuteAssignments(int a, int b) override;
  int SetUpEquations() override;
  int JacPattern(int*& rows, int*& cols, QZ_EquationType** equations) override;
  bool ContainerDerivesFrom(const char* id) const override;

  // The model's component list: its set indexes component arrays, its set
  // value drives loops over components, its options carry settings by name.
  QZ_COMPONENTLISTNAME ComponentList;
};

class ZEBEXP_API QZ_GENERICSTREAM : public QZ_GENERICMODEL {
 public:
  explicit QZ_GENERICSTREAM(bool construct = true, QZ_Container* container = nullptr);
  ~QZ_GENERICSTREAM() override;
  QZ_GENERICSTREAM& operator=(const QZ_GENERICSTREAM& other);
  void Construct();
  void SetDims() override;
  long ExecuteAssignments(int a, int b) override;
  int SetUpEquations() override;
  int JacPattern(int*& rows, int*& cols, QZ_EquationType** equations) override;
  bool ContainerDerivesFrom(const char* id) const override;
};

class ZEBEXP_API QZ_GENERICPORT : public QZ_PortTypeEx {
 public:
  explicit QZ_GENERICPORT(bool construct = true, QZ_Container* container = nullptr);
  ~QZ_GENERICPORT() override;
  // Takes the other's connection flag and component list.
  QZ_GENERICPORT& operator=(const QZ_GENERICPORT& other);
  void Construct();
  void SetDims() override;
  long ExecuteAssignments(int a, int b) override;
  int SetUpEquations() override;
  int JacPattern(int*& rows, int*& cols, QZ_EquationType** equations) override;
  bool ContainerDerivesFrom(const char* id) const override;

  // True while the host has the port connected; the host sets it
  // (SetCurrentValue), holders read it (v).
  QZ_FalseLOGICALPARAMETER IsConnected;
  QZ_COMPONENTLISTNAME ComponentList;
};

class ZEBEXP_API QZ_GENERICSTRUCTURE : public QZ_StructureTypeEx {
 public:
  explicit QZ_GENERICSTRUCTURE(bool construct = true, QZ_Container* container = nullptr);
  ~QZ_GENERICSTRUCTURE() override;
  // Takes the other's component list.
  QZ_GENERICSTRUCTURE& operator=(const QZ_GENERICSTRUCTURE& other);
  void Construct();
  void SetDims() override;
  long ExecuteAssignments(int a, int b) override;
  int SetUpEquations() override;
  int JacPattern(int*& rows, int*& cols, QZ_EquationType** equations) override;
  bool ContainerDerivesFrom(const char* id) const override;

  // The structure's component list, as a model's: it indexes arrays over
  // components and gives option values the components to choose from.
  QZ_COMPONENTLISTNAME ComponentList;
};

class ZEBEXP_API QZ_LENGTHPARAMETER : public QZ_REALPARAMETER {
 public:
  explicit QZ_LENGTHPARAMETER(bool init = true);
  ~QZ_LENGTHPARAMETER() override;
};
