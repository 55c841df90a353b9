// Random argument lists against random declarations: the library's 174 and
// declarations of random shape, arrays of up to 64 elements a dimension. A
// well-formed list binds, lays out and packs exactly as the size rules say;
// a list with one break of the protocol leaves the adapter broken for the
// reason an independent statement of the protocol (Protocol, below) gives.
// After every call the adapter's cursors stay inside its tables
// (AddressSanitizer watches the host's blocks), and at the end every block
// is back. Then the guards no random list reaches: blocks beyond the host's
// range at the end of binding, and a host whose blocks are not those the
// packing plan was made for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "binding_fixture.h"
#include "common/host_balance.h"
#include "procedures/declarations.h"
#include "procedures/procedure_operations.h"
#include "zebexp/log.h"

namespace protocol_fuzz_test {
namespace {

using qztest::Arg;
using qztest::Step;
using qztest::Variables;

int g_listStandIn = 0;
QZ_COMPONENTLISTNAME* List() { return reinterpret_cast<QZ_COMPONENTLISTNAME*>(&g_listStandIn); }

// One adapter under test: its two faces and its view.
struct Subject {
  QZ_ProcedureType* base = nullptr;
  QZ_DynamicProcExtensions* ext = nullptr;
  qz::ProcedureView (*view)(QZ_ProcedureType*) = nullptr;
  bool setup = false;

  qz::ProcedureView View() const { return view(base); }
  void Destroy() {
    if (setup)
      delete base;  // a set-up object belongs to its holder
    else
      base->Release();
  }
};

template <class D>
Subject Make(bool setup, int mode) {
  D* d;
  if constexpr (std::is_constructible_v<D, bool, int, QZ_COMPONENTLISTNAME*>)
    d = new D(setup, mode, List());
  else if constexpr (std::is_constructible_v<D, bool, int>)
    d = new D(setup, mode);
  else
    d = new D(setup);
  return Subject{d, d, [](QZ_ProcedureType* b) { return static_cast<D*>(b)->View(); }, setup};
}

using Maker = Subject (*)(bool setup, int mode);
#define QZ_PROCEDURE(NAME, ...) &Make<QZProc_##NAME>,
const Maker kDeclarations[] = {
#include "procedures/procedures.def"
};
const Maker kShapes[] = {&Make<qztest::WideF>, &Make<qztest::WideC>, &Make<qztest::NoInputsF>,
                         &Make<qztest::SmallC>};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

class Fuzz {
 public:
  explicit Fuzz(std::uint32_t seed) : rng_(seed) {}

  int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

  double RealValue() {
    const double pool[] = {0.0, -0.0, 1.5, -2.25, 1e300, -1e-300, kNaN, 350.0};
    return Chance(20) ? std::uniform_real_distribution<double>(-1e3, 1e3)(rng_) : pool[Below(8)];
  }
  int IntegerValue() {
    const int pool[] = {0, 1, -1, 2, INT32_MAX, INT32_MIN};
    return Chance(50) ? Below(2001) - 1000 : pool[Below(6)];
  }
  const char* TextValue() {
    static const std::string pool[] = {
        "", "SG", "WATER", std::string(39, 'a'), std::string(40, 'b'), std::string(60, 'c')};
    return pool[Below(6)].c_str();
  }

  // A variable for an argument of type code `type`. Each round keeps a few
  // dozen of each kind, which elements then share (host variables are
  // costly under the sanitizers); their values differ, so a value packed
  // into another element's place still shows.
  QZ_VarParam* VariableFor(Variables& vars, int type) {
    const int kind = type == 2 || type == 3 ? 0 : type == 5 ? 1 : Chance(25) ? 2 : 3;
    std::vector<QZ_VarParam*>& pool = pool_[kind];
    if (pool.size() >= kPooled && !Chance(5)) return pool[Below(kPooled)];
    QZ_VarParam* v = kind == 0   ? vars.Integer(IntegerValue())
                     : kind == 1 ? vars.Text(TextValue())
                     : kind == 2 ? vars.Parameter(RealValue())
                                 : vars.Real(RealValue());
    pool.push_back(v);
    return v;
  }
  // A new round: its variables are new.
  void NewRound() {
    for (std::vector<QZ_VarParam*>& pool : pool_) pool.clear();
  }

  // A dimension size of 0 to 64, small ones most often, at most `cap`.
  int Size(int cap) {
    const int r = Below(100);
    const int size = r < 8 ? 0 : r < 55 ? 1 + Below(3) : r < 85 ? 4 + Below(13) : 17 + Below(48);
    return std::min(size, cap);
  }

  // A well-formed argument for argument i of the shape; an array holds at
  // most kMaxElements elements.
  static constexpr int kMaxElements = 256;
  Arg ArgFor(Variables& vars, const qz::ProcedureShape& s, int i) {
    const int type = s.type(i), dims = s.dimensions(i);
    if (dims > 0) {
      std::vector<int> sizes;
      int elements = 1;
      for (int d = 0; d < dims; ++d) {
        sizes.push_back(Size(elements == 0 ? 64 : std::max(1, kMaxElements / elements)));
        elements *= sizes.back();
      }
      std::vector<QZ_VarParam*> elems;
      for (int k = 0; k < elements; ++k) elems.push_back(VariableFor(vars, type));
      return Arg::Array(sizes, elems);
    }
    if (i < s.nIn && type >= 2 && type <= 5 && Chance(30)) {
      if (type == 4) return Arg::Real(RealValue());
      if (type == 5) return Arg::Text(TextValue());
      return Arg::Int(IntegerValue());
    }
    return Arg::Var(VariableFor(vars, type));
  }

  // One pass; a scalar variable sometimes as Argument() and Element.
  std::vector<Step> Pass(const std::vector<Arg>& args, bool close) {
    std::vector<Step> steps;
    for (const Arg& a : args) {
      const std::vector<Step> one = qztest::PassSteps({a}, false);
      if (a.kind == Arg::kVariable && Chance(30)) {
        steps.push_back({Step::kOpen});
        steps.push_back({Step::kElement, 0, 0.0, nullptr, a.vars[0]});
      } else {
        steps.insert(steps.end(), one.begin(), one.end());
      }
    }
    if (close) steps.push_back({Step::kLast});
    return steps;
  }

  // A step that does not belong anywhere in a well-formed list.
  Step Foreign(Variables& vars) {
    switch (Below(6)) {
      case 0:
        return {Step::kElement, 0, 0.0, nullptr, vars.Real(1)};
      case 1:
        return {Step::kSize, Below(4)};
      case 2:
        return {Step::kOpenVariable, 0, 0.0, nullptr, vars.Real(2)};
      case 3:
        return {Step::kInteger, 1};
      case 4:
        return {Step::kReal, 0, 1.0};
      default:
        return {Step::kText, 0, 0.0, "SG"};
    }
  }

  std::mt19937& Engine() { return rng_; }

 private:
  static constexpr int kPooled = 24;
  std::mt19937 rng_;
  std::vector<QZ_VarParam*> pool_[4];
};

// The adapter's cursors inside its fixed tables and the host's blocks.
std::string BrokenInvariant(const Subject& s) {
  const qz::ProcedureView v = s.View();
  const qz::ProcedureShape& sh = v.shape;
  const QZ_ProcedureType& b = *s.base;
  if (v.iArg < -1 || v.iArg >= sh.nIn + sh.nOut) return "iArg";
  if (v.iDimCursor < 0 || v.iDimCursor > sh.nDimSlots) return "dimension cursor";
  if (v.iFirstOutputDim < 0 || v.iFirstOutputDim > sh.nDimSlots) return "output dimensions";
  if (v.nDimSizes[sh.nDimSlots] != 0) return "the spare size entry";
  if (v.nDimsPending < 0 || v.nDimsPending > 255) return "sizes pending";
  if (v.iNextOffset < 0 ||
      static_cast<std::uint64_t>(v.iNextOffset) > QZ_ProcedureType::kMaxBlockBytes / 8)
    return "next offset";
  if (b.m_nBoundInputs < 0 || b.m_nBoundOutputs < 0 || b.m_nInputValues < b.m_nBoundInputs)
    return "counts";
  if (!v.bFirstPass && !b.IsBroken() && b.m_nBoundInputs + b.m_nBoundOutputs > b.m_nArgVarRoom)
    return "bound-variable table";
  if (b.m_ppArgVars != nullptr &&
      (b.m_ppNextVar < b.m_ppArgVars || b.m_ppNextVar > b.m_ppArgVars + b.m_nArgVarRoom))
    return "variable cursor";
  return "";
}

// The argument protocol written from its rules (zebexp/procedures.h and
// procedure_operations.h), each call's checks in the order the adapter
// makes them: the reason the first call that breaks it is refused with, or
// "" while none has been.
class Protocol {
 public:
  Protocol(const qz::ProcedureShape& shape, bool setup, bool cForm, bool derivatives)
      : s_(shape),
        setup_(setup),
        cForm_(cForm),
        derivatives_(derivatives),
        byRef_(static_cast<std::size_t>(shape.nIn + shape.nOut), false) {}

  void Apply(const Step& step) {
    if (!reason_.empty()) return;  // broken: every later call is ignored
    switch (step.op) {
      case Step::kOpen:
        Open(kVariables);
        break;
      case Step::kOpenVariable:
        if (Open(kVariables)) Element();
        break;
      case Step::kSize:
        Size(step.n);
        break;
      case Step::kElement:
        Element();
        break;
      case Step::kInteger:
        Open(2);
        break;
      case Step::kReal:
        Open(4);
        break;
      case Step::kText:
        Open(5);
        break;
      case Step::kLast:
        Last();
        break;
    }
  }
  // The inputs of a pattern adapter packed after its list.
  void Pack() {
    if (reason_.empty() && !bound_) Refuse("inputs packed before both argument passes ended");
  }

  const std::string& Reason() const { return reason_; }
  bool Complete() const { return arg_ == Total() - 1 && ArgumentDone(); }

 private:
  static constexpr int kVariables = 0;  // else the constant's type code
  static constexpr std::int64_t kMaxUnits = QZ_ProcedureType::kMaxBlockBytes / 8;

  int Total() const { return s_.nIn + s_.nOut; }
  bool ArgumentDone() const { return arg_ < 0 || (sizesPending_ == 0 && elementsPending_ == 0); }
  bool Refuse(const char* why) {
    reason_ = why;
    return false;
  }
  static int Width(int type) {
    return type == 2 || type == 3 ? 4 : type == 4 ? 8 : type == 5 ? 40 : 0;
  }
  // First pass: the units of `count` values of argument arg_ from the next
  // free unit on, the C form's address table in front of a text array.
  bool Reserve(std::int64_t count, bool array) {
    const int type = s_.type(arg_);
    std::int64_t units = (count * Width(type) + 7) / 8;
    if (array && cForm_ && type == 5)
      units += static_cast<std::int64_t>(QZ_ProcedureType_C::CStringTableUnits(count));
    if (units_ + units > kMaxUnits) return Refuse("argument buffer beyond the host's range");
    units_ += units;
    return true;
  }

  bool Open(int kind) {
    if (bound_) return Refuse("argument after the second pass");
    if (!ArgumentDone()) return Refuse("argument opened before the previous one was complete");
    const int i = arg_ + 1;
    if (i >= Total()) return Refuse("more arguments than the declaration has");
    const int dims = s_.dimensions(i);
    const bool byRef = kind == kVariables;
    if (!byRef) {
      if (i >= s_.nIn) return Refuse("constant for an output");
      if (dims != 0) return Refuse("constant for an array argument");
      const int type = s_.type(i);
      if ((type == 3 ? 2 : type) != kind)
        return Refuse("constant of another kind than the argument's type");
    }
    if (!first_ && byRef_[i] != byRef)
      return Refuse("second pass binds an argument otherwise than the first");
    arg_ = i;
    byRef_[i] = byRef;
    sizesPending_ = dims;
    elementsPending_ = byRef && dims == 0 ? 1 : 0;
    product_ = 1;
    if (!byRef) ++values_;
    return !first_ || dims != 0 || Reserve(1, false);
  }

  void Size(int n) {
    if (bound_) return void(Refuse("size after the second pass"));
    if (arg_ < 0) return void(Refuse("size before any argument"));
    if (n < 0) return void(Refuse("negative dimension size"));
    if (sizesPending_ <= 0) return void(Refuse("more sizes than the argument has dimensions"));
    if (first_) {
      if (static_cast<int>(sizes_.size()) >= s_.nDimSlots)
        return void(Refuse("more sizes than the declaration has dimensions"));
      if (product_ * n > INT32_MAX) return void(Refuse("array beyond the host's range"));
      sizes_.push_back(n);
    } else if (cursor_ >= static_cast<int>(sizes_.size()) || sizes_[cursor_] != n) {
      return void(Refuse("second pass gives another size than the first"));
    } else {
      ++cursor_;
    }
    product_ *= n;
    if (--sizesPending_ > 0) return;
    if (first_ && !Reserve(product_, true)) return;
    elementsPending_ = product_;
  }

  void Element() {
    if (bound_) return void(Refuse("element after the second pass"));
    if (arg_ < 0) return void(Refuse("element before any argument"));
    if (sizesPending_ != 0) return void(Refuse("element before all sizes of its argument"));
    if (elementsPending_ <= 0) return void(Refuse("more elements than the argument has"));
    if (arg_ < s_.nIn) {
      ++inputs_;
      ++values_;
    } else {
      ++outputs_;
    }
    --elementsPending_;
  }

  void Last() {
    if (bound_) return;  // after the second pass: no effect
    if (!Complete()) return void(Refuse("pass ended before every argument was complete"));
    if (!first_) {
      if (inputs_ != first_inputs_ || values_ != first_values_ || outputs_ != first_outputs_)
        return void(Refuse("second pass bound other elements than the first"));
      bound_ = true;
      return;
    }
    if (setup_) return void(Refuse("set-up adapter ended its pass"));
    if ((inputs_ + outputs_) * 8 > static_cast<std::int64_t>(QZ_ProcedureType::kMaxBlockBytes))
      return void(Refuse("bound-variable table beyond the host's range"));
    if (derivatives_ && outputs_ * values_ > kMaxUnits)
      return void(Refuse("derivative block beyond the host's range"));
    first_inputs_ = inputs_;
    first_values_ = values_;
    first_outputs_ = outputs_;
    inputs_ = values_ = outputs_ = 0;
    arg_ = -1;
    first_ = false;
  }

  const qz::ProcedureShape& s_;
  const bool setup_, cForm_, derivatives_;
  std::vector<bool> byRef_;  // the first pass's binding of each argument
  bool first_ = true;
  bool bound_ = false;
  int arg_ = -1;
  int sizesPending_ = 0;
  std::int64_t elementsPending_ = 0;
  std::int64_t product_ = 1;
  std::vector<int> sizes_;  // the first pass's sizes, in order
  int cursor_ = 0;          // second pass: the next size to compare
  std::int64_t units_ = 0;  // first pass: the next free unit
  std::int64_t inputs_ = 0, values_ = 0, outputs_ = 0;
  std::int64_t first_inputs_ = 0, first_values_ = 0, first_outputs_ = 0;
  std::string reason_;
};

// The reason the adapter logged when it was marked broken; "" if it was not.
std::string BrokenReason(const QZ_ProcedureType* p) {
  for (const zebexp::HostCall& call : zebexp::CallLog::Get().Calls()) {
    if (call.op != "ProcedureBroken" || call.self != p) continue;
    const std::size_t space = call.text.find(' ');
    return space == std::string::npos ? call.text : call.text.substr(space + 1);
  }
  return "";
}

// Units of argument i as the size rules give them.
int UnitsOf(const qz::ProcedureShape& s, bool cForm, int i, const Arg& a) {
  const int type = s.type(i);
  const int width = type == 2 || type == 3 ? 4 : type == 4 ? 8 : type == 5 ? 40 : 0;
  if (a.kind != Arg::kArray) return (width + 7) / 8;
  long long n = 1;
  for (int size : a.sizes) n *= size;
  long long units = (n * width + 7) / 8;
  if (cForm && type == 5) units += static_cast<long long>(QZ_ProcedureType_C::CStringTableUnits(n));
  return static_cast<int>(units);
}

std::string Field(const char* text, bool cForm) {
  std::string t = text == nullptr ? "" : text;
  t = t.substr(0, cForm ? 39 : 40);
  return t + std::string(40 - t.size(), cForm ? '\0' : ' ');
}

bool SameReal(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Checks a well-formed list's layout, counts and packed values.
void CheckWellFormed(const Subject& s, const std::vector<Arg>& args, const std::string& where) {
  SCOPED_TRACE(where);
  const qz::ProcedureView v = s.View();
  const qz::ProcedureShape& sh = v.shape;
  QZ_ProcedureType& b = *s.base;
  const bool cForm = !b.IsFortran();
  ASSERT_FALSE(b.IsBroken());
  ASSERT_TRUE(s.setup ? qz::proc::PassComplete(v) : v.binding.bBound);

  int offset = 0, solver = 0, inputs = 0, values = 0, outputs = 0;
  for (int i = 0; i < sh.nIn + sh.nOut; ++i) {
    EXPECT_EQ(v.iOffsets[i] - b.LanguageBaseIndex(), offset) << "argument " << i;
    offset += UnitsOf(sh, cForm, i, args[i]);
    const int elements = static_cast<int>(args[i].vars.size());
    if (i >= sh.nIn) {
      outputs += elements;
      continue;
    }
    inputs += elements;
    values += args[i].kind == Arg::kArray || args[i].kind == Arg::kVariable ? elements : 1;
    for (QZ_VarParam* var : args[i].vars) solver += b.IsSolverVariable(*var) ? 1 : 0;
  }
  EXPECT_EQ(v.iNextOffset, offset);
  EXPECT_EQ(b.m_nSolverInputs, solver);
  EXPECT_EQ(b.m_nBoundInputs, inputs);
  EXPECT_EQ(b.m_nInputValues, values);
  EXPECT_EQ(b.m_nBoundOutputs, outputs);
  if (s.setup) return;

  ASSERT_EQ(b.m_nArgSlots, offset);
  b.m_bCallNeeded = false;
  qz::proc::PackInputVars(v);
  ASSERT_FALSE(b.IsBroken());
  EXPECT_EQ(b.m_ppNextVar, b.m_ppArgVars + inputs);
  const auto* bytes = reinterpret_cast<const unsigned char*>(b.m_pArgBuffer);
  bool anyNaN = false;
  for (int i = 0; i < sh.nIn; ++i) {
    const Arg& a = args[i];
    const int type = sh.type(i);
    const unsigned char* slot = bytes + 8 * (v.iOffsets[i] - b.LanguageBaseIndex());
    if (type < 2 || type > 5) continue;
    // The values the slot must hold, element by element.
    std::vector<YWValue> expected;
    if (a.kind == Arg::kInteger) expected.emplace_back(a.n);
    if (a.kind == Arg::kReal) expected.emplace_back(a.x);
    if (a.kind == Arg::kText) expected.emplace_back(a.text);
    for (QZ_VarParam* var : a.vars) expected.push_back(var->CurrentValue());
    const unsigned char* fields = slot;
    if (cForm && type == 5 && a.kind == Arg::kArray)
      fields += 8 * QZ_ProcedureType_C::CStringTableUnits(expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      SCOPED_TRACE("input " + std::to_string(i) + " element " + std::to_string(k));
      if (type == 4) {
        double x;
        std::memcpy(&x, slot + 8 * k, 8);
        EXPECT_TRUE(SameReal(x, expected[k].Real()));
        anyNaN = anyNaN || std::isnan(expected[k].Real());
      } else if (type == 5) {
        const char* field = reinterpret_cast<const char*>(fields + 40 * k);
        EXPECT_EQ(std::string(field, 40), Field(expected[k].String(), cForm));
        if (cForm && a.kind == Arg::kArray) {
          const char* entry = nullptr;
          std::memcpy(&entry, slot + k * QZ_ProcedureType_C::kCStringEntryBytes, sizeof entry);
          EXPECT_EQ(entry, field);
        }
      } else {
        int n;
        std::memcpy(&n, slot + 4 * k, 4);
        EXPECT_EQ(n, expected[k].Integer());
      }
    }
  }
  // Presetting: the output run, bit for bit.
  qz::proc::PackOutputVars(v);
  ASSERT_FALSE(b.IsBroken());
  const unsigned char* run = bytes + 8 * (v.iOffsets[sh.nIn] - b.LanguageBaseIndex());
  for (int k = 0; k < outputs; ++k) {
    const double x = b.m_ppArgVars[inputs + k]->CurrentValue().Real();
    EXPECT_EQ(std::memcmp(run + 8 * k, &x, 8), 0) << "output element " << k;
  }
  // Packed again unchanged: only a NaN counts as a change.
  b.m_bCallNeeded = false;
  qz::proc::PackInputVars(v);
  EXPECT_EQ(b.m_bCallNeeded, anyNaN);
}

// Random tables for a declaration of random shape: inputs of every type
// code, outputs real; dimensions within the slots, or (rarely) beyond them.
bool RandomTables(Fuzz& f, int nIn, int nOut, int nDimSlots) {
  qztest::TestTables& t = qztest::Tables();
  t = {};
  const int types[] = {2, 3, 4, 4, 4, 5, 5, 7};
  int used = 0;
  const bool overBudget = f.Chance(10);
  for (int i = 0; i < nIn + nOut; ++i) {
    t.types[i] = i < nIn ? types[f.Below(8)] : 4;
    const int room = overBudget ? 3 : std::min(3, nDimSlots - used);
    t.dims[i] = f.Chance(50) ? 0 : f.Below(room + 1);
    used += t.dims[i];
  }
  return used > nDimSlots;
}

// Every reason a random list can be refused with; each must come up.
const char* const kReachedReasons[] = {
    "argument after the second pass",
    "argument opened before the previous one was complete",
    "more arguments than the declaration has",
    "constant for an output",
    "constant for an array argument",
    "constant of another kind than the argument's type",
    "second pass binds an argument otherwise than the first",
    "argument buffer beyond the host's range",
    "more sizes than the argument has dimensions",
    "more sizes than the declaration has dimensions",
    "array beyond the host's range",
    "second pass gives another size than the first",
    "size after the second pass",
    "size before any argument",
    "negative dimension size",
    "element after the second pass",
    "element before any argument",
    "element before all sizes of its argument",
    "more elements than the argument has",
    "pass ended before every argument was complete",
    "set-up adapter ended its pass",
    "inputs packed before both argument passes ended",
};

class ProcedureProtocolFuzz : public qztest::HostBalancedTest {};

TEST_F(ProcedureProtocolFuzz, RandomListsAndBreaks) {
  const struct {
    int nIn, nOut, nDimSlots;
  } shapes[] = {{6, 3, 8}, {6, 3, 8}, {0, 2, 3}, {3, 1, 4}};
  Fuzz f(0x5eed2u);
  constexpr int kRounds = 3000;
  int wellFormed = 0, broken = 0;
  std::map<std::string, int> reasons;
  for (int round = 0; round < kRounds; ++round) {
    const std::string where = "round " + std::to_string(round);
    zebexp::CallLog::Get().Clear();
    // The declaration: one of the library's, or one of random shape.
    const bool random = f.Chance(40);
    const int pick = random ? f.Below(4) : f.Below(static_cast<int>(std::size(kDeclarations)));
    // A random shape whose arrays have more dimensions than it has slots
    // for is refused all the same.
    const bool overBudget =
        random && RandomTables(f, shapes[pick].nIn, shapes[pick].nOut, shapes[pick].nDimSlots);
    const bool setup = f.Chance(20);
    Subject s = (random ? kShapes[pick] : kDeclarations[pick])(setup, 0);
    const qz::ProcedureShape& sh = s.View().shape;

    Variables vars;
    f.NewRound();
    std::vector<Arg> args;
    for (int i = 0; i < sh.nIn + sh.nOut; ++i) args.push_back(f.ArgFor(vars, sh, i));
    std::vector<Step> first = f.Pass(args, !setup);
    std::vector<Step> second = setup ? std::vector<Step>{} : f.Pass(args, true);

    // At most one change of the list; most break the protocol.
    bool mutated = overBudget;
    if (f.Chance(50)) {
      mutated = true;
      std::vector<Step>& pass = !setup && f.Chance(50) ? second : first;
      const int n = static_cast<int>(pass.size());
      const bool lastOfAll = &pass == &second || setup;  // its end is the list's end
      // The steps of the pass that open an argument, and each one's argument.
      std::vector<int> opens, openArgs;
      for (int k = 0, arg = -1; k < n; ++k) {
        const Step::Op op = pass[k].op;
        if (op == Step::kOpen || op == Step::kOpenVariable || op == Step::kInteger ||
            op == Step::kReal || op == Step::kText) {
          opens.push_back(k);
          openArgs.push_back(++arg);
        }
      }
      std::vector<int> sizes;
      for (int k = 0; k < n; ++k)
        if (pass[k].op == Step::kSize) sizes.push_back(k);
      auto any = [&f](const std::vector<int>& v) { return v[f.Below(static_cast<int>(v.size()))]; };
      switch (f.Below(9)) {
        case 0:  // a step dropped, often the pass's closing LastArgument
          pass.erase(pass.begin() + (f.Chance(20) ? n - 1 : f.Below(n)));
          break;
        case 1: {  // a step repeated (not the closing LastArgument of all)
          const int at = f.Below(lastOfAll && !setup ? n - 1 : n);
          pass.insert(pass.begin() + at + 1, pass[at]);
          break;
        }
        case 2: {  // a step that belongs nowhere
          const int at = f.Below(n + 1);
          // A LastArgument next to the closing one of a pattern list is one
          // that does nothing.
          if (f.Chance(20) && !(lastOfAll && !setup && at >= n - 1))
            pass.insert(pass.begin() + at, Step{Step::kLast});
          else
            pass.insert(pass.begin() + at, f.Foreign(vars));
          break;
        }
        case 3: {               // a negative size, or a second pass's size changed
          if (sizes.empty()) {  // no array: a step that belongs nowhere instead
            pass.insert(pass.begin() + f.Below(n + 1), f.Foreign(vars));
            break;
          }
          Step& size = pass[any(sizes)];
          if (&pass == &second)
            size.n = f.Chance(50) ? size.n + 1 : INT32_MAX;
          else
            size.n = -1 - f.Below(3);
          break;
        }
        case 4: {  // a constant where variables belong: an output or an array
          std::vector<int> at;
          for (std::size_t k = 0; k < opens.size(); ++k) {
            const Step::Op op = pass[opens[k]].op;
            const int arg = openArgs[k];
            if ((op == Step::kOpen && (arg >= sh.nIn || sh.dimensions(arg) > 0)) ||
                (op == Step::kOpenVariable && arg >= sh.nIn))
              at.push_back(opens[k]);
          }
          pass[any(at)] = {Step::kReal, 0, 1.0};
          break;
        }
        case 5: {  // a constant of another kind
          std::vector<int> constants;
          for (int k = 0; k < n; ++k)
            if (pass[k].op == Step::kInteger || pass[k].op == Step::kReal ||
                pass[k].op == Step::kText)
              constants.push_back(k);
          if (constants.empty()) {
            pass.insert(pass.begin(), Step{Step::kElement, 0, 0.0, nullptr, vars.Real(0)});
            break;
          }
          Step& c = pass[any(constants)];
          c = c.op == Step::kReal ? Step{Step::kText, 0, 0.0, "SG"} : Step{Step::kReal, 0, 2.0};
          break;
        }
        case 6: {  // a scalar input bound otherwise than in the other pass
          std::vector<int> at;
          for (std::size_t k = 0; k < opens.size(); ++k) {
            const int arg = openArgs[k];
            if (arg < sh.nIn && sh.dimensions(arg) == 0 && sh.type(arg) >= 2 && sh.type(arg) <= 5)
              at.push_back(static_cast<int>(k));
          }
          if (at.empty()) {
            pass.insert(pass.begin() + f.Below(n + 1), f.Foreign(vars));
            break;
          }
          const int k = any(at);
          Step& open = pass[opens[k]];
          const int type = sh.type(openArgs[k]);
          if (open.op == Step::kOpenVariable)
            open = type == 4   ? Step{Step::kReal, 0, 1.0}
                   : type == 5 ? Step{Step::kText, 0, 0.0, "SG"}
                               : Step{Step::kInteger, 1};
          else
            open = {Step::kOpenVariable, 0, 0.0, nullptr, f.VariableFor(vars, type)};
          break;
        }
        case 7: {  // a first-pass size beyond what the host can hold
          if (sizes.empty() || &pass == &second) {
            pass.insert(pass.begin() + f.Below(n + 1), f.Foreign(vars));
            break;
          }
          const int k = any(sizes);
          const bool another = k + 1 < n && pass[k + 1].op == Step::kSize;
          pass[k].n = another && f.Chance(50) ? 1 << 16 : INT32_MAX;
          if (another && pass[k].n == 1 << 16) pass[k + 1].n = 1 << 16;
          break;
        }
        default: {  // a set-up pass closed; a third pass, or one call after the second
          if (setup)
            first.push_back({Step::kLast});
          else if (f.Chance(50))
            second.insert(second.end(), first.begin(), first.end());
          else
            second.push_back(f.Foreign(vars));
          break;
        }
      }
    }

    std::vector<Step> steps = first;
    steps.insert(steps.end(), second.begin(), second.end());
    const qz::ProcedureView view = s.View();
    Protocol protocol(sh, setup, !s.base->IsFortran(), view.returnsDerivatives);
    for (std::size_t k = 0; k < steps.size(); ++k) {
      qztest::Apply(*s.ext, steps[k]);
      protocol.Apply(steps[k]);
      const std::string bad = BrokenInvariant(s);
      ASSERT_TRUE(bad.empty()) << where << ", step " << k << ": " << bad;
    }
    if (!setup) {
      qz::proc::PackInputVars(s.View());
      protocol.Pack();
      if (!s.base->IsBroken()) qz::proc::PackOutputVars(s.View());
      const std::string bad = BrokenInvariant(s);
      ASSERT_TRUE(bad.empty()) << where << ", packing: " << bad;
    }

    const std::string reason = BrokenReason(s.base);
    EXPECT_EQ(reason, protocol.Reason()) << where;
    EXPECT_EQ(s.base->IsBroken(), !reason.empty()) << where;
    if (!reason.empty()) {
      ++reasons[reason];
      ++broken;
    } else if (setup) {
      EXPECT_EQ(qz::proc::PassComplete(s.View()), protocol.Complete()) << where;
    }
    if (!mutated) {
      CheckWellFormed(s, args, where);
      ++wellFormed;
    }
    s.Destroy();
    if (HasFatalFailure() || HasFailure()) break;
  }
  EXPECT_GT(wellFormed, kRounds / 4);
  EXPECT_GT(broken, kRounds / 4);
  for (const char* reason : kReachedReasons) EXPECT_GT(reasons[reason], 0) << reason;
}

// --- guards no random list reaches ------------------------------------------------------

class ProcedureProtocolGuards : public qztest::HostBalancedTest {};

// Blocks beyond what the host can allocate, found by binding itself at the
// end of the first pass, before the host is asked for anything: the
// derivative block of a declaration whose routine returns derivatives,
// outputs x input values reals (K-values over 16384 components: 16384 x
// 32770 reals, beyond 2^32 bytes); the table of more than 2^29 bound
// variables (too many to bind in a test: the host's output counter is set
// as if they had been).
TEST_F(ProcedureProtocolGuards, BlocksBeyondTheHostsRangeAtTheEndOfBinding) {
  Variables vars;
  QZ_VarParam* x = vars.Real(0.5);
  {
    qztest::Held<QZProc_PKVALUES> p(new QZProc_PKVALUES(false, 0, List()));
    ASSERT_TRUE(p->View().returnsDerivatives);
    constexpr int kComponents = 16384;
    p->Argument(*x);
    p->Argument(*x);
    for (int array = 0; array < 3; ++array) {
      p->Argument();
      p->SetDimensionSize(kComponents);
      for (int k = 0; k < kComponents; ++k) p->Element(*x);
    }
    ASSERT_TRUE(qz::proc::PassComplete(p->View()));
    EXPECT_NO_THROW(p->LastArgument());
    EXPECT_EQ(BrokenReason(p.get()), "derivative block beyond the host's range");
    EXPECT_EQ(p->m_pDerivatives, nullptr);
    EXPECT_EQ(p->m_pArgBuffer, nullptr);
  }
  {
    qztest::Tables() = {};
    for (int i = 0; i < 4; ++i) qztest::Tables().types[i] = 4;
    qztest::Held<qztest::SmallF> p(new qztest::SmallF(false));
    qztest::RunSteps(
        *p, qztest::PassSteps({Arg::Var(x), Arg::Var(x), Arg::Var(x), Arg::Var(x)}, false));
    ASSERT_TRUE(qz::proc::PassComplete(p->View()));
    p->m_nBoundOutputs = 1 << 29;  // with the 3 inputs, 2^29 + 3 entries of 8 bytes
    EXPECT_NO_THROW(p->LastArgument());
    EXPECT_EQ(BrokenReason(p.get()), "bound-variable table beyond the host's range");
    EXPECT_EQ(p->m_ppArgVars, nullptr);
  }
  EXPECT_EQ(zebexp::CallLog::Get().Count("FinalizeConstruction"), 0u);
}

// The packing plan, made when the second pass ends, against the host's
// blocks: blocks other than binding laid out, or a table entry the pass
// left unbound, break the adapter when binding ends; blocks the host
// replaced after binding have every request refused before the plan reads
// or writes anything.
TEST_F(ProcedureProtocolGuards, ThePackingPlanAgainstTheHostsBlocks) {
  Variables vars;
  qztest::TestTables& t = qztest::Tables();
  t = {};
  for (int i = 0; i < 4; ++i) t.types[i] = 4;
  t.dims[1] = 1;
  const std::vector<Arg> args = {Arg::Var(vars.Real(1.5)),
                                 Arg::Array({3}, {vars.Real(2.5), vars.Real(3.5), vars.Real(4.5)}),
                                 Arg::Real(5.5), Arg::Var(vars.Real(6.5))};
  const std::vector<Step> pass = qztest::PassSteps(args, true);
  const std::vector<Step> open(pass.begin(), pass.end() - 1);  // without its LastArgument
  using Change = void (*)(QZ_ProcedureType&);
  using Request = void (*)(qztest::SmallF&);
  const Request packInputs = [](qztest::SmallF& p) { p.PackInputVars(); };
  const Request packOutputs = [](qztest::SmallF& p) { p.PackOutputVars(); };
  const Request residuals = [](qztest::SmallF& p) {
    double r[2] = {-1.0, -1.0};
    int k = 0;
    EXPECT_EQ(p.Residuals(r, k), QZ_ProcedureType::kNotCallable);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(r[0], -1.0);
  };
  const char* const blocks = "argument blocks other than binding laid out";
  const struct {
    const char* what;
    Change afterFirstPass, beforeTheEnd, afterBinding;
    Request request;
    const char* reason;
  } cases[] = {
      {"a buffer one unit short of the layout", [](QZ_ProcedureType& b) { --b.m_nArgSlots; },
       nullptr, nullptr, nullptr, blocks},
      {"a table one entry short: the last output has no place",
       [](QZ_ProcedureType& b) { --b.m_nArgVarRoom; }, nullptr, nullptr, nullptr,
       "output elements other than the first pass bound"},
      {"an entry of the table lost before the pass ends", nullptr,
       [](QZ_ProcedureType& b) { b.m_ppArgVars[2] = nullptr; }, nullptr, nullptr,
       "bound variables other than binding counted"},
      {"other blocks after binding, then inputs packed", nullptr, nullptr,
       [](QZ_ProcedureType& b) { b.FinalizeConstruction(b.m_iFirstOutputSlot, b.m_nArgSlots + 1); },
       packInputs, blocks},
      {"other blocks after binding, then outputs preset", nullptr, nullptr,
       [](QZ_ProcedureType& b) { b.FinalizeConstruction(b.m_iFirstOutputSlot, b.m_nArgSlots + 1); },
       packOutputs, blocks},
      {"other blocks after binding, then residuals", nullptr, nullptr,
       [](QZ_ProcedureType& b) { b.FinalizeConstruction(b.m_iFirstOutputSlot, b.m_nArgSlots + 1); },
       residuals, blocks},
      {"another input count after binding", nullptr, nullptr,
       [](QZ_ProcedureType& b) { ++b.m_nInputValues; }, residuals, blocks},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zebexp::CallLog::Get().Clear();
    qztest::Held<qztest::SmallF> p(new qztest::SmallF(false));
    qztest::RunSteps(*p, pass);
    if (c.afterFirstPass != nullptr) c.afterFirstPass(*p);
    qztest::RunSteps(*p, open);
    if (c.beforeTheEnd != nullptr) c.beforeTheEnd(*p);
    p->LastArgument();
    if (c.afterBinding != nullptr) {
      ASSERT_FALSE(p->IsBroken());
      c.afterBinding(*p);
      c.request(*p);
      // Nothing reached the new buffer.
      for (int unit = 0; unit < p->m_nArgSlots; ++unit)
        EXPECT_EQ(qztest::RealAt(*p, unit), 0.0) << unit;
    }
    EXPECT_EQ(BrokenReason(p.get()), c.reason);
    p->PackInputVars();  // broken: nothing
    EXPECT_EQ(zebexp::CallLog::Get().Count("ProcedureBroken"), 1u);
  }
}

}  // namespace
}  // namespace protocol_fuzz_test
