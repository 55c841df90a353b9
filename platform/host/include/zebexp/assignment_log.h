// The host's record of the library assignments it received, in order: for
// tests and the command-line host. Not for plug-in code.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zebexp/api.h"
#include "zebexp/types.h"
#include "zebexp/values.h"
#include "zebexp/vars.h"

class QZ_VarParam;

namespace zebexp {

// A record's objects read null once they are destroyed (an array element
// whose index left its set, say); `name` keeps the holder's registered name.
struct AssignmentRecord {
  AssignmentRecord() = default;
  AssignmentRecord(const AssignmentRecord&) = default;
  AssignmentRecord& operator=(const AssignmentRecord&) = default;
  // A move that cannot throw (the value's content is shared, never copied),
  // so that the log's growth moves its records instead of copying them.
  AssignmentRecord(AssignmentRecord&& other) noexcept
      : target(other.target),
        holder(other.holder),
        name(std::move(other.name)),
        attribute(std::move(other.attribute)),
        k(other.k),
        a(other.a),
        b(other.b),
        value(other.value),
        applied(other.applied),
        beaten(other.beaten),
        source(other.source),
        pass(other.pass) {}
  AssignmentRecord& operator=(AssignmentRecord&& other) noexcept {
    target = other.target;
    holder = other.holder;
    name = std::move(other.name);
    attribute = std::move(other.attribute);
    k = other.k;
    a = other.a;
    b = other.b;
    value = other.value;
    applied = other.applied;
    beaten = other.beaten;
    source = other.source;
    pass = other.pass;
    return *this;
  }

  const QZ_VarParamProp* target = nullptr;  // the object Assign ran on
  const QZ_VarParam* holder = nullptr;      // the variable, parameter or set it belongs to
  std::string name;                         // the holder's registered name then ("" for an element)
  std::string attribute;  // "" for the value (or a set's members), else "SPEC", "LOWER", ...
  int k = 0;              // the assignment's number
  int a = 0;              // the host's first argument as the value carries it
  int b = 0;              // and its second
  YWValue value;
  bool applied = true;  // false: the user's value stands
  bool beaten = false;  // a library assignment of higher precedence stands
  // The object whose run made it (RunAssignments); null outside a run.
  // Compared only: it may be gone since.
  const QZ_Type* source = nullptr;
  int pass = -1;  // an index set's initialisation: its pass (0 or 1)
};

class ZEBEXP_API AssignmentLog {
 public:
  static AssignmentLog& Get();

  void Record(AssignmentRecord record);
  const std::vector<AssignmentRecord>& Records() const { return m_records; }
  void Clear() {
    m_records.clear();
    m_byHolder.clear();
  }
  void SetEnabled(bool on) { m_enabled = on; }
  // The host's part of destroying a variable, parameter or set; allocates
  // nothing.
  void Forget(const QZ_VarParam* holder) noexcept;
  // The same on the log if there is one: a destructor's call, which makes
  // no log.
  static void ForgetHolder(const QZ_VarParam* holder) noexcept;

 private:
  std::vector<AssignmentRecord> m_records;
  std::unordered_map<const QZ_VarParam*, std::vector<std::size_t>> m_byHolder;
  bool m_enabled = true;
};

// One object's run of its assignments as the host makes it: the object's
// ExecuteAssignments(a, b), its base levels included, with the library
// assignments it makes carrying the object as their source; at the end
// those its previous run made and this one did not are withdrawn (see the
// head of zebexp/vars.h). Gives ExecuteAssignments' result.
ZEBEXP_API long RunAssignments(QZ_ModelType& object, int a, int b);

// A library assignment that stands on one attribute.
struct StandingAssignment {
  const QZ_Type* source = nullptr;  // the object whose run made it; null: none
  int a = 0;
  int k = 0;
  YWValue value;
};
// The library assignments that stand on `which` of `holder`, the one that
// wins first, then by falling precedence.
ZEBEXP_API std::vector<StandingAssignment> StandingAssignments(const QZ_VarParam& holder,
                                                               Attribute which);

// Tests' control of the orders that rank the standing assignments (32-bit
// numbers): they are numbered again from 1, in the same order, whenever
// the next would pass `limit` (at least 1; by default the largest).
ZEBEXP_API void SetAssignmentOrderLimit(std::uint32_t limit);

}  // namespace zebexp
