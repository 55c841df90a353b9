// Random argument lists against random declarations: the library's 174 and
// declarations of random shape. A well-formed list binds, lays out and packs
// exactly as the size rules say; a list with one break of the protocol
// leaves the adapter broken. After every call the adapter's cursors stay
// inside its tables (AddressSanitizer watches the host's blocks), and at the
// end every block is back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "binding_fixture.h"
#include "procedures/declarations.h"
#include "procedures/procedure_operations.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"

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

  // A variable for an argument of type code `type`.
  QZ_VarParam* VariableFor(Variables& vars, int type) {
    switch (type) {
      case 2:
      case 3:
        return vars.Integer(IntegerValue());
      case 5:
        return vars.Text(TextValue());
      default:
        return Chance(25) ? vars.Parameter(RealValue()) : vars.Real(RealValue());
    }
  }

  // A well-formed argument for argument i of the shape.
  Arg ArgFor(Variables& vars, const qz::ProcedureShape& s, int i) {
    const int type = s.type(i), dims = s.dimensions(i);
    if (dims > 0) {
      std::vector<int> sizes;
      int elements = 1;
      for (int d = 0; d < dims; ++d) {
        sizes.push_back(Chance(10) ? 0 : 1 + Below(3));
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
  std::mt19937 rng_;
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
  const bool overBudget = f.Chance(5);
  for (int i = 0; i < nIn + nOut; ++i) {
    t.types[i] = i < nIn ? types[f.Below(8)] : 4;
    const int room = overBudget ? 3 : std::min(3, nDimSlots - used);
    t.dims[i] = f.Chance(50) ? 0 : f.Below(room + 1);
    used += t.dims[i];
  }
  return used > nDimSlots;
}

TEST(ProcedureProtocolFuzz, RandomListsAndBreaks) {
  const std::size_t blocks = zebexp::LiveBlocks();
  const bool logging = zebexp::CallLog::Get().Enabled();
  zebexp::CallLog::Get().SetEnabled(false);
  const struct {
    int nIn, nOut, nDimSlots;
  } shapes[] = {{6, 3, 8}, {6, 3, 8}, {0, 2, 3}, {3, 1, 4}};
  Fuzz f(0x5eed2u);
  constexpr int kRounds = 3000;
  int wellFormed = 0, broken = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string where = "round " + std::to_string(round);
    // The declaration: one of the library's, or one of random shape.
    const bool random = f.Chance(40);
    bool overBudget = false;
    const int pick = random ? f.Below(4) : f.Below(static_cast<int>(std::size(kDeclarations)));
    if (random)
      overBudget = RandomTables(f, shapes[pick].nIn, shapes[pick].nOut, shapes[pick].nDimSlots);
    const bool setup = f.Chance(20);
    Subject s = (random ? kShapes[pick] : kDeclarations[pick])(setup, 0);
    const qz::ProcedureShape& sh = s.View().shape;

    Variables vars;
    std::vector<Arg> args;
    for (int i = 0; i < sh.nIn + sh.nOut; ++i) args.push_back(f.ArgFor(vars, sh, i));
    std::vector<Step> first = f.Pass(args, !setup);
    std::vector<Step> second = setup ? std::vector<Step>{} : f.Pass(args, true);

    // At most one break of the protocol.
    bool mutated = overBudget;
    bool mayStayIncomplete = false;  // a step dropped from a set-up pass
    if (f.Chance(50)) {
      mutated = true;
      std::vector<Step>& pass = !setup && f.Chance(50) ? second : first;
      const int n = static_cast<int>(pass.size());
      const bool lastOfAll = &pass == &second || setup;  // its end is the list's end
      switch (f.Below(7)) {
        case 0: {  // a step dropped
          pass.erase(pass.begin() + f.Below(n));
          mayStayIncomplete = setup;
          break;
        }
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
        case 3: {  // a negative size, or a second pass's size changed
          std::vector<int> sizes;
          for (int k = 0; k < n; ++k)
            if (pass[k].op == Step::kSize) sizes.push_back(k);
          if (sizes.empty()) {  // no array: a step that belongs nowhere instead
            pass.insert(pass.begin() + f.Below(n + 1), f.Foreign(vars));
            break;
          }
          Step& size = pass[sizes[f.Below(static_cast<int>(sizes.size()))]];
          if (&pass == &second)
            size.n = f.Chance(50) ? size.n + 1 : INT32_MAX;
          else
            size.n = -1 - f.Below(3);
          break;
        }
        case 4: {  // a constant where variables belong: an output or an array
          std::vector<int> opens;
          int arg = -1;
          for (int k = 0; k < n; ++k) {
            const Step::Op op = pass[k].op;
            if (op == Step::kOpen || op == Step::kOpenVariable || op == Step::kInteger ||
                op == Step::kReal || op == Step::kText)
              ++arg;
            if ((op == Step::kOpen && (arg >= sh.nIn || sh.dimensions(arg) > 0)) ||
                (op == Step::kOpenVariable && arg >= sh.nIn))
              opens.push_back(k);
          }
          Step& at = pass[opens[f.Below(static_cast<int>(opens.size()))]];
          at = {Step::kReal, 0, 1.0};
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
          Step& c = pass[constants[f.Below(static_cast<int>(constants.size()))]];
          c = c.op == Step::kReal ? Step{Step::kText, 0, 0.0, "SG"} : Step{Step::kReal, 0, 2.0};
          break;
        }
        default: {  // a third pass, or a set-up pass closed
          if (setup)
            first.push_back({Step::kLast});
          else
            second.insert(second.end(), first.begin(), first.end());
          break;
        }
      }
    }

    std::vector<Step> steps = first;
    steps.insert(steps.end(), second.begin(), second.end());
    for (std::size_t k = 0; k < steps.size(); ++k) {
      qztest::Apply(*s.ext, steps[k]);
      const std::string bad = BrokenInvariant(s);
      ASSERT_TRUE(bad.empty()) << where << ", step " << k << ": " << bad;
    }
    if (!setup) {
      qz::proc::PackInputVars(s.View());
      if (!s.base->IsBroken()) qz::proc::PackOutputVars(s.View());
      const std::string bad = BrokenInvariant(s);
      ASSERT_TRUE(bad.empty()) << where << ", packing: " << bad;
    }

    if (mutated) {
      const bool refused =
          s.base->IsBroken() || (mayStayIncomplete && !qz::proc::PassComplete(s.View()));
      EXPECT_TRUE(refused) << where;
      ++broken;
    } else {
      CheckWellFormed(s, args, where);
      ++wellFormed;
    }
    s.Destroy();
    if (HasFatalFailure() || HasFailure()) break;
  }
  zebexp::CallLog::Get().SetEnabled(logging);
  EXPECT_GT(wellFormed, kRounds / 4);
  EXPECT_GT(broken, kRounds / 4);
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
}

}  // namespace
