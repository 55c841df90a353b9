// The fixture of the material and polymer streams' equation tests: the
// stream's settings as the user makes them (material_stream_fixture.h), one
// assignment run, the component lists the host gives the ports and the
// sub-models, and both equation views checked; EquationsTest<S> for a
// stream of type S (StreamEquationsTest the material stream's,
// PolymerEquationsTest the polymer stream's).
//
// Beside the stream's own settings:
//   components A B ...   the stream's component list (none: empty)
//   list IN_F A B ...    the inlet's (OUT_P: the outlet's) list
//   sublist A B ...      every sub-model element's, after the run (without
//                        it each element takes the stream's list)
//   disconnect PORT      the host has not connected PORT
//   SET A B ...          a set of the stream, PORT.SET of a port: the user's
//                        value (no words: empty; an integer set's numbers)
//   spec PATH fixed      a variable's SPEC (or free), the user's value
//   isconnected PATH true, ismatched PATH true (or false)
//                        its ISCONNECTED or ISMATCHED attribute
// A test that drives one stream through several option sets starts each
// from its stream's baseline (kBaseline, kPolymerBaseline), which sets
// every option the equations read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "material_stream_fixture.h"
#include "zebexp/consistency.h"

namespace stream_test {

extern const std::vector<std::string> kBaseline;
extern const std::vector<std::string> kPolymerBaseline;

// The settings followed by more.
std::vector<std::string> With(std::vector<std::string> settings,
                              const std::vector<std::string>& more);

template <class S>
class EquationsTest : public StreamTest<S> {
 protected:
  // The references bound and the arrays, then Again.
  zebexp::ConsistencyReport Register(const std::vector<std::string>& settings, int base = 0);

  // The settings, one assignment run, the elements' lists and dimensions,
  // then both views with the host's last group at `base`; on the same
  // stream again as the host does after the user changed options.
  zebexp::ConsistencyReport Again(const std::vector<std::string>& settings, int base = 0);

  // Element 1 of the sub-model array of that name; null when it has none.
  QZ_GENERICMODEL* Element(const char* array);

 private:
  void Elements(const std::vector<std::string>& settings, bool added);
  std::uint64_t m_boundAt = 0;  // host constructions when the stream was bound last
};

using StreamEquationsTest = EquationsTest<QZ_MATERIALSTREAM>;
using PolymerEquationsTest = EquationsTest<QZ_POLYMERSTREAM>;

// The names of the registered equations with their group offsets, in
// order: "QZ_Eqn40 40" (a procedure equation with its label).
Lines NamesAndGroups(const QZ_ModelType& model, int base, int first, int last);
// The statement numbers that registered at least one equation, ascending.
std::vector<int> Statements(const QZ_ModelType& model, int first, int last);
// n, n + 1, ..., last.
std::vector<int> Range(int first, int last);

}  // namespace stream_test
