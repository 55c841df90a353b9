// A problem's life: made with its state, and released instance by instance
// before its simulation goes.

#include <memory>
#include <utility>

#include "problem/state.h"

namespace zebexp {

Problem::Problem(ConnectionFlag flag, ComponentListOf lists)
    : m_state(std::make_unique<State>(flag, lists)) {}

Problem::~Problem() {
  m_state->workspace.reset();
  // Last added first; the simulation goes after them.
  for (auto it = m_state->instances.rbegin(); it != m_state->instances.rend(); ++it)
    it->object->Release();
  m_state->instances.clear();
}

Simulation& Problem::GetSimulation() { return m_state->simulation; }

void Problem::State::Changed() {
  needStep = true;
  if (built) ForgetBuilt();
  ForgetNames();
}

void Problem::CheckEquationViews(bool on) { m_state->checkViews = on; }
bool Problem::ChecksEquationViews() const { return m_state->checkViews; }

void Problem::RefuseValuesOutsideBounds(bool on) {
  if (m_state->refuseOutsideBounds == on) return;
  m_state->refuseOutsideBounds = on;
  m_state->Changed();
}
bool Problem::RefusesValuesOutsideBounds() const { return m_state->refuseOutsideBounds; }

void Problem::SetTime(double time) { m_state->time = time; }
double Problem::Time() const { return m_state->time; }

Problem::Workspace* Problem::GetWorkspace() const { return m_state->workspace.get(); }
void Problem::SetWorkspace(std::unique_ptr<Workspace> workspace) {
  m_state->workspace = std::move(workspace);
}

}  // namespace zebexp
