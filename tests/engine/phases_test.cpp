/*
 * Checks how a state's number is sorted into a phase and two yes/no answers: whether flash is
 * being written and whether an upload is under way. A table gives the expected values, and one
 * loop puts each row through StateName, PhaseOf, WritesFlash and UploadUnderway. A second test
 * gives a number that is no state to the first three and to the stream output. The loop sees only
 * what the table holds, so a new state needs a row of its own to be covered.
 */
#include "engine/phases.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tvu {
namespace {

// Every state the engine performs, with the part of the work it belongs to. The numbers are the
// ones the capture log shows, so the table holds them as the log does.
struct PhaseCase {
  int number;
  Phase phase;
  // In the table this is true only for erasing, transferring and closing, and each of those rows
  // is under way as well. The reverse does not hold: 45 is under way but writes nothing.
  bool writes_flash;
  bool underway;
};

// Neither the number nor the phase settles the flags: 999 belongs with 66 and 67, and 541 is not
// under way although 544, in the same phase, is.
const PhaseCase kStates[] = {
    {0, Phase::Idle, false, false},           {5, Phase::OpeningPort, false, false},
    {6, Phase::OpeningPort, false, false},    {9, Phase::OpeningPort, false, false},
    {10, Phase::OpeningPort, false, false},   {42, Phase::Preparing, false, false},
    {101, Phase::Preparing, false, false},    {102, Phase::Preparing, false, false},
    {104, Phase::Preparing, false, false},    {112, Phase::Preparing, false, false},
    {123, Phase::Preparing, false, false},    {124, Phase::Preparing, false, false},
    {44, Phase::WaitingForUnit, false, true}, {45, Phase::WaitingForUnit, false, true},
    {54, Phase::Erasing, true, true},         {55, Phase::Erasing, true, true},
    {56, Phase::Erasing, true, true},         {57, Phase::Erasing, true, true},
    {58, Phase::Erasing, true, true},         {59, Phase::Erasing, true, true},
    {60, Phase::Erasing, true, true},         {66, Phase::Transferring, true, true},
    {67, Phase::Transferring, true, true},    {999, Phase::Transferring, true, true},
    {73, Phase::Closing, true, true},         {74, Phase::Closing, true, true},
    {75, Phase::Closing, true, true},         {76, Phase::Querying, false, false},
    {77, Phase::Querying, false, false},      {78, Phase::Querying, false, false},
    {79, Phase::Querying, false, false},      {80, Phase::Querying, false, false},
    {81, Phase::Querying, false, false},      {82, Phase::Ending, false, false},
    {83, Phase::Ending, false, false},        {99, Phase::Ending, false, false},
    {541, Phase::FactoryBootstrap, false, false}, {544, Phase::FactoryBootstrap, false, true},
    {545, Phase::FactoryBootstrap, false, true},  {546, Phase::FactoryBootstrap, false, true},
    {548, Phase::FactoryBootstrap, false, true},  {550, Phase::FactoryBootstrap, false, true},
    {552, Phase::FactoryBootstrap, false, true},  {568, Phase::FactoryBootstrap, false, true},
    {571, Phase::FactoryImage, false, true},      {572, Phase::FactoryImage, false, true},
    {573, Phase::FactoryImage, false, true},      {574, Phase::FactoryImage, false, true},
    {575, Phase::FactoryImage, false, true},      {576, Phase::FactoryImage, false, true},
    {599, Phase::FactoryEnding, false, false},
};

TEST(Phases, EachStateBelongsToItsPartOfTheWork) {
  for (const PhaseCase& c : kStates) {
    // The table keeps plain int, so the cast makes the narrowing explicit; the largest number,
    // 999, fits in 16 bits.
    const State s{static_cast<std::int16_t>(c.number)};
    EXPECT_FALSE(StateName(s).empty()) << c.number;
    EXPECT_EQ(PhaseOf(s), c.phase) << s;
    EXPECT_EQ(WritesFlash(s), c.writes_flash) << s;
    EXPECT_EQ(UploadUnderway(s), c.underway) << s;
  }
}

TEST(Phases, ANumberThatIsNoStateIsNoWork) {
  // 68 lies between the real states 67 and 73, so sorting by ranges of numbers would wrongly give
  // it a phase with work in it.
  const State none{68};
  EXPECT_TRUE(StateName(none).empty());
  EXPECT_EQ(PhaseOf(none), Phase::Idle);
  EXPECT_FALSE(WritesFlash(none));
  std::ostringstream text;
  // A known state prints its number and its name in brackets, an unknown one the bare number.
  text << State::BlockDialogue << " " << none;
  EXPECT_EQ(text.str(), "67 (BlockDialogue) 68");
}

}  // namespace
}  // namespace tvu
