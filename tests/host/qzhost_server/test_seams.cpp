// The tests' seams of qzhost (qzhost/seams.h), linked into the tests' build
// of qzhost, qzhost_test_server, in place of qzhost's own (which add
// nothing):
//
//   qzhost_test_server --serve SOCKET   serves the shell tests' cases (serve.h)
//   qzhost_test_server ARGS...          qzhost ARGS..., with the hooks below
//
// The hooks, read from each case's environment:
//   QZHOST_TEST_FAIL_ALLOCATION=N  the Nth request for a host block after
//       the plug-in is loaded fails (1: the first, a type's factory's in a
//       type job or a solve): the paths of a block the host does not give.
//   QZHOST_TEST_STARVE_FACTORY (any value)  every type's factory runs with
//       no room left in the address space: the factory's block is the
//       system's refusal, not a test fault.

#include <sys/resource.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "qzhost/seams.h"
#include "serve.h"
#include "zebexp/alloc.h"

namespace qzhost {
namespace {

// While it lives (with QZHOST_TEST_STARVE_FACTORY set), the address space
// holds only what the process maps and every block malloc has room for is
// taken, so that the next block is refused by the system.
class StarvedFactory {
 public:
  StarvedFactory() : on_(std::getenv("QZHOST_TEST_STARVE_FACTORY") != nullptr) {
    if (!on_) return;
    wasPooling_ = zebexp::PoolSmallBlocks(false);
    getrlimit(RLIMIT_AS, &old_);
    rlimit limit = old_;
    limit.rlim_cur = MappedBytes();
    setrlimit(RLIMIT_AS, &limit);
    for (std::size_t size = std::size_t{1} << 20; size >= sizeof(void*); size /= 2)
      while (void* block = std::malloc(size)) {
        *static_cast<void**>(block) = taken_;
        taken_ = block;
      }
  }
  ~StarvedFactory() {
    if (!on_) return;
    while (taken_ != nullptr) {
      void* next = *static_cast<void**>(taken_);
      std::free(taken_);
      taken_ = next;
    }
    setrlimit(RLIMIT_AS, &old_);
    zebexp::PoolSmallBlocks(wasPooling_);
  }
  StarvedFactory(const StarvedFactory&) = delete;
  StarvedFactory& operator=(const StarvedFactory&) = delete;

 private:
  bool on_;
  bool wasPooling_ = true;
  rlimit old_{};
  void* taken_ = nullptr;
};

}  // namespace

namespace seams {

void Start(int& argc, char**& argv) {
  // Each served case's child goes on from here as qzhost.
  if (argc >= 2 && std::strcmp(argv[1], "--serve") == 0) Serve(argc, argv);
}

void Loaded() {
  if (const char* n = std::getenv("QZHOST_TEST_FAIL_ALLOCATION"))
    zebexp::FailAllocationAt(std::strtoull(n, nullptr, 10));
}

QZ_ModelType* Make(QZ_ModelType* (*factory)()) {
  const StarvedFactory starved;
  return factory();
}

}  // namespace seams
}  // namespace qzhost
