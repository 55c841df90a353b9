// What the host saw, as text, for every suite: its calls, the assignments it
// received, the members a container registered and the equations a model
// registered; objects named by their path from the model under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

class QZ_COMPONENTLISTNAME;
class QZ_Container;
class QZ_ModelType;

namespace zebexp {
class Simulation;
}

namespace qztest {

using Lines = std::vector<std::string>;

// The call log's length now: the calls from here on are the ones to read.
std::size_t Mark();

// "Op text" for every call from `from` on whose operation is in `ops`
// ("Op" alone for a call without text, and for ResetExpressions): variable
// operands of AddTerm and AddNonZero by their path from `top`.
Lines Calls(std::size_t from, const std::set<std::string>& ops, const QZ_Container& top);

// Whether a message the host was given from the call log's `from`th call on
// holds `text` (operands named by their path from `top`).
bool Logged(std::size_t from, const QZ_Container& top, const std::string& text);

// The assignments the host received, in order: "k target := value", the
// target by its path from `top` ("(removed)" once destroyed) with its
// attribute ("W.SPEC"), an index set with its pass ("SET pass 0"), and
// " (user's value stands)" where the user's value beat the library's.
Lines Assigned(const QZ_Container& top);

// The members `c` registered, from the `from`th on: "NAME dir D \"text\""
// ("NAME dir D null" without a description), a port member with
// " kind K", its host port kind.
Lines Members(const QZ_Container& c, int from = 0);

// Both views of the model's equations with the host's last group at 0, so
// groups read as the type's own offsets: the rendered text of every
// equation (zebexp/render.h), then one "views differ: ..." line per problem
// the consistency check found.
Lines Equations(QZ_ModelType& model);

// The host's life up to the equations: references bound (every one: a
// structure reference naming nothing gets the host's dummy), arrays bound
// (the model's port members' too, as the host dimensions every object it
// holds), the assignment log
// cleared and one assignment run with the host's arguments (1, 0), whose
// result is returned.
long Drive(zebexp::Simulation& simulation, QZ_ModelType& model);

// The calls of the host's script objects (QZ_Script) from the call log's
// `from`th on: "QZ_Script text" or "~QZ_Script text", and the element each
// ran on.
struct ScriptCall {
  std::string call;
  const void* self;
};
std::vector<ScriptCall> ScriptCalls(std::size_t from);
// Gives a component list its components.
void SetComponents(QZ_COMPONENTLISTNAME& list, std::initializer_list<const char*> names);

// A component list pointer for code that only keeps or passes it on (a
// procedure declaration's list); never read.
QZ_COMPONENTLISTNAME* FakeComponentList();

// A pattern run of `model` (set up already) that the host's allocator fails
// at its nth request, for every n until a run completes: the run ends with
// std::bad_alloc, every call the model holds has its adapter and every
// procedure equation its call. Returns the number of failed runs. With a
// `step` above 1 only every step-th n fails (1, 1 + step, ...).
int PatternRunsUnderEachAllocationFailure(QZ_ModelType& model, std::uint64_t step = 1);

}  // namespace qztest
