// The packing plan of a procedure adapter: what binding fixes, once both
// argument passes have ended, about every request that follows. It is one
// flat description of what to compare, store and pack, checked against the
// host's blocks when it is made (procedure_packing.cpp), so that a request
// runs it in a tight loop without asking again where a slot lies or whether
// a variable was bound.
//
// The plan keeps its own copy of the bound variables, so that it depends on
// the host's blocks only for the buffer its addresses point into: a request
// checks that the host's buffer and counts are still those the plan was
// made for.
#pragma once

class QZ_VarParam;
class ConstProcValue;

namespace qz {

// One run of input values packed alike: `count` values from `at` on, as
// many bytes apart as the kind is wide (integers 4, reals 8, texts 40), each
// compared with what the slot holds and stored when it differs. Values come
// from `count` consecutive bound variables, or, for a constant, from its
// holder. Consecutive inputs bound to variables whose
// slots follow each other are one run.
struct PackRun {
  enum Op : unsigned char { kIntegers, kReals, kTexts, kInteger, kReal, kText };
  Op op = kReals;
  int count = 0;
  unsigned char* at = nullptr;
  QZ_VarParam* const* vars = nullptr;        // kIntegers, kReals, kTexts: in the plan's copy
  const ConstProcValue* constant = nullptr;  // kInteger, kReal, kText
};

// The plan: made by the LastArgument that ends the second pass, in one
// block from the plug-in's allocator, held by the adapter until it goes.
struct PackingPlan {
  int runs = 0;            // at most one per input
  PackRun* run = nullptr;  // the runs, in the same block behind the plan
  // The bound variables, inputs then outputs, as the second pass left them
  // in the host's table; in the same block behind the runs.
  QZ_VarParam** vars = nullptr;
  // The host's blocks and counts the plan was made for.
  double* buffer = nullptr;
  int slots = 0;
  QZ_VarParam** table = nullptr;
  int room = 0;
  int boundInputs = 0;
  int inputValues = 0;
  int outputs = 0;
  // Where the walking members stand after the inputs are packed: the
  // dimension cursor past the inputs' sizes (the variable cursor stands at
  // the first output variable).
  int inputDims = 0;
  // The output values (one real each, in binding order) and their variables
  // (in the plan's copy).
  unsigned char* outputAt = nullptr;
  QZ_VarParam* const* outputVars = nullptr;
};

}  // namespace qz
