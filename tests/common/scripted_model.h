// A model whose assignment run is whatever the test gives it, and a library
// assignment of a real value with its numbers a and k.
#pragma once

#include <functional>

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

inline void AssignReal(QZ_VarParam& target, double v, int a, int k) {
  QZ_Value value(v, 0, a, k);
  target.Assign(&value);
}

}  // namespace qztest
