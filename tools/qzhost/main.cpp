// qzhost: a command-line host for the plug-in. It loads Tarnbrook360_1.so,
// creates types through their factories, shows what they registered with
// the host and releases them.
//
//   qzhost [--plugin PATH]            every top-level type and port: create,
//                                     summarise, release (the default job)
//   qzhost [--plugin PATH] [--connect PORT ...] [--calls] [--file FILE] TYPE ...
//                                     make each type the one instance of a
//                                     problem, run the problem's assignment
//                                     step, drive its equation views and
//                                     print its members, the assignments of
//                                     each pass (number, target, value), the
//                                     index sets and elements after the step,
//                                     its equations as text and the check
//                                     that its two views agree; the named
//                                     ports count as connected, the file's
//                                     settings apply first, and --calls adds
//                                     every host call; an external-variable
//                                     type is held in the test holder
//                                     (held.cpp) as its member FLASH
//   qzhost [--plugin PATH] --script NAME TYPE ...
//                                     the text of a type's script and its
//                                     character count
//   qzhost [--plugin PATH] --value-type NAME
//                                     make one variable or parameter type from
//                                     the plug-in's exported class and print the
//                                     attributes the host initialised it with
//   qzhost [--plugin PATH] --call NAME [--components C,...] [--size N[xM...]] INPUT ...
//          [--call NAME ...]          call one procedure declaration's routine
//                                     on the given inputs and print its outputs
//                                     and status; each further --call another,
//                                     in order, in the same process (see
//                                     kCallUsage)
//   qzhost [--plugin PATH] solve [--file FILE] [STATEMENT OPTION ...]
//                                     solve the steady state of a small problem
//                                     (instances, connections, fixed values),
//                                     or of an embedded default (solve.cpp)
//
// qzhost links the plug-in (for the exported classes without an entry
// point), so --plugin may only name that same file: a second copy beside it
// would give types from one copy and ports from the other. Every mode ends
// with the check that it gave back every host block it took and freed none
// twice or from elsewhere.

#include <cxxabi.h>
#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <new>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "catalog/container_types.h"
#include "procedures/declarations.h"
#include "procedures/procedure_table.h"
#include "qzhost.h"
#include "report.h"
#include "types/value_types.h"
#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/log.h"
#include "zebexp/messages.h"
#include "zebexp/problem.h"
#include "zebexp/procedures.h"
#include "zebexp/references.h"
#include "zebexp/render.h"
#include "zebexp/simulation.h"
#include "zebexp/vars.h"

namespace qzhost {
namespace {

using Factory = QZ_ModelType* (*)();

}  // namespace

std::vector<std::string> TypeNames(const char* kind) {
  std::vector<std::string> names;
  for (const TypeRow& row : qztypes::kTypeRows)
    if (kind == nullptr || std::strcmp(row.kind, kind) == 0) names.emplace_back(row.name);
  return names;
}

QZ_ModelType* Host::Create(const TypeRow& row) {
  if (row.factory == nullptr) {
    QZ_ModelType* object = row.make();
    object->AddRef();
    return object;
  }
  const std::string symbol = std::string(row.name) + "Factory";
  auto factory = reinterpret_cast<Factory>(dlsym(plugin_, symbol.c_str()));
  if (factory == nullptr) {
    std::fprintf(stderr, "qzhost: the plug-in has no %s\n", symbol.c_str());
    return nullptr;
  }
  QZ_ModelType* object = factory();
  if (object == nullptr) std::fprintf(stderr, "qzhost: %s returned null\n", symbol.c_str());
  return object;
}

QZ_ModelType* Host::TryCreate(const TypeRow& row) {
  try {
    return Create(row);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qzhost: creating %s failed: %s\n", row.name, e.what());
    return nullptr;
  }
}

namespace {

// Value types have no factory: they are made from the plug-in's exported
// classes, one row per row of the type tables.
struct ValueTypeRow {
  const char* name;
  const char* base;
  const char* kind;
  QZ_VarParam* (*make)();
};

#define QZ_VALUE_TYPE_ROW(NAME, BASE, KIND) \
  {#NAME, #BASE, KIND, []() -> QZ_VarParam* { return new QZ_##NAME(true); }},
#define QZ_REAL_VARIABLE(GROUP, NAME, BASE, ...) QZ_VALUE_TYPE_ROW(NAME, BASE, "real variable")
#define QZ_OPTION_TYPE(NAME, ...) QZ_VALUE_TYPE_ROW(NAME, QZ_STRINGPARAMETER, "option")
#define QZ_REAL_PARAMETER(NAME, BASE, ...) QZ_VALUE_TYPE_ROW(NAME, BASE, "real parameter")
#define QZ_INTEGER_PARAMETER(NAME, BASE, ...) QZ_VALUE_TYPE_ROW(NAME, BASE, "integer parameter")
const ValueTypeRow kValueTypes[] = {
#include "types/real_variable_types.def"
#include "types/option_types.def"
#include "types/real_parameter_types.def"
#include "types/integer_parameter_types.def"
};
#undef QZ_VALUE_TYPE_ROW

// By name, without regard to case, with or without the QZ_ prefix.
const ValueTypeRow* FindValueType(const char* name) {
  if (strncasecmp(name, "QZ_", 3) == 0) name += 3;
  for (const ValueTypeRow& row : kValueTypes)
    if (strcasecmp(row.name, name) == 0) return &row;
  return nullptr;
}

// Makes the type as the host does (initialisation enabled) and prints what
// the host read from its defaults. Unknown name: exit code 2.
int ShowValueType(const char* name) {
  const ValueTypeRow* row = FindValueType(name);
  if (row == nullptr) return Refuse(std::string("unknown value type ") + name);
  QZ_VarParam* object = nullptr;
  try {
    object = row->make();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qzhost: creating QZ_%s failed: %s\n", row->name, e.what());
    return kFailed;
  }
  const bool real = std::strcmp(row->kind, "real variable") == 0 ||
                    std::strcmp(row->kind, "real parameter") == 0;
  const bool option = std::strcmp(row->kind, "option") == 0;
  std::printf("QZ_%s: %s, base %s\n", row->name, row->kind, row->base);
  std::printf("  %-12s %s\n", "value", zebexp::ValueText(object->CurrentValue()).c_str());
  if (!option) {
    std::printf("  %-12s %s\n", "lower", zebexp::ValueText(object->CurrentLower()).c_str());
    std::printf("  %-12s %s\n", "upper", zebexp::ValueText(object->CurrentUpper()).c_str());
  }
  if (real) {
    std::printf("  %-12s %s\n", "quantity", zebexp::ValueText(object->CurrentQuantity()).c_str());
    std::printf("  %-12s %s\n", "unit", zebexp::ValueText(object->CurrentUnit()).c_str());
  }
  std::printf("  %-12s %d/%d\n", "row/column", object->CurrentRow(), object->CurrentColumn());
  if (std::strcmp(row->kind, "real variable") == 0)
    std::printf("  %-12s %s\n", "scale", zebexp::ValueText(object->CurrentScale()).c_str());
  std::printf("  %-12s \"%s\"\n", "description", Escaped(object->CurrentDescription()).c_str());
  if (option)
    std::printf("  %-12s %s\n", "valid", zebexp::ValueText(object->CurrentValidSet()).c_str());
  delete object;
  return 0;
}

// --- qzhost --call: one procedure declaration on given inputs -----------------------

const char kCallUsage[] =
    "usage: qzhost --call NAME [--components C1,C2,...] [--size N[xM...]] INPUT ...\n"
    "  NAME         a procedure declaration, e.g. PMOLWEIGHT (QZProc_ may be given)\n"
    "  --components the component list of declarations that take one, by name\n"
    "  --size       the sizes of every array output (default: one dimension of the\n"
    "               number of components, else of the first array input's length)\n"
    "  INPUT        one per input argument, in declaration order:\n"
    "                 a number (real or integer input) or a text (text input);\n"
    "                 v1,v2,... for an array of one dimension;\n"
    "                 NxM:v1,v2,... for an array of more (first index fastest)\n"
    "  Inputs are variables, outputs variables of value 0; the routine is called\n"
    "  through the declaration's adapter as a residual request. Prints the outputs,\n"
    "  the derivatives the routine returned (those of the residuals) and the\n"
    "  status. Numbers are finite decimal numbers; the arguments hold at most 4096\n"
    "  values in all. Exit code 0: called, 1: the request failed, 2: bad arguments.\n"
    "  Example: qzhost --call PMOLWEIGHT --components WATER,METHANOL 0.5,0.5\n"
    "Several calls: qzhost --call NAME ... --call NAME ... (each --call starts the next\n"
    "  call, with its own options and inputs). They run in order in one process, each\n"
    "  printed as above, a blank line between two. Every call's arguments are read\n"
    "  before the first is made (bad ones anywhere: nothing is called, exit 2), and\n"
    "  every declaration lives until the last call, so a local parameter set that one\n"
    "  call fits stays for the calls after it (its DSID, printed, is 1 for the first\n"
    "  set). Exit code 1 when any request failed. Example:\n"
    "  qzhost --call PFLASH2_PAR --components BENZENE,TOLUENE 95 1 0.39029,0.60971\n"
    "    0.61236,0.38764 0.50596 1.569,0.6358 0 0 800 0.033 86.67 86.67 0\n"
    "    --call PKVALUESL --size 2 95 1 1 1\n";

// What --call builds for each row of the declaration table (the rows
// themselves are qz::kProcedureRows, in the same order): a pattern-mode
// declaration object and its binding interface.
using MakeDeclaration = QZ_ProcedureType* (*)(QZ_COMPONENTLISTNAME* list,
                                              QZ_DynamicProcExtensions*& binder);
#define QZ_CALL_MAKE_yes(NAME, MODE)                                                   \
  [](QZ_COMPONENTLISTNAME* list, QZ_DynamicProcExtensions*& binder) -> QZ_ProcedureType* { \
    auto* p = new QZProc_##NAME(false, (MODE) < 0 ? 0 : (MODE), list);                  \
    binder = p;                                                                          \
    return p;                                                                            \
  }
#define QZ_CALL_MAKE_no(NAME, MODE)                                                    \
  [](QZ_COMPONENTLISTNAME*, QZ_DynamicProcExtensions*& binder) -> QZ_ProcedureType* {   \
    auto* p = new QZProc_##NAME(false, (MODE) < 0 ? 0 : (MODE));                        \
    binder = p;                                                                          \
    return p;                                                                            \
  }
#define QZ_PROCEDURE(NAME, LIBRARY, ENTRY, FORM, COMPAT, LIST, IN, OUT, DIMS, MODE, ...) \
  QZ_CALL_MAKE_##LIST(NAME, MODE),
const MakeDeclaration kMakeDeclaration[] = {
#include "procedures/procedures.def"
};
#undef QZ_CALL_MAKE_yes
#undef QZ_CALL_MAKE_no
static_assert(sizeof kMakeDeclaration / sizeof kMakeDeclaration[0] == qz::kProcedureCount,
              "one maker per row");

QZ_ProcedureType* Make(const qz::ProcedureRow& row, QZ_COMPONENTLISTNAME* list,
                       QZ_DynamicProcExtensions*& binder) {
  return kMakeDeclaration[&row - qz::kProcedureRows](list, binder);
}

const qz::ProcedureRow* FindProcedure(const char* name) {
  if (strncasecmp(name, "QZProc_", 7) == 0) name += 7;
  for (const qz::ProcedureRow& row : qz::kProcedureRows)
    if (strcasecmp(row.name, name) == 0) return &row;
  return nullptr;
}

// The most values the arguments of one call hold, inputs and outputs
// together: every accepted call stays fast (a routine's derivatives grow as
// the product of its input and output values).
constexpr std::size_t kMostValues = 4096;

// "N" or "NxMx...": sizes, each 0 or more (at most 3 of them, each at most
// a million; their product is limited where the values are counted).
bool Sizes(const std::string& text, std::vector<int>& sizes) {
  sizes.clear();
  for (const std::string& part : Split(text, 'x')) {
    double n = 0;
    if (!WholeNumber(part, 0, 1e6, n)) return false;
    sizes.push_back(static_cast<int>(n));
  }
  return !sizes.empty() && sizes.size() <= 3;
}

// One argument as given: its sizes (none for a scalar) and its elements.
struct CallArgument {
  std::vector<int> sizes;
  std::vector<std::string> elements;
  std::vector<QZ_VarParam*> vars;
};

class CallRun {
 public:
  ~CallRun() {
    if (proc_ != nullptr) proc_->Release();
    for (QZ_VarParam* v : owned_) delete v;
  }

  // Reads the inputs and binds the declaration's arguments; 0, or 2 with a
  // message. Nothing is called yet.
  int Prepare(const qz::ProcedureRow& row, const std::vector<std::string>& components,
              const std::vector<int>& outputSizes, const std::vector<const char*>& inputs) {
    row_ = &row;
    components_ = components;
    if (static_cast<int>(inputs.size()) != row.nIn)
      return Refuse(std::string(row.name) + " takes " + std::to_string(row.nIn) + " input(s), " +
                    std::to_string(inputs.size()) + " given (qzhost --help for usage)");
    std::vector<CallArgument> args(static_cast<std::size_t>(row.nIn + row.nOut));
    int firstArray = -1;
    for (int i = 0; i < row.nIn; ++i) {
      if (!ParseInput(row, i, inputs[static_cast<std::size_t>(i)], args[static_cast<std::size_t>(i)]))
        return 2;
      if (row.nDims[i] > 0 && firstArray < 0)
        firstArray = static_cast<int>(args[static_cast<std::size_t>(i)].elements.size());
    }
    const int n = !components.empty() ? static_cast<int>(components.size())
                                      : (firstArray >= 0 ? firstArray : 1);
    for (int o = row.nIn; o < row.nIn + row.nOut; ++o) {
      CallArgument& a = args[static_cast<std::size_t>(o)];
      const int dims = row.nDims[o];
      if (dims > 0) a.sizes = outputSizes.empty() ? std::vector<int>(1, n) : outputSizes;
      if (dims > 0 && static_cast<int>(a.sizes.size()) != dims) {
        std::fprintf(stderr, "qzhost: output %d has %d dimension(s); give --size with %d\n",
                     o - row.nIn + 1, dims, dims);
        return 2;
      }
      std::size_t count = 1;
      for (int s : a.sizes) count *= static_cast<std::size_t>(s);
      if (!Count(row, count)) return kBadArguments;
      for (std::size_t k = 0; k < count; ++k) a.vars.push_back(Keep(new QZ_REALVARIABLE(true), 0.0));
    }

    if (row.componentList) {
      std::vector<const char*> names;
      for (const std::string& c : components) names.push_back(c.c_str());
      list_.SetComponents(names.data(), static_cast<int>(names.size()));
    }
    QZ_DynamicProcExtensions* binder = nullptr;
    proc_ = Make(row, row.componentList ? &list_ : nullptr, binder);
    for (int pass = 0; pass < 2; ++pass) {
      for (const CallArgument& a : args) {
        if (a.sizes.empty()) {
          binder->Argument(*a.vars.at(0));
          continue;
        }
        binder->Argument();
        for (int s : a.sizes) binder->SetDimensionSize(s);
        for (QZ_VarParam* v : a.vars) binder->Element(*v);
      }
      binder->LastArgument();
    }
    args_ = std::move(args);
    return 0;
  }

  // Calls the routine as a residual request and prints the inputs, outputs,
  // derivatives and status; 0 when called, 1 when the request failed.
  int Call() {
    const qz::ProcedureRow& row = *row_;
    const std::vector<std::string>& components = components_;
    std::vector<CallArgument>& args = args_;
    zebexp::CallLog::Get().Clear();
    std::vector<double> residuals(static_cast<std::size_t>(proc_->m_nOutputValues > 0 ? proc_->m_nOutputValues : 0));
    int position = 0;
    const int status = proc_->Residuals(residuals.data(), position);

    std::printf("%s: %s %s, level %d\n", row.name, row.library, row.entry, row.compat);
    if (row.componentList) {
      std::printf("components:");
      for (const std::string& c : components) std::printf(" %s", c.c_str());
      std::printf("%s\n", components.empty() ? " (none)" : "");
    }
    std::printf("inputs:\n");
    for (int i = 0; i < row.nIn; ++i) Print(i + 1, args[static_cast<std::size_t>(i)], nullptr);
    if (status >= 0) {
      std::printf("outputs:\n");
      std::size_t r = 0;
      for (int o = row.nIn; o < row.nIn + row.nOut; ++o) {
        CallArgument& a = args[static_cast<std::size_t>(o)];
        std::vector<double> values;
        for (QZ_VarParam* v : a.vars) values.push_back(v->CurrentValue().Real() - residuals[r++]);
        Print(o - row.nIn + 1, a, &values);
      }
      if (proc_->LastCall(QZ_ProcedureType::CallTypeWithDerivatives) && proc_->m_pDerivatives) {
        std::printf("derivatives of the residuals (%d outputs x %d input values):\n",
                    proc_->m_nBoundOutputs, proc_->m_nInputValues);
        for (int j = 0; j < proc_->m_nBoundOutputs; ++j) {
          std::printf(" ");
          for (int k = 0; k < proc_->m_nInputValues; ++k)
            std::printf(
                " %s",
                zebexp::RealText(proc_->m_pDerivatives[j * proc_->m_nInputValues + k]).c_str());
          std::printf("\n");
        }
      }
    }
    std::printf("status %d (%s), failure flag %d\n", status, StatusText(status),
                proc_->LastFailureFlag());
    if (status < 0)
      std::printf("%s: %s\n", row.name, zebexp::ProcedureFailureText(*proc_, status).c_str());
    for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls())
      if (c.op == "RoutineNotReady" || c.op == "RoutineFailed" || c.op == "ProcedureBroken")
        std::printf("  %s: %s\n", c.op.c_str(), Escaped(c.text).c_str());
    return status >= 0 ? 0 : 1;
  }

 private:
  static const char* StatusText(int status) {
    switch (status) {
      case QZ_ProcedureType::kNoLibrary: return "routine library not found";
      case QZ_ProcedureType::kIncompatible: return "library does not serve the level";
      case QZ_ProcedureType::kNoEntry: return "no such entry";
      case QZ_ProcedureType::kRoutineFailed: return "the routine failed";
      case QZ_ProcedureType::kNotCallable: return "the call cannot be made";
      default: return status >= 0 ? "ok" : "failed";
    }
  }

  template <class V, class X>
  QZ_VarParam* Keep(V* v, X value) {
    owned_.push_back(v);
    v->SetCurrentValue(YWValue(value));
    return v;
  }

  QZ_VarParam* Element(int type, const std::string& text) {
    double x = 0;
    if (type == 5) return Keep(new QZ_STRINGPARAMETER(true), text.c_str());
    if (type == 2 || type == 3) {
      if (!WholeNumber(text, INT_MIN, INT_MAX, x)) return nullptr;
      return Keep(new QZ_INTEGERPARAMETER(true), static_cast<int>(x));
    }
    if (!Decimal(text, x)) return nullptr;
    return Keep(new QZ_REALVARIABLE(true), x);
  }

  bool ParseInput(const qz::ProcedureRow& row, int i, const std::string& text, CallArgument& a) {
    const int type = row.iTypes[i];
    const int dims = row.nDims[i];
    std::string list = text;
    if (dims > 0) {
      const std::size_t colon = text.find(':');
      if (colon != std::string::npos) {
        if (!Sizes(text.substr(0, colon), a.sizes)) return Bad(i, text, "sizes");
        list = text.substr(colon + 1);
      }
      a.elements = list.empty() ? std::vector<std::string>() : Split(list, ',');
      if (a.sizes.empty()) a.sizes.push_back(static_cast<int>(a.elements.size()));
      std::size_t count = 1;
      for (int s : a.sizes) count *= static_cast<std::size_t>(s);
      if (static_cast<int>(a.sizes.size()) != dims)
        return Bad(i, text, dims == 1 ? "one dimension" : "as many sizes as dimensions (NxM:...)");
      if (count != a.elements.size()) return Bad(i, text, "as many elements as the sizes give");
    } else {
      a.elements.push_back(text);
    }
    // A real array of a declaration over a component list, given as a list
    // of values, holds one value per component.
    if (row.componentList && type == 4 && dims == 1 && text.find(':') == std::string::npos &&
        !components_.empty() && a.elements.size() != components_.size()) {
      Refuse(std::string(row.name) + ": input " + std::to_string(i + 1) + " holds " +
             std::to_string(a.elements.size()) + " value(s); the " +
             std::to_string(components_.size()) + " components of --components need " +
             std::to_string(components_.size()) + ", one each");
      return false;
    }
    if (!Count(row, a.elements.size())) return false;
    for (const std::string& e : a.elements) {
      QZ_VarParam* v = Element(type, e);
      if (v == nullptr)
        return Bad(i, text,
                   type == 4 ? "finite decimal numbers"
                             : "integers from -2147483648 to 2147483647");
      a.vars.push_back(v);
    }
    return true;
  }

  static bool Bad(int i, const std::string& text, const char* wanted) {
    Refuse("input " + std::to_string(i + 1) + " \"" + text + "\": expected " + wanted);
    return false;
  }

  // Counts `count` more values of the arguments; false with a message past
  // kMostValues.
  bool Count(const qz::ProcedureRow& row, std::size_t count) {
    values_ += count;
    if (values_ <= kMostValues) return true;
    Refuse(std::string(row.name) + ": more than " + std::to_string(kMostValues) +
           " values in all arguments");
    return false;
  }

  static void Print(int number, const CallArgument& a, const std::vector<double>* values) {
    std::string shape;
    for (std::size_t d = 0; d < a.sizes.size(); ++d)
      shape += (d == 0 ? "[" : "x") + std::to_string(a.sizes[d]) + (d + 1 == a.sizes.size() ? "]" : "");
    std::printf("  %2d%-8s", number, shape.c_str());
    for (std::size_t k = 0; k < a.vars.size(); ++k) {
      if (values != nullptr) {
        std::printf(" %s", zebexp::RealText((*values)[k]).c_str());
        continue;
      }
      const YWValue& v = a.vars[k]->CurrentValue();
      if (v.ValueType() == YWValue::kText)
        std::printf(" \"%s\"", Escaped(v.String()).c_str());
      else if (v.ValueType() == YWValue::kInteger)
        std::printf(" %d", v.Integer());
      else
        std::printf(" %s", zebexp::RealText(v.Real()).c_str());
    }
    std::printf("\n");
  }

  const qz::ProcedureRow* row_ = nullptr;
  std::vector<std::string> components_;
  std::vector<CallArgument> args_;
  QZ_COMPONENTLISTNAME list_;
  QZ_ProcedureType* proc_ = nullptr;
  std::vector<QZ_VarParam*> owned_;
  std::size_t values_ = 0;
};

// One call of qzhost --call: the declaration's name and its arguments up to
// the next --call.
struct CallGroup {
  const char* name;
  std::vector<const char*> rest;
};

// Prepares the call of `group` in `run`: 0, or 2 with a message.
int PrepareCall(const CallGroup& group, CallRun& run) {
  const char* name = group.name;
  const std::vector<const char*>& rest = group.rest;
  const qz::ProcedureRow* row = FindProcedure(name);
  if (row == nullptr) return Refuse(std::string("unknown procedure declaration ") + name);
  std::vector<std::string> components;
  std::vector<int> outputSizes;
  std::vector<const char*> inputs;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const std::string a = rest[i];
    if ((a == "--components" || a == "--size") && i + 1 == rest.size())
      return Refuse("--call: " + a + " needs a value");
    if (a == "--components") {
      for (const std::string& c : Split(rest[++i], ','))
        if (!c.empty()) components.push_back(c);
      if (!CheckComponents(std::string("--call ") + name + " --components", components, true))
        return kBadArguments;
    } else if (a == "--size") {
      if (!Sizes(rest[++i], outputSizes))
        return Refuse(std::string("--size ") + rest[i] +
                      ": expected N or NxM... (at most 3 sizes)");
    } else {
      inputs.push_back(rest[i]);
    }
  }
  return run.Prepare(*row, components, outputSizes, inputs);
}

// The calls of qzhost --call, in one process and in the order given. Every
// call is prepared before the first is made, so bad arguments anywhere
// call nothing (exit 2); then each is called and printed, a blank line
// between two. Every declaration object lives until the last call is done,
// as in a host's problem: a local parameter set fitted by one call stays
// for the calls after it. 0 when every call was made, else 1.
int CallProcedures(const std::vector<CallGroup>& groups) {
  std::vector<std::unique_ptr<CallRun>> runs;
  for (const CallGroup& group : groups) {
    runs.push_back(std::make_unique<CallRun>());
    if (const int status = PrepareCall(group, *runs.back()); status != kOk) return status;
  }
  int status = kOk;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (k > 0) std::printf("\n");
    if (runs[k]->Call() != kOk) status = kFailed;
  }
  // Released in the reverse order of their making.
  while (!runs.empty()) runs.pop_back();
  return status;
}

// The declarations that bind a procedure object's routine: "PCOPY1", or
// "A/B" for an entry that several declarations share.
std::string DeclarationsOf(const QZ_ProcedureType& procedure) {
  std::string names;
  for (const qz::ProcedureRow& row : qz::kProcedureRows)
    if (std::strcmp(row.entry, procedure.ProcedureName()) == 0 &&
        strcasecmp(row.library, procedure.DLLName()) == 0)
      names += (names.empty() ? "" : "/") + std::string(row.name);
  return names.empty() ? std::string("?") : names;
}

// The procedure calls the model's last pattern registered, one line each:
// the label its equations carry, the declaration, its routine, the call
// site's tag and the group; a call without output elements makes no
// equation, and the host keeps nothing of it but its group. Nothing for a
// model without calls.
void PrintCalls(const QZ_ModelType& model) {
  const zebexp::EquationRecord record(model);
  if (record.ProcedureCallCount() == 0) return;
  std::printf("procedure calls: %d\n", record.ProcedureCallCount());
  // Each call's first equation, found in one walk over the equations.
  std::unordered_map<const QZ_ProcedureType*, const QZ_ProcedureEquationType*> firsts;
  for (int e = 0; e < record.EquationCount(); ++e)
    if (const auto* p = dynamic_cast<const QZ_ProcedureEquationType*>(record.Equation(e)))
      firsts.try_emplace(p->Procedure(), p);
  for (int i = 0; i < record.ProcedureCallCount(); ++i) {
    const QZ_ProcedureType* call = record.ProcedureCall(i);
    const auto found = call != nullptr ? firsts.find(call) : firsts.end();
    const QZ_ProcedureEquationType* first = found != firsts.end() ? found->second : nullptr;
    if (first == nullptr) {
      std::printf("  (a call without output elements)  group %d\n", record.ProcedureCallGroup(i));
      continue;
    }
    std::printf("  %-10s %s (%s %s)  tag %d  group %d\n", first->Name(),
                DeclarationsOf(*call).c_str(), call->DLLName(), call->ProcedureName(), first->Key(),
                record.ProcedureCallGroup(i));
  }
}

// The host's life of one object after its construction: references bound,
// dimensions, assignments with the host's arguments (1, 0), then both
// equation views, checked against each other.
struct Life {
  int unbound = 0;
  zebexp::ConsistencyReport check;
};

Life Drive(QZ_ModelType& object, zebexp::Simulation& simulation) {
  Life life;
  life.unbound = simulation.Bind(object);
  object.SetDims();
  object.ExecuteAssignments(1, 0);
  life.check = zebexp::CheckConsistency(object, 0);
  return life;
}

// A refusal for references the host could not bind is the host's problem
// (a type that needs an enclosing model), not the type's.
bool LifeOk(const Life& life) {
  return life.check.ok() || (life.unbound > 0 && life.check.setUpResult < 0);
}

bool Summarise(Host& host, const TypeRow& row) {
  QZ_ModelType* object = host.TryCreate(row);
  if (object == nullptr) return false;
  bool ok = object->RefCount() == 1;
  const std::string description = Escaped(object->QZ_DefaultDESCRIPTION());
  const int members = object->PropertyCount();
  std::string equations = "-";
  {
    zebexp::Simulation simulation;
    const Life life = Drive(*object, simulation);
    ok = ok && LifeOk(life);
    equations = life.check.setUpResult < 0 ? "refused"
                                            : std::to_string(life.check.patternResult);
    if (!life.check.ok() && !LifeOk(life))
      std::fprintf(stderr, "qzhost: %s: %s\n", row.name, life.check.Text().c_str());
    object->Release();
  }
  std::printf("%-4s %-22s %-9s %-36s members %3d  equations %s\n", ok ? "ok" : "FAIL", row.name,
              row.kind, description.c_str(), members, equations.c_str());
  return ok;
}

// What a type job is told besides the type.
struct TypeJob {
  std::vector<const char*> connected;  // ports marked connected
  bool calls = false;                  // print every host call
  std::vector<Statement> settings;     // from --file
};

// The objects of a member tree that a type job lists after the step: the
// sets that index arrays, and the models that are elements of arrays or
// attached to virtual references (an attached object that nothing else
// owns, as the problem's step drives it).
void ListTree(QZ_Type* object, bool element, std::vector<QZ_Set*>& sets,
              std::vector<QZ_Type*>& elements, std::vector<const QZ_Type*>& path) {
  if (object == nullptr) return;
  if (auto* set = dynamic_cast<QZ_Set*>(object); set != nullptr && set->BoundArrays() > 0)
    sets.push_back(set);
  if (element && dynamic_cast<QZ_ModelType*>(object) != nullptr) elements.push_back(object);
  path.push_back(object);
  if (auto* container = dynamic_cast<QZ_Container*>(object)) {
    for (int i = 0; i < container->PropertyCount(); ++i)
      ListTree(container->Property(i), false, sets, elements, path);
  } else if (auto* array = dynamic_cast<QZ_Matrix*>(object)) {
    for (int i = 0; i < array->ElementCount(); ++i)
      ListTree(array->Element(i), true, sets, elements, path);
  } else if (auto* reference = dynamic_cast<QZ_VirtualBase*>(object)) {
    QZ_Type* linked = reference->VirtualLink();
    if (linked != nullptr && linked->Owner() == nullptr &&
        std::find(path.begin(), path.end(), linked) == path.end())
      ListTree(linked, true, sets, elements, path);
  }
  path.pop_back();
}

// A value as the host keeps it ("real 95.0"), with the unit of the
// variable or parameter it is the value or a bound of ("real 95.0 C").
std::string ValueWithUnit(const QZ_VarParam* holder, const std::string& attribute,
                          const YWValue& value) {
  std::string text = zebexp::ValueText(value);
  const bool number = value.ValueType() == YWValue::kReal || value.ValueType() == YWValue::kInteger;
  const bool ofValue = attribute.empty() || attribute == "LOWER" || attribute == "UPPER";
  if (holder != nullptr && number && ofValue) {
    const std::string unit = UnitOf(*holder);
    if (!unit.empty()) text += " " + unit;
  }
  return text;
}


// After the step: every variable's specification, value and bounds that
// the instance's own assignments (its run, base levels included) touched,
// by the instance's last number on it, with what it reads now and who set it: the
// number of the instance's assignment that stands; or the user's value, an
// assignment of higher precedence (its object and number) or the
// withdrawal of the instance's last one, which beat it.
void PrintSpecified(QZ_ModelType& object, zebexp::Problem& problem) {
  struct Touched {
    QZ_VarParam* holder;
    zebexp::Attribute which;
    int k;  // the instance's last number on it
  };
  std::vector<Touched> touched;
  // Where each holder's attribute stands in `touched`.
  std::unordered_map<const QZ_VarParam*, std::size_t>
      at[static_cast<int>(zebexp::Attribute::kSpec) + 1];
  for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records()) {
    auto* variable = dynamic_cast<const QZ_Variable*>(r.holder);
    if (variable == nullptr || r.source != &object || r.pass >= 0) continue;
    zebexp::Attribute which;
    if (r.attribute.empty())
      which = zebexp::Attribute::kValue;
    else if (r.attribute == "SPEC")
      which = zebexp::Attribute::kSpec;
    else if (r.attribute == "LOWER")
      which = zebexp::Attribute::kLower;
    else if (r.attribute == "UPPER")
      which = zebexp::Attribute::kUpper;
    else
      continue;
    auto* holder = const_cast<QZ_Variable*>(variable);
    const auto same = at[static_cast<int>(which)].try_emplace(holder, touched.size());
    if (!same.second)
      touched[same.first->second].k = r.k;
    else
      touched.push_back(Touched{holder, which, r.k});
  }
  std::stable_sort(touched.begin(), touched.end(),
                   [](const Touched& x, const Touched& y) { return x.k < y.k; });
  const zebexp::Names names(&object);
  std::printf("specified by %s: %zu\n", problem.PathOf(&object).c_str(), touched.size());
  for (const Touched& t : touched) {
    std::string target = names.Of(t.holder);
    if (t.which != zebexp::Attribute::kValue)
      target += std::string(".") + t.holder->AttributeProperty(t.which).AttributeName();
    const std::vector<zebexp::StandingAssignment> standing =
        zebexp::StandingAssignments(*t.holder, t.which);
    const auto own = std::find_if(standing.begin(), standing.end(),
                                  [&](const auto& s) { return s.source == &object; });
    const bool user = t.which == zebexp::Attribute::kValue
                          ? t.holder->HasUserValue()
                          : t.holder->AttributeProperty(t.which).HasUserValue();
    const auto other = [&](const zebexp::StandingAssignment& s) {
      return (s.source != nullptr ? problem.PathOf(s.source) : std::string("(no run)")) + " " +
             std::to_string(s.k);
    };
    std::string by;
    if (own == standing.end())
      by = std::to_string(t.k) + " withdrawn" +
           (user              ? ", the user's value stands"
            : standing.empty() ? ", the default stands"
                               : ", " + other(standing.front()) + " stands");
    else if (user)
      by = std::to_string(own->k) + " beaten by the user";
    else if (own != standing.begin())
      by = std::to_string(own->k) + " beaten by " + other(standing.front());
    else
      by = std::to_string(own->k) + " stands";
    const std::string attribute =
        t.which == zebexp::Attribute::kValue ? std::string()
                                             : t.holder->AttributeProperty(t.which).AttributeName();
    std::printf("  %-28s %-22s %s\n", target.c_str(),
                ValueWithUnit(t.holder, attribute, t.holder->CurrentAttribute(t.which)).c_str(),
                by.c_str());
  }
}

// The models of a member tree below `top` (members, array elements and
// attached default instances), holders before their contents.
void ModelsBelow(QZ_Type* object, std::vector<QZ_ModelType*>& models,
                 std::vector<const QZ_Type*>& path) {
  if (object == nullptr || std::find(path.begin(), path.end(), object) != path.end()) return;
  if (!path.empty())
    if (auto* model = dynamic_cast<QZ_ModelType*>(object)) models.push_back(model);
  path.push_back(object);
  if (auto* container = dynamic_cast<QZ_Container*>(object)) {
    for (int i = 0; i < container->PropertyCount(); ++i)
      ModelsBelow(container->Property(i), models, path);
  } else if (auto* array = dynamic_cast<QZ_Matrix*>(object)) {
    for (int i = 0; i < array->ElementCount(); ++i) ModelsBelow(array->Element(i), models, path);
  } else if (auto* reference = dynamic_cast<QZ_VirtualBase*>(object)) {
    QZ_Type* linked = reference->VirtualLink();
    if (linked != nullptr && linked->Owner() == nullptr) ModelsBelow(linked, models, path);
  }
  path.pop_back();
}

// Every model the test holder holds (its configuration model and that
// model's heat-of-reaction element, the point model, its concentration
// models, unions and their rate or adsorption models), each with its path,
// its identifier and its equations; false when one's views disagree.
bool PrintInstanceTree(QZ_ModelType& top, zebexp::Problem& problem) {
  std::vector<QZ_ModelType*> models;
  std::vector<const QZ_Type*> path;
  ModelsBelow(&top, models, path);
  std::printf("instance tree: %zu models\n", models.size());
  bool ok = true;
  for (QZ_ModelType* m : models) {
    const zebexp::ConsistencyReport check = zebexp::CheckConsistency(*m, 0);
    const std::vector<std::string> lines = zebexp::RenderModel(*m);
    std::printf("  %s (%s): equations %d, views %s\n", problem.PathOf(m).c_str(),
                Escaped(m->QZ_DefaultDESCRIPTION()).c_str(), check.patternResult,
                check.setUpResult < 0 ? "refused" : check.ok() ? "consistent" : "INCONSISTENT");
    for (const std::string& line : lines) std::printf("    %s\n", line.c_str());
    if (!check.ok()) std::printf("%s\n", check.Text().c_str());
    ok = ok && check.ok();
  }
  return ok;
}

// The class a member is made of, as the plug-in names it, without its
// prefix: "TEMPERATURE", "MATERIALPORT"; an array's "array of MOLEFRACTION".
std::string ClassOf(const QZ_Type& member) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(member).name(), nullptr, nullptr, &status), std::free);
  std::string text = status == 0 && name ? name.get() : typeid(member).name();
  const std::size_t open = text.find('<');
  if (open != std::string::npos) {
    const std::size_t end = text.find_first_of(",>", open);
    text = "array of " + text.substr(open + 1, end - open - 1);
  }
  for (std::size_t at; (at = text.find("QZ_")) != std::string::npos;) text.erase(at, 3);
  return text;
}

// One member of a type listing: its name, kind, class, the unit and
// default of a value, its direction and a port's kind spelt out, and its
// description.
void PrintMember(const QZ_Type& m) {
  const char* kind = dynamic_cast<const QZ_Matrix*>(&m) != nullptr        ? "array"
                     : dynamic_cast<const QZ_VirtualBase*>(&m) != nullptr   ? "reference"
                     : dynamic_cast<const QZ_PortType*>(&m) != nullptr      ? "port"
                     : dynamic_cast<const QZ_StructureType*>(&m) != nullptr ? "structure"
                     : dynamic_cast<const QZ_ModelType*>(&m) != nullptr     ? "sub-model"
                     : dynamic_cast<const QZ_Set*>(&m) != nullptr           ? "set"
                     : dynamic_cast<const QZ_Variable*>(&m) != nullptr      ? "variable"
                     : dynamic_cast<const QZ_VarParam*>(&m) != nullptr      ? "parameter"
                                                                            : "member";
  const std::string type = ClassOf(m);
  if (std::strcmp(kind, "member") == 0 && type.rfind("array of ", 0) == 0) kind = "array";
  char head[160];
  std::snprintf(head, sizeof head, "%-24s %-10s %s", m.Name(), kind, type.c_str());
  std::string line = head;
  if (const auto* value = dynamic_cast<const QZ_VarParam*>(&m);
      value != nullptr && dynamic_cast<const QZ_Matrix*>(&m) == nullptr) {
    const std::string unit = UnitOf(*value);
    if (!unit.empty()) line += "  unit " + unit;
    line += "  default " + zebexp::ValueText(value->CurrentValue());
  }
  const int direction = m.Direction();
  line += "  dir " + std::to_string(direction) +
          (direction == 4 ? " (input port)" : direction == 8 ? " (output port)" : " (none)");
  if (dynamic_cast<const QZ_PortType*>(&m) != nullptr) {
    const int port = m.HostPortType();
    line += "  port kind " + std::to_string(port) +
            (port == 1   ? " (material stream)"
             : port == 2 ? " (work or heat stream)"
                         : " (interface block)");
  }
  if (m.Description() != nullptr && m.Description()[0] != '\0') line += "  " + Escaped(m.Description());
  std::printf("  %s\n", line.c_str());
}

// The type as the one instance of a problem, named as the type: the file's
// settings and values and the connected ports first (a name that is no
// port of the type, or a statement that cannot apply, is refused before
// anything is printed), then the assignment step, pass by pass, and the
// equation views of the type.
int Show(Host& host, const TypeRow& row, const TypeJob& job) {
  // The host's calls are kept only to be printed: a type of many elements
  // would keep millions.
  zebexp::CallLog::Get().SetEnabled(job.calls);
  zebexp::CallLog::Get().Clear();
  zebexp::AssignmentLog::Get().Clear();
  // An external-variable type is shown held: the holder is the problem's
  // instance, named as the type, and the type its member FLASH.
  QZ_ModelType* object = nullptr;
  QZ_ModelType* top = MakeHeld(row.name, &object);
  if (top != nullptr) {
    top->AddRef();
  } else {
    top = object = host.TryCreate(row);
  }
  if (object == nullptr) return kFailed;
  zebexp::Problem problem(GenericConnectionFlag, GenericComponentList);
  std::string why;
  if (!problem.Add(row.name, top, &why))
    return Refuse(std::string(row.name) + ": " + why, kFailed);
  for (const char* name : job.connected) {
    auto* port = dynamic_cast<QZ_GENERICPORT*>(object->FindProperty(name));
    if (port == nullptr) return Refuse(std::string(row.name) + " has no port " + name);
    port->IsConnected.SetCurrentValue(YWValue(true));
  }
  for (const Statement& st : job.settings)
    if (st.verb == "structure" && !AddStructure(host, problem, st)) return kBadArguments;
  // A setting of an element that the assignment step makes waits for it;
  // the step printed below is the one after the last of them.
  std::vector<const Statement*> waiting;
  for (const Statement& st : job.settings) {
    if (st.verb == "structure") continue;
    if (!IsSetting(st) && !IsValue(st))
      return Refuse(st.where + ": " + st.verb + " belongs to qzhost solve (the type job makes " +
                    "its one instance, " + row.name + ")");
    if (Waits(problem, st))
      waiting.push_back(&st);
    else if (!ApplySetting(problem, st))
      return kBadArguments;
  }
  if (!waiting.empty()) {
    const Statement* first = waiting.front();
    if (!problem.RunAssignmentStep(&why) || !ApplyInRounds(problem, waiting, job.settings)) {
      if (GlobalRefused(problem, job.settings) || why.empty()) return kBadArguments;
      return Refuse(first->where + ": the assignment step failed: " + why, kFailed);
    }
  }
  std::printf("%s (%s) %s\n", row.name, row.kind, Escaped(object->QZ_DefaultDESCRIPTION()).c_str());
  if (top != object) std::printf("held: %s.%s in the test holder\n", row.name, object->Name());
  std::printf("members: %d\n", object->PropertyCount());
  for (int i = 0; i < object->PropertyCount(); ++i) PrintMember(*object->Property(i));

  // Each pass's assignments, named in the tree as the pass left it. The
  // log keeps them all, for what the instance's own assignments set.
  zebexp::AssignmentLog::Get().Clear();
  std::size_t printed = 0;
  problem.OnPass([object, &printed](int pass) {
    const zebexp::Names names(object);
    const auto& records = zebexp::AssignmentLog::Get().Records();
    std::printf("assignments (a = 1, b = 0), pass %d: %zu\n", pass, records.size() - printed);
    for (; printed < records.size(); ++printed) {
      const zebexp::AssignmentRecord& r = records[printed];
      std::string target = r.holder != nullptr ? names.Of(r.holder) : "(removed) " + r.name;
      if (!r.attribute.empty()) target += "." + r.attribute;
      if (r.pass >= 0) target += " (index set, pass " + std::to_string(r.pass) + ")";
      std::printf("  %4d  %-28s %s%s\n", r.k, target.c_str(),
                  ValueWithUnit(r.holder, r.attribute, r.value).c_str(),
                  !r.applied ? "  (the user's value stands)"
                  : r.beaten ? "  (beaten by a higher precedence)"
                             : "");
    }
  });
  const bool settled = problem.RunAssignmentStep(&why);
  if (settled && !CheckPropertyLists(problem, job.settings)) return kBadArguments;
  std::printf("step: %s\n", problem.LastStep().Text().c_str());
  std::vector<QZ_Set*> sets;
  std::vector<QZ_Type*> elements;
  std::vector<const QZ_Type*> path;
  ListTree(object, false, sets, elements, path);
  const zebexp::Names names(object);
  std::printf("index sets: %zu\n", sets.size());
  for (const QZ_Set* set : sets)
    std::printf("  %-28s %s\n", names.Of(set).c_str(), zebexp::ValueText(set->Members()).c_str());
  std::printf("elements: %zu\n", elements.size());
  for (const QZ_Type* element : elements) std::printf("  %s\n", names.Of(element).c_str());
  const int unbound = problem.UnboundReferences();
  if (unbound > 0) std::printf("references left unbound: %d\n", unbound);

  const zebexp::ConsistencyReport check = zebexp::CheckConsistency(*object, 0);
  const std::vector<std::string> lines = zebexp::RenderModel(*object);
  std::printf("equations: %d\n", check.patternResult);
  for (const std::string& line : lines) std::printf("  %s\n", line.c_str());
  PrintCalls(*object);
  // A type that refuses its set-up says so: its views are not compared.
  std::printf("views: %s\n",
              check.setUpResult < 0 ? "refused" : check.ok() ? "consistent" : "INCONSISTENT");
  if (!check.ok()) std::printf("%s\n", check.Text().c_str());
  bool treeOk = true;
  if (top != object && strcasecmp(row.name, "VEXRXNMODEL") == 0)
    treeOk = PrintInstanceTree(*top, problem);
  PrintSpecified(*object, problem);
  zebexp::AssignmentLog::Get().Clear();
  // A type that refuses its set-up fails the job, whatever the reason (its
  // references left unbound or its settings), in one line.
  const bool setUpRefused = check.setUpResult < 0;
  const bool ok = settled && treeOk && !setUpRefused && LifeOk(Life{unbound, check});
  // A global's value that the step refused names its statement (exit 2).
  const bool refusedGlobal = !settled && GlobalRefused(problem, job.settings);
  if (!settled && !refusedGlobal) Refuse(std::string(row.name) + ": " + why, kFailed);
  if (settled && setUpRefused)
    Refuse(std::string(row.name) + ": the set-up was refused (" + check.Text() +
               (unbound > 0 ? "; " + std::to_string(unbound) + " reference(s) left unbound)" : ")"),
           kFailed);

  if (job.calls) {
    // Variables of equation calls by their path from the object.
    std::printf("host calls:\n");
    for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls()) {
      std::string text = c.text;
      const bool variable = (c.op == "AddNonZero" || c.op == "AddTerm") && c.other != nullptr;
      if (variable && c.op == "AddNonZero")
        text = names.Of(static_cast<const QZ_VarParam*>(c.other));
      else if (variable && text.rfind("variable=", 0) == 0)
        text = "variable=" + names.Of(static_cast<const QZ_VarParam*>(c.other)) +
               text.substr(text.find(' '));
      std::printf("  %-28s %s\n", c.op.c_str(), Escaped(text).c_str());
    }
  }
  if (refusedGlobal) return kBadArguments;
  return ok ? kOk : kFailed;
}

// The text of the type's script `name` and its character count (16-bit
// characters; those outside ASCII printed as \uXXXX).
int ShowScript(Host& host, const TypeRow& row, const std::string& name) {
  QZ_ModelType* object = host.TryCreate(row);
  if (object == nullptr) return kFailed;
  std::u16string asked(name.begin(), name.end());
  const char16_t* text = object->Script(asked.c_str(), 0);
  if (text == nullptr) {
    object->Release();
    return Refuse(std::string(row.name) + " has no script " + name);
  }
  std::string out;
  std::size_t count = 0;
  for (const char16_t* c = text; *c != 0; ++c, ++count) {
    if (*c < 0x80) {
      out += static_cast<char>(*c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(*c));
      out += buf;
    }
  }
  std::printf("%s script %s:\n%s", row.name, Escaped(name).c_str(), out.c_str());
  if (!out.empty() && out.back() != '\n') std::printf("\n");
  std::printf("%zu characters\n", count);
  object->Release();
  return kOk;
}

void Usage() {
  std::printf(
      "usage: qzhost [--plugin PATH] [--connect PORT ...] [--calls] [--file FILE] [TYPE ...]\n"
      "       qzhost [--plugin PATH] --script NAME TYPE ...\n"
      "       qzhost [--plugin PATH] --value-type NAME\n"
      "       qzhost --components\n"
      "       qzhost [--plugin PATH] --call NAME [--components C,...] "
      "[--size N[xM...]] INPUT ... [--call ...]\n"
      "       qzhost [--plugin PATH] solve [--file FILE] [OPTION ...]\n"
      "  --plugin PATH  the plug-in qzhost is linked with, by this path (no other\n"
      "                 copy: the exported classes come from the linked one)\n"
      "  Without TYPE: every type created, summarised and released. With TYPE: the\n"
      "  type as the one instance of a problem, named as the type (e.g.\n"
      "  MATERIALSTREAM): its members in registration order, the assignments of\n"
      "  each pass of the problem's assignment step (number, target, value; the\n"
      "  pass of an index set), whether the step settled, the index sets and\n"
      "  elements after it, its equations as text and whether its two equation\n"
      "  views agree. An external-variable type (PROPS_FLASH2_EXT, ...) is held\n"
      "  in the test holder as its member FLASH (paths TYPE.FLASH.NAME).\n"
      "  --connect PORT the type's port counts as connected\n"
      "  --calls        every host call as well\n"
      "  --file FILE    settings of the one TYPE's instance, in the statements of a\n"
      "                 problem file (below): set, components, list, listoption,\n"
      "                 global, fix, free and value, all before the step\n"
      "  --script NAME  the text of each TYPE's script NAME and its character count\n"
      "  --components   the routine libraries' component table: name, aliases, molar\n"
      "                 weight and normal boiling point; a component list names\n"
      "                 only these (a named list may hold others), at most 64,\n"
      "                 none twice\n"
      "  Exit code 0: done, 1: a type, call or solve failed, or host blocks were\n"
      "  left behind or freed twice, 2: bad arguments.\n\n%s\n",
      kCallUsage);
  SolveUsage();
}

// The plug-in qzhost is linked with, as the loader found it; "" if unknown.
std::string LinkedPlugin() {
  Dl_info info{};
  const void* symbol = dlsym(RTLD_DEFAULT, "QZ_Version");
  if (symbol == nullptr || dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return "";
  return info.dli_fname;
}

// The plug-in at `path` for its factories: only the linked one, by any path
// to the same file, so no second copy is ever loaded. Null with a message.
void* LoadPlugin(const std::string& path) {
  const std::string linked = LinkedPlugin();
  struct stat given {}, ours {};
  if (::stat(path.c_str(), &given) != 0) {
    const int failed = errno;
    Refuse("cannot load plug-in " + path + ": " + std::strerror(failed));
    return nullptr;
  }
  if (linked.empty() || ::stat(linked.c_str(), &ours) != 0 || given.st_dev != ours.st_dev ||
      given.st_ino != ours.st_ino) {
    Refuse("--plugin " + path + " is not the plug-in qzhost is linked with (" +
           (linked.empty() ? std::string("unknown") : linked) + ")");
    return nullptr;
  }
  void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (plugin == nullptr) Refuse("cannot load plug-in " + path + ": " + dlerror());
  return plugin;
}

// What a mode leaves of the host's blocks, checked at its end.
class Balance {
 public:
  Balance() : live_(zebexp::LiveBlocks()), foreign_(zebexp::ForeignFrees()) {}
  // `status`, or kFailed with a message when blocks were left behind or
  // freed twice or from elsewhere.
  int Check(int status) const {
    const std::size_t live = zebexp::LiveBlocks();
    const std::uint64_t foreign = zebexp::ForeignFrees() - foreign_;
    bool ok = true;
    if (live != live_) {
      Refuse(std::to_string(static_cast<long long>(live) - static_cast<long long>(live_)) +
             " host block(s) left behind");
      ok = false;
    }
    if (foreign != 0) {
      Refuse(std::to_string(foreign) + " host block(s) freed twice or not the host's");
      ok = false;
    }
    return ok || status != kOk ? status : kFailed;
  }

 private:
  std::size_t live_;
  std::uint64_t foreign_;
};

// The default job: every type created, summarised and released.
int Summary(Host& host) {
  zebexp::CallLog::Get().SetEnabled(false);
  zebexp::AssignmentLog::Get().SetEnabled(false);
  const std::size_t liveBefore = zebexp::LiveBlocks();
  int failures = 0;
  for (const TypeRow& row : qztypes::kTypeRows) failures += Summarise(host, row) ? 0 : 1;
  std::printf("%zu types, %d failed; live host blocks %zu before, %zu after\n",
              std::size(qztypes::kTypeRows), failures, liveBefore, zebexp::LiveBlocks());
  return failures == 0 ? kOk : kFailed;
}

int Main(int argc, char** argv) {
  std::string pluginPath = LinkedPlugin();
  std::vector<const char*> names;
  TypeJob job;
  const char* file = nullptr;
  const char* script = nullptr;
  std::vector<const char*> valueTypes;
  std::vector<CallGroup> calls;
  bool solve = false;
  std::vector<const char*> solveRest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool valued = a == "--plugin" || a == "--connect" || a == "--value-type" ||
                        a == "--call" || a == "--file" || a == "--script";
    if (valued && i + 1 == argc) return Refuse(a + " needs a value");
    if (a == "--plugin") {
      pluginPath = argv[++i];
    } else if (a == "--connect") {
      job.connected.push_back(argv[++i]);
    } else if (a == "--calls") {
      job.calls = true;
    } else if (a == "--file") {
      file = argv[++i];
    } else if (a == "--script") {
      script = argv[++i];
    } else if (a == "--value-type") {
      valueTypes.push_back(argv[++i]);
    } else if (a == "--call") {
      // Everything after the declaration's name belongs to the call up to
      // the next --call, which starts another; numbers may be negative, so
      // nothing else there is an option of qzhost's own.
      for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--call") == 0) {
          if (i + 1 == argc) return Refuse("--call needs a value");
          calls.push_back(CallGroup{argv[++i], {}});
        } else {
          calls.back().rest.push_back(argv[i]);
        }
      }
      break;
    } else if (a == "solve" && names.empty()) {
      // Everything after it belongs to the solve.
      solve = true;
      solveRest.assign(argv + i + 1, argv + argc);
      break;
    } else if (a == "--components") {
      return ShowComponents();
    } else if (a == "--help" || a == "-h") {
      Usage();
      return kOk;
    } else if (a[0] == '-') {
      return Refuse("unknown option " + a + " (qzhost --help for usage)");
    } else {
      names.push_back(argv[i]);
    }
  }

  if (file != nullptr && names.size() != 1)
    return Refuse("--file takes the settings of one TYPE (qzhost --help for usage)");
  if (script != nullptr && names.empty())
    return Refuse("--script names a script of a TYPE (qzhost --help for usage)");
  Doing("reading the settings file");
  if (file != nullptr && !ReadFile(file, job.settings)) return kBadArguments;
  if (!CheckStatements(job.settings)) return kBadArguments;

  void* plugin = LoadPlugin(pluginPath);
  if (plugin == nullptr) return kBadArguments;
  Host host(plugin);
  const Balance balance;
  Doing("calling the routine");
  if (!calls.empty()) return balance.Check(CallProcedures(calls));
  if (solve) return balance.Check(Solve(host, solveRest));
  Doing("making the types");

  for (const char* name : valueTypes)
    if (const int status = ShowValueType(name); status != kOk) return balance.Check(status);
  if (!valueTypes.empty() && names.empty()) return balance.Check(kOk);

  if (names.empty()) return balance.Check(Summary(host));
  for (const char* name : names) {
    const TypeRow* row = FindType(name);
    if (row == nullptr)
      return balance.Check(
          Refuse(std::string("unknown type ") + name + DidYouMean(name, TypeNames(nullptr))));
    const int status = script != nullptr ? ShowScript(host, *row, script) : Show(host, *row, job);
    if (status != kOk) return balance.Check(status);
  }
  return balance.Check(kOk);
}

}  // namespace
}  // namespace qzhost

// Memory that runs out ends the run in one line, whatever did the asking.
int main(int argc, char** argv) {
  try {
    return qzhost::Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "qzhost: out of memory while %s\n", qzhost::Doing());
    return qzhost::kFailed;
  }
}
