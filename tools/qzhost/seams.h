// The points where a build of qzhost may add to its work. qzhost's own
// definitions (seams.cpp) add nothing: the qzhost a user runs reads no
// variable of the environment and takes no argument beyond its usage for
// them. The tests' build of qzhost (tests/host/qzhost_server) links its own
// definitions in their place, which serve the shell tests' cases and reach,
// on a test's demand, paths no ordinary run meets.
#pragma once

class QZ_ModelType;

namespace qzhost {

// The bytes of address space the process maps now (0 when that cannot be
// told); nothing allocated (main.cpp).
unsigned long long MappedBytes();

namespace seams {

// First thing in main, before anything is allocated; may take the run's
// arguments over.
void Start(int& argc, char**& argv);
// The plug-in loaded and the host's blocks counted, before the job's
// first request for a block.
void Loaded();
// The object a type's factory makes: `factory()`, null when it makes none.
QZ_ModelType* Make(QZ_ModelType* (*factory)());

}  // namespace seams
}  // namespace qzhost
