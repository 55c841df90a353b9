// qzhost --call: procedure declarations called on the inputs given, in one
// process and in the order given, each printed with its outputs, the
// derivatives its routine returned and its status.

#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "procedures/declarations.h"
#include "procedures/procedure_table.h"
#include "qzhost.h"
#include "types/value_types.h"
#include "zebexp/log.h"
#include "zebexp/messages.h"
#include "zebexp/procedures.h"
#include "zebexp/render.h"
#include "zebexp/vars.h"

namespace qzhost {

// Runs procedure declarations from the command line: each call group becomes one CallRun, which
// turns the argument text into variables, binds them to a declaration object and then asks that
// object for its residuals. CallProcedures first prepares every run through PrepareCall and only
// then makes the calls, so Prepare must succeed on a run before Call uses it. Macros build a table
// of makers from the declaration list, and a row's position in its own table picks the maker. A
// run owns its variables and its declaration; the runs share the process-wide call log, which each
// call clears before it starts.
const char kCallUsage[] =
    "  Inputs are variables, outputs variables of value 0; the routine is called\n"
    "  through the declaration's adapter as a residual request. Prints the outputs,\n"
    "  the derivatives the routine returned (those of the residuals) and the\n"
    "  status. Numbers are finite decimal numbers; the arguments hold at most 4096\n"
    "  values in all. Exit code 0: called, 1: the request failed, 2: bad arguments.\n"
    "  Example: qzhost --call PMOLWEIGHT --components WATER,METHANOL 0.5,0.5\n"
    "  Several calls: qzhost --call NAME ... --call NAME ... (each --call starts the\n"
    "  next call, with its own options and inputs). They run in order in one process,\n"
    "  each printed as above, a blank line between two. Every call's arguments are\n"
    "  read before the first is made (bad ones anywhere: nothing is called, exit 2),\n"
    "  and every declaration lives until the last call, so a local parameter set that\n"
    "  one call fits stays for the calls after it (its DSID, printed, is 1 for the\n"
    "  first set). Exit code 1 when any request failed. Example:\n"
    "  qzhost --call PFLASH2_PAR --components BENZENE,TOLUENE 95 1 0.39029,0.60971\n"
    "    0.61236,0.38764 0.50596 1.569,0.6358 0 0 800 0.033 86.67 86.67 0\n"
    "    --call PKVALUESL --size 2 95 1 1 1\n";

// Reads sizes written as "2x3" into {2, 3}: one to three of them, each at most 1e6. On false,
// `sizes` may still hold the parts read before the bad one.
bool Sizes(const std::string& text, std::vector<int>& sizes) {
  sizes.clear();
  for (const std::string& part : Split(text, 'x')) {
    double n = 0;
    // Digits only: "1e3" or "+2" is no size.
    if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
    if (!WholeNumber(part, 0, 1e6, n)) return false;
    sizes.push_back(static_cast<int>(n));
  }
  return !sizes.empty() && sizes.size() <= 3;
}

namespace {

// What --call builds for each row of the declaration table (the rows
// themselves are qz::kProcedureRows, in the same order): a pattern-mode
// declaration object and its binding interface.
using MakeDeclaration = QZ_ProcedureType* (*)(QZ_COMPONENTLISTNAME* list,
                                              QZ_DynamicProcExtensions*& binder);
// The maker for rows whose LIST is yes. The assignment to `binder` converts to the binding
// interface here, where the concrete class is still known; callers see only the two base pointers.
// A negative MODE is passed as 0. The lambda captures nothing, so it converts to the plain
// function pointer of the table.
#define QZ_CALL_MAKE_yes(NAME, MODE)                                                       \
  [](QZ_COMPONENTLISTNAME* list, QZ_DynamicProcExtensions*& binder) -> QZ_ProcedureType* { \
    auto* p = new QZProc_##NAME(false, (MODE) < 0 ? 0 : (MODE), list);                     \
    binder = p;                                                                            \
    return p;                                                                              \
  }
// The same for rows whose LIST is no: their constructor takes no component list, so the list
// argument is ignored.
#define QZ_CALL_MAKE_no(NAME, MODE)                                                   \
  [](QZ_COMPONENTLISTNAME*, QZ_DynamicProcExtensions*& binder) -> QZ_ProcedureType* { \
    auto* p = new QZProc_##NAME(false, (MODE) < 0 ? 0 : (MODE));                      \
    binder = p;                                                                       \
    return p;                                                                         \
  }
// Pastes the row's LIST word, yes or no, onto the macro name to choose the maker, and ends with a
// comma so that the included rows form an array initializer.
#define QZ_PROCEDURE(NAME, LIBRARY, ENTRY, FORM, COMPAT, LIST, IN, OUT, DIMS, MODE, ...) \
  QZ_CALL_MAKE_##LIST(NAME, MODE),
const MakeDeclaration kMakeDeclaration[] = {
#include "procedures/procedures.def"
};
#undef QZ_CALL_MAKE_yes
#undef QZ_CALL_MAKE_no
// This catches a differing number of rows, not a differing order; Make relies on both.
static_assert(sizeof kMakeDeclaration / sizeof kMakeDeclaration[0] == qz::kProcedureCount,
              "one maker per row");

QZ_ProcedureType* Make(const qz::ProcedureRow& row, QZ_COMPONENTLISTNAME* list,
                       QZ_DynamicProcExtensions*& binder) {
  // The row's index is its distance from the start of the table, so `row` must be a reference into
  // qz::kProcedureRows and not a copy of a row.
  return kMakeDeclaration[&row - qz::kProcedureRows](list, binder);
}

// Finds a row without regard to case, with or without the class prefix: "qzproc_pkvaluesl" skips
// its first 7 characters and matches PKVALUESL. Null when no row has the name.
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

// One argument as given: its sizes (none for a scalar) and its elements.
struct CallArgument {
  std::vector<int> sizes;
  std::vector<std::string> elements;
  // One variable per element, in element order. CallRun's owned_ owns them; these pointers only
  // refer to them.
  std::vector<QZ_VarParam*> vars;
};

// One call, from its argument text to its printed result. The declaration may be given the address
// of list_, so a run must stay where it is once prepared; CallProcedures therefore holds each run
// by pointer, and growth of its vector does not move it.
class CallRun {
 public:
  // The declaration goes before the variables bound to it. A run whose Prepare stopped early has
  // no declaration yet but may own variables, which are deleted all the same.
  ~CallRun() {
    if (proc_ != nullptr) proc_->Release();
    for (QZ_VarParam* v : owned_) delete v;
  }

  // Reads the inputs and binds the declaration's arguments; 0, or 2 with a
  // message. Nothing is called yet.
  int Prepare(const qz::ProcedureRow& row, const std::vector<std::string>& components,
              const std::vector<int>& outputSizes, const std::vector<const char*>& inputs) {
    row_ = &row;
    // Set before the inputs are parsed: ParseInput compares array lengths with components_.
    components_ = components;
    if (static_cast<int>(inputs.size()) != row.nIn)
      return Refuse(std::string(row.name) + " takes " + std::to_string(row.nIn) + " input(s), " +
                    std::to_string(inputs.size()) + " given (qzhost --help for usage)");
    // Inputs come first and outputs start at index nIn, the same order as in the row's iTypes and
    // nDims.
    std::vector<CallArgument> args(static_cast<std::size_t>(row.nIn + row.nOut));
    int firstArray = -1;
    for (int i = 0; i < row.nIn; ++i) {
      if (!ParseInput(row, i, inputs[static_cast<std::size_t>(i)],
                      args[static_cast<std::size_t>(i)]))
        return 2;
      if (row.nDims[i] > 0 && firstArray < 0)
        firstArray = static_cast<int>(args[static_cast<std::size_t>(i)].elements.size());
    }
    // The length of an array output when no --size is given: the number of components, else the
    // element count of the first array input, else 1. Without --components, a first array of
    // 0.5,0.5 gives 2; an empty first array gives 0, not 1.
    const int n = !components.empty() ? static_cast<int>(components.size())
                                      : (firstArray >= 0 ? firstArray : 1);
    for (int o = row.nIn; o < row.nIn + row.nOut; ++o) {
      CallArgument& a = args[static_cast<std::size_t>(o)];
      const int dims = row.nDims[o];
      // One --size serves every array output of the call. The default has a single dimension, so
      // an output of two or more dimensions is refused below unless --size is given.
      if (dims > 0) a.sizes = outputSizes.empty() ? std::vector<int>(1, n) : outputSizes;
      if (dims > 0 && static_cast<int>(a.sizes.size()) != dims) {
        std::fprintf(stderr, "qzhost: output %d has %d dimension(s); give --size with %d\n",
                     o - row.nIn + 1, dims, dims);
        return 2;
      }
      std::size_t count = 1;
      // A scalar has no sizes, so its count stays 1; a size of 0 leaves the output without
      // variables.
      for (int s : a.sizes) count *= static_cast<std::size_t>(s);
      // Checked before the variables are made, so an oversized output is refused without
      // allocating them.
      if (!Count(row, count)) return kBadArguments;
      for (std::size_t k = 0; k < count; ++k)
        a.vars.push_back(Keep(new QZ_REALVARIABLE(true), 0.0));
    }

    if (row.componentList) {
      std::vector<const char*> names;
      for (const std::string& c : components) names.push_back(c.c_str());
      list_.SetComponents(names.data(), static_cast<int>(names.size()));
    }
    QZ_DynamicProcExtensions* binder = nullptr;
    proc_ = Make(row, row.componentList ? &list_ : nullptr, binder);
    // The binder is taken through the whole argument list twice, inputs before outputs, each pass
    // closed by LastArgument. Nothing changes `args` in between, so both passes give the same
    // sequence.
    for (int pass = 0; pass < 2; ++pass) {
      for (const CallArgument& a : args) {
        // Empty sizes mark a scalar, which has exactly one variable; an empty array still has its
        // sizes and takes the path below.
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
    // The log is shared by the process; clearing it keeps the messages of earlier calls out of the
    // lines printed at the end of this one.
    zebexp::CallLog::Get().Clear();
    std::vector<double> residuals(
        static_cast<std::size_t>(proc_->m_nOutputValues > 0 ? proc_->m_nOutputValues : 0));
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
      // Runs on across all outputs: the residuals lie one after another, one per output element,
      // in the order the outputs were bound.
      std::size_t r = 0;
      for (int o = row.nIn; o < row.nIn + row.nOut; ++o) {
        CallArgument& a = args[static_cast<std::size_t>(o)];
        std::vector<double> values;
        // A residual is the output variable's value less the routine's, so the routine's value is
        // the variable less the residual. With the variable at 0, a residual of -0.5 gives 0 -
        // (-0.5) = 0.5.
        for (QZ_VarParam* v : a.vars) values.push_back(v->CurrentValue().Real() - residuals[r++]);
        Print(o - row.nIn + 1, a, &values);
      }
      if (proc_->LastCall(QZ_ProcedureType::CallTypeWithDerivatives) && proc_->m_pDerivatives) {
        std::printf("derivatives of the residuals (%d outputs x %d input values):\n",
                    proc_->m_nBoundOutputs, proc_->m_nInputValues);
        // One printed line per output value. The array is stored by rows: with 3 input values,
        // output 1 and input 2 (both from 0) are at 1 * 3 + 2 = 5.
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
  // Negative codes without a case of their own read "failed"; zero and above read "ok".
  static const char* StatusText(int status) {
    switch (status) {
      case QZ_ProcedureType::kNoLibrary:
        return "routine library not found";
      case QZ_ProcedureType::kIncompatible:
        return "library does not serve the level";
      case QZ_ProcedureType::kNoEntry:
        return "no such entry";
      case QZ_ProcedureType::kRoutineFailed:
        return "the routine failed";
      case QZ_ProcedureType::kNotCallable:
        return "the call cannot be made";
      default:
        return status >= 0 ? "ok" : "failed";
    }
  }

  // Records ownership as soon as the variable exists, so the destructor deletes it even when a
  // later argument is refused.
  template <class V, class X>
  QZ_VarParam* Keep(V* v, X value) {
    owned_.push_back(v);
    v->SetCurrentValue(YWValue(value));
    return v;
  }

  // Makes the variable for one element by the row's type code: 5 takes the text as it stands, 2
  // and 3 a whole number within int's range, and the rest a decimal number. Null when the text is
  // no such number, and then nothing has been made.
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

  // Turns one input's text into sizes, elements and variables. An array is a plain list or a list
  // behind its sizes: "2x2:1,2,3,4" gives sizes {2, 2} and four elements. False once a message has
  // been given.
  bool ParseInput(const qz::ProcedureRow& row, int i, const std::string& text, CallArgument& a) {
    const int type = row.iTypes[i];
    const int dims = row.nDims[i];
    std::string list = text;
    if (dims > 0) {
      // The first colon ends the sizes, so a text element that holds a colon needs them written:
      // "1:a:b" is one element "a:b", while "a:b" alone is refused because "a" is no size.
      const std::size_t colon = text.find(':');
      if (colon != std::string::npos) {
        if (!Sizes(text.substr(0, colon), a.sizes)) return Bad(i, text, "sizes");
        list = text.substr(colon + 1);
      }
      // Empty text means no elements: its sizes become {0}, whose product 0 matches the element
      // count, so an empty one-dimensional array is accepted.
      a.elements = list.empty() ? std::vector<std::string>() : Split(list, ',');
      if (a.sizes.empty()) a.sizes.push_back(static_cast<int>(a.elements.size()));
      std::size_t count = 1;
      // Sizes allows three sizes of at most 1e6, so the product is at most 1e18 and fits a 64-bit
      // size_t.
      for (int s : a.sizes) count *= static_cast<std::size_t>(s);
      // A plain list has one size, so an array of more dimensions given without its sizes is
      // refused here.
      if (static_cast<int>(a.sizes.size()) != dims)
        return Bad(i, text, dims == 1 ? "one dimension" : "as many sizes as dimensions (NxM:...)");
      if (count != a.elements.size()) return Bad(i, text, "as many elements as the sizes give");
    } else {
      // A scalar's text is kept whole, commas and colons included.
      a.elements.push_back(text);
    }
    // A real array of a declaration over a component list, given as a list
    // of values, holds one value per component.
    if (row.componentList && type == 4 && dims == 1 && text.find(':') == std::string::npos &&
        !components_.empty() && a.elements.size() != components_.size()) {
      // Only a plain list is held to the component count; one given with its sizes passes at the
      // length the user wrote.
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
        return Bad(
            i, text,
            type == 4 ? "finite decimal numbers" : "integers from -2147483648 to 2147483647");
      a.vars.push_back(v);
    }
    return true;
  }

  // Returns false so that a caller can refuse and return in one statement; inputs are numbered
  // from 1 for the user.
  static bool Bad(int i, const std::string& text, const char* wanted) {
    Refuse("input " + std::to_string(i + 1) + " \"" + text + "\": expected " + wanted);
    return false;
  }

  // Counts `count` more values of the arguments; false with a message past
  // kMostValues.
  bool Count(const qz::ProcedureRow& row, std::size_t count) {
    // The total runs over the inputs and then the outputs of this one call; exactly 4096 values
    // still pass.
    values_ += count;
    if (values_ <= kMostValues) return true;
    Refuse(std::string(row.name) + ": more than " + std::to_string(kMostValues) +
           " values in all arguments");
    return false;
  }

  // With `values`, prints those numbers in place of the variables' own, so it must hold one per
  // variable; Call uses this for outputs, whose variables keep their starting value.
  static void Print(int number, const CallArgument& a, const std::vector<double>* values) {
    std::string shape;
    // Sizes {2, 3} build "[2" and then "x3]"; a scalar leaves the shape empty, and the padding
    // keeps the columns aligned.
    for (std::size_t d = 0; d < a.sizes.size(); ++d)
      shape +=
          (d == 0 ? "[" : "x") + std::to_string(a.sizes[d]) + (d + 1 == a.sizes.size() ? "]" : "");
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
  // Null until Prepare has read all arguments. It is given up through Release, not deleted.
  QZ_ProcedureType* proc_ = nullptr;
  std::vector<QZ_VarParam*> owned_;
  std::size_t values_ = 0;
};

// One call of qzhost --call: the declaration's name and its arguments up to

// Prepares the call of `group` in `run`: 0, or 2 with a message.
int PrepareCall(const CallGroup& group, CallRun& run) {
  const qz::ProcedureRow* row = FindProcedure(group.name);
  if (row == nullptr) return Refuse(std::string("unknown procedure declaration ") + group.name);
  Arguments a;
  a.call = group.name;
  // Any status but kGoOn ends the preparation and is handed back unchanged.
  if (const int status = ParseArguments(kCallMode, group.rest, a); status != kGoOn) return status;
  return run.Prepare(*row, a.components, a.sizes, a.inputs);
}

// The calls of qzhost --call, in one process and in the order given. Every
// call is prepared before the first is made, so bad arguments anywhere
// call nothing (exit 2); then each is called and printed, a blank line
// between two. Every declaration object lives until the last call is done,
// as in a host's problem: a local parameter set fitted by one call stays

}  // namespace

// for the calls after it. 0 when every call was made, else 1.
int CallProcedures(const std::vector<CallGroup>& groups) {
  std::vector<std::unique_ptr<CallRun>> runs;
  for (const CallGroup& group : groups) {
    runs.push_back(std::make_unique<CallRun>());
    // Returning here destroys the runs prepared so far, and none of them has been called.
    if (const int status = PrepareCall(group, *runs.back()); status != kOk) return status;
  }
  int status = kOk;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (k > 0) std::printf("\n");
    // A failed call does not stop the ones after it; the failure is kept for the exit code, and a
    // later success does not clear it.
    if (runs[k]->Call() != kOk) status = kFailed;
  }
  // Released in the reverse order of their making.
  while (!runs.empty()) runs.pop_back();
  return status;
}

}  // namespace qzhost
