// The host's arrays over index sets and its multiport base.
//
// An array is bound to one set per index with SetDim; from then on it holds
// exactly one element for every member of its set (every combination of
// members, for several indices), created through its virtual NewElement the
// moment a member appears and destroyed the moment it leaves. The array owns
// its elements. An element that cannot be created (NewElement gives null or
// throws) is simply missing: Find gives null for its index, the call log
// says why, MissingElements counts it, and NewElements tries again.
#pragma once

#include "zebexp/api.h"
#include "zebexp/types.h"
#include "zebexp/vars.h"

namespace zebexp {
struct MatrixState;  // bound sets and elements; lives in the host

// While one lives, an array whose index set changes gains the elements of
// new members at once but keeps those of members that left until the last
// one goes. The host's assignment step holds one around each object's
// assignment run: a set that a run first empties and then fills again (a
// default, then the value the options give) keeps its elements and their
// values. Outside one, arrays follow their sets at once.
class ZEBEXP_API DeferredArrays {
 public:
  DeferredArrays();
  ~DeferredArrays();
  DeferredArrays(const DeferredArrays&) = delete;
  DeferredArrays& operator=(const DeferredArrays&) = delete;
  // Whether one lives; an array that would follow its set is noted instead.
  static bool Active();
  static void Note(QZ_Matrix& array);
  // An array going away is no longer noted.
  static void Forget(const QZ_Matrix& array);
};
}  // namespace zebexp

// The host's array: what every array base shares.
class ZEBEXP_API QZ_Matrix : public QZ_Type {
 public:
  QZ_Matrix();
  // A copy is a fresh array with the other's attributes (export flag, host
  // port kind), bound to no set: elements belong to one array only.
  QZ_Matrix(const QZ_Matrix& other);
  // Takes the other's attributes; binding and elements stay.
  QZ_Matrix& operator=(const QZ_Matrix& other);
  ~QZ_Matrix() override;  // unbinds and destroys every element
  static const char* QZ_ContainerId();

  // A new free-standing element; the array's own type says which.
  virtual QZ_Type* NewElement() = 0;
  // Creates the elements of members that have none. The number created, or
  // -1 when some are still missing.
  virtual int NewElements();
  // The element of a one-index array for the index written as text (an
  // integer index in decimal), created when the index is a member without
  // one. Null when it is not a member, when creation fails, and for arrays
  // of several indices.
  virtual QZ_Type* CreateMissingArrayElement(const char* index);

  // Attributes the host gives an array of ports; a fresh array is exported
  // and has host port kind 0.
  virtual void SetDirection(int direction);
  virtual bool IsToBeExported() const;
  virtual void UnsetIsToBeExported();
  void HostPortType(int kind) override;
  int HostPortType() const override;

  // The elements that are ports, in index order. GetPort passes over
  // `position` ports, counting the variable down, and gives the port it then
  // stands on, or null (after counting down by every port) when there are
  // not that many; a negative position gives null and stays. The flags mean
  // nothing to an array.
  virtual int PortCount(bool flag) const;
  virtual QZ_Type* GetPort(int& position, bool flag);

  // What the array holds now.
  int Rank() const;  // the number of bound sets; 0: not bound
  const QZ_Set* BoundSet(int index) const;
  int ElementCount() const;
  QZ_Type* Element(int position) const;  // in index order (first index outermost)
  int MissingElements() const;

  static constexpr int kRefused = -1;          // SetDim: wrong sets, nothing changed
  static constexpr int kElementsMissing = -2;  // bound, but some elements missing

 protected:
  // One index value: `integer` for an integer index, `text` for a text index.
  struct IndexValue {
    int integer;
    const char* text;
  };
  // Binds index d to sets[d]; kinds[d] is 'I' (an integer set) or 'S' (a
  // string set), one to three of them. Elements of index combinations that
  // stay members are kept. 0, kRefused or kElementsMissing.
  int Bind(const char* kinds, QZ_Set* const* sets);
  // The element of exactly these index values (one per bound set), or null.
  QZ_Type* Lookup(const IndexValue* values, int count) const;

 private:
  friend class QZ_Set;
  friend class zebexp::DeferredArrays;
  int Synchronise();  // elements follow the bound sets; 0 or kElementsMissing
  void SetGone(const QZ_Set* set);
  void Unbind();
  // Null: bound to no set and holding nothing (zebexp::MatrixState).
  zebexp::MatrixState* m_state;
};

// Arrays of one integer index and of one text index.
class ZEBEXP_API QZ_BASE_I : public QZ_Matrix {
 public:
  QZ_BASE_I();
  QZ_BASE_I(const QZ_BASE_I& other);
  QZ_BASE_I& operator=(const QZ_BASE_I& other);
  ~QZ_BASE_I() override;
  int SetDim(QZ_Set& set);
  QZ_Type* Find(int index) const;
};

class ZEBEXP_API QZ_BASE_S : public QZ_Matrix {
 public:
  QZ_BASE_S();
  QZ_BASE_S(const QZ_BASE_S& other);
  QZ_BASE_S& operator=(const QZ_BASE_S& other);
  ~QZ_BASE_S() override;
  int SetDim(QZ_Set& set);
  QZ_Type* Find(const char* index) const;  // without regard to case; null: null
};

// A port that takes any number of connections. The base keeps the set of
// connection names and the port's attributes; the type built on it holds
// one connection port per name (CreateConnectionPort, FindConnectionPort).
class ZEBEXP_API QZ_MULTIPORT_BaseType : public QZ_PortType {
 public:
  QZ_MULTIPORT_BaseType();
  ~QZ_MULTIPORT_BaseType() override;
  // Takes the other's connection names (this port's connections follow),
  // export flag and host port kind.
  QZ_MULTIPORT_BaseType& operator=(const QZ_MULTIPORT_BaseType& other);
  static const char* QZ_ContainerId();
  const char* QZ_DefaultDESCRIPTION() const override;
  bool ContainerDerivesFrom(const char* id) const override;
  bool IsAMultiport() const { return true; }

  QZ_STRINGSET& ConnectionNames() { return m_connections; }
  const QZ_STRINGSET& ConnectionNames() const { return m_connections; }

  // Attributes; a fresh multiport has direction 0, is exported and has host
  // port kind 0.
  virtual void SetDirection(int direction);
  virtual bool IsToBeExported() const;
  virtual void UnsetIsToBeExported();
  void HostPortType(int kind) override;
  int HostPortType() const override;

  // The port itself is position 0 of its own enumeration.
  virtual int PortCount(bool flag) const;
  virtual QZ_Type* GetPort(int& position, bool flag);
  // The host's port dump: a call-log record of the port and its members.
  virtual void DumpStructure();

  // Adds a connection name (number: the assignment's flags) and gives the
  // connection port of that name, null when there is none.
  virtual QZ_PortType* CreateConnectionPort(const char* name, unsigned number) = 0;
  virtual QZ_PortType* FindConnectionPort(const char* name) = 0;

  // The host's connection protocol. Connect gives the connection port of the
  // name (CreateConnectionPort with number 0), null when refused. Disconnect
  // removes the name, and so its port: 0, or -1 when it is no connection.
  QZ_PortType* Connect(const char* name);
  long Disconnect(const char* name);

 private:
  QZ_STRINGSET m_connections;
  bool m_exported = true;
  int m_hostPortType = 0;
};
