// The fixture of the material and polymer streams' tests: one stream of
// type S in a simulation, settings made as the user makes them, and
// assignment runs driven as the host drives them, read back as the host saw
// them (StreamTest<QZ_MATERIALSTREAM> and StreamTest<QZ_POLYMERSTREAM> are
// instantiated in material_stream_fixture.cpp).
//
// A setting is one line of words:
//   NAME WORDS...        a member of the stream: a set takes the words as its
//                        members (whole numbers for an integer set); an
//                        integer or real parameter or a real variable the
//                        word as its number, a logical "true" or "false",
//                        any other member the word as its text
//   connect PORT         the host has connected the port member PORT
//   global NAME VALUE    the simulation's global parameter (bound first), the
//                        value read as for a member
//   components A B ...   the stream's component list
//   listoption NAME A .. an option of the stream's component list, a set
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "streams/stream_types.h"
#include "zebexp/simulation.h"

namespace stream_test {

using qztest::Lines;

template <class S>
class StreamTest : public qztest::HostBalancedTest {
 protected:
  // References bound, the settings made, the arrays bound (the ports' too).
  void Prepare(const std::vector<std::string>& settings);
  // One assignment run with the host's arguments (1, 0), then the binding
  // the host makes after elements came: what the run assigned.
  Lines Run();

  void Apply(const std::string& setting);

  zebexp::Simulation m_simulation;  // outlives the stream, as the host's does
  S m_stream;
};

using MaterialStreamTest = StreamTest<QZ_MATERIALSTREAM>;
using PolymerStreamTest = StreamTest<QZ_POLYMERSTREAM>;

// The lines of the assignments numbered from `from` to `to` that are no
// index set's (no pass), in order.
Lines Numbered(const Lines& assigned, int from, int to);
// The lines whose target is `target` (attributes included), in order.
Lines Targeting(const Lines& assigned, const std::string& target);
// The numbers of the index sets handed {1} in that pass, in order.
std::vector<int> Holding(const Lines& assigned, int pass);

}  // namespace stream_test
