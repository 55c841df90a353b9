// A model whose assignment run is whatever the test gives it, library
// assignments with their numbers a and k, and the assignments that stand
// on a value.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "zebexp/assignment_log.h"
#include "zebexp/types.h"
#include "zebexp/values.h"
#include "zebexp/vars.h"

namespace qztest {

class Scripted : public QZ_ModelType {
 public:
  std::function<void(Scripted&)> body;
  long ExecuteAssignments(int, int) override {
    if (body) body(*this);
    return 0;
  }
};

// A library assignment of `value` (of the value kind its type gives)
// numbered a and k; the host's status.
template <class V>
long Library(QZ_VarParamProp& target, V value, int a, int k) {
  QZ_Value object(value, 0, a, k);
  return target.Assign(&object);
}

inline void AssignReal(QZ_VarParam& target, double v, int a, int k) { Library(target, v, a, k); }

// The standing assignments on the value as "R<runner>:a:k=value", the
// winner first; a runner is named by its place in `runners`.
template <class Model>
std::string Standing(const QZ_VarParam& holder, const std::vector<Model>& runners) {
  std::string text;
  for (const zebexp::StandingAssignment& s :
       zebexp::StandingAssignments(holder, zebexp::Attribute::kValue)) {
    int r = 0;
    while (r < static_cast<int>(runners.size()) && &runners[r] != s.source) ++r;
    text += (text.empty() ? "R" : " R") + std::to_string(r) + ":" + std::to_string(s.a) + ":" +
            std::to_string(s.k) + "=" + std::to_string(static_cast<int>(s.value.Real()));
  }
  return text;
}

}  // namespace qztest
