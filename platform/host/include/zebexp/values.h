// Host values: the unit of every assignment, the defaults of value types,
// component lists and index sets.
#pragma once

#include "zebexp/api.h"

// Specification codes of a variable.
enum QZ_SpecType : int {
  QZ_SPEC_FREE = 1,
  QZ_SPEC_INITIAL = 2,
  QZ_SPEC_FIXED = 4,
  QZ_SPEC_RATEINITIAL = 8,
};

struct YWStore;  // texts and set elements live on the host's side

// A value of any kind: logical, integer, real, specification, text or a set
// of texts or integers. Type codes: bit 3 marks a set; a set whose code has
// bit 0 or bit 2 holds texts; 5 is a text, 2 an integer. Sixteen bytes: the
// type code and one word whose meaning the code chooses. Nothing is derived
// from it to be deleted through it: it has no virtual functions.
class ZEBEXP_API YWValue {
 public:
  enum : unsigned short {
    kEmpty = 0,
    kLogical = 1,
    kInteger = 2,
    kReal = 3,
    kSpec = 4,
    kText = 5,
    kSet = 8,       // a set whose element kind is not known yet
    kIntSet = 10,   // kSet | kInteger
    kTextSet = 13,  // kSet | kText
  };

  YWValue();
  explicit YWValue(double value);
  explicit YWValue(int value);
  explicit YWValue(bool value);
  explicit YWValue(const char* text);  // null reads as the empty text
  explicit YWValue(QZ_SpecType spec);
  YWValue(const YWValue& other);
  YWValue& operator=(const YWValue& other);
  ~YWValue();

  unsigned short ValueType() const { return m_type; }
  bool IsSet() const { return (m_type & kSet) != 0; }

  // Scalars. A reader of another kind gives 0, 0.0, false or "".
  double Real() const;
  int Integer() const;
  bool Logical() const;
  QZ_SpecType Spec() const;
  const char* String() const;

  // Sets. Indices run from 0; an index outside the set gives 0 or "".
  int SetSize() const;
  const char* String(int index) const;
  int Integer(int index) const;
  // Non-zero when the set holds an element of that name (compared without
  // regard to case; an integer set compares the decimal text).
  int operator>=(const char* name) const;

  // Set algebra: union (members of other not yet present, appended in other's
  // order), difference, and intersection keeping this set's order. A value
  // that is not a set takes part as an empty set.
  YWValue& operator+=(const YWValue& other);
  // Adds one text element, unless the set holds it already; a value that is
  // not a set becomes a set of texts first.
  YWValue& operator+=(const char* text);
  YWValue& operator-=(const YWValue& other);
  YWValue& operator*=(const YWValue& other);
  // Same kind and same content; texts and set members compared without regard
  // to case, set members in order.
  bool operator==(const YWValue& other) const;
  bool operator!=(const YWValue& other) const { return !(*this == other); }

  // Empties the value and gives it the type code (0: no value).
  void Clear(int typeCode = kEmpty);

  // 0 when the two texts are equal without regard to case, else the sign of
  // the first difference; null reads as "".
  static int CompareCI(const char* a, const char* b);
  int CompareCI(const char* text) const { return CompareCI(String(), text); }

 protected:
  void AddText(const char* text);
  void AddInteger(int value);
  void Filter(const YWValue& other, bool keepIfIn);

  // Whether values of the type code keep what they hold in a store: a text
  // and every set do.
  static bool Stored(unsigned short typeCode) {
    return typeCode == kText || (typeCode & kSet) != 0;
  }

  unsigned short m_type = kEmpty;
  // What the type code reads: m_int for a logical, an integer or a
  // specification, m_real for a real, m_store for a text or a set (null
  // while a set has no members); m_store null for every other code.
  union {
    int m_int;
    double m_real;
    YWStore* m_store = nullptr;
  };

 private:
  // The store, for a value whose type code keeps one; else null.
  YWStore* Store() const { return Stored(m_type) ? m_store : nullptr; }
  // Takes other's content: its store shared, or its scalar.
  void CopyContent(const YWValue& other);
  // A set code for a value that may hold a scalar: the scalar is dropped,
  // a text's store stays for the set's first change to reuse.
  void BecomeSet(unsigned short setCode);
};

// A value handed to the host in an assignment or kept as a default. The
// four-argument forms carry the two assignment arguments of the host, in the
// order (value, b, a, k), and the assignment's number k.
class ZEBEXP_API QZ_Value : public YWValue {
 public:
  QZ_Value() = default;
  QZ_Value(double value, unsigned int flags);
  QZ_Value(int value, unsigned int flags);
  QZ_Value(const char* text, unsigned int flags);
  QZ_Value(const class QZ_SetValue& set, unsigned int flags);
  QZ_Value(bool value, unsigned int flags);
  QZ_Value(QZ_SpecType spec, unsigned int flags);

  QZ_Value(double value, int b, int a, int k);
  QZ_Value(int value, int b, int a, int k);
  QZ_Value(bool value, int b, int a, int k);
  QZ_Value(const char* text, int b, int a, int k);
  QZ_Value(const class QZ_SetValue& set, int b, int a, int k);
  QZ_Value(const YWValue& value, int b, int a, int k);
  QZ_Value(QZ_SpecType spec, int b, int a, int k);

  QZ_Value(const QZ_Value& other);
  QZ_Value& operator=(const QZ_Value& other);
  ~QZ_Value();

  bool IsAssignment() const { return m_isAssignment; }
  unsigned int Flags() const { return m_flags; }
  int ArgumentA() const { return m_a; }
  int ArgumentB() const { return m_b; }
  int Number() const { return m_k; }

 private:
  unsigned int m_flags = 0;
  int m_a = 0;
  int m_b = 0;
  int m_k = 0;
  bool m_isAssignment = false;
};

// A set value: a component list, an index set, a valid-value list. Made
// with the bare set code 8 it has no element kind yet and serves as the
// empty set of texts: it equals every empty set, a string set takes it, and
// the first text added makes it a set of texts.
class ZEBEXP_API QZ_SetValue : public YWValue {
 public:
  explicit QZ_SetValue(unsigned short typeCode = kSet);
  QZ_SetValue(const QZ_SetValue& other);
  QZ_SetValue& operator=(const QZ_SetValue& other);
  ~QZ_SetValue();
};

// A set of texts.
class ZEBEXP_API QZ_StrSetValue : public QZ_SetValue {
 public:
  QZ_StrSetValue();
  // One member for every double-quote character, in the order of the text:
  // the member is what stands before it. Null gives a set without members.
  explicit QZ_StrSetValue(const char* quoteTerminated);
  explicit QZ_StrSetValue(const QZ_SetValue& other);
  ~QZ_StrSetValue();
  void Add(const char* member) { AddText(member); }
};

// A set of integers.
class ZEBEXP_API QZ_IntSetValue : public QZ_SetValue {
 public:
  QZ_IntSetValue();
  // {first, ..., last}; empty when last < first (so {1, ..., n} is empty
  // for every n below 1).
  QZ_IntSetValue(int first, int last);
  // From a set text: every item followed by a double-quote character; an
  // item ":N" continues the item before it as a range up to N, so 1":4"
  // holds 1, 2, 3 and 4 and 1"3" holds 1 and 3. A null text gives the
  // empty set, and so does a text that is no such list (an item that is no
  // whole number of the int range, a range without a start or running
  // down, a text not ended by a quote, more than kMostFromText members).
  explicit QZ_IntSetValue(const char* text);
  static constexpr long long kMostFromText = 1 << 20;
  ~QZ_IntSetValue();
  void Add(int member) { AddInteger(member); }
};

// The two texts joined, as a text value (kind 5): how the host composes the
// names of options and settings at run time. Null reads as "".
ZEBEXP_API YWValue QZ_Concat(const char* first, const char* second);

// Iteration over a set in its order. The iterator reads the set it was
// given; the set must outlive it and stay unchanged while it runs. Next
// moves on and tells whether an element is left; Elements is the set's size.
// The current element reads through v (set-up and assignments) or fv (the
// pattern), which give the same. The host knows the iterators alive on its
// thread: an equation registered inside loops is named with their current
// elements in reports (S.QZ_Eqn12("BENZENE")).
class ZEBEXP_API QZ_SetIter {
 public:
  explicit QZ_SetIter(const YWValue& set);
  QZ_SetIter(const QZ_SetIter& other);
  QZ_SetIter& operator=(const QZ_SetIter& other) = default;
  virtual ~QZ_SetIter();
  bool More() const { return m_index < m_set->SetSize(); }
  bool Next() {
    ++m_index;
    return More();
  }
  int Index() const { return m_index; }
  int Elements() const { return m_set->SetSize(); }

 protected:
  const YWValue* m_set;
  int m_index = 0;
};

class ZEBEXP_API QZ_StringSetIter : public QZ_SetIter {
 public:
  using QZ_SetIter::QZ_SetIter;
  const char* Current() const { return m_set->String(m_index); }
  const char* v() const { return Current(); }
  const char* fv() const { return Current(); }
};

class ZEBEXP_API QZ_IntegerSetIter : public QZ_SetIter {
 public:
  using QZ_SetIter::QZ_SetIter;
  int Current() const { return m_set->Integer(m_index); }
  int v() const { return Current(); }
  int fv() const { return Current(); }
};
