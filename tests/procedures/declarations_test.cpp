// The 174 procedure declarations: what each class answers (its library,
// entry, counts, argument tables and optional members), the totals over all
// of them, and the life of every declaration as a set-up object and as a
// pattern object handed to the host.

#include "procedures/declarations.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/text_list.h"
#include "procedures/procedure_table.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/procedures.h"
#include "zebexp/testing.h"

namespace declarations_test {
namespace {

using qztest::FakeComponentList;

// Everything one declaration class answers, and what its life showed.
struct Seen {
  // The class.
  std::string library, entry;
  char form = '?';
  int compat = 0;
  bool list = false;
  int nIn = 0, nOut = 0, total = 0, nDimSlots = 0;
  std::vector<int> types, dims, vars;
  unsigned flags = 0;
  bool derivativeMembersMatch =
      false;  // own CreateDerivatives/NegateDerivatives exactly with ReturnsDerivatives
  bool componentListAnswered = false;  // its list, or the host's null without one
  // The set-up object.
  std::string setupLog;
  bool setupInitial = false;
  bool setupUncounted = false;
  bool setupFreedNothing = false;
  // The pattern object.
  std::string patternLog;
  bool patternInitial = false;
  unsigned long patternRefs = 0;
  bool patternFreed = false;
  bool viewFlagsAreTheDeclarations = false;
};

// An adapter as construction leaves it: every member of the template in its
// starting state, nothing allocated, the host's counts at zero.
bool InitialState(qz::ProcedureView v) {
  const qz::ProcedureShape& s = v.shape;
  bool ok = v.nCurElements == 0 && v.nDimsPending == 0 && v.iDimCursor == 0 &&
            v.iFirstOutputDim == 0 && v.iArg == -1 && v.iNextOffset == 0 &&
            v.pSavedOutputs == nullptr && v.bFirstPass && v.pRowIndices == nullptr &&
            v.pColIndices == nullptr && v.bDerivsStale;
  for (int i = 0; i <= s.nDimSlots; ++i) ok = ok && v.nDimSizes[i] == 0;
  for (int i = 0; i < s.nIn + s.nOut; ++i) ok = ok && v.iOffsets[i] == 0 && !v.bByRef[i];
  for (int i = 0; i <= s.nIn; ++i)
    ok = ok && v.constArgs[i].Integer() == 0 && v.constArgs[i].Real() == 0.0 &&
         std::string(v.constArgs[i].String()).empty();
  const QZ_ProcedureType& b = v.base;
  return ok && !b.m_bHostFlag && b.m_pArgBuffer == nullptr && b.m_ppArgVars == nullptr &&
         b.m_pDerivatives == nullptr && b.m_pJacobianBlock == nullptr && b.m_nSolverInputs == 0 &&
         b.m_nBoundInputs == 0 && b.m_nInputValues == 0 && b.m_nBoundOutputs == 0 &&
         b.m_nOutputValues == 0;
}

std::string LastSetMode() {
  const auto& calls = zebexp::CallLog::Get().Calls();
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (it->op == "SetMode") return it->text;
  return "";
}

// What one declaration class offers, with no object yet: its static answers
// and how to build, view and ask an object of it. Kept small, since there is
// one per class; Observe does the rest once for all.
struct Probe {
  const qz::ProcedureShape* shape;
  int (*inputArgs)();
  int (*outputArgs)();
  int (*totalArgs)();
  bool list;
  unsigned staticFlags;  // AlwaysCall, ReturnsDerivatives, PostsetInputs, Precall, Postcall
  bool derivativeMembersMatch;
  std::size_t size;
  QZ_ProcedureType* (*construct)(void* place, bool setup, int mode);
  qz::ProcedureView (*view)(QZ_ProcedureType* p);
  bool (*presetOutputs)(const QZ_ProcedureType* p);
};

template <class D>
constexpr bool kTakesList = std::is_constructible_v<D, bool, int, QZ_COMPONENTLISTNAME*>;

template <class D>
Probe ProbeOf() {
  static_assert(kTakesList<D> != std::is_constructible_v<D, bool, int>, "one constructor");
  // The hooks and the derivative members are the declaration's own when its
  // class declares them; the static flags answer for themselves.
  constexpr bool ownPrecall = std::is_same_v<decltype(&D::Precall), int (D::*)(bool)>;
  constexpr bool ownPostcall = std::is_same_v<decltype(&D::Postcall), int (D::*)(bool)>;
  constexpr bool ownCreate = std::is_same_v<decltype(&D::CreateDerivatives), void (D::*)()>;
  constexpr bool ownNegate = std::is_same_v<decltype(&D::NegateDerivatives), void (D::*)()>;
  return Probe{
      &D::Shape(),
      &D::InputArgs,
      &D::OutputArgs,
      &D::TotalArgs,
      kTakesList<D>,
      (D::AlwaysCall() ? qz::kAlwaysCall : 0u) |
          (D::ReturnsDerivatives() ? qz::kReturnsDerivatives : 0u) |
          (D::PostsetInputs() ? qz::kPostsetInputs : 0u) | (ownPrecall ? qz::kPrecall : 0u) |
          (ownPostcall ? qz::kPostcall : 0u),
      ownCreate == D::ReturnsDerivatives() && ownNegate == ownCreate,
      sizeof(D),
      [](void* place, bool setup, int mode) -> QZ_ProcedureType* {
        // place: a local's storage, or null for a heap object from `new`.
        if constexpr (kTakesList<D>)
          return place != nullptr ? ::new (place) D(setup, mode, FakeComponentList())
                                  : new D(setup, mode, FakeComponentList());
        else
          return place != nullptr ? ::new (place) D(setup, mode) : new D(setup, mode);
      },
      [](QZ_ProcedureType* p) { return static_cast<D*>(p)->View(); },
      [](const QZ_ProcedureType* p) { return static_cast<const D*>(p)->PresetOutputs(); },
  };
}

Seen Observe(const Probe& probe, int mode) {
  Seen s;
  const qz::ProcedureShape& shape = *probe.shape;
  s.compat = shape.compat;
  s.list = probe.list;
  s.nIn = probe.inputArgs();
  s.nOut = probe.outputArgs();
  s.total = probe.totalArgs();
  s.nDimSlots = shape.nDimSlots;
  if (shape.nIn != s.nIn || shape.nOut != s.nOut) s.total = -1;
  for (int i = 0; i < s.total; ++i) {
    s.types.push_back(shape.type(i));
    s.dims.push_back(shape.dimensions(i));
  }
  for (int i = 0; i < s.nIn; ++i) s.vars.push_back(shape.isVariableInput(i) ? 1 : 0);
  if (s.nIn == 0 && shape.isVariableInput(0)) s.vars.push_back(-1);  // must answer false
  s.flags = probe.staticFlags;
  s.derivativeMembersMatch = probe.derivativeMembersMatch;

  zebexp::CallLog::Get().Clear();
  const std::size_t blocks = zebexp::LiveBlocks();
  const std::uint64_t procedures = zebexp::LiveProcedures();
  QZ_COMPONENTLISTNAME* const list = probe.list ? FakeComponentList() : nullptr;

  // The set-up object: a local of the model's equation count.
  {
    alignas(std::max_align_t) unsigned char local[1024];
    if (probe.size > sizeof local) {
      ADD_FAILURE() << "declaration larger than the local storage: " << probe.size;
      return s;
    }
    QZ_ProcedureType* d = probe.construct(local, true, mode);
    s.setupLog = LastSetMode();
    s.library = d->DLLName();
    s.entry = d->ProcedureName();
    s.form = d->IsFortran() ? 'F' : 'C';
    if (probe.presetOutputs(d)) s.flags |= qz::kPresetOutputs;
    s.componentListAnswered = d->ComponentListName() == list;
    s.setupInitial = InitialState(probe.view(d)) && d->SetupMode() && d->Mode() == mode;
    s.setupUncounted = d->AddRef() == 0 && d->Release() == 0 && d->RefCount() == 0;
    d->~QZ_ProcedureType();  // the scope ends
  }
  s.setupFreedNothing = zebexp::LiveBlocks() == blocks && zebexp::LiveProcedures() == procedures;

  // The pattern object: handed to the host, released by the model.
  QZ_ProcedureType* p = probe.construct(nullptr, false, mode);
  s.patternLog = LastSetMode();
  s.patternRefs = p->RefCount();
  const qz::ProcedureView v = probe.view(p);
  s.patternInitial = InitialState(v) && !p->SetupMode() && p->Mode() == mode;
  s.viewFlagsAreTheDeclarations =
      v.alwaysCall == ((probe.staticFlags & qz::kAlwaysCall) != 0) &&
      v.returnsDerivatives == ((probe.staticFlags & qz::kReturnsDerivatives) != 0) &&
      v.presetOutputs == probe.presetOutputs(p) &&
      v.postsetInputs == ((probe.staticFlags & qz::kPostsetInputs) != 0);
  const void* block = p;
  const unsigned long left = p->Release();  // nothing else holds it
  s.patternFreed = left == 0 && zebexp::LastFreedBlock() == block &&
                   zebexp::LiveBlocks() == blocks && zebexp::LiveProcedures() == procedures;
  return s;
}

// The probes' makers: a table of addresses, constant data, each probe made
// where it is observed.
#define QZ_PROCEDURE(NAME, ...) &ProbeOf<QZProc_##NAME>,
Probe (*const kProbes[])() = {
#include "procedures/procedures.def"
};
static_assert(std::size(kProbes) == qz::kProcedureCount, "one probe per row");

// Each declaration observed once, with the mode its call sites pass (0 for
// those no model constructs), in the order of the table.
const std::vector<Seen>& All() {
  static const std::vector<Seen> all = [] {
    std::vector<Seen> seen;
    for (int i = 0; i < qz::kProcedureCount; ++i) {
      const int mode =
          qz::kProcedureRows[i].mode == qz::kNotConstructed ? 0 : qz::kProcedureRows[i].mode;
      seen.push_back(Observe(kProbes[i](), mode));
    }
    return seen;
  }();
  return all;
}

int IndexOf(const std::string& name) {
  for (int i = 0; i < qz::kProcedureCount; ++i)
    if (name == qz::kProcedureRows[i].name) return i;
  return -1;
}

std::vector<int> Listed(const unsigned char* values, int n) { return {values, values + n}; }
std::vector<int> Listed(const bool* values, int n) { return {values, values + n}; }

// --- the classes against their rows --------------------------------------------

using ProcedureDeclarations = qztest::HostBalancedTest;
using GenerationCheck = qztest::HostBalancedTest;

// A generation check: each class is generated from its row, and this reads
// the row back through the class. It catches a generator that drops or
// swaps a field, never a slip in a row; the hand-transcribed sample below
// catches those.
TEST_F(GenerationCheck, EveryProcedureClassAnswersItsRow) {
  ASSERT_EQ(All().size(), 174u);
  for (int i = 0; i < qz::kProcedureCount; ++i) {
    const qz::ProcedureRow& r = qz::kProcedureRows[i];
    const Seen& s = All()[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(s.library, r.library);
    EXPECT_EQ(s.entry, r.entry);
    EXPECT_EQ(s.form, r.form);
    EXPECT_EQ(s.compat, r.compat);
    EXPECT_EQ(s.list, r.componentList);
    EXPECT_EQ(s.nIn, r.nIn);
    EXPECT_EQ(s.nOut, r.nOut);
    EXPECT_EQ(s.total, r.nIn + r.nOut);
    EXPECT_EQ(s.nDimSlots, r.nDimSlots);
    EXPECT_EQ(s.types, Listed(r.iTypes, r.nIn + r.nOut));
    EXPECT_EQ(s.dims, Listed(r.nDims, r.nIn + r.nOut));
    EXPECT_EQ(s.vars, Listed(r.bIsVar, r.nIn));
    EXPECT_EQ(s.flags, r.flags);
    EXPECT_TRUE(s.derivativeMembersMatch);
    EXPECT_TRUE(s.componentListAnswered);
  }
}

// A sample of declarations as their routines declare them, field by field:
// every library and form, both levels of derivative and hook flags, no
// inputs, integer and text arguments, arrays of two and three dimensions,
// entries in capitals, and declarations no model constructs.
struct Expected {
  const char* name;
  const char* library;
  const char* entry;
  char form;
  int compat;
  bool list;
  int nIn, nOut, nDimSlots;
  unsigned flags;
  int mode;
  std::initializer_list<int> types, dims, vars;
};

constexpr unsigned kRD = qz::kReturnsDerivatives;
constexpr unsigned kAC = qz::kAlwaysCall;
constexpr unsigned kPO = qz::kPresetOutputs;
constexpr unsigned kPI = qz::kPostsetInputs;
constexpr unsigned kPre = qz::kPrecall;
constexpr unsigned kPost = qz::kPostcall;
constexpr int kNC = qz::kNotConstructed;

// One row per declaration: name, library, entry, form, compat, list,
// nIn, nOut, nDimSlots, flags, mode, types, dims, vars.
// clang-format off
const Expected kSample[] = {
    {"PFLASH3KC",           "wql",       "YW55IF_gpi3fhkc",           'F', 2, true,  6,  8, 5,  kPO,                            100, {4, 4, 4, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4, 4},                                     {0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},                                     {1, 1, 1, 0, 0, 1}},
    {"PFLASH3P_MOL",        "wql",       "YW55IF_gpipfl3",            'F', 2, true,  6,  8, 5,  0,                              100, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},                                     {0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0},                                     {1, 1, 1, 1, 1, 1}},
    {"PYKXL",               "DAZedeDor", "YW55IF_spykxl",             'F', 1, true,  9,  1, 0,  kAC | kRD,                      0,   {4, 4, 4, 4, 4, 4, 5, 4, 2, 4},                                                 {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                                                 {1, 1, 1, 0, 1, 1, 0, 0, 0}},
    {"PYKXP",               "wql",       "YW55IF_spykxp",             'F', 1, true,  10, 1, 5,  0,                              0,   {4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 4},                                              {1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1},                                              {1, 1, 1, 0, 1, 1, 1, 1, 1, 0}},
    {"PENTH_MASS_NCSOLID",  "wql",       "ZEB13_gpenth_mass_ncsolid", 'F', 4, true,  7,  1, 9,  0,                              0,   {4, 4, 4, 4, 4, 4, 4, 4},                                                       {0, 0, 1, 2, 2, 2, 2, 0},                                                       {1, 1, 1, 1, 1, 1, 1}},
    {"PENTH_MOL_SOL",       "wql",       "YW55IF_gpisexci",           'F', 2, true,  3,  1, 1,  0,                              kNC, {4, 4, 4, 4},                                                                   {0, 0, 1, 0},                                                                   {1, 1, 1}},
    {"PDENS_MOL_SOL_PK",    "wql",       "YW55IF_gpismx",             'F', 2, true,  3,  1, 1,  0,                              0,   {4, 4, 4, 4},                                                                   {0, 0, 1, 0},                                                                   {0, 0, 1}},
    {"PCOND_LIQP",          "wql",       "YW55IF_GPIPLKX",            'F', 2, true,  6,  1, 2,  0,                              0,   {4, 4, 4, 4, 4, 4, 4},                                                          {0, 0, 1, 0, 1, 0, 0},                                                          {1, 1, 1, 1, 1, 1}},
    {"PDIFFUS_BIN_VAP",     "wql",       "YW55IF_gpDiffus_bin_vap",   'F', 2, true,  3,  1, 3,  0,                              kNC, {4, 4, 4, 4},                                                                   {0, 0, 1, 2},                                                                   {1, 1, 1}},
    {"PMOLWEIGHTS",         "wql",       "YW55IF_gpizw0",             'F', 2, true,  0,  1, 1,  0,                              0,   {4},                                                                            {1},                                                                            {}},
    {"PCRIT_TEMP",          "wql",       "YW55IF_GPICRT",             'F', 1, true,  2,  1, 1,  0,                              0,   {4, 2, 4},                                                                      {1, 0, 0},                                                                      {1, 1}},
    {"PACT_COEFF_LIQ_INIT", "wql",       "YW55IF_gpiluaxini",         'F', 2, true,  5,  1, 3,  kPI,                            kNC, {4, 4, 4, 4, 5, 4},                                                             {1, 0, 0, 1, 1, 0},                                                             {1, 1, 1, 1, 1}},
    {"PPARAMBINT",          "wql",       "YW55IF_gpipbt",             'F', 2, true,  2,  1, 3,  0,                              kNC, {5, 2, 4},                                                                      {0, 0, 3},                                                                      {0, 0}},
    {"PREACTIONP_MOL",      "wql",       "YW55IF_gpiprxn",            'F', 2, true,  6,  3, 9,  kPre,                           kNC, {4, 4, 4, 4, 4, 5, 4, 4, 4},                                                    {0, 0, 1, 1, 2, 1, 1, 1, 2},                                                    {1, 1, 1, 1, 1, 1}},
    {"PREACTIONPZN_MOL",    "wql",       "YW55IF_gpiprzn",            'F', 2, true,  8,  5, 19, 0,                              kNC, {4, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4},                                        {0, 0, 1, 2, 3, 1, 2, 1, 1, 2, 3, 1, 2},                                        {1, 1, 1, 1, 1, 1, 1, 1}},
    {"PTRUECMPVLS",         "wql",       "YW55IF_gpitrvls",           'F', 2, true,  3,  6, 4,  0,                              0,   {4, 4, 4, 4, 4, 4, 4, 4, 4},                                                    {0, 0, 1, 1, 1, 1, 0, 0, 0},                                                    {1, 1, 1}},
    {"PFLASH3KC_PAR",       "DAZedeDor", "YW55IF_gpl3pfkc",           'F', 1, true,  23, 3, 6,  kAC | kPO | kPI | kPre | kPost, 25,  {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 5, 5, 4, 4, 4}, {0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1}},
    {"PLWE_PAR",            "DAZedeDor", "YW55IF_gpllwe",             'F', 1, true,  13, 1, 1,  kPI | kPre | kPost,             10,  {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},                                     {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                                     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"PDENS_MASS_LIQL",     "DAZedeDor", "YW55IF_gppldx",             'F', 1, false, 3,  1, 0,  kAC | kRD,                      0,   {4, 4, 2, 4},                                                                   {0, 0, 0, 0},                                                                   {1, 1, 0}},
    {"PCOPYZ",              "tarnbrook", "YW55IF_spcopyz",            'F', 1, false, 1,  1, 2,  0,                              0,   {4, 4},                                                                         {1, 1},                                                                         {1}},
    {"PSOLMODE",            "tarnbrook", "YW55IF_spsolmod",           'F', 2, false, 0,  1, 0,  0,                              0,   {4},                                                                            {0},                                                                            {}},
    {"PAWTORUSSIMPSON",     "tarnbrook", "ZEB13_spAWTSimpson",        'F', 4, false, 9,  1, 0,  kAC,                            kNC, {4, 4, 4, 4, 4, 4, 4, 4, 2, 4},                                                 {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                                                 {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"PLIMIT",              "tarnbrook", "YW55IF_splim",              'F', 1, false, 3,  1, 0,  kRD | kPO,                      kNC, {4, 4, 4, 4},                                                                   {0, 0, 0, 0},                                                                   {1, 0, 0}},
    {"PPHASEFAC",           "Tarnbrook", "YW55IF_spphasef",           'F', 1, false, 2,  1, 0,  kRD,                            20,  {4, 4, 4},                                                                      {0, 0, 0},                                                                      {1, 1}},
    {"PPOW",                "Tarnbrook", "ZEB13_spPow",               'F', 4, false, 3,  1, 0,  kRD,                            0,   {4, 4, 4, 4},                                                                   {0, 0, 0, 0},                                                                   {0, 0, 0}},
    {"PVELMOR",             "Velmorif",  "spvelm",                    'C', 2, false, 12, 1, 10, kPO | kPre | kPost,             kNC, {5, 5, 5, 5, 5, 5, 5, 4, 4, 4, 2, 4, 4},                                        {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1},                                        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
};
// clang-format on

TEST_F(ProcedureDeclarations, SampleAnswersAsItsRoutineIsDeclared) {
  for (const Expected& e : kSample) {
    SCOPED_TRACE(e.name);
    const int i = IndexOf(e.name);
    ASSERT_GE(i, 0);
    const Seen& s = All()[i];
    EXPECT_EQ(s.library, e.library);
    EXPECT_EQ(s.entry, e.entry);
    EXPECT_EQ(s.form, e.form);
    EXPECT_EQ(s.compat, e.compat);
    EXPECT_EQ(s.list, e.list);
    EXPECT_EQ(s.nIn, e.nIn);
    EXPECT_EQ(s.nOut, e.nOut);
    EXPECT_EQ(s.nDimSlots, e.nDimSlots);
    EXPECT_EQ(s.flags, e.flags);
    EXPECT_EQ(qz::kProcedureRows[i].mode, e.mode);
    EXPECT_EQ(s.types, std::vector<int>(e.types));
    EXPECT_EQ(s.dims, std::vector<int>(e.dims));
    EXPECT_EQ(s.vars, std::vector<int>(e.vars));
  }
}

// The totals over the classes themselves.
TEST_F(ProcedureDeclarations, TotalsOverAllClasses) {
  auto count = [](auto pred) {
    int n = 0;
    for (const Seen& s : All()) n += pred(s) ? 1 : 0;
    return n;
  };
  auto flag = [&](unsigned f) { return count([f](const Seen& s) { return (s.flags & f) != 0; }); };
  auto library = [&](const char* l) {
    return count([l](const Seen& s) { return s.library == l; });
  };
  EXPECT_EQ(library("wql"), 123);
  EXPECT_EQ(library("DAZedeDor"), 33);
  EXPECT_EQ(library("tarnbrook"), 15);
  EXPECT_EQ(library("Tarnbrook"), 2);
  EXPECT_EQ(library("Velmorif"), 1);
  EXPECT_EQ(count([](const Seen& s) { return s.compat == 1; }), 41);
  EXPECT_EQ(count([](const Seen& s) { return s.compat == 2; }), 126);
  EXPECT_EQ(count([](const Seen& s) { return s.compat == 4; }), 7);
  EXPECT_EQ(count([](const Seen& s) { return s.form == 'C'; }), 1);
  EXPECT_EQ(count([](const Seen& s) { return s.list; }), 142);
  EXPECT_EQ(count([](const Seen& s) { return s.entry.rfind("ZEB13_", 0) == 0; }), 7);
  EXPECT_EQ(flag(qz::kAlwaysCall), 29);
  EXPECT_EQ(flag(qz::kReturnsDerivatives), 50);
  EXPECT_EQ(flag(qz::kPresetOutputs), 33);
  EXPECT_EQ(flag(qz::kPostsetInputs), 9);
  EXPECT_EQ(flag(qz::kPrecall), 18);
  EXPECT_EQ(flag(qz::kPostcall), 14);
  EXPECT_EQ(count([](const Seen& s) { return s.nIn == 0; }), 4);
  int byType[6] = {}, byShape[4] = {};
  for (const Seen& s : All()) {
    for (int i = 0; i < s.nIn; ++i) ++byType[s.types[i]];
    for (int i = s.nIn; i < s.total; ++i) ++byShape[s.dims[i]];
  }
  EXPECT_EQ(byType[4], 705);
  EXPECT_EQ(byType[5], 56);
  EXPECT_EQ(byType[2], 18);
  EXPECT_EQ(byType[3], 0);
  EXPECT_EQ(byShape[0], 238);
  EXPECT_EQ(byShape[1], 100);
  EXPECT_EQ(byShape[2], 9);
  EXPECT_EQ(byShape[3], 3);
  int constructed = 0;
  for (const qz::ProcedureRow& r : qz::kProcedureRows) constructed += r.mode != qz::kNotConstructed;
  EXPECT_EQ(constructed, 116);
}

// --- life cycle --------------------------------------------------------------------

using ProcedureLifeCycle = qztest::HostBalancedTest;

TEST_F(ProcedureLifeCycle, EveryDeclarationLivesAndDiesInBothModes) {
  const std::size_t blocks = zebexp::LiveBlocks();
  const std::uint64_t foreign = zebexp::ForeignFrees();
  for (int i = 0; i < qz::kProcedureCount; ++i) {
    const qz::ProcedureRow& r = qz::kProcedureRows[i];
    const Seen& s = All()[i];
    SCOPED_TRACE(r.name);
    const std::string mode = std::to_string(r.mode == qz::kNotConstructed ? 0 : r.mode);
    const std::string who = std::string(r.library) + ":" + r.entry;
    // SetMode runs last and already reaches the declaration's own names.
    EXPECT_EQ(s.setupLog, who + " setup=1 mode=" + mode);
    EXPECT_EQ(s.patternLog, who + " setup=0 mode=" + mode);
    EXPECT_TRUE(s.setupInitial);
    EXPECT_TRUE(s.patternInitial);
    EXPECT_TRUE(s.setupUncounted);
    EXPECT_TRUE(s.setupFreedNothing);
    EXPECT_EQ(s.patternRefs, 1u);  // the creator's reference
    EXPECT_TRUE(s.patternFreed);
    EXPECT_TRUE(s.viewFlagsAreTheDeclarations);
  }
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
  EXPECT_EQ(zebexp::ForeignFrees(), foreign);
}

TEST_F(ProcedureLifeCycle, AHeldPatternAdapterLivesUntilTheHostLetsGo) {
  const std::size_t blocks = zebexp::LiveBlocks();
  auto* p = new QZProc_PFLASH(false, 100, FakeComponentList());
  EXPECT_EQ(p->AddRef(), 2u);   // the host registers the call
  EXPECT_EQ(p->AddRef(), 3u);   // and an equation holds it
  EXPECT_EQ(p->Release(), 2u);  // the model lets go of its own
  EXPECT_EQ(p->Release(), 1u);  // the equation goes
  EXPECT_EQ(zebexp::LiveBlocks(), blocks + 1);
  EXPECT_STREQ(p->ProcedureName(), "YW55IF_gpi2fe");
  const void* block = p;
  EXPECT_EQ(p->Release(), 0u);  // the host lets go
  EXPECT_EQ(zebexp::LastFreedBlock(), block);
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
}

// The pattern operation's allocations that fail: none of them leaves an
// object, a block or a host registration behind, in either calling form.
TEST_F(ProcedureLifeCycle, FailedPatternConstructionLeavesNothing) {
  const std::size_t blocks = zebexp::LiveBlocks();
  const std::uint64_t objects = zebexp::LiveObjects();
  const std::uint64_t procedures = zebexp::LiveProcedures();
  zebexp::CallLog::Get().Clear();

  zebexp::FailAllocationAt(1);
  EXPECT_THROW(new QZProc_PKVALUES(false, 0, FakeComponentList()), std::bad_alloc);
  zebexp::FailAllocationAt(1);
  EXPECT_THROW(new QZProc_PVELMOR(false, 0), std::bad_alloc);
  EXPECT_EQ(zebexp::CallLog::Get().Count("SetMode"), 0u);  // no constructor ran
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);

  // The host refuses the mode: the constructor throws after its block was
  // taken; the block goes back.
  zebexp::FailSetModeAt(1);
  EXPECT_THROW(new QZProc_PKVALUESL(false, 0), zebexp::HostFault);
  EXPECT_NE(zebexp::LastFreedBlock(), nullptr);
  zebexp::FailSetModeAt(1);
  EXPECT_THROW(new QZProc_PVELMOR(false, 0), zebexp::HostFault);
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
  EXPECT_EQ(zebexp::LiveObjects(), objects);
  EXPECT_EQ(zebexp::LiveProcedures(), procedures);

  // A set-up object the host refuses is simply not there.
  zebexp::FailSetModeAt(1);
  EXPECT_THROW(QZProc_PFLASH(true, 100, FakeComponentList()), zebexp::HostFault);
  EXPECT_EQ(zebexp::LiveObjects(), objects);
}

// What evaluation allocates into the adapter and its host base goes back
// when the host lets go: the adapter's saved outputs and derivative index
// lists, the host's argument buffer, variable table and derivative blocks.
TEST_F(ProcedureLifeCycle, DestructionFreesEveryBlockTheAdapterHolds) {
  const std::size_t blocks = zebexp::LiveBlocks();
  const std::uint64_t foreign = zebexp::ForeignFrees();
  auto* p = new QZProc_PPOW(false, 0);  // level 4, derivatives from the routine
  QZ_ProcedureType& base = *p;
  base.m_nBoundInputs = 3;
  base.m_nInputValues = 3;
  base.m_nBoundOutputs = 1;
  p->CreateDerivatives();
  EXPECT_EQ(base.m_nDerivatives, 3);
  base.FinalizeConstruction(3, 4);
  EXPECT_EQ(base.m_nOutputValues, 1);
  base.m_pJacobianBlock = static_cast<double*>(MyAllocate(3 * sizeof(double)));
  qz::ProcedureView v = p->View();
  v.pSavedOutputs = static_cast<double*>(MyAllocate(sizeof(double)));
  v.pRowIndices = static_cast<int*>(MyAllocate(3 * sizeof(int)));
  v.pColIndices = static_cast<int*>(MyAllocate(3 * sizeof(int)));
  EXPECT_EQ(zebexp::LiveBlocks(), blocks + 8);
  p->Release();
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
  EXPECT_EQ(zebexp::ForeignFrees(), foreign);
}

TEST_F(ProcedureLifeCycle, DerivativeMembersReachTheHostBase) {
  QZProc_PENTH_MOL_LIQ d(true, 0, FakeComponentList());
  QZ_ProcedureType& base = d;
  base.m_nInputValues = 5;
  base.m_nBoundOutputs = 2;
  d.CreateDerivatives();
  ASSERT_EQ(base.m_nDerivatives, 10);
  base.m_pDerivatives[3] = 2.5;
  d.NegateDerivatives();
  EXPECT_EQ(base.m_pDerivatives[3], -2.5);
  // A declaration without derivatives of its own leaves the host's block alone.
  QZProc_PENTH_MOL_LIQP plain(true, 0, FakeComponentList());
  QZ_ProcedureType& plainBase = plain;
  plainBase.m_nInputValues = 5;
  plainBase.m_nBoundOutputs = 2;
  plain.CreateDerivatives();
  EXPECT_EQ(plainBase.m_pDerivatives, nullptr);
  EXPECT_EQ(plainBase.m_nDerivatives, 0);
}

}  // namespace
}  // namespace declarations_test
