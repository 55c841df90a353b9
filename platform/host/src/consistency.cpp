/*
 * Runs a model's set-up and its pattern and lists as text where the two disagree. CheckConsistency
 * calls SetUpEquations first and copies the calls it recorded, then runs JacPattern twice, once to
 * size the cursor arrays and once to fill them. Check lays the pattern's events beside the copied
 * set-up calls through one cursor, and IndexWalk follows the equation indices through the run-time
 * blocks. Both append to the same ConsistencyReport, whose empty problem list means that the model
 * is consistent. A refused set-up or pattern ends the run early, with what was learned until then.
 */
#include "zebexp/consistency.h"

#include <algorithm>
#include <memory>
#include <set>

#include "equation_state.h"
#include "zebexp/messages.h"
#include "zebexp/render.h"
#include "zebexp/vars.h"

namespace zebexp {

// `messagesBefore` is a MessageCount taken before the operation ran, so that older messages stay
// out of the text.
std::string RefusalText(const char* operation, int result, std::size_t messagesBefore) {
  const std::string said = MessageSince(messagesBefore);
  return std::string(operation) + " refused with " + std::to_string(result) +
         (said.empty() ? "" : ": " + said);
}

// Problems are joined by line breaks, with none after the last one.
std::string ConsistencyReport::Text() const {
  if (problems.empty()) return "consistent";
  std::string text;
  for (const std::string& p : problems) text += (text.empty() ? "" : "\n") + p;
  return text;
}

namespace {

// An operand the set-up view must have declared: a variable, or a loop
// index with its element.
struct Operand {
  QZ_VarParam* variable = nullptr;
  int index = 0;
  bool isIndex = false;
  // Only the member that `isIndex` selects is compared. Operands read from set-up events have both
  // members filled, those read from tokens just one, so comparing both would make equal operands
  // differ.
  bool operator==(const Operand& o) const {
    return isIndex == o.isIndex && (isIndex ? index == o.index : variable == o.variable);
  }
};

// Holds references to the record, the set-up events and the report, which must outlive it.
// `m_next` moves only past set-up events that were matched or deliberately skipped; after a
// mismatch it stays, so that a later pattern event can still find its counterpart.
class Check {
 public:
  Check(const QZ_ModelType& model, const ModelEquations& st, const std::vector<SetUpEvent>& setUp,
        ConsistencyReport& report)
      : m_st(st), m_setUp(setUp), m_report(report), m_model(model) {}

  void Views() {
    const LazyList<PatternEvent>& events = m_st.patternEvents;
    for (std::size_t i = 0; i < events.size(); ++i) {
      const PatternEvent& e = events[i];
      switch (e.kind) {
        // The set-up view records no call for a condition's expression, so there is nothing to
        // match.
        case PatternEvent::kCondition:
          break;
        case PatternEvent::kCall:
          // A call that follows its own equations was already matched by ProcedureRun; only one
          // that made no equation still has set-up calls to pass over.
          if (!AfterItsEquations(i)) EmptyCall(m_st.calls[static_cast<std::size_t>(e.item)].group);
          break;
        case PatternEvent::kConditional:
          if (At(SetUpEvent::kConditional)) {
            ++m_next;
          } else {
            Problem("pattern closes a branch (AddConditional) where set-up has " + SetUpText());
          }
          break;
        case PatternEvent::kEquation: {
          const QZ_EquationType& eq = *m_st.equations[static_cast<std::size_t>(e.item)];
          // A procedure's equations share one set-up count, so they are taken as a run. With its
          // equations at events 4 to 6, `i` becomes 6 and the loop goes on at 7.
          if (eq.ProcedureExpression() != nullptr)
            i = ProcedureRun(i);
          else
            TokenEquation(eq);
          break;
        }
      }
    }
    // Set-up calls left over here have no pattern event; the text names the first of them.
    if (m_next < m_setUp.size())
      Problem("set-up has " + std::to_string(m_setUp.size() - m_next) +
              " call(s) beyond the pattern, from " + SetUpText());
  }

 private:
  // Includes the bounds test, so a caller may read `m_setUp[m_next]` once this gave true.
  bool At(SetUpEvent::Kind kind) const {
    return m_next < m_setUp.size() && m_setUp[m_next].kind == kind;
  }

  std::string SetUpText() const {
    if (m_next >= m_setUp.size()) return "nothing more";
    const SetUpEvent& e = m_setUp[m_next];
    switch (e.kind) {
      case SetUpEvent::kGroup:
        return "SetGroupLimits(" + std::to_string(e.value) + ")";
      case SetUpEvent::kNonZero:
        return "AddNonZero(" + NameOf(e.variable) + ")";
      case SetUpEvent::kIndex:
        return "AddNonZero(loop index " + std::to_string(e.value) + ")";
      case SetUpEvent::kCount:
        return "AddNonZeroCount(" + std::to_string(e.value) + ")";
      case SetUpEvent::kConditional:
        return "AddConditional()";
    }
    return "?";
  }

  std::string OperandText(const Operand& o) const {
    return o.isIndex ? "loop index " + std::to_string(o.index) : NameOf(o.variable);
  }

  // Expects one group opening and then one declaration for each operand token. Order and
  // repetition count: an equation whose operands are x, y, x needs x declared twice, in those
  // places.
  void TokenEquation(const QZ_EquationType& eq) {
    const std::string what =
        std::string("equation ") + eq.Name() + " (index " + std::to_string(eq.Index()) + ")";
    if (!At(SetUpEvent::kGroup)) {
      Problem(what + ": set-up has " + SetUpText() + " where it should open group " +
              std::to_string(eq.Group()));
      // Go on with the declarations, if any follow.
    } else {
      if (m_setUp[m_next].value != eq.Group())
        Problem(what + ": set-up opened group " + std::to_string(m_setUp[m_next].value) +
                ", the pattern registered it in group " + std::to_string(eq.Group()));
      ++m_next;
    }
    std::vector<Operand> declared;
    // Takes declarations up to the next call of another kind, even when there are too many or too
    // few, so that the next equation starts at its own group opening.
    while (At(SetUpEvent::kNonZero) || At(SetUpEvent::kIndex)) {
      const SetUpEvent& e = m_setUp[m_next++];
      Operand o;
      o.isIndex = e.kind == SetUpEvent::kIndex;
      o.variable = e.variable;
      o.index = e.value;
      declared.push_back(o);
    }
    std::vector<Operand> used;
    for (int t = 0, n = eq.TokenCount(); t < n; ++t) {
      const Token token = eq.TokenAt(t);
      // These are the token kinds EquationBody::Entries counts as non-zero entries; other tokens
      // need no declaration and are passed over.
      if (token.kind == Token::kVariable) {
        Operand o;
        o.variable = token.variable;
        used.push_back(o);
      } else if (token.kind == Token::kIntegerIndex || token.kind == Token::kTextIndex) {
        Operand o;
        o.isIndex = true;
        o.index = token.code;
        used.push_back(o);
      }
    }
    // On a mismatch both lists are written out in full, since a single differing place would not
    // show whether an operand is missing or moved.
    if (declared == used) return;
    std::string text = what + ": set-up declared";
    for (const Operand& o : declared) text += " " + OperandText(o);
    if (declared.empty()) text += " nothing";
    text += ", its operands are";
    for (const Operand& o : used) text += " " + OperandText(o);
    if (used.empty()) text += " none";
    Problem(text);
  }

  // Whether the call registered at event i made equations: they come right
  // before it.
  bool AfterItsEquations(std::size_t i) const {
    const LazyList<PatternEvent>& events = m_st.patternEvents;
    const QZ_ProcedureType* procedure =
        m_st.calls[static_cast<std::size_t>(events[i].item)].procedure;
    // The test for 0 comes first because `i - 1` would wrap around for the first event.
    if (i == 0 || events[i - 1].kind != PatternEvent::kEquation) return false;
    const QZ_EquationType& before = *m_st.equations[static_cast<std::size_t>(events[i - 1].item)];
    // Without the null test a call with no procedure would seem to own a token equation before it,
    // whose ProcedureExpression is null too.
    return procedure != nullptr && before.ProcedureExpression() == procedure;
  }

  // A call without output elements made no equation; its set-up counterpart
  // opened the group (when the model was its own owner) and counted no
  // entry.
  void EmptyCall(int group) {
    // A group opening followed by a declaration or count is taken to belong to the equations after
    // this call and is left for them. With set-up calls group 3, group 3, AddNonZero(x), an empty
    // call in group 3 takes the first opening and leaves the second.
    const bool declares =
        m_next + 1 < m_setUp.size() && (m_setUp[m_next + 1].kind == SetUpEvent::kNonZero ||
                                        m_setUp[m_next + 1].kind == SetUpEvent::kIndex ||
                                        m_setUp[m_next + 1].kind == SetUpEvent::kCount);
    if (At(SetUpEvent::kGroup) && m_setUp[m_next].value == group && !declares) ++m_next;
    if (At(SetUpEvent::kCount) && m_setUp[m_next].value == 0) ++m_next;
  }

  // The equations of one procedure call, from event i on; gives the last
  // event of the run.
  std::size_t ProcedureRun(std::size_t i) {
    const LazyList<PatternEvent>& events = m_st.patternEvents;
    const QZ_EquationType& first = *m_st.equations[static_cast<std::size_t>(events[i].item)];
    QZ_ProcedureType* procedure = first.ProcedureExpression();
    int entries = 0;
    std::size_t last = i;
    // The run ends at the first event that is no equation or at another procedure's equation. The
    // call's own event follows its equations, so two calls of the same procedure are not merged.
    for (std::size_t j = i; j < events.size(); ++j) {
      if (events[j].kind != PatternEvent::kEquation) break;
      const QZ_EquationType& eq = *m_st.equations[static_cast<std::size_t>(events[j].item)];
      if (eq.ProcedureExpression() != procedure) break;
      entries += eq.EntryCount();
      last = j;
    }
    const std::string what = std::string("procedure call ") + first.Name();
    // The group opening is optional, and is taken only when a count comes right after it.
    // Otherwise the cursor stays, and the missing count is reported with what stands there
    // instead.
    if (At(SetUpEvent::kGroup) && m_next + 1 < m_setUp.size() &&
        m_setUp[m_next + 1].kind == SetUpEvent::kCount) {
      if (m_setUp[m_next].value != first.Group())
        Problem(what + ": set-up opened group " + std::to_string(m_setUp[m_next].value) +
                ", the pattern registered it in group " + std::to_string(first.Group()));
      ++m_next;
    }
    if (!At(SetUpEvent::kCount)) {
      Problem(what + ": set-up has " + SetUpText() + " where it should count " +
              std::to_string(entries) + " entries");
      return last;
    }
    // Equations of 3 and 4 entries need one AddNonZeroCount(7). A wrong count is still passed
    // over, because it belongs to this call.
    if (m_setUp[m_next].value != entries)
      Problem(what + ": set-up counted " + std::to_string(m_setUp[m_next].value) +
              " entries, its equations hold " + std::to_string(entries));
    ++m_next;
    return last;
  }

  void Problem(const std::string& text) { m_report.problems.push_back(text); }

  const ModelEquations& m_st;
  const std::vector<SetUpEvent>& m_setUp;
  ConsistencyReport& m_report;
  // The names of the model's objects, made only when a problem names one.
  std::string NameOf(const QZ_VarParam* variable) const {
    // Made on first use and then kept, hence `mutable`: a consistent model never pays for it.
    if (!m_names) m_names = std::make_unique<Names>(&m_model);
    return m_names->Of(variable);
  }

  const QZ_ModelType& m_model;
  mutable std::unique_ptr<Names> m_names;
  std::size_t m_next = 0;  // the set-up event to match next
};

// The indices the walk gives: equations one after another, both branches
// of a run-time block from the block's first index, and the items after
// the block from where its ELSE branch ends, whether or not the branches
// hold equally many equations.
struct IndexWalk {
  IndexWalk(const ModelEquations& state, ConsistencyReport& into) : st(state), report(into) {}
  const ModelEquations& st;
  ConsistencyReport& report;
  int reach = 0;          // one more than the largest index a branch gives
  std::string uneven;     // the last block whose branches differ in length
  bool reported = false;  // an index that breaks the walk, reported once

  // `next` is both the index expected now and, on return, the one expected after `items`.
  void Walk(const std::vector<PatternItem>& items, int& next) {
    for (const PatternItem& item : items) {
      if (item.kind == PatternItem::kEquation) {
        const QZ_EquationType& e = *st.equations[static_cast<std::size_t>(item.position)];
        // An equation without an index takes no number from the walk.
        if (e.Index() < 0) continue;
        if (e.Index() != next && !reported) {
          report.problems.push_back(std::string("equation ") + e.Name() + " has index " +
                                    std::to_string(e.Index()) + " where the walk gives " +
                                    std::to_string(next));
          reported = true;
        }
        // Goes on from the index the equation really has, so that what follows is measured from
        // there.
        next = e.Index() + 1;
      } else if (item.kind == PatternItem::kBlock) {
        // With `first` 4, three equations in THEN and one in ELSE, `then` ends at 7 and `next` at
        // 5: the items after the block go on from 5, and `reach` keeps the 7.
        const int first = next;
        int then = first;
        Walk(item.then, then);
        next = first;
        Walk(item.otherwise, next);
        reach = std::max(reach, then);
        if (then != next)
          uneven = "block " + st.conditions[static_cast<std::size_t>(item.position)].name +
                   ": THEN holds " + std::to_string(then - first) + " equation(s), ELSE " +
                   std::to_string(next - first);
      }
      reach = std::max(reach, next);
    }
  }
};

}  // namespace

// Runs the model's own code three times, which renews what its record holds.
ConsistencyReport CheckConsistency(QZ_ModelType& model, int lastGroup) {
  ConsistencyReport report;
  // A static member, set before the model runs; it keeps this value for other models afterwards.
  QZ_ModelType::m_stLastGroup = lastGroup;
  const std::size_t said = MessageCount();
  report.setUpResult = model.SetUpEquations();
  if (report.setUpResult < 0) {
    report.problems.push_back(RefusalText("SetUpEquations", report.setUpResult, said));
    return report;
  }
  const ModelEquations* st = StateOf(model);
  // A copy, so the pattern runs below cannot change what the check compares against.
  const std::vector<SetUpEvent> setUp =
      st != nullptr ? st->SetUpEvents() : std::vector<SetUpEvent>();
  const int declared = st != nullptr ? st->nonZeroCount : 0;

  // First without cursors, to learn how many entries the pattern writes.
  int* noRows = nullptr;
  int* noCols = nullptr;
  const int sized = model.JacPattern(noRows, noCols, nullptr);
  // Fetched again after each run, since a model has no record until it registers something.
  st = StateOf(model);
  const int entries = st != nullptr ? st->patternEntries : 0;
  // The slack lets a second run that writes more than the first be measured and reported. With 10
  // entries and 12 declared, the room is 88.
  const std::size_t room =
      2 * static_cast<std::size_t>(entries > declared ? entries : declared) + 64;
  std::vector<int> rows(room, -1), cols(room, -1);
  int* rowCursor = rows.data();
  int* colCursor = cols.data();
  report.patternResult = model.JacPattern(rowCursor, colCursor, nullptr);
  st = StateOf(model);
  // Without a record nothing was registered, and only the two returned counts can be compared.
  if (st == nullptr) {
    if (report.setUpResult != report.patternResult)
      report.problems.push_back("set-up counts " + std::to_string(report.setUpResult) +
                                " equation(s), the pattern " +
                                std::to_string(report.patternResult));
    return report;
  }
  report.equations = static_cast<int>(st->equations.size());
  report.conditions = static_cast<int>(st->conditions.size());
  report.entries = st->patternEntries;

  if (report.patternResult < 0) {
    report.problems.push_back(RefusalText("JacPattern", report.patternResult, said));
    return report;
  }
  if (sized != report.patternResult || entries != st->patternEntries)
    report.problems.push_back("two pattern runs differ: " + std::to_string(sized) + " and " +
                              std::to_string(report.patternResult) + " equation(s), " +
                              std::to_string(entries) + " and " +
                              std::to_string(st->patternEntries) + " entries");
  if (report.setUpResult != report.patternResult)
    report.problems.push_back("set-up counts " + std::to_string(report.setUpResult) +
                              " equation(s), the pattern " + std::to_string(report.patternResult));
  // Each entry must move both cursors by one.
  const long moved = rowCursor - rows.data();
  if (moved != st->patternEntries || colCursor - cols.data() != moved)
    report.problems.push_back("the pattern cursors moved by " + std::to_string(moved) +
                              " entries, the equations hold " + std::to_string(st->patternEntries));

  Check check(model, *st, setUp, report);
  check.Views();

  const PatternLayout layout = LayOut(*st);
  IndexWalk walk(*st, report);
  int next = 0;
  walk.Walk(layout.items, next);
  // Two equations, a block with three in THEN and one in ELSE, and one equation after it leave the
  // counter at 4 and `reach` at 5. The pattern must then count 4, while index 4, the last of THEN,
  // is still in bounds.
  if (next != report.patternResult)
    report.problems.push_back(
        "the pattern counts " + std::to_string(report.patternResult) + " equation(s), but " +
        (walk.uneven.empty() ? std::string() : "after " + walk.uneven + ", ") +
        "the walk leaves the counter at " + std::to_string(next));

  // Indices 0 to the count, each taken; a THEN branch longer than its ELSE
  // may reach beyond.
  const int bound = std::max(report.patternResult, walk.reach);
  // A set, because the two branches of a block rightly share indices.
  std::set<int> indices;
  for (const QZ_EquationType* e : st->equations) {
    if (e->Index() < 0 || e->Index() >= bound)
      report.problems.push_back(std::string("equation ") + e->Name() + " has index " +
                                std::to_string(e->Index()) + ", outside 0 to " +
                                std::to_string(bound - 1));
    indices.insert(e->Index());
  }
  for (int i = 0; i < report.patternResult; ++i)
    if (indices.count(i) == 0) {
      // Only the first gap is named; one shift could leave many.
      report.problems.push_back("no equation has index " + std::to_string(i));
      break;
    }

  for (const std::string& p : layout.problems) report.problems.push_back(p);
  // `last` stays -1 until the condition's block is closed.
  for (const auto& c : st->conditions)
    if (c.last < 0) report.problems.push_back("condition " + c.name + " is not closed");
  if (st->conditionOpen) report.problems.push_back("a condition is still open");
  // Counts the calls that found neither an open condition nor an equation with their index.
  if (st->strayCalls != 0)
    report.problems.push_back(std::to_string(st->strayCalls) +
                              " equation call(s) named no equation");
  return report;
}

}  // namespace zebexp
