/*
 * Checks the commands that change the links between fixtures: wiring a list, reversing a stretch,
 * applying corrections and unlinking. Wires are written as short strings such as "RA@1". wired()
 * turns them into committed links before a row's command runs, and expectWires() reads the links
 * back into the same notation afterwards, so a row shows the wall before and after in one form.
 */
#include "commands/FixtureTopologyCommands.h"
#include "command_helpers/FixtureEditHelpers.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/Fixture.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace topology_test {
namespace {

using namespace command_test;

constexpr quint32 None = Archive::INVALID_OBJECT;
// The link point through which a panel feeds the next one. It is the default in the wire strings
// and is left out there, so "AB" means point 255.
constexpr quint8 Chain = 255;

// The wall's fixtures by letter: R the root node (4 ports), A to D panels.
class FixtureTopologyCommandsTest : public CommandHarnessTest
{
protected:
    quint32 id(char name) const
    {
        // Index 4 of the small project has no letter. A letter missing here makes at() throw, so a
        // typing error in a row shows up at once.
        static const std::map<char, int> index{{'A', 0}, {'B', 1}, {'C', 2}, {'D', 3}, {'R', 5}};
        return smallProject().fixtures.at(index.at(name));
    }
    // Wires "XY@p" (X feeds Y at p; p 255 when left out), committed.
    std::function<void()> wired(std::vector<std::string> wires) const
    {
        // Captures the strings by value, because the function runs after the argument is gone.
        return [this, wires] {
            commitEdit([&] {
                for (const std::string &wire : wires) {
                    // In "RA@3" the text from position 3 on is "3", while "AB" has just two
                    // characters and falls back to Chain.
                    const int point = wire.size() > 3 ? std::stoi(wire.substr(3)) : Chain;
                    setFixtureLink(id(wire[0]), quint8(point), id(wire[1]));
                }
            });
        };
    }
    // Expects exactly these wires between the named fixtures.
    std::function<void()> expectWires(std::vector<std::string> wires) const
    {
        // Wires are collected in the order A, B, C, D, R and compared as an ordered list, so a row
        // has to put the root's wires last, as in AB, RA@1. A link to a fixture without a letter
        // is not reported.
        return [this, wires] {
            std::vector<std::string> found;
            // A std::string and not a plain literal: a loop over the literal would also visit its
            // closing zero character, for which id() throws.
            for (const char from : std::string("ABCDR")) {
                const auto *fixture = Archive::getObject(FIXTURE_ARRAY_ID, id(from)).as<Fixture>();
                for (const auto &[point, target] : fixture->links) {
                    for (const char to : std::string("ABCDR")) {
                        if (target == id(to))
                            found.push_back(std::string{from, to} +
                                            (point == Chain ? "" : "@" + std::to_string(point)));
                    }
                }
            }
            EXPECT_EQ(found, wires);
        };
    }
    std::list<quint32> chain(const std::string &names) const
    {
        // A dash stands for no fixture: "-AB" begins with an invalid id, for a chain without an
        // upstream, and "AB-" ends with one, for a chain cut off after B.
        std::list<quint32> ids;
        for (const char name : names)
            ids.push_back(name == '-' ? None : id(name));
        return ids;
    }
    CommandFactory unlink(std::vector<std::pair<char, quint8>> wires) const
    {
        std::vector<std::pair<quint32, quint8>> ids;
        for (const auto &[name, point] : wires)
            ids.emplace_back(id(name), point);
        return [ids](const InjectedFailure *failure) -> std::unique_ptr<ArchiveCommand> {
            // The wires are added after construction through addUnlink(), so the factory is
            // written out here. Both variants are held by one base pointer and get the same wires.
            std::unique_ptr<UnlinkFixturesCommand> command = failure
                ? std::make_unique<FailingCommand<UnlinkFixturesCommand>>(failure)
                : std::make_unique<UnlinkFixturesCommand>();
            for (const auto &[fixture, point] : ids)
                command->addUnlink(fixture, point);
            return command;
        };
    }
};

// The point passed in applies to the link out of the first list member and later links use Chain,
// so "RAB" with 1 gives RA@1 and AB. A fixture keeps one feed, so C loses its wire to B when A
// takes B over. With "ABC" the old wire from C to A has to go, or the chain would close into a
// ring.
TEST_F(FixtureTopologyCommandsTest, AListBecomesOneChain)
{
    runRows({
        {"root and two panels",
         {},
         {make<SetFixtureTopologyCommand>(chain("RAB"), quint8(1))},
         pushed(),
         expectWires({"AB", "RA@1"}),
         "Set Fixture Topology"},
        {"a member fed from elsewhere",
         wired({"CB"}),
         {make<SetFixtureTopologyCommand>(chain("AB"), quint8(Chain))},
         pushed(),
         expectWires({"AB"})},
        {"no loop back",
         wired({"CA"}),
         {make<SetFixtureTopologyCommand>(chain("ABC"), quint8(Chain))},
         pushed(),
         expectWires({"AB", "BC"})},
        {"no upstream: the first only loses its feed",
         wired({"RA@0"}),
         {make<SetFixtureTopologyCommand>(chain("-AB"), quint8(0))},
         pushed(),
         expectWires({"AB"})},
        {"an open end cuts what the last fed",
         wired({"AB", "BC"}),
         {make<SetFixtureTopologyCommand>(chain("AB-"), quint8(Chain))},
         pushed(),
         expectWires({"AB"})},
        {"already wired", wired({"AB"}), {make<SetFixtureTopologyCommand>(chain("AB"), quint8(Chain))}, refused()},
        {"one fixture", {}, {make<SetFixtureTopologyCommand>(chain("A"), quint8(Chain))}, refused()},
        {"failing", wired({"CB"}), {make<SetFixtureTopologyCommand>(chain("RAB"), quint8(2))}, failedRedo()},
        {"failing undo", wired({"CB"}), {make<SetFixtureTopologyCommand>(chain("RAB"), quint8(2))}, failedUndo()},
    });
}

// Reversing A to C in R, A, B, C, D gives R, C, B, A, D. The neighbours are attached again: R
// keeps port 3 but now feeds C, and D, fed by C before, hangs on A. The second fixture has to lie
// downstream of the first, and a stretch of one is refused.
TEST_F(FixtureTopologyCommandsTest, AChainIsReversedBetweenItsEnds)
{
    runRows({
        {"R, A, B, C, D",
         wired({"RA@3", "AB", "BC", "CD"}),
         {make<ReverseTopologyCommand>(id('A'), id('C'))},
         pushed(),
         expectWires({"AD", "BA", "CB", "RC@3"}),
         "Reverse Fixture Topology"},
        {"two at the end",
         wired({"AB"}),
         {make<ReverseTopologyCommand>(id('A'), id('B'))},
         pushed(),
         expectWires({"BA"})},
        {"one fixture", wired({"AB"}), {make<ReverseTopologyCommand>(id('A'), id('A'))}, refused()},
        {"last not downstream", wired({"AB"}), {make<ReverseTopologyCommand>(id('A'), id('C'))}, refused()},
        {"failing", wired({"RA@3", "AB", "BC", "CD"}), {make<ReverseTopologyCommand>(id('A'), id('C'))}, failedRedo()},
    });
}

TEST_F(FixtureTopologyCommandsTest, CorrectionsAndUnlinking)
{
    const auto corrections = [this](FixtureLinkChanges &removals, FixtureLinkChanges &additions) {
        // A is named in the removals alone, so its wire to B goes. B is named in both lists at the
        // same point and ends up feeding C instead of D.
        removals = {{id('A'), Chain, 0}, {id('B'), Chain, 0}};
        additions = {{id('B'), Chain, id('C')}};
    };
    FixtureLinkChanges removals;
    FixtureLinkChanges additions;
    corrections(removals, additions);
    // The pairs given to unlink() are the feeding fixture and its port, so the root needs two
    // entries to lose two wires. A's wire to C is not named and stays.
    runRows({
        // The removal of B's wire yields to the wire B is to make.
        {"corrections",
         wired({"AB", "BD"}),
         {make<CorrectTopologyCommand>(removals, additions)},
         pushed(),
         expectWires({"BC"}),
         "Correct Fixture Topology"},
        {"nothing to correct",
         {},
         {make<CorrectTopologyCommand>(FixtureLinkChanges(), FixtureLinkChanges())},
         refused()},
        // Two ports of one root node are two wires; both go.
        {"two ports of the root",
         wired({"RA@0", "RB@1", "AC"}),
         {unlink({{'R', 0}, {'R', 1}})},
         pushed(),
         expectWires({"AC"}),
         "Remove Fixture Topology"},
        {"nothing to unlink", {}, {unlink({})}, refused()},
        {"failing", wired({"RA@0", "RB@1"}), {unlink({{'R', 0}, {'R', 1}})}, failedRedo()},
    });
}

} // namespace
} // namespace topology_test
