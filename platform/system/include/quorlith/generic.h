// The host's system library: the generic model, stream, port and structure
// types that plug-in types derive from, and the length parameter.
#pragma once

#include "zebexp/api.h"

#include "zebexp/equations.h"
#include "zebexp/types.h"
#include "zebexp/vars.h"

// Each generic type takes (construct, container) like the types built on
// it: construct runs its own build, container is where that build registers.
class ZEBEXP_API QZ_GENERICMODEL : public QZ_ModelTypeEx {
 public:
  explicit QZ_GENERICMODEL(bool construct = true, QZ_Container* container = nullptr);
  ~QZ_GENERICMODEL() override;
  void Construct();
  void SetDims() override;
  long ExecuteAssignments(int a, int b) override;
  bool ContainerDerivesFrom(const char* id) const override;
};

class ZEBEXP_API QZ_GENERICSTREAM : public QZ_GENERICMODEL {
 public:
  explicit QZ_GENERICSTREAM(bool construct = true, QZ_Container* container = nullptr);
  ~QZ_GENERICSTREAM() override;
  void Construct();
  void SetDims() override;
  long ExecuteAssignments(int a, int b) override;
  bool ContainerDerivesFrom(const char* id) const override;
};

class ZEBEXP_API QZ_GENERICPORT : public QZ_PortTypeEx {
 public:
  explicit QZ_GENERICPORT(bool construct = true, QZ_Container* container = nullptr);
  ~QZ_GENERICPORT() override;
  void Construct();
  void SetDims() override;
  long ExecuteAssignments(int a, int b) override;
  bool ContainerDerivesFrom(const char* id) const override;
};

class ZEBEXP_API QZ_GENERICSTRUCTURE : public QZ_StructureTypeEx {
 public:
  explicit QZ_GENERICSTRUCTURE(bool construct = true, QZ_Container* container = nullptr);
  ~QZ_GENERICSTRUCTURE() override;
  void Construct();
  void SetDims() override;
  long ExecuteAssignments(int a, int b) override;
  bool ContainerDerivesFrom(const char* id) const override;
};

class ZEBEXP_API QZ_LENGTHPARAMETER : public QZ_REALPARAMETER {
 public:
  explicit QZ_LENGTHPARAMETER(bool init = true);
  ~QZ_LENGTHPARAMETER() override;
};
