// The name lists and the texts a solve's reports print.

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "solver/initialise.h"
#include "solver/steps.h"
#include "solver/system_state.h"

namespace zebexp {
// --- name lists --------------------------------------------------------------------

NameList::NameList(std::initializer_list<std::string_view> names) {
  Builder builder;
  for (const std::string_view name : names) builder.Add(name);
  *this = builder.Build();
}

NameList::NameList(const std::vector<std::string>& names) {
  Builder builder;
  for (const std::string& name : names) builder.Add(name);
  *this = builder.Build();
}

void NameList::Builder::Add(std::string_view name) {
  if (name.size() > std::numeric_limits<std::uint32_t>::max() - m_text.size())
    throw std::length_error("a name list holds at most 4 GiB of names");
  m_text += name;
  m_ends.push_back(static_cast<std::uint32_t>(m_text.size()));
}

NameList NameList::Builder::Build() {
  NameList list;
  if (!m_ends.empty()) {
    // Copied at their size: the builder's spare room is not kept.
    auto store = std::make_shared<Store>();
    store->text = m_text;
    store->ends = m_ends;
    list.m_store = std::move(store);
  }
  std::string().swap(m_text);
  std::vector<std::uint32_t>().swap(m_ends);
  return list;
}

// --- the report texts -------------------------------------------------------------

std::string StructureReport::Text() const {
  std::string text = Plural(equations, "equation") + ", " + Plural(unknowns, "unknown");
  if (ok())
    text += ": square";
  else if (equations == unknowns)
    text += ": square but structurally singular";
  else
    text += equations > unknowns ? ": over-specified" : ": under-specified";
  if (!unused.empty()) text += "\nfree variables in no equation: " + Joined(unused);
  for (std::size_t i = 0; i < held.size(); ++i)
    text += (i == 0 ? "\nheld in a steady state: " : ", ") + std::string(held[i]) +
            (i < heldValues.size() ? " " + Short(heldValues[i]) : std::string());
  // Freeing a fixed variable of the over-determined part removes one
  // equation too many, a group fixed at more than one member as many as
  // its fixes; where they add up to fewer than there are equations too
  // many (equations that fight over their unknowns alone), the part is
  // named as it is.
  int freeable = 0;
  for (const int fixes : overFixes) freeable += fixes;
  if (!overEquations.empty() && overBy > 0 && freeable >= overBy) {
    text += "\nover-specified by " + std::to_string(overBy) + ": free " + std::to_string(overBy) +
            " of ";
    for (std::size_t i = 0; i < overFixed.size(); ++i) {
      if (i > 0) text += ", ";
      text += overFixed[i];
      const int fixes = i < overFixes.size() ? overFixes[i] : 1;
      const std::string n = std::to_string(fixes);
      if (fixes > 1) text += " (fixed " + n + " times: counts " + n + ")";
    }
    text += " (equations " + Joined(overEquations) + ")";
  } else if (!overEquations.empty()) {
    text += "\nover-specified by " + std::to_string(overBy) + ": equations " +
            Joined(overEquations) + "; variables " +
            (overVariables.empty() ? std::string("none") : Joined(overVariables));
  }
  const std::string equationsOf =
      underEquations.empty() ? std::string() : " (equations " + Joined(underEquations) + ")";
  if (!underVariables.empty() && !underCause.empty())
    text += "\nunder-specified by " + std::to_string(underBy) + ": " + underCause +
            "\nleft free: " + Joined(underVariables) + equationsOf;
  else if (!underVariables.empty())
    text += "\nunder-specified by " + std::to_string(underBy) + ": fix " + std::to_string(underBy) +
            " of " + Joined(underVariables) + equationsOf;
  for (const std::string_view block : shortBranches) {
    text += "\nrun-time block ";
    text += block;
  }
  return text;
}

std::string SolveReport::Text() const {
  std::string text;
  if (converged) {
    text = "converged in " + Plural(iterations, "iteration") + ": largest scaled residual " +
           Short(residual);
    // The unknowns held at a bound that stands for 0, those at one bound
    // together: "held at a bound: F.K1W and F.K2W at their lower bound
    // 1e-14, their equations asking for less (...)".
    std::vector<bool> told(held.size(), false);
    for (std::size_t i = 0; i < held.size(); ++i) {
      if (told[i]) continue;
      std::vector<std::string> names;
      for (std::size_t k = i; k < held.size(); ++k) {
        if (told[k] || held[k].bound != held[i].bound || held[k].lower != held[i].lower) continue;
        told[k] = true;
        names.push_back(held[k].unknown);
      }
      // A flowsheet's many: the first few, then how many more.
      constexpr std::size_t kNamed = 8;
      const std::size_t shown = std::min(names.size(), kNamed);
      std::string list;
      for (std::size_t k = 0; k < shown; ++k)
        list += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
      if (shown < names.size()) list += " and " + std::to_string(names.size() - shown) + " more";
      const bool one = names.size() == 1;
      text += (i == 0 ? "\nheld at a bound: " : "; ") + list + (one ? " at its " : " at their ") +
              (held[i].lower ? "lower" : "upper") + " bound " + Short(held[i].bound) +
              (one ? ", its equation asking for " : ", their equations asking for ") +
              (held[i].lower ? "less" : "more");
    }
    if (!held.empty())
      text +=
          " (shown at the bound, not at the value the equations give; every equation holds "
          "to the tolerance with the bound there)";
  } else if (nothingToSolve) {
    text = message;
  } else {
    text = "not converged: " + message;
    if (!hint.empty()) text += "\n" + hint;
    if (!largest.empty()) text += "\nlargest residuals:";
    for (const Residual& r : largest)
      text += "\n  " + r.equation + ": " + Short(r.residual) + " (scaled " + Short(r.scaled) + ")";
  }
  return text;
}

std::string InitialiseReport::Text() const {
  // One line a reader can take in: the first few splits, then how many
  // more (a flowsheet of hundreds of streams splits each).
  constexpr std::size_t kShown = 3;
  std::string text = "started " + Plural(started, "unknown");
  for (std::size_t i = 0; i < splits.size() && i < kShown; ++i)
    text += (i == 0 ? "; split " : ", ") + splits[i];
  if (splits.size() > kShown)
    text += " and " + Plural(static_cast<int>(splits.size() - kShown), "more element");
  return text;
}

}  // namespace zebexp
