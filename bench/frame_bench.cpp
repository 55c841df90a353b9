// Cost of the host's most frequent creation path: a factory call and the
// final release of the instance.
#include <benchmark/benchmark.h>

#include "zebexp/log.h"
#include "zebexp/types.h"

extern "C" QZ_ModelType* WORKSTREAMFactory();
extern "C" QZ_ModelType* VEXRXNCFGFactory();

namespace {

template <QZ_ModelType* (*Factory)()>
void CreateAndRelease(benchmark::State& state) {
  zebexp::CallLog::Get().SetEnabled(false);
  for (auto _ : state) {
    QZ_ModelType* object = Factory();
    benchmark::DoNotOptimize(object);
    object->Release();
  }
}

BENCHMARK(CreateAndRelease<WORKSTREAMFactory>);
BENCHMARK(CreateAndRelease<VEXRXNCFGFactory>);

}  // namespace
