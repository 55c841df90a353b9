// qzhost: a command-line host for the plug-in. It loads Tarnbrook360_1.so,
// creates types through their factories, shows what they registered with
// the host and releases them.
//
//   qzhost [--plugin PATH]            every top-level type and port: create,
//                                     summarise, release (the default job)
//   qzhost [--plugin PATH] [--connect PORT ...] [--calls] TYPE ...
//                                     create each type, drive its life
//                                     (dimensions, assignments, both equation
//                                     views) and print its members, the
//                                     assignments it made (number, target,
//                                     value), its equations as text and the
//                                     check that its two views agree; the
//                                     named ports count as connected, and
//                                     --calls adds every host call
//   qzhost [--plugin PATH] --value-type NAME
//                                     make one variable or parameter type from
//                                     the plug-in's exported class and print the
//                                     attributes the host initialised it with
//   qzhost [--plugin PATH] --call NAME [--components C,...] [--size N[xM...]] INPUT ...
//                                     call one procedure declaration's routine
//                                     on the given inputs and print its outputs
//                                     and status (see CallUsage)
//   qzhost [--plugin PATH] solve [--file FILE] [STATEMENT OPTION ...]
//                                     solve the steady state of a small problem
//                                     (instances, connections, fixed values),
//                                     or of an embedded default (see
//                                     kSolveUsage)

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/container_types.h"
#include "procedures/declarations.h"
#include "types/value_types.h"
#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/procedures.h"
#include "zebexp/render.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"
#include "zebexp/vars.h"

namespace {

using Factory = QZ_ModelType* (*)();

struct TypeRow {
  const char* name;
  const char* kind;
  // Types without a factory are made from the plug-in's exported class.
  QZ_ModelType* (*make)();
};

#define QZ_MODEL(NAME, BASE) {#NAME, "model", nullptr},
#define QZ_STRUCTURE(NAME, BASE) {#NAME, "structure", nullptr},
#define QZ_PORT(NAME, BASE) {#NAME, "port", []() -> QZ_ModelType* { return new QZ_##NAME(true, nullptr); }},
const TypeRow kTypes[] = {
#include "catalog/container_types.def"
};

const TypeRow* FindType(const char* name) {
  for (const TypeRow& row : kTypes)
    if (strcasecmp(row.name, name) == 0) return &row;
  return nullptr;
}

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

std::string DefaultPluginPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "Tarnbrook360_1.so";
  std::string path(self, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) +
         "/Tarnbrook360_1.so";
}

// Tabs and other control characters shown as escapes, so one object is one line.
std::string Printable(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\t') out += "\\t";
    else if (static_cast<unsigned char>(*p) < 0x20) out += '?';
    else out += *p;
  }
  return out;
}

// A real as the type tables write it: the shortest decimal that reads back to
// the same double, ".0" on whole numbers, an exponent outside 1e-4 to 1e16.
std::string RealText(double x) {
  char buf[48];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, x);
    if (std::strtod(buf, nullptr) == x) break;
  }
  const char* e = std::strchr(buf, 'e');
  const int exponent = e ? std::atoi(e + 1) : 0;
  if (!std::isfinite(x) || (x != 0.0 && (exponent < -4 || exponent >= 16))) return buf;
  const std::string mantissa(buf, e ? static_cast<std::size_t>(e - buf) : std::strlen(buf));
  const std::size_t dot = mantissa.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  std::snprintf(buf, sizeof buf, "%.*f", decimals > exponent ? decimals - exponent : 0, x);
  std::string out = buf;
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

// A value with its kind: real 10.0, integer 0, text "Yes", set {"No", "Yes"}.
std::string ValueText(const YWValue& value) {
  if (value.IsSet()) {
    std::string out = "set {";
    for (int i = 0; i < value.SetSize(); ++i)
      out += std::string(i ? ", \"" : "\"") + Printable(value.String(i)) + "\"";
    return out + "}";
  }
  switch (value.ValueType()) {
    case YWValue::kReal: return "real " + RealText(value.Real());
    case YWValue::kInteger: return "integer " + std::to_string(value.Integer());
    case YWValue::kText: return "text \"" + Printable(value.String()) + "\"";
    case YWValue::kEmpty: return "none";
    default: return "type " + std::to_string(value.ValueType());
  }
}

// Makes the type as the host does (initialisation enabled) and prints what
// the host read from its defaults. Unknown name: exit code 2.
int ShowValueType(const char* name) {
  const ValueTypeRow* row = FindValueType(name);
  if (row == nullptr) {
    std::fprintf(stderr, "qzhost: unknown value type %s\n", name);
    return 2;
  }
  QZ_VarParam* object = nullptr;
  try {
    object = row->make();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qzhost: creating QZ_%s failed: %s\n", row->name, e.what());
    return 1;
  }
  const bool real = std::strcmp(row->kind, "real variable") == 0 ||
                    std::strcmp(row->kind, "real parameter") == 0;
  const bool option = std::strcmp(row->kind, "option") == 0;
  std::printf("QZ_%s: %s, base %s\n", row->name, row->kind, row->base);
  std::printf("  %-12s %s\n", "value", ValueText(object->CurrentValue()).c_str());
  if (!option) {
    std::printf("  %-12s %s\n", "lower", ValueText(object->CurrentLower()).c_str());
    std::printf("  %-12s %s\n", "upper", ValueText(object->CurrentUpper()).c_str());
  }
  if (real) {
    std::printf("  %-12s %s\n", "quantity", ValueText(object->CurrentQuantity()).c_str());
    std::printf("  %-12s %s\n", "unit", ValueText(object->CurrentUnit()).c_str());
  }
  std::printf("  %-12s %d/%d\n", "row/column", object->CurrentRow(), object->CurrentColumn());
  if (std::strcmp(row->kind, "real variable") == 0)
    std::printf("  %-12s %s\n", "scale", ValueText(object->CurrentScale()).c_str());
  std::printf("  %-12s \"%s\"\n", "description", Printable(object->CurrentDescription()).c_str());
  if (option) std::printf("  %-12s %s\n", "valid", ValueText(object->CurrentValidSet()).c_str());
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
    "  status. Exit code 0: called, 1: the request failed, 2: bad arguments.\n"
    "  Example: qzhost --call PMOLWEIGHT --components WATER,METHANOL 0.5,0.5\n";

struct ProcRow {
  const char* name;
  const char* library;
  const char* entry;
  int level;
  bool list;
  int nIn;
  int nOut;
  int (*type)(int);
  int (*dims)(int);
  // A pattern-mode declaration object and its binding interface.
  QZ_ProcedureType* (*make)(QZ_COMPONENTLISTNAME* list, QZ_DynamicProcExtensions*& binder);
};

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
#define QZ_CALL_LIST_yes true
#define QZ_CALL_LIST_no false
#define QZ_PROCEDURE(NAME, LIBRARY, ENTRY, FORM, COMPAT, LIST, IN, OUT, DIMS, MODE, FLAGS,    \
                     TYPES, DIMENSIONS, VARIABLE)                                            \
  {#NAME, #LIBRARY, ENTRY, COMPAT, QZ_CALL_LIST_##LIST, IN, OUT, &QZProc_##NAME::Type,         \
   &QZProc_##NAME::Dimensions, QZ_CALL_MAKE_##LIST(NAME, MODE)},
const ProcRow kProcedures[] = {
#include "procedures/procedures.def"
};
#undef QZ_CALL_MAKE_yes
#undef QZ_CALL_MAKE_no
#undef QZ_CALL_LIST_yes
#undef QZ_CALL_LIST_no

const ProcRow* FindProcedure(const char* name) {
  if (strncasecmp(name, "QZProc_", 7) == 0) name += 7;
  for (const ProcRow& row : kProcedures)
    if (strcasecmp(row.name, name) == 0) return &row;
  return nullptr;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

bool Number(const std::string& text, double& x) {
  if (text.empty()) return false;
  char* end = nullptr;
  x = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0';
}

// "N" or "NxMx...": sizes, each 0 or more (at most 3 of them, each below a
// million).
bool Sizes(const std::string& text, std::vector<int>& sizes) {
  sizes.clear();
  for (const std::string& part : Split(text, 'x')) {
    double n = 0;
    if (!Number(part, n) || n < 0 || n > 1e6 || n != std::floor(n)) return false;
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

  int Run(const ProcRow& row, const std::vector<std::string>& components,
          const std::vector<int>& outputSizes, const std::vector<const char*>& inputs) {
    if (static_cast<int>(inputs.size()) != row.nIn) {
      std::fprintf(stderr, "qzhost: %s takes %d input(s), %zu given\n%s", row.name, row.nIn,
                   inputs.size(), kCallUsage);
      return 2;
    }
    std::vector<CallArgument> args(static_cast<std::size_t>(row.nIn + row.nOut));
    int firstArray = -1;
    for (int i = 0; i < row.nIn; ++i) {
      if (!ParseInput(row, i, inputs[static_cast<std::size_t>(i)], args[static_cast<std::size_t>(i)]))
        return 2;
      if (row.dims(i) > 0 && firstArray < 0)
        firstArray = static_cast<int>(args[static_cast<std::size_t>(i)].elements.size());
    }
    const int n = !components.empty() ? static_cast<int>(components.size())
                                      : (firstArray >= 0 ? firstArray : 1);
    for (int o = row.nIn; o < row.nIn + row.nOut; ++o) {
      CallArgument& a = args[static_cast<std::size_t>(o)];
      const int dims = row.dims(o);
      if (dims > 0) a.sizes = outputSizes.empty() ? std::vector<int>(1, n) : outputSizes;
      if (dims > 0 && static_cast<int>(a.sizes.size()) != dims) {
        std::fprintf(stderr, "qzhost: output %d has %d dimension(s); give --size with %d\n",
                     o - row.nIn + 1, dims, dims);
        return 2;
      }
      std::size_t count = 1;
      for (int s : a.sizes) count *= static_cast<std::size_t>(s);
      for (std::size_t k = 0; k < count; ++k) a.vars.push_back(Keep(new QZ_REALVARIABLE(true), 0.0));
    }

    if (row.list) {
      std::vector<const char*> names;
      for (const std::string& c : components) names.push_back(c.c_str());
      list_.SetComponents(names.data(), static_cast<int>(names.size()));
    }
    QZ_DynamicProcExtensions* binder = nullptr;
    proc_ = row.make(row.list ? &list_ : nullptr, binder);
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

    zebexp::CallLog::Get().Clear();
    std::vector<double> residuals(static_cast<std::size_t>(proc_->m_nOutputValues > 0 ? proc_->m_nOutputValues : 0));
    int position = 0;
    const int status = proc_->Residuals(residuals.data(), position);

    std::printf("%s: %s %s, level %d\n", row.name, row.library, row.entry, row.level);
    if (row.list) {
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
            std::printf(" %s", RealText(proc_->m_pDerivatives[j * proc_->m_nInputValues + k]).c_str());
          std::printf("\n");
        }
      }
    }
    std::printf("status %d (%s), failure flag %d\n", status, StatusText(status),
                proc_->LastFailureFlag());
    for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls())
      if (c.op == "RoutineNotReady" || c.op == "RoutineFailed" || c.op == "ProcedureBroken")
        std::printf("  %s: %s\n", c.op.c_str(), Printable(c.text.c_str()).c_str());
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
    if (!Number(text, x)) return nullptr;
    if (type == 2 || type == 3) {
      if (x != std::floor(x) || std::fabs(x) > 2147483647.0) return nullptr;
      return Keep(new QZ_INTEGERPARAMETER(true), static_cast<int>(x));
    }
    return Keep(new QZ_REALVARIABLE(true), x);
  }

  bool ParseInput(const ProcRow& row, int i, const std::string& text, CallArgument& a) {
    const int type = row.type(i);
    const int dims = row.dims(i);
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
    for (const std::string& e : a.elements) {
      QZ_VarParam* v = Element(type, e);
      if (v == nullptr) return Bad(i, text, type == 4 ? "numbers" : "integers");
      a.vars.push_back(v);
    }
    return true;
  }

  static bool Bad(int i, const std::string& text, const char* wanted) {
    std::fprintf(stderr, "qzhost: input %d \"%s\": expected %s\n", i + 1, text.c_str(), wanted);
    return false;
  }

  static void Print(int number, const CallArgument& a, const std::vector<double>* values) {
    std::string shape;
    for (std::size_t d = 0; d < a.sizes.size(); ++d)
      shape += (d == 0 ? "[" : "x") + std::to_string(a.sizes[d]) + (d + 1 == a.sizes.size() ? "]" : "");
    std::printf("  %2d%-8s", number, shape.c_str());
    for (std::size_t k = 0; k < a.vars.size(); ++k) {
      if (values != nullptr) {
        std::printf(" %s", RealText((*values)[k]).c_str());
        continue;
      }
      const YWValue& v = a.vars[k]->CurrentValue();
      if (v.ValueType() == YWValue::kText)
        std::printf(" \"%s\"", Printable(v.String()).c_str());
      else if (v.ValueType() == YWValue::kInteger)
        std::printf(" %d", v.Integer());
      else
        std::printf(" %s", RealText(v.Real()).c_str());
    }
    std::printf("\n");
  }

  QZ_COMPONENTLISTNAME list_;
  QZ_ProcedureType* proc_ = nullptr;
  std::vector<QZ_VarParam*> owned_;
};

// qzhost --call's arguments after NAME.
int CallProcedure(const char* name, const std::vector<const char*>& rest) {
  const ProcRow* row = FindProcedure(name);
  if (row == nullptr) {
    std::fprintf(stderr, "qzhost: unknown procedure declaration %s\n", name);
    return 2;
  }
  std::vector<std::string> components;
  std::vector<int> outputSizes;
  std::vector<const char*> inputs;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const std::string a = rest[i];
    if (a == "--components" && i + 1 < rest.size()) {
      for (const std::string& c : Split(rest[++i], ','))
        if (!c.empty()) components.push_back(c);
    } else if (a == "--size" && i + 1 < rest.size()) {
      if (!Sizes(rest[++i], outputSizes)) {
        std::fprintf(stderr, "qzhost: --size %s: expected N or NxM...\n", rest[i]);
        return 2;
      }
    } else {
      inputs.push_back(rest[i]);
    }
  }
  CallRun run;
  return run.Run(*row, components, outputSizes, inputs);
}

class Host {
 public:
  explicit Host(void* plugin) : plugin_(plugin) {}

  // Creates the type; null with a message on stderr when that fails.
  QZ_ModelType* Create(const TypeRow& row) {
    if (row.make != nullptr) {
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

 private:
  void* plugin_;
};

// Creates the type; null with a message on stderr when that fails or throws.
QZ_ModelType* TryCreate(Host& host, const TypeRow& row) {
  try {
    return host.Create(row);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qzhost: creating %s failed: %s\n", row.name, e.what());
    return nullptr;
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
  QZ_ModelType* object = TryCreate(host, row);
  if (object == nullptr) return false;
  bool ok = object->RefCount() == 1;
  const std::string description = Printable(object->QZ_DefaultDESCRIPTION());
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

bool Show(Host& host, const TypeRow& row, const std::vector<const char*>& connected, bool calls) {
  zebexp::CallLog::Get().Clear();
  zebexp::AssignmentLog::Get().Clear();
  QZ_ModelType* object = TryCreate(host, row);
  if (object == nullptr) return false;
  std::printf("%s (%s) %s\n", row.name, row.kind, Printable(object->QZ_DefaultDESCRIPTION()).c_str());
  std::printf("members: %d\n", object->PropertyCount());
  for (int i = 0; i < object->PropertyCount(); ++i) {
    const QZ_Type* m = object->Property(i);
    std::string kind;
    if (dynamic_cast<const QZ_PortType*>(m) != nullptr)
      kind = "  port kind " + std::to_string(m->HostPortType());
    std::printf("  %-24s dir %d  %s%s\n", m->Name(), m->Direction(),
                m->Description() ? m->Description() : "", kind.c_str());
  }
  bool ok = true;
  for (const char* name : connected) {
    auto* port = dynamic_cast<QZ_GENERICPORT*>(object->FindProperty(name));
    if (port == nullptr) {
      std::fprintf(stderr, "qzhost: %s has no port %s\n", row.name, name);
      ok = false;
      continue;
    }
    port->IsConnected.SetCurrentValue(YWValue(true));
  }
  {
    zebexp::Simulation simulation;
    const Life life = Drive(*object, simulation);
    const zebexp::Names names(object);
    const auto& records = zebexp::AssignmentLog::Get().Records();
    std::printf("assignments (a = 1, b = 0): %zu\n", records.size());
    for (const zebexp::AssignmentRecord& r : records) {
      std::string target =
          r.holder != nullptr ? names.Of(r.holder) : "(removed) " + r.name;
      if (!r.attribute.empty()) target += "." + r.attribute;
      if (r.pass >= 0) target += " (index set, pass " + std::to_string(r.pass) + ")";
      std::printf("  %4d  %-28s %s%s\n", r.k, target.c_str(), zebexp::ValueText(r.value).c_str(),
                  r.applied ? "" : "  (the user's value stands)");
    }
    if (life.unbound > 0) std::printf("references left unbound: %d\n", life.unbound);
    const std::vector<std::string> lines = zebexp::RenderModel(*object);
    std::printf("equations: %d\n", life.check.patternResult);
    for (const std::string& line : lines) std::printf("  %s\n", line.c_str());
    std::printf("views: %s\n", life.check.ok() ? "consistent" : "INCONSISTENT");
    if (!life.check.ok()) std::printf("%s\n", life.check.Text().c_str());
    ok = ok && LifeOk(life);
  }
  if (calls) {
    // Variables of equation calls by their path from the object.
    const zebexp::Names names(object);
    std::printf("host calls:\n");
    for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls()) {
      std::string text = c.text;
      const bool variable = (c.op == "AddNonZero" || c.op == "AddTerm") && c.other != nullptr;
      if (variable && c.op == "AddNonZero")
        text = names.Of(static_cast<const QZ_VarParam*>(c.other));
      else if (variable && text.rfind("variable=", 0) == 0)
        text = "variable=" + names.Of(static_cast<const QZ_VarParam*>(c.other)) +
               text.substr(text.find(' '));
      std::printf("  %-28s %s\n", c.op.c_str(), Printable(text.c_str()).c_str());
    }
  }
  object->Release();
  return ok;
}

// --- qzhost solve: the steady state of a small problem --------------------------------

const char kSolveUsage[] =
    "usage: qzhost solve [--file FILE] [--instance NAME=TYPE ...] [--connect FROM=TO ...]\n"
    "                    [--fix PATH=VALUE ...] [--free PATH ...] [--value PATH=VALUE ...]\n"
    "                    [--max-iterations N] [--tolerance X]\n"
    "  A problem is top-level instances of model types, connections of their ports and\n"
    "  the user's values. A file holds one statement per line ('#' starts a comment):\n"
    "    instance NAME TYPE     an instance of a model type, e.g. instance S1 WORKSTREAM\n"
    "    connect FROM TO        two ports by path, e.g. connect S1.OUT_WS S2.IN_WS\n"
    "    fix PATH VALUE         a variable fixed at a value, e.g. fix S1.W 250\n"
    "    free PATH              a variable made free\n"
    "    value PATH VALUE       a starting value\n"
    "  Each option is the statement of its name; the file's statements come first.\n"
    "  Without a file or statement the embedded default is solved. Prints the\n"
    "  degrees-of-freedom check, one line per Newton iteration (largest scaled\n"
    "  residual, largest relative step, part of the Newton step taken), the result\n"
    "  and the value of every variable. Exit code 0: solved, 1: not solved, 2: bad\n"
    "  arguments or statements.\n";

// Shaft power through three work streams in a row, and a heat flow through
// two heat streams.
const char kDefaultProblem[] =
    "instance S1 WORKSTREAM\n"
    "instance S2 WORKSTREAM\n"
    "instance S3 WORKSTREAM\n"
    "connect S1.OUT_WS S2.IN_WS\n"
    "connect S2.OUT_WS S3.IN_WS\n"
    "fix S1.W 250\n"
    "instance H1 HEATSTREAM\n"
    "instance H2 HEATSTREAM\n"
    "connect H1.OUT_HS H2.IN_HS\n"
    "fix H1.Q 1.5\n";

struct Statement {
  std::string verb;
  std::vector<std::string> words;
  std::string where;  // "file:line" or "--option"
};

// The arguments each verb takes.
int WordsOf(const std::string& verb) {
  if (verb == "instance" || verb == "connect" || verb == "fix" || verb == "value") return 2;
  if (verb == "free") return 1;
  return -1;
}

bool ReadStatements(std::istream& in, const std::string& origin, std::vector<Statement>& out) {
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    Statement st;
    st.where = origin + ":" + std::to_string(number);
    if (!(words >> st.verb)) continue;
    for (std::string w; words >> w;) st.words.push_back(w);
    const int wanted = WordsOf(st.verb);
    if (wanted < 0 || static_cast<int>(st.words.size()) != wanted) {
      const std::string why = wanted < 0
                                  ? "unknown statement \"" + st.verb + "\""
                                  : st.verb + " takes " + std::to_string(wanted) + " word(s)";
      std::fprintf(stderr, "qzhost: %s: %s\n", st.where.c_str(), why.c_str());
      return false;
    }
    out.push_back(std::move(st));
  }
  return true;
}

QZ_VarParam* GenericConnectionFlag(QZ_PortType& port) {
  auto* generic = dynamic_cast<QZ_GENERICPORT*>(&port);
  return generic != nullptr ? &generic->IsConnected : nullptr;
}

// Three significant digits: the progress lines.
std::string Short(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", x);
  return buf;
}

int SolveProblem(Host& host, const std::vector<const char*>& rest) {
  std::vector<Statement> fromFile, fromOptions;
  zebexp::SolveOptions options;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const std::string a = rest[i];
    const bool hasValue = i + 1 < rest.size();
    if (a == "--help" || a == "-h") {
      std::fputs(kSolveUsage, stdout);
      return 0;
    }
    if (!hasValue) {
      std::fprintf(stderr, "qzhost: solve: %s needs a value\n%s", a.c_str(), kSolveUsage);
      return 2;
    }
    const std::string v = rest[++i];
    double x = 0;
    if (a == "--file") {
      std::ifstream file(v);
      if (!file) {
        std::fprintf(stderr, "qzhost: cannot read %s\n", v.c_str());
        return 2;
      }
      if (!ReadStatements(file, v, fromFile)) return 2;
    } else if (a == "--max-iterations") {
      if (!Number(v, x) || x < 0 || x > 1e6 || x != std::floor(x)) {
        std::fprintf(stderr, "qzhost: --max-iterations %s: expected a count\n", v.c_str());
        return 2;
      }
      options.maxIterations = static_cast<int>(x);
    } else if (a == "--tolerance") {
      if (!Number(v, x) || !(x > 0)) {
        std::fprintf(stderr, "qzhost: --tolerance %s: expected a positive number\n", v.c_str());
        return 2;
      }
      options.tolerance = x;
    } else if (a.rfind("--", 0) == 0 && WordsOf(a.substr(2)) > 0) {
      Statement st;
      st.verb = a.substr(2);
      st.where = a;
      const std::size_t eq = v.find('=');
      if (WordsOf(st.verb) == 1) {
        st.words = {v};
      } else if (eq == std::string::npos || eq == 0 || eq + 1 == v.size()) {
        std::fprintf(stderr, "qzhost: %s %s: expected A=B\n", a.c_str(), v.c_str());
        return 2;
      } else {
        st.words = {v.substr(0, eq), v.substr(eq + 1)};
      }
      fromOptions.push_back(std::move(st));
    } else {
      std::fprintf(stderr, "qzhost: solve: unknown argument %s\n%s", a.c_str(), kSolveUsage);
      return 2;
    }
  }
  std::vector<Statement> statements = fromFile;
  statements.insert(statements.end(), fromOptions.begin(), fromOptions.end());
  if (statements.empty()) {
    std::istringstream embedded(kDefaultProblem);
    ReadStatements(embedded, "default", statements);
    std::printf("the embedded default problem:\n%s", kDefaultProblem);
  }

  zebexp::CallLog::Get().SetEnabled(false);
  zebexp::AssignmentLog::Get().SetEnabled(false);
  zebexp::Problem problem(GenericConnectionFlag);
  auto bad = [](const Statement& st, const std::string& why) {
    std::fprintf(stderr, "qzhost: %s: %s\n", st.where.c_str(), why.c_str());
    return 2;
  };
  std::string why;
  // Instances and connections make the problem; the values follow its build.
  for (const Statement& st : statements) {
    if (st.verb == "instance") {
      const TypeRow* row = FindType(st.words[1].c_str());
      if (row == nullptr || std::strcmp(row->kind, "model") != 0)
        return bad(st, "no model type " + st.words[1]);
      QZ_ModelType* object = TryCreate(host, *row);
      if (object == nullptr) return 1;
      if (!problem.Add(st.words[0].c_str(), object, &why)) return bad(st, why);
    } else if (st.verb == "connect") {
      if (!problem.Connect(st.words[0].c_str(), st.words[1].c_str(), &why)) return bad(st, why);
    }
  }
  if (problem.InstanceCount() == 0) {
    std::fprintf(stderr, "qzhost: solve: the problem has no instance\n");
    return 2;
  }
  if (!problem.Build(&why)) {
    std::fprintf(stderr, "qzhost: the problem did not build: %s\n", why.c_str());
    return 1;
  }
  for (const Statement& st : statements) {
    double x = 0;
    const bool valued = st.verb == "fix" || st.verb == "value";
    if (valued && !Number(st.words[1], x)) return bad(st, "\"" + st.words[1] + "\" is no number");
    bool ok = true;
    if (st.verb == "fix") ok = problem.Fix(st.words[0].c_str(), x, &why);
    if (st.verb == "value") ok = problem.SetValue(st.words[0].c_str(), x, &why);
    if (st.verb == "free") ok = problem.Free(st.words[0].c_str(), &why);
    if (!ok) return bad(st, why);
  }

  std::printf("problem: %d instance(s), %d connection(s)\n", problem.InstanceCount(),
              problem.ConnectionCount());
  options.progress = [](const zebexp::SolveOptions::Progress& p) {
    if (p.iteration == 0)
      std::printf("iteration %2d: residual %s\n", p.iteration, Short(p.residual).c_str());
    else
      std::printf("iteration %2d: residual %s, step %s (fraction %s)\n", p.iteration,
                  Short(p.residual).c_str(), Short(p.step).c_str(), Short(p.fraction).c_str());
  };
  options.checked = [](const zebexp::StructureReport& structure) {
    std::printf("degrees of freedom: %s\n", structure.Text().c_str());
  };
  const zebexp::SolveReport report = zebexp::Solve(problem, options);
  std::printf("%s\n", report.Text().c_str());

  std::printf("values:\n");
  for (QZ_Variable* v : problem.Variables()) {
    if (problem.Representative(v) != v) continue;
    const std::string name = problem.GroupName(v);
    bool fixed = v->CurrentSpec() == QZ_SPEC_FIXED;
    for (const QZ_Variable* m : problem.Matched(v)) fixed = fixed || m->CurrentSpec() == QZ_SPEC_FIXED;
    bool unused = false;
    for (const std::string& u : report.structure.unused) unused = unused || u == name;
    std::printf("  %-40s %s%s\n", name.c_str(), RealText(v->v()).c_str(),
                fixed ? "  (fixed)" : unused ? "  (in no equation)" : "");
  }
  return report.converged ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr, "usage: qzhost [--plugin PATH] [--connect PORT ...] [--calls] [TYPE ...]\n"
                       "       qzhost [--plugin PATH] --value-type NAME\n"
                       "       qzhost [--plugin PATH] --call NAME [--components C,...] "
                       "[--size N[xM...]] INPUT ...\n"
                       "       qzhost [--plugin PATH] solve [--file FILE] [OPTION ...]\n\n%s\n%s",
               kCallUsage, kSolveUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pluginPath = DefaultPluginPath();
  std::vector<const char*> names;
  std::vector<const char*> connected;
  bool calls = false;
  std::vector<const char*> valueTypes;
  const char* callName = nullptr;
  std::vector<const char*> callRest;
  bool solve = false;
  std::vector<const char*> solveRest;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--plugin") == 0) {
      if (++i >= argc) return Usage();
      pluginPath = argv[i];
    } else if (std::strcmp(argv[i], "--connect") == 0) {
      if (++i >= argc) return Usage();
      connected.push_back(argv[i]);
    } else if (std::strcmp(argv[i], "--calls") == 0) {
      calls = true;
    } else if (std::strcmp(argv[i], "--value-type") == 0) {
      if (++i >= argc) return Usage();
      valueTypes.push_back(argv[i]);
    } else if (std::strcmp(argv[i], "--call") == 0) {
      // Everything after the declaration's name belongs to the call; numbers
      // may be negative, so nothing there is an option of qzhost's own.
      if (++i >= argc) return Usage();
      callName = argv[i];
      callRest.assign(argv + i + 1, argv + argc);
      break;
    } else if (std::strcmp(argv[i], "solve") == 0 && names.empty()) {
      // Everything after it belongs to the solve.
      solve = true;
      solveRest.assign(argv + i + 1, argv + argc);
      break;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage();
      return 0;
    } else if (argv[i][0] == '-') {
      return Usage();
    } else {
      names.push_back(argv[i]);
    }
  }

  void* plugin = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    std::fprintf(stderr, "qzhost: cannot load plug-in %s: %s\n", pluginPath.c_str(), dlerror());
    return 2;
  }
  Host host(plugin);

  if (callName != nullptr) return CallProcedure(callName, callRest);
  if (solve) return SolveProblem(host, solveRest);

  for (const char* name : valueTypes)
    if (const int status = ShowValueType(name); status != 0) return status;
  if (!valueTypes.empty() && names.empty()) return 0;

  if (!names.empty()) {
    for (const char* name : names) {
      const TypeRow* row = FindType(name);
      if (row == nullptr) {
        std::fprintf(stderr, "qzhost: unknown type %s\n", name);
        return 2;
      }
      if (!Show(host, *row, connected, calls)) return 1;
    }
    return 0;
  }

  // The default job: every type created and released, nothing left behind.
  zebexp::CallLog::Get().SetEnabled(false);
  zebexp::AssignmentLog::Get().SetEnabled(false);
  const std::size_t liveBefore = zebexp::LiveBlocks();
  int failures = 0;
  for (const TypeRow& row : kTypes) failures += Summarise(host, row) ? 0 : 1;
  const std::size_t liveAfter = zebexp::LiveBlocks();
  std::printf("%zu types, %d failed; live host blocks %zu before, %zu after\n",
              sizeof kTypes / sizeof kTypes[0], failures, liveBefore, liveAfter);
  if (liveAfter != liveBefore) {
    std::fprintf(stderr, "qzhost: %zu host blocks left behind\n", liveAfter - liveBefore);
    return 1;
  }
  return failures == 0 ? 0 : 1;
}
