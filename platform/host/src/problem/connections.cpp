// Connections between ports and between variables: made and ended, their
// flags kept, and the variables of two connected ports matched by member
// name, array elements by key.

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "problem/state.h"
#include "zebexp/arrays.h"
#include "zebexp/references.h"
#include "zebexp/vars.h"

namespace zebexp {

namespace {

// What a path names, for a refusal that takes one kind of object.
std::string KindOf(const QZ_Type* object) {
  if (dynamic_cast<const QZ_Variable*>(object) != nullptr) return "a variable";
  if (dynamic_cast<const QZ_PortType*>(object) != nullptr) return "a port";
  if (dynamic_cast<const QZ_VarParam*>(object) != nullptr) return "a parameter";
  if (dynamic_cast<const QZ_ModelType*>(object) != nullptr) return "a model or structure";
  return "neither port nor variable";
}

// How the members of one index of an array stand to those of the same
// index of the array it is matched with: `to[m]` is the position in the
// other set of the member at position m of this one, -1 when the other
// lacks it; `kindsDiffer`: texts against integers.
struct IndexMatch {
  bool kindsDiffer = false;
  std::vector<int> to;
  std::vector<int> onlyA, onlyB;  // positions of members the other set lacks
};

bool SameMember(const QZ_SetValue& a, int i, const QZ_SetValue& b, int j, bool texts) {
  if (!texts) return a.Integer(i) == b.Integer(j);
  const char* x = a.String(i);
  const char* y = b.String(j);
  return x == y || YWValue::CompareCI(x, y) == 0;
}

// Whether two sets hold the same members in the same order: then the
// elements of two arrays over them stand at the same positions.
bool SameOrder(const QZ_Set& a, const QZ_Set& b) {
  if (&a == &b) return true;
  if (a.HoldsTexts() != b.HoldsTexts()) return false;
  const QZ_SetValue& ma = a.Members();
  const QZ_SetValue& mb = b.Members();
  const int n = ma.SetSize();
  if (mb.SetSize() != n) return false;
  for (int i = 0; i < n; ++i)
    if (!SameMember(ma, i, mb, i, a.HoldsTexts())) return false;
  return true;
}

// The members of `a` found among those of `b` by key: a text without
// regard to case, an integer by value (a hash of b's members).
IndexMatch MatchIndex(const QZ_Set& a, const QZ_Set& b) {
  IndexMatch match;
  const QZ_SetValue& ma = a.Members();
  const QZ_SetValue& mb = b.Members();
  const int na = ma.SetSize(), nb = mb.SetSize();
  if (a.HoldsTexts() != b.HoldsTexts()) {
    match.kindsDiffer = na > 0 && nb > 0;
    match.to.assign(static_cast<std::size_t>(na), -1);
    for (int i = 0; i < na; ++i) match.onlyA.push_back(i);
    for (int j = 0; j < nb; ++j) match.onlyB.push_back(j);
    return match;
  }
  match.to.assign(static_cast<std::size_t>(na), -1);
  std::vector<bool> hit(static_cast<std::size_t>(nb), false);
  const auto take = [&](int i, int j) {
    match.to[static_cast<std::size_t>(i)] = j;
    hit[static_cast<std::size_t>(j)] = true;
  };
  if (a.HoldsTexts()) {
    FoldedMap<int> at;
    at.reserve(static_cast<std::size_t>(nb));
    for (int j = 0; j < nb; ++j) at.emplace(mb.String(j), j);
    for (int i = 0; i < na; ++i) {
      const auto found = at.find(ma.String(i));
      if (found != at.end()) take(i, found->second);
    }
  } else {
    std::unordered_map<int, int> at;
    at.reserve(static_cast<std::size_t>(nb));
    for (int j = 0; j < nb; ++j) at.emplace(mb.Integer(j), j);
    for (int i = 0; i < na; ++i) {
      const auto found = at.find(ma.Integer(i));
      if (found != at.end()) take(i, found->second);
    }
  }
  for (int i = 0; i < na; ++i)
    if (match.to[static_cast<std::size_t>(i)] < 0) match.onlyA.push_back(i);
  for (int j = 0; j < nb; ++j)
    if (!hit[static_cast<std::size_t>(j)]) match.onlyB.push_back(j);
  return match;
}

// Whether the array holds one element for every combination of its
// sets' members, in their order (first index outermost): then an
// element's position tells its key.
std::size_t Combinations(const QZ_Matrix& array) {
  std::size_t count = 1;
  for (int d = 0; d < array.Rank(); ++d)
    count *= static_cast<std::size_t>(array.BoundSet(d)->Members().SetSize());
  return count;
}
bool Complete(const QZ_Matrix& array) {
  return array.MissingElements() == 0 &&
         Combinations(array) == static_cast<std::size_t>(array.ElementCount());
}

// The element of the members at these positions of the array's sets:
// by position in a complete array; in another, by key where the array
// has one index (null when none is found).
QZ_Type* ElementAt(const QZ_Matrix& array, bool complete, const int* members) {
  const int rank = array.Rank();
  if (complete) {
    std::size_t position = 0;
    for (int d = 0; d < rank; ++d)
      position = position * static_cast<std::size_t>(array.BoundSet(d)->Members().SetSize()) +
                 static_cast<std::size_t>(members[d]);
    return array.Element(static_cast<int>(position));
  }
  if (rank != 1) return nullptr;
  const QZ_SetValue& set = array.BoundSet(0)->Members();
  if (const auto* byInteger = dynamic_cast<const QZ_BASE_I*>(&array))
    return byInteger->Find(set.Integer(members[0]));
  if (const auto* byText = dynamic_cast<const QZ_BASE_S*>(&array))
    return byText->Find(set.String(members[0]));
  return nullptr;
}

// The members at `positions` of a set as the user writes them, the first
// few: "TOLUENE", "WATER" and 3 more.
std::string MembersAsWritten(const QZ_Set& set, const std::vector<int>& positions) {
  constexpr std::size_t kShown = 5;
  const QZ_SetValue& members = set.Members();
  std::string text;
  for (std::size_t k = 0; k < positions.size() && k < kShown; ++k) {
    const int m = positions[k];
    text += (k == 0                      ? ""
             : k + 1 == positions.size() ? " and "
                                         : ", ") +
            (set.HoldsTexts() ? Quoted(members.String(m)) : std::to_string(members.Integer(m)));
  }
  if (positions.size() > kShown)
    text += " and " + std::to_string(positions.size() - kShown) + " more";
  return text;
}

}  // namespace

QZ_VarParam* Problem::State::FlagOf(QZ_PortType& port) const {
  if (flag != nullptr)
    if (QZ_VarParam* f = flag(port)) return f;
  return dynamic_cast<QZ_VarParam*>(port.FindProperty("IsConnected"));
}

template <class Pair>
bool Problem::State::Walk(QZ_Type* a, QZ_Type* b, bool strict, std::string* why, const Pair& pair) {
  if (a == nullptr || b == nullptr) return true;
  auto* va = dynamic_cast<QZ_Variable*>(a);
  auto* vb = dynamic_cast<QZ_Variable*>(b);
  if (va != nullptr || vb != nullptr) {
    if (va != nullptr && vb != nullptr)
      pair(va, vb);
    else if (strict)
      return Fail(why, PathOf(a) + " and " + PathOf(b) + ": a variable against no variable");
    return true;
  }
  auto* ca = dynamic_cast<QZ_Container*>(a);
  auto* cb = dynamic_cast<QZ_Container*>(b);
  if (ca != nullptr && cb != nullptr) {
    for (int i = 0; i < ca->PropertyCount(); ++i) {
      QZ_Type* member = ca->Property(i);
      if (dynamic_cast<QZ_VarParam*>(member) != nullptr &&
          dynamic_cast<QZ_Variable*>(member) == nullptr)
        continue;
      QZ_Type* other = cb->FindProperty(member->Name());
      if (other == nullptr && strict)
        return Fail(why,
                    PathOf(b) + " has no member " + member->Name() + " to match " + PathOf(member));
      if (!Walk(member, other, strict, why, pair)) return false;
    }
    return true;
  }
  auto* ma = dynamic_cast<QZ_Matrix*>(a);
  auto* mb = dynamic_cast<QZ_Matrix*>(b);
  if (ma != nullptr && mb != nullptr) return WalkElements(*ma, *mb, strict, why, pair);
  return true;
}

std::string Problem::State::IndexName(const QZ_Matrix& array, int d) {
  const QZ_Set* set = array.BoundSet(d);
  auto* owner = dynamic_cast<QZ_ModelType*>(const_cast<QZ_Container*>(array.Owner()));
  if (owner != nullptr && lists != nullptr)
    if (QZ_COMPONENTLISTNAME* list = lists(*owner); list != nullptr && set == &list->Components())
      return "components";
  const char* name = set->Name();
  if (name != nullptr && *name != '\0') return "members of " + std::string(name);
  return "members of index " + std::to_string(d + 1);
}

// The elements of two matched arrays, paired by key: the members of
// each index (component, segment, site...) found among those of the
// same index of the other array, whatever their order. Strict (the
// build's matching), arrays whose indices hold other members fail,
// naming what each holds alone, unless neither holds an element; so do
// arrays of another number of indices, and one that does not hold an
// element for every key (one it could not make). Otherwise the elements
// whose key the other array lacks are passed over.
template <class Pair>
bool Problem::State::WalkElements(QZ_Matrix& a, QZ_Matrix& b, bool strict, std::string* why,
                                  const Pair& pair) {
  const int rank = a.Rank();
  const int na = a.ElementCount(), nb = b.ElementCount();
  if (na == 0 && nb == 0) return true;
  if (rank != b.Rank()) {
    if (strict)
      return Fail(why, PathOf(&a) + " has " + std::to_string(rank) + " index(es), " + PathOf(&b) +
                           " " + std::to_string(b.Rank()));
    return true;
  }
  if (rank == 0) {  // bound to no set: the elements it kept, by position
    if (strict && na != nb)
      return Fail(why, PathOf(&a) + " and " + PathOf(&b) + " hold " + std::to_string(na) + " and " +
                           std::to_string(nb) + " elements, bound to no set");
    for (int i = 0; i < std::min(na, nb); ++i)
      if (!Walk(a.Element(i), b.Element(i), strict, why, pair)) return false;
    return true;
  }
  const bool completeA = Complete(a), completeB = Complete(b);
  if (strict && (!completeA || !completeB)) {
    const QZ_Matrix& odd = !completeA ? a : b;
    return Fail(why, PathOf(&odd) + " holds " + std::to_string(odd.ElementCount()) +
                         " element(s) where its index sets call for " +
                         std::to_string(Combinations(odd)));
  }
  // The common case: every index over the same members in the same
  // order, the elements at the same positions.
  bool samePositions = completeA && completeB;
  for (int d = 0; d < rank && samePositions; ++d)
    samePositions = SameOrder(*a.BoundSet(d), *b.BoundSet(d));
  if (samePositions) {
    for (int i = 0; i < na; ++i)
      if (!Walk(a.Element(i), b.Element(i), strict, why, pair)) return false;
    return true;
  }
  std::vector<IndexMatch> matches;
  matches.reserve(static_cast<std::size_t>(rank));
  for (int d = 0; d < rank; ++d) matches.push_back(MatchIndex(*a.BoundSet(d), *b.BoundSet(d)));
  if (strict) {
    for (int d = 0; d < rank; ++d) {
      const IndexMatch& m = matches[static_cast<std::size_t>(d)];
      if (m.onlyA.empty() && m.onlyB.empty()) continue;
      const QZ_Set& sa = *a.BoundSet(d);
      const QZ_Set& sb = *b.BoundSet(d);
      std::string text = PathOf(&a) + " and " + PathOf(&b) + " are over different " +
                         (rank > 1 ? "members of index " + std::to_string(d + 1) : "members");
      if (m.kindsDiffer) {
        text += ": texts against integers";
      } else {
        text += ":";
        if (!m.onlyA.empty())
          text += " " + MembersAsWritten(sa, m.onlyA) + " only in " + PathOf(&a);
        if (!m.onlyA.empty() && !m.onlyB.empty()) text += ",";
        if (!m.onlyB.empty())
          text += " " + MembersAsWritten(sb, m.onlyB) + " only in " + PathOf(&b);
      }
      return Fail(why, text + " (give both ports the same " + IndexName(a, d) + ", in any order)");
    }
  }
  // Every combination of a's members, first index outermost, and the
  // element of the same key in b.
  std::vector<int> at(static_cast<std::size_t>(rank), 0), to(static_cast<std::size_t>(rank), 0);
  std::vector<int> sizes(static_cast<std::size_t>(rank));
  for (int d = 0; d < rank; ++d) {
    sizes[static_cast<std::size_t>(d)] = a.BoundSet(d)->Members().SetSize();
    if (sizes[static_cast<std::size_t>(d)] == 0) return true;
  }
  for (;;) {
    bool found = true;
    for (int d = 0; d < rank && found; ++d) {
      const std::size_t k = static_cast<std::size_t>(d);
      to[k] = matches[k].to[static_cast<std::size_t>(at[k])];
      found = to[k] >= 0;
    }
    if (found) {
      QZ_Type* ea = ElementAt(a, completeA, at.data());
      QZ_Type* eb = ElementAt(b, completeB, to.data());
      if (ea != nullptr && eb != nullptr && !Walk(ea, eb, strict, why, pair)) return false;
    }
    int d = rank - 1;
    while (d >= 0 && ++at[static_cast<std::size_t>(d)] == sizes[static_cast<std::size_t>(d)])
      at[static_cast<std::size_t>(d--)] = 0;
    if (d < 0) return true;
  }
}

void Problem::State::Flag(QZ_Type* a, QZ_Type* b, bool on) {
  const YWValue flag(on);
  Walk(a, b, false, nullptr, [&](QZ_Variable* va, QZ_Variable* vb) {
    for (QZ_Variable* v : {va, vb}) {
      // Read through the variable, not its attribute objects, which it
      // would otherwise make and keep for every matched variable.
      if (v->CurrentAttribute(Attribute::kIsConnected).Logical() != on)
        v->SetCurrentAttribute(Attribute::kIsConnected, flag);
      if (v->CurrentAttribute(Attribute::kIsMatched).Logical() != on)
        v->SetCurrentAttribute(Attribute::kIsMatched, flag);
    }
  });
}

void Problem::State::FlagConnections() {
  for (const auto& [from, to] : connections) Flag(from, to, true);
}

Problem::State::ConnectionsByInstance Problem::State::ConnectionsOfInstances() {
  ConnectionsByInstance by;
  by.of.resize(instances.size());
  for (std::size_t c = 0; c < connections.size(); ++c) {
    bool plain = true;
    const int a = InstanceOf(connections[c].first, &plain);
    const int b = InstanceOf(connections[c].second, &plain);
    if (a < 0 || b < 0) by.elsewhere.push_back(c);
    if (a >= 0) by.of[static_cast<std::size_t>(a)].push_back(c);
    if (b >= 0 && b != a) by.of[static_cast<std::size_t>(b)].push_back(c);
  }
  return by;
}

void Problem::State::FlagConnections(const ConnectionsByInstance& by, std::size_t instance) {
  for (std::size_t c : by.of[instance]) Flag(connections[c].first, connections[c].second, true);
  for (std::size_t c : by.elsewhere) Flag(connections[c].first, connections[c].second, true);
}

bool Problem::State::Match(QZ_Type* a, QZ_Type* b, std::string* why) {
  return Walk(a, b, true, why, [&](QZ_Variable* va, QZ_Variable* vb) { groups.Join(va, vb); });
}

bool Problem::Connect(const char* from, const char* to, std::string* why) {
  const std::string a = from != nullptr ? from : "";
  const std::string b = to != nullptr ? to : "";
  QZ_Type* oa = m_state->Resolve(a);
  QZ_Type* ob = m_state->Resolve(b);
  auto* va = dynamic_cast<QZ_Variable*>(oa);
  auto* vb = dynamic_cast<QZ_Variable*>(ob);
  if (va != nullptr && vb != nullptr) return ConnectSignal(*va, *vb, why);
  auto* pa = dynamic_cast<QZ_PortType*>(oa);
  auto* pb = dynamic_cast<QZ_PortType*>(ob);
  // Two ports or two variables: anything else is named for what it is.
  if (oa == nullptr) return Fail(why, "no port or variable " + a);
  if (ob == nullptr) return Fail(why, "no port or variable " + b);
  if (pa == nullptr || pb == nullptr)
    return Fail(why, a + " is " + KindOf(oa) + " and " + b + " " + KindOf(ob) +
                         ": connect joins two ports or two variables");
  return Connect(*pa, *pb, why);
}

bool Problem::Connect(QZ_PortType& from, QZ_PortType& to, std::string* why) {
  State& s = *m_state;
  const auto a = [&] { return s.PathOf(&from); };  // named only in refusals
  const auto b = [&] { return s.PathOf(&to); };
  if (s.connected.empty())  // dropped by the build
    for (const auto& [p, q] : s.connections) s.connected.insert({p, q});
  if (&from == &to) return Fail(why, "port " + a() + " with itself");
  for (const QZ_PortType* p : {&from, &to})
    if (s.connected.count(p) != 0)
      return Fail(why, "port " + s.PathOf(p) + " is connected already");
  if (!from.ContainerDerivesFrom(to.QZ_DefaultDESCRIPTION()) &&
      !to.ContainerDerivesFrom(from.QZ_DefaultDESCRIPTION()))
    return Fail(why, "ports " + a() + " and " + b() + " are of different types");
  if (from.Direction() != 0 && from.Direction() == to.Direction())
    return Fail(why, std::string("ports ") + a() + " and " + b() + " are both " +
                         (from.Direction() == 4 ? "inputs" : "outputs"));
  QZ_VarParam* flagFrom = s.FlagOf(from);
  QZ_VarParam* flagTo = s.FlagOf(to);
  if (flagFrom == nullptr) return Fail(why, "port " + a() + " has no connection flag");
  if (flagTo == nullptr) return Fail(why, "port " + b() + " has no connection flag");
  s.connections.emplace_back(&from, &to);
  s.connected.insert(&from);
  s.connected.insert(&to);
  flagFrom->SetCurrentValue(YWValue(true));
  flagTo->SetCurrentValue(YWValue(true));
  s.Changed();
  return true;
}

bool Problem::ConnectSignal(QZ_Variable& from, QZ_Variable& to, std::string* why) {
  State& s = *m_state;
  if (from.DerivativeOf() != nullptr || to.DerivativeOf() != nullptr)
    return Fail(why, "a time derivative is no signal");
  const std::string a = s.PathOf(&from);
  const std::string b = s.PathOf(&to);
  if (&from == &to) return Fail(why, "variable " + a + " with itself");
  for (const auto& [p, q] : s.signals)
    if (detail::SameNoCase(q, b.data(), b.size()))
      return Fail(why, "variable " + b + " takes its value from " + p + " already");
  s.signals.emplace_back(a, b);
  const YWValue yes(true);
  from.SetCurrentAttribute(zebexp::Attribute::kIsConnected, yes);
  from.SetCurrentAttribute(zebexp::Attribute::kIsConnectedAsOutput, yes);
  to.SetCurrentAttribute(zebexp::Attribute::kIsConnected, yes);
  s.Changed();
  return true;
}

int Problem::ConnectionCount() const { return static_cast<int>(m_state->connections.size()); }

bool Problem::Disconnect(const char* port, std::string* why) {
  const std::string at = port != nullptr ? port : "";
  QZ_Type* object = m_state->Resolve(at);
  auto* p = dynamic_cast<QZ_PortType*>(object);
  if (object == nullptr) return Fail(why, "no port " + at);
  if (p == nullptr) return Fail(why, at + " is " + KindOf(object) + ", not a port");
  return Disconnect(*p, why);
}

bool Problem::Disconnect(QZ_PortType& port, std::string* why) {
  State& s = *m_state;
  const auto found = std::find_if(s.connections.begin(), s.connections.end(), [&](const auto& c) {
    return c.first == &port || c.second == &port;
  });
  if (found == s.connections.end())
    return Fail(why, "port " + s.PathOf(&port) + " is not connected");
  QZ_PortType* from = found->first;
  QZ_PortType* to = found->second;
  s.Flag(from, to, false);
  for (QZ_PortType* p : {from, to})
    if (QZ_VarParam* flag = s.FlagOf(*p)) flag->SetCurrentValue(YWValue(false));
  s.connections.erase(found);
  s.connected.clear();  // made again from the connections when one is added
  s.Changed();
  return true;
}

}  // namespace zebexp
