// Two liquids relabelled by their element's rule (settle.h): the liquids'
// labels follow the element's rule (LIQIDMETHOD), whatever the start gave
// them; Newton settles the relabelled state (the same phases, so at once).
// The answer stands where the labels stay; a relabel that held may be made
// again where a later round swaps the liquids back.

#include "solver/settle.h"

namespace zebexp {

namespace detail {

namespace {

class RelabelTrial : public TrialKind {
 public:
  Trial kind() const override { return Trial::kRelabel; }

  bool Place(Settling& s, const Findings& /*found*/) const override {
    std::vector<std::string> wrong;
    for (const std::string& e : MislabelledLiquids(s.system))
      if (!s.Tried(Trial::kRelabel, e)) wrong.push_back(e);
    if (wrong.empty()) return false;
    for (const std::string& e : wrong)
      s.Say(e +
            ": its liquids relabelled by its LIQIDMETHOD (liquid 2 the denser, or the "
            "richer in its key components)");
    s.Start(*this, wrong, "with its liquids relabelled");
    RelabelLiquids(s.system, wrong);
    s.SolveTrial();
    return true;
  }

  bool Holds(Settling& s, const Findings& /*found*/) const override {
    return s.NoneTakenBack(MislabelledLiquids(s.system));
  }

  void Kept(Settling& s) const override {
    for (const std::string& e : s.trialElements) s.tried.erase({Trial::kRelabel, e});
  }
};

const RelabelTrial kKind;

}  // namespace

const TrialKind& kRelabelTrial = kKind;

}  // namespace detail

}  // namespace zebexp
