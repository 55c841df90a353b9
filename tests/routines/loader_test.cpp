// The host's routine loader: libraries by name without regard to case,
// entries by exact name, the failure paths, the routine directory and the
// component lists it hands on.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "common/host_balance.h"
#include "routine_frame.h"
#include "zebexp/routines.h"

namespace loader_test {
namespace {

using namespace zebexp;

struct DeclaredEntry {
  const char* declaration;
  const char* library;
  const char* entry;
  int level;
};

const DeclaredEntry kDeclared[] = {
#define QZ_PROCEDURE(NAME, LIBRARY, ENTRY, FORM, COMPAT, ...) {#NAME, #LIBRARY, ENTRY, COMPAT},
#include "procedures/procedures.def"
};

bool Contains(const char* text, const std::string& part) {
  return std::string(text).find(part) != std::string::npos;
}

std::string Folder(const std::string& path) { return path.substr(0, path.rfind('/')); }

// The folder the build puts the host runtime in.
std::string HostFolder() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&LoadRoutineLibrary), &info);
  return Folder(info.dli_fname);
}

using RoutineLoader = qztest::HostBalancedTest;

TEST_F(RoutineLoader, OneLibraryWhateverTheCaseOfItsName) {
  RoutineLibrary* lower = LoadRoutineLibrary("tarnbrook");
  ASSERT_NE(nullptr, lower) << LastRoutineError();
  EXPECT_EQ(lower, LoadRoutineLibrary("Tarnbrook"));
  EXPECT_EQ(lower, LoadRoutineLibrary("TARNBROOK"));
  EXPECT_STREQ("", LastRoutineError());
  EXPECT_EQ(HostFolder() + "/tarnbrook.so", RoutineLibraryPath(lower));

  // A call through one spelling shows in the record read through the other.
  ResetRoutineCalls(lower);
  Routine14 copy = FindRoutine14("Tarnbrook", "YW55IF_spcopy1");
  ASSERT_NE(nullptr, copy);
  routine_test::Frame frame;
  frame.Real(2.5).Out();
  EXPECT_EQ(0, frame.Call14(copy));
  QZR_CallRecord record{};
  ASSERT_TRUE(LastRoutineCall(LoadRoutineLibrary("tarnbrook"), &record));
  EXPECT_EQ(1u, record.calls);
  EXPECT_STREQ("YW55IF_spcopy1", record.entry);

  for (const char* name : {"wql", "DAZedeDor", "tarnbrook", "Velmorif", "WQL", "velmorif"}) {
    RoutineLibrary* library = LoadRoutineLibrary(name);
    ASSERT_NE(nullptr, library) << name << ": " << LastRoutineError();
    EXPECT_EQ((1u << 1) | (1u << 2) | (1u << 4), RoutineLibraryLevels(library)) << name;
  }
}

TEST_F(RoutineLoader, EveryEntryTheDeclarationsNameExists) {
  ASSERT_EQ(174u, sizeof(kDeclared) / sizeof(kDeclared[0]));
  for (const DeclaredEntry& d : kDeclared) {
    RoutineLibrary* library = LoadRoutineLibrary(d.library);
    ASSERT_NE(nullptr, library) << d.declaration << ": " << LastRoutineError();
    EXPECT_NE(nullptr, RoutineAddress(library, d.entry))
        << d.declaration << ": " << LastRoutineError();
    // Entry names are exact: another case is another entry.
    std::string other = d.entry;
    for (char& c : other) c = static_cast<char>(c == 'Y' ? 'y' : c);
    if (other != d.entry) {
      EXPECT_EQ(nullptr, RoutineAddress(library, other.c_str()));
    }
  }
}

TEST_F(RoutineLoader, MissingLibrariesAndEntriesFailWithAMessage) {
  struct Case {
    const char* library;
    const char* entry;
    const char* mentions;
  };
  const Case cases[] = {
      {"nosuchlibrary", "YW55IF_gpi0wx", "nosuchlibrary"},
      {"", "YW55IF_gpi0wx", "invalid routine library name"},
      {nullptr, "YW55IF_gpi0wx", "invalid routine library name"},
      {"../wql", "YW55IF_gpi0wx", "../wql"},
      {"..", "YW55IF_gpi0wx", "invalid"},
      {"wql", "YW55IF_nosuchentry", "YW55IF_nosuchentry"},
      {"wql", "yw55if_gpi0wx", "yw55if_gpi0wx"},  // entries match exactly
      {"wql", "malloc", "malloc"},                // a dependency's symbol is no routine
      {"wql", "QZR_NoSuchService", "QZR_NoSuchService"},
      {"wql", "", "empty entry name"},
      {"wql", nullptr, "empty entry name"},
  };
  for (const Case& c : cases) {
    const std::string label =
        std::string(c.library ? c.library : "(null)") + "/" + (c.entry ? c.entry : "(null)");
    EXPECT_EQ(nullptr, FindRoutine14(c.library, c.entry)) << label;
    EXPECT_TRUE(Contains(LastRoutineError(), c.mentions)) << label << ": " << LastRoutineError();
    EXPECT_EQ(nullptr, FindRoutine16(c.library, c.entry)) << label;
  }
  EXPECT_EQ(nullptr, RoutineAddress(nullptr, "YW55IF_gpi0wx"));
  EXPECT_NE(std::string(""), LastRoutineError());
  // The next call that succeeds clears the message.
  EXPECT_NE(nullptr, FindRoutine14("wql", "YW55IF_gpi0wx"));
  EXPECT_STREQ("", LastRoutineError());
}

// Memory that runs out while the loader looks for a library is said as
// such (std::bad_alloc), never as a library not found. In a child process
// with no room left: its address space limited to a MiB past what it maps, its heap
// filled with blocks of 32 KiB until one more is refused, then the first
// block given back (room for the loader's texts, but not for the 32 KiB
// buffer a directory is read through, which the block's neighbours, in
// use, keep from growing). The name is of no library, so a loader that
// took the directory it could not open for an empty one would say "not
// found". Not under the sanitizers, whose shadow memory and allocator no
// such limit leaves room for.
TEST(RoutineLoaderMemory, MemoryRunningOutIsNoMissingLibrary) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no address-space limit under the sanitizers";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "no address-space limit under the sanitizers";
#endif
#endif
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) _exit(10);
    std::fclose(statm);
    // A MiB past what it maps: room for some blocks.
    const rlim_t mapped = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{mapped + (1u << 20), mapped + (1u << 20)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(11);
    // The blocks chained through their first bytes: no other memory.
    void* first = nullptr;
    void** last = nullptr;
    while (void* block = std::malloc(32768)) {
      *static_cast<void**>(block) = nullptr;
      if (last != nullptr) *last = block;
      if (first == nullptr) first = block;
      last = static_cast<void**>(block);
    }
    if (first == nullptr || first == last) _exit(12);
    std::free(first);
    int outcome = 0;
    try {
      if (LoadRoutineLibrary("qz_no_such_library") != nullptr)
        outcome = 13;
      else
        outcome = Contains(LastRoutineError(), "not found") ? 1 : 14;
    } catch (const std::bad_alloc&) {
      outcome = 0;
    }
    _exit(outcome);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status)) << "1: said \"not found\"; 10 and up: the set-up failed";
}

// A scratch routine directory with files the loader must refuse.
class RoutineDirectoryTest : public qztest::HostBalancedTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qz_routines_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir_ = pattern;
    for (const char* name : {"Alpha.so", "ALPHA.so", "broken.so"}) {
      std::FILE* f = std::fopen((dir_ + "/" + name).c_str(), "w");
      ASSERT_NE(nullptr, f);
      std::fputs("not a shared object", f);
      std::fclose(f);
    }
    if (const char* path = std::getenv("QZ_ROUTINE_PATH")) savedPath_ = path;
    unsetenv("QZ_ROUTINE_PATH");
    UnloadRoutineLibraries();
  }
  void TearDown() override {
    UnloadRoutineLibraries();
    SetRoutineDirectory(nullptr);
    if (savedPath_.empty()) {
      unsetenv("QZ_ROUTINE_PATH");
    } else {
      setenv("QZ_ROUTINE_PATH", savedPath_.c_str(), 1);
    }
    for (const char* name : {"Alpha.so", "ALPHA.so", "broken.so"}) {
      std::remove((dir_ + "/" + name).c_str());
    }
    rmdir(dir_.c_str());
  }
  std::string dir_;
  std::string savedPath_;
};

TEST_F(RoutineDirectoryTest, TheConfiguredDirectoryIsSearched) {
  SetRoutineDirectory(dir_.c_str());
  EXPECT_EQ(dir_, RoutineDirectory());

  // Two files that differ only in case, neither an exact match.
  EXPECT_EQ(nullptr, LoadRoutineLibrary("alpha"));
  EXPECT_TRUE(Contains(LastRoutineError(), "ambiguous")) << LastRoutineError();
  // An exact match wins, but the file is no shared object.
  EXPECT_EQ(nullptr, LoadRoutineLibrary("Alpha"));
  EXPECT_TRUE(Contains(LastRoutineError(), "cannot load")) << LastRoutineError();
  EXPECT_EQ(nullptr, LoadRoutineLibrary("BROKEN"));
  EXPECT_TRUE(Contains(LastRoutineError(), "cannot load")) << LastRoutineError();
  // The build's libraries are not in this directory.
  EXPECT_EQ(nullptr, LoadRoutineLibrary("wql"));
  EXPECT_TRUE(Contains(LastRoutineError(), "not found in " + dir_)) << LastRoutineError();

  // A list of directories is searched in order.
  SetRoutineDirectory((dir_ + ":" + HostFolder()).c_str());
  RoutineLibrary* wql = LoadRoutineLibrary("wql");
  ASSERT_NE(nullptr, wql) << LastRoutineError();
  EXPECT_EQ(HostFolder() + "/wql.so", RoutineLibraryPath(wql));
}

TEST_F(RoutineDirectoryTest, TheEnvironmentOverridesTheDefault) {
  EXPECT_EQ(HostFolder(), RoutineDirectory());
  setenv("QZ_ROUTINE_PATH", dir_.c_str(), 1);
  EXPECT_EQ(dir_, RoutineDirectory());
  EXPECT_EQ(nullptr, LoadRoutineLibrary("tarnbrook"));
  // The host's own configuration comes first.
  SetRoutineDirectory(HostFolder().c_str());
  EXPECT_NE(nullptr, LoadRoutineLibrary("tarnbrook")) << LastRoutineError();
  SetRoutineDirectory("");
  unsetenv("QZ_ROUTINE_PATH");
  EXPECT_EQ(HostFolder(), RoutineDirectory());
}

std::vector<double> MolarWeights(int list, int n) {
  Routine14 weights = FindRoutine14("wql", "YW55IF_gpizw0");
  EXPECT_NE(nullptr, weights) << LastRoutineError();
  routine_test::Frame frame;
  frame.Outs(n);
  const int failure = frame.Call14(weights, 0, list);
  if (failure != 0) return {static_cast<double>(-failure)};
  return frame.Outputs(0);
}

TEST_F(RoutineLoader, ComponentListsReachLibrariesLoadedBeforeAndAfter) {
  UnloadRoutineLibraries();
  const char* waterEthanol[] = {"WATER", "ethanol"};
  EXPECT_EQ(0, DefineRoutineComponentList(7, waterEthanol, 2));
  // wql loads after the list was defined and learns it.
  EXPECT_EQ((std::vector<double>{18.015, 46.069}), MolarWeights(7, 2));

  // Defined while wql is loaded: it tells the host what it does not know,
  // and routines over the list fail with 3.
  const char* odd[] = {"WATER", "UNOBTAINIUM"};
  EXPECT_EQ(1, DefineRoutineComponentList(8, odd, 2));
  EXPECT_TRUE(Contains(LastRoutineError(), "list 8")) << LastRoutineError();
  EXPECT_EQ((std::vector<double>{-3.0}), MolarWeights(8, 2));

  // Defining an id again replaces the list.
  const char* benzene[] = {"Benzene "};
  EXPECT_EQ(0, DefineRoutineComponentList(7, benzene, 1));
  EXPECT_EQ((std::vector<double>{78.114}), MolarWeights(7, 1));
  // Ids have no upper limit.
  EXPECT_EQ(0, DefineRoutineComponentList(100000, benzene, 1));
  EXPECT_EQ((std::vector<double>{78.114}), MolarWeights(100000, 1));

  // Bad lists are refused and change nothing.
  const char* holes[] = {"WATER", nullptr};
  EXPECT_EQ(-1, DefineRoutineComponentList(0, benzene, 1));
  EXPECT_EQ(-1, DefineRoutineComponentList(-1, benzene, 1));
  EXPECT_EQ(-1, DefineRoutineComponentList(7, benzene, -1));
  EXPECT_EQ(-1, DefineRoutineComponentList(7, nullptr, 1));
  EXPECT_EQ(-1, DefineRoutineComponentList(7, holes, 2));
  std::vector<const char*> many(kMaxListComponents + 1, "WATER");
  EXPECT_EQ(-1, DefineRoutineComponentList(7, many.data(), kMaxListComponents + 1));
  EXPECT_EQ((std::vector<double>{78.114}), MolarWeights(7, 1));
  // An id no list was given fails.
  EXPECT_EQ((std::vector<double>{-3.0}), MolarWeights(99, 1));
}

}  // namespace
}  // namespace loader_test
