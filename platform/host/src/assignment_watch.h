// Who watches the library's assignments while they happen: the problem's
// assignment step (problem/assignment_step.cpp) learns from it which targets a pass
// assigned and what they read before, which variables, parameters and sets
// went away meanwhile, and which array elements came and went.
#pragma once

class QZ_Matrix;
class QZ_Type;
class QZ_VarParam;

namespace zebexp::detail {

class AssignmentWatch {
 public:
  // A library assignment to one attribute of `holder` (an Attribute as
  // int; a set's members are its value) is about to apply.
  virtual void Assigning(QZ_VarParam& holder, int attribute) = 0;
  // `holder` is being destroyed.
  virtual void Gone(const QZ_VarParam& holder) = 0;
  // `array` made `element`, or is about to destroy it (its member left its
  // set, or the array itself goes).
  virtual void ElementAdded(const QZ_Matrix& array, const QZ_Type* element) = 0;
  virtual void ElementRemoved(const QZ_Matrix& array, const QZ_Type* element) = 0;

 protected:
  ~AssignmentWatch() = default;
};

// Null while nobody watches.
inline AssignmentWatch* g_assignmentWatch = nullptr;

}  // namespace zebexp::detail
