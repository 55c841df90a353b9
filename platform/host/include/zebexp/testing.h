// Fault injection of the stand-in host, for tests that prove every creation
// path survives a failing host.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace zebexp {

// Thrown by a host constructor that was told to fail.
class HostFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The nth construction of a host type object from now (1 = the next) throws
// HostFault; 0 disarms.
void FailConstructionAt(std::uint64_t n);
// Host type objects constructed since the process started.
std::uint64_t ConstructionCount();
// Host type objects alive now.
std::uint64_t LiveObjects();

// The nth construction of a script object (QZ_Script, zebexp/script.h) from
// now (1 = the next) throws HostFault; 0 disarms.
void FailScriptConstructionAt(std::uint64_t n);

// The solver's check of a routine's slopes at a solution (zebexp/solver.h)
// evaluates every row of the system at every moved unknown, not only the
// rows the unknown reaches: the reference the restricted check is held to.
// Off until turned on.
void ProbeWholeSystemAtCorners(bool on);

}  // namespace zebexp
