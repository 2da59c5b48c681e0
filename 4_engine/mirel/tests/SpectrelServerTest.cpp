/*
 * Exercises the server that decodes the colour range each panel reports, collects the ranges per
 * fixture type and derives the range common to them, and that switches the zebra highlights on the
 * panels. Tests pass change records straight to its handlers, then run refreshDirtyGamuts by hand
 * instead of waiting for the timer. Results are read from the state objects in the archive.
 * Parameter writes are posted, so they are collected by a recorder after the event loop has run.
 */
#include "mirel/SpectrelServer.h"

#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Parameter.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/EditTransaction.h"
#include "topology/UnitApplicationHooks.h"

#include <QCoreApplication>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// The fixture gives both types a template state, at index 0 and 1. A key outside these two stands
// for a type unknown to the project.
const FixTemplateKey TypeA(1, 1, 300);
const FixTemplateKey TypeB(2, 1, 300);
const PID Achievable(1210, 0);

// Receives the server's writes in place of the application. It has to be a QObject with an
// invokable method of exactly this name and signature, so that it can be called through Qt's
// meta-object system.
class ParameterRecorder : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void setPanelParameters(const ParameterWriteList &writes, bool checkValid)
    {
        calls.emplace_back(writes, checkValid);
    }
    // Every call since the last take, as (node, PID major, byte) triples in order.
    std::vector<std::tuple<quint64, quint16, int>> take()
    {
        // The writes are queued, so without this step the record would still be empty.
        QCoreApplication::processEvents();
        std::vector<std::tuple<quint64, quint16, int>> flat;
        for (const auto &[writes, checkValid] : calls) {
            // Checked for each call: the server must send its writes without asking for
            // validation.
            EXPECT_FALSE(checkValid);
            for (const auto &[node, pairs] : writes)
                for (const auto &[pid, value] : pairs)
                    flat.emplace_back(node.value, pid.id, value.size() == 1 ? int(value.at(0)) : -1);
        }
        calls.clear();
        return flat;
    }

    std::vector<std::pair<ParameterWriteList, bool>> calls;
};

// Corner points in xy, in the order red, green, blue, white, as they are packed into a reported
// value. The luminance is the same for the sample sets unless a test changes it.
struct Corners
{
    QPointF red, green, blue, white;
    double luminance = 1000.0;
};

// Expects 0 to 1 and rounds to the nearest step of 1 / 65535. For example 0.64 becomes 41942,
// which reads back as about 0.639994, so tests comparing with the original number need a
// tolerance.
quint16 unit(double value)
{
    return quint16(std::lround(value * 65535.0));
}

// Marker byte, eight big-endian u16 / 65535, the luminance as a big-endian u32 / 256.
QByteArray achievableColour(const Corners &c, qint8 marker = 1)
{
    // 1 marker byte + 8 x 2 bytes + 4 bytes of luminance = 21. The pairs start at offset 1, the
    // last of them at 15, and the luminance follows at 17. A marker of 0 or below makes the value
    // invalid.
    QByteArray bytes(21, 0);
    bytes[0] = char(marker);
    uchar *data = reinterpret_cast<uchar *>(bytes.data());
    const double values[] = {c.red.x(),  c.red.y(),  c.green.x(), c.green.y(),
                             c.blue.x(), c.blue.y(), c.white.x(), c.white.y()};
    for (int i = 0; i < 8; ++i)
        qToBigEndian<quint16>(unit(values[i]), data + 1 + 2 * i);
    qToBigEndian<quint32>(quint32(std::lround(c.luminance * 256.0)), data + 17);
    return bytes;
}

const Corners NearBt2020{{0.70, 0.29}, {0.17, 0.79}, {0.132, 0.047}, {0.3127, 0.329}};
const Corners Rec709{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {0.3127, 0.329}};
// Far from both: no common area with Rec709.
const Corners Elsewhere{{0.05, 0.80}, {0.02, 0.85}, {0.01, 0.75}, {0.3127, 0.329}};

// Holds an archive with the shared Spectrel state, two fixture types and the usage tracker that
// leads from a type to its state object. Changing the archive does not call the server here; a
// test has to invoke the matching handler.
class SpectrelServerTest : public ::testing::Test
{
protected:
    SpectrelServerTest()
        : database({{PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2048},
                    {FIXTURE_TEMPLATE_STATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template_state"), 128}}),
          server()
    {
        server.setApplication(&recorder);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<SpectrelState>(), spectrelStateRef.objectId);
        database.add(FIXTURE_TEMPLATE_STATE_ARRAY_ID, std::make_unique<FixtureTemplateState>(TypeA), 0);
        database.add(FIXTURE_TEMPLATE_STATE_ARRAY_ID, std::make_unique<FixtureTemplateState>(TypeB), 1);
        // The server finds a type's state object through these indices, so they must agree with
        // the positions at which the two states were added above.
        auto usage = std::make_unique<FixtureUsageTracker>();
        usage->templateIndices[TypeA] = 0;
        usage->templateIndices[TypeB] = 1;
        database.add(USAGE_TRACKER_ARRAY_ID, std::move(usage), fixtureUsageTrackerRef.objectId);
    }

    // A panel at node 0x10000 + id; a null value leaves the achievable colour undefined.
    std::shared_ptr<const Panel> addPanel(quint32 id, const FixTemplateKey &key, const QByteArray &value)
    {
        // The definition is given the length of the value itself, so that shortened values can be
        // stored too. QByteArray() is null and skips this block.
        auto panel = std::make_unique<Panel>(NodeAddress(0x10000 + id), key);
        if (!value.isNull()) {
            Parameter definition;
            definition.pid = Achievable;
            definition.size = quint8(value.size());
            panel->setParameterDefinitions({definition});
            panel->setReportedValue(Achievable, value);
        }
        database.add(PANEL_ARRAY_ID, std::move(panel), id);
        // Ownership has passed to the archive, so the stored object is fetched again, in the
        // shared form that change records carry.
        return Archive::getObject(PANEL_ARRAY_ID, id).shareAs<Panel>();
    }

    // Announces panels that are already in the archive. Several in one call form a single change,
    // while repeated calls imitate a burst.
    void added(const std::vector<std::shared_ptr<const Panel>> &panels)
    {
        Archive::ArrayChange<Panel> change;
        change.added = panels;
        server.onPanelsChanged(change);
    }

    // The edit becomes visible with the commit. It sends nothing to panels by itself; the server
    // reads the flags when one of its handlers runs.
    void setFlags(bool outOfGamut, bool overbright)
    {
        Archive::EditTransaction transaction;
        auto *state = Archive::editObject(spectrelStateRef).as<SpectrelState>();
        state->highlightOutOfGamut = outOfGamut;
        state->highlightOverbright = overbright;
        transaction.commit();
    }

    GamutSet gamutsOf(quint32 stateId) const
    {
        return Archive::getObject(FIXTURE_TEMPLATE_STATE_ARRAY_ID, stateId).as<FixtureTemplateState>()->gamuts;
    }
    std::optional<Chromaticities> common() const
    {
        return Archive::getObject(spectrelStateRef).as<SpectrelState>()->achievableGamut;
    }

    // Members are destroyed in reverse order: the server goes first, then the recorder it points
    // to, and the archive last.
    object_test::ProjectTestDatabase database;
    ParameterRecorder recorder;
    SpectrelServer server;
};

// Each coordinate has a different number, so two swapped fields would be noticed. The luminance
// bytes 0003E880 are 256128, and 256128 / 256 = 1000.5, which shows that the fraction is kept.
TEST(SpectrelGamutTest, FromAchievableColourFieldByField)
{
    // marker, red x/y, green x/y, blue x/y, white x/y, luminance 1000.5 x 256
    const QByteArray value = QByteArray::fromHex("05"
                                                 "B000"
                                                 "4A00"
                                                 "2B00"
                                                 "CC00"
                                                 "2200"
                                                 "0C00"
                                                 "5000"
                                                 "5400"
                                                 "0003E880");
    const std::optional<SpectrelGamut> gamut = SpectrelServer::fromAchievableColour(value);
    ASSERT_TRUE(gamut);
    EXPECT_DOUBLE_EQ(gamut->red().x(), 0xB000 / 65535.0);
    EXPECT_DOUBLE_EQ(gamut->red().y(), 0x4A00 / 65535.0);
    EXPECT_DOUBLE_EQ(gamut->green().x(), 0x2B00 / 65535.0);
    EXPECT_DOUBLE_EQ(gamut->green().y(), 0xCC00 / 65535.0);
    EXPECT_DOUBLE_EQ(gamut->blue().x(), 0x2200 / 65535.0);
    EXPECT_DOUBLE_EQ(gamut->blue().y(), 0x0C00 / 65535.0);
    EXPECT_DOUBLE_EQ(gamut->white().x(), 0x5000 / 65535.0);
    EXPECT_DOUBLE_EQ(gamut->white().y(), 0x5400 / 65535.0);
    EXPECT_DOUBLE_EQ(gamut->luminance(), 1000.5);
    EXPECT_TRUE(SpectrelServer::fromAchievableColour(value + QByteArray("\x07", 1))); // longer is fine

    // Rejected are an empty value, one a byte short of 21, a marker of 0, and a marker of 0x80,
    // which is -128 as a signed byte.
    for (const QByteArray &invalid :
         {QByteArray(), value.left(20), QByteArray(1, 0) + value.mid(1), QByteArray(1, char(0x80)) + value.mid(1)})
        EXPECT_FALSE(SpectrelServer::fromAchievableColour(invalid)) << invalid.toHex().toStdString();
}

// A panel without a usable value is still entered in the table, but gives its type nothing to
// recompute: no type becomes dirty and the timer stays off. The first panel with a valid value
// marks TypeB and starts the timer.
TEST_F(SpectrelServerTest, NewPanelsWithAndWithoutAGamut)
{
    const QByteArray valid = achievableColour(Rec709);
    added({addPanel(1, TypeA, QByteArray()), addPanel(2, TypeA, valid.left(20)),
           addPanel(3, TypeA, achievableColour(Rec709, 0)), addPanel(4, TypeB, achievableColour(Rec709, -3)),
           addPanel(5, FixTemplateKey(), valid)});
    EXPECT_EQ(server.panelGamuts().size(), 4u);
    EXPECT_FALSE(server.panelGamuts().findByPanel(5)); // the default key takes no part
    for (quint32 id : {1u, 2u, 3u, 4u})
        EXPECT_FALSE(server.panelGamuts().findByPanel(id)->gamut) << id;
    EXPECT_TRUE(server.dirtyTemplates().empty());
    EXPECT_FALSE(server.refreshTimer().isActive());

    added({addPanel(6, TypeB, valid)});
    ASSERT_TRUE(server.panelGamuts().findByPanel(6)->gamut);
    EXPECT_EQ(server.panelGamuts().findByNode(0x10006)->panelId, 6u);
    EXPECT_EQ(server.dirtyTemplates(), std::set<FixTemplateKey>{TypeB});
    EXPECT_TRUE(server.refreshTimer().isActive());
    // The refresh runs once, 1000 ms after the first change, so changes that follow within this
    // time share it.
    EXPECT_EQ(server.refreshTimer().interval(), 1000);
    EXPECT_TRUE(server.refreshTimer().isSingleShot());
    // A second panel at a known node address or id is refused.
    PanelGamutTable table;
    EXPECT_TRUE(table.insert({7, 1, TypeA, std::nullopt}));
    // This repeats the first field of the stored entry and the next line the second, so each of
    // the two lookups is checked for uniqueness separately.
    EXPECT_FALSE(table.insert({7, 2, TypeA, std::nullopt}));
    EXPECT_FALSE(table.insert({8, 1, TypeA, std::nullopt}));
    EXPECT_TRUE(recorder.take().empty());
}

TEST_F(SpectrelServerTest, ZebraWrites)
{
    struct Case
    {
        bool outOfGamut;
        bool overbright;
        std::vector<std::tuple<quint64, quint16, int>> expected;
    };
    // A new panel is sent a 1 for each flag that is set. A cleared flag sends nothing for it, not
    // even a 0.
    const std::vector<Case> cases = {
        {false, false, {}},
        {true, false, {{0x10001, 1205, 1}}},
        {false, true, {{0x10001, 1206, 1}}},
        {true, true, {{0x10001, 1205, 1}, {0x10001, 1206, 1}}},
    };
    for (const Case &c : cases) {
        setFlags(c.outOfGamut, c.overbright);
        // Besides stopping the timer this empties the panel table, so panel 1 counts as new again
        // in the next round.
        server.stopRefreshTimer();
        Archive::ArrayChange<Panel> change;
        // In the first round the archive has no panel 1, so the result is null and the panel is
        // created below. Later rounds reuse the stored one.
        change.added = {Archive::getObject(PANEL_ARRAY_ID, 1).shareAs<Panel>()};
        if (!change.added.front())
            change.added = {addPanel(1, TypeA, QByteArray())};
        server.onPanelsChanged(change);
        EXPECT_EQ(recorder.take(), c.expected) << c.outOfGamut << c.overbright;
    }
    // Deliberately not announced to the server. It still receives writes below, which shows that
    // setZebraEnabled goes through the panels in the archive rather than through the server's own
    // table.
    addPanel(2, TypeB, QByteArray());

    // setZebraEnabled: off writes zeros everywhere once; on writes the flags.
    setFlags(false, true);
    server.setZebraEnabled(false);
    using Writes = std::vector<std::tuple<quint64, quint16, int>>;
    EXPECT_EQ(recorder.take(),
              (Writes{{0x10001, 1205, 0}, {0x10001, 1206, 0}, {0x10002, 1205, 0}, {0x10002, 1206, 0}}));
    // Already off, so a repeated call must not send the zeros again.
    server.setZebraEnabled(false);
    EXPECT_TRUE(recorder.take().empty());
    // New panels while disabled get nothing.
    added({addPanel(3, TypeA, QByteArray())});
    EXPECT_TRUE(recorder.take().empty());
    server.setZebraEnabled(true);
    // Three panels with two parameters each. Unlike the writes for new panels, switching on also
    // sends the cleared flag.
    EXPECT_EQ(recorder.take().size(), 6u);
    // Highlights are on already, so loading the project changes nothing and causes no second set
    // of writes.
    server.markProjectLoaded();
    EXPECT_TRUE(server.zebraEnabled());
    EXPECT_TRUE(recorder.take().empty());

    // A state change that flips only the overbright flag writes only 1206.
    SpectrelState before;
    before.highlightOverbright = true;
    SpectrelState after;
    // The values come from the two states passed in, not from the archive, where the overbright
    // flag is still set: the panels get 0.
    server.onStateChanged(&before, &after);
    EXPECT_EQ(recorder.take(), (Writes{{0x10001, 1206, 0}, {0x10002, 1206, 0}, {0x10003, 1206, 0}}));
    server.onStateChanged(&after, &after);
    // A missing second state means the object was removed, and there are no flags left to send.
    server.onStateChanged(&after, nullptr);
    EXPECT_TRUE(recorder.take().empty());
    after.highlightOutOfGamut = true;
    server.onStateChanged(nullptr, &after); // just added: both
    EXPECT_EQ(recorder.take().size(), 6u);
}

// Panels 1 to 19 are announced one at a time and report the same colours, so the type's set must
// end up with a single gamut. Equal entries are merged on refresh.
TEST_F(SpectrelServerTest, BurstGivesOneRefreshOfEqualGamutsAndTheCommonGamut)
{
    added({addPanel(1, TypeA, achievableColour(NearBt2020))});
    // QTimer takes a new id when it is started again, so an unchanged id shows that it kept
    // running. Were each change to restart it, a steady stream of panels could put off the refresh
    // without end.
    const int timer = server.refreshTimer().timerId();
    Corners almost = NearBt2020;
    almost.red.rx() += 1e-13; // equal within 1e-12 after the round trip: the same u16 anyway
    for (quint32 id = 2; id < 20; ++id)
        added({addPanel(id, TypeA, achievableColour(id == 2 ? almost : NearBt2020))});
    // A running timer is not restarted.
    EXPECT_EQ(server.refreshTimer().timerId(), timer);
    // Called directly in place of the timer's timeout, which spares the test a second of waiting.
    server.refreshDirtyGamuts();
    EXPECT_TRUE(server.dirtyTemplates().empty());
    ASSERT_EQ(gamutsOf(0).size(), 1u);
    const std::optional<Chromaticities> gamut = common();
    ASSERT_TRUE(gamut);
    const Chromaticities reported = *SpectrelServer::fromAchievableColour(achievableColour(NearBt2020));
    EXPECT_NEAR(gamut->red().x(), reported.red().x(), 1e-9);
    EXPECT_NEAR(gamut->red().y(), reported.red().y(), 1e-9);
    EXPECT_NEAR(gamut->green().x(), reported.green().x(), 1e-9);
    EXPECT_NEAR(gamut->green().y(), reported.green().y(), 1e-9);
    EXPECT_NEAR(gamut->blue().x(), reported.blue().x(), 1e-9);
    EXPECT_NEAR(gamut->blue().y(), reported.blue().y(), 1e-9);
    // The white point is a fixed one and not taken from the panels: their 0.3127 is stored as
    // 20493 / 65535, about 0.312703, which would fail this exact comparison.
    EXPECT_DOUBLE_EQ(gamut->white().x(), 0.3127);
    EXPECT_DOUBLE_EQ(gamut->white().y(), 0.3290);
    EXPECT_DOUBLE_EQ(gamut->luminance(), 1000.0);

    // A smaller gamut on the other type limits the common one; disjoint ones clear it.
    added({addPanel(30, TypeB, achievableColour(Rec709))});
    server.refreshDirtyGamuts();
    ASSERT_TRUE(common());
    EXPECT_NEAR(common()->red().x(), 0.64, 1e-4);
    EXPECT_NEAR(common()->green().y(), 0.60, 1e-4);
    EXPECT_NEAR(common()->blue().x(), 0.15, 1e-4);
    // TypeB now has two different gamuts. They share no area, so the common gamut is cleared
    // instead of keeping its last value.
    added({addPanel(31, TypeB, achievableColour(Elsewhere))});
    server.refreshDirtyGamuts();
    EXPECT_EQ(gamutsOf(1).size(), 2u);
    EXPECT_FALSE(common());

    // Removing the panels of type B: its set empties and the common gamut comes back.
    Archive::ArrayChange<Panel> removal;
    // The panels stay in the archive; the server acts on the change record and its own table. Both
    // belong to TypeB, whose set must be written even though it is now empty, or the old limits
    // would remain in force.
    removal.removed = {Archive::getObject(PANEL_ARRAY_ID, 30).shareAs<Panel>(),
                       Archive::getObject(PANEL_ARRAY_ID, 31).shareAs<Panel>()};
    server.onPanelsChanged(removal);
    server.refreshDirtyGamuts();
    EXPECT_TRUE(gamutsOf(1).empty());
    EXPECT_TRUE(common());
    // Nothing dirty: nothing happens.
    server.refreshDirtyGamuts();
}

// A changed record carries the object before and after. Stored panels are const, so each step
// copies the last one, alters the copy and passes both.
TEST_F(SpectrelServerTest, PanelMovedToAnotherTemplateAndNewValues)
{
    const auto before = addPanel(1, TypeA, achievableColour(Rec709));
    added({before});
    server.refreshDirtyGamuts();
    EXPECT_EQ(gamutsOf(0).size(), 1u);

    auto moved = std::make_shared<Panel>(*before);
    moved->key = TypeB;
    Archive::ArrayChange<Panel> change;
    change.changed.push_back({1, before, moved});
    server.onPanelsChanged(change);
    // Both types need a refresh: the old one has to lose the panel's gamut and the new one has to
    // gain it.
    EXPECT_EQ(server.dirtyTemplates(), (std::set<FixTemplateKey>{TypeA, TypeB}));
    server.refreshDirtyGamuts();
    EXPECT_TRUE(gamutsOf(0).empty());
    EXPECT_EQ(gamutsOf(1).size(), 1u);

    // A new value that is not valid drops the gamut.
    auto invalid = std::make_shared<Panel>(*moved);
    invalid->setReportedValue(Achievable, achievableColour(Rec709, 0));
    Archive::ArrayChange<Panel> second;
    second.changed.push_back({1, moved, invalid});
    server.onPanelsChanged(second);
    // The panel stays in the table with an empty gamut, as its node and type are still known. Its
    // type is then refreshed to an empty set.
    EXPECT_FALSE(server.panelGamuts().findByPanel(1)->gamut);
    server.refreshDirtyGamuts();
    EXPECT_TRUE(gamutsOf(1).empty());
    // A type that the project neither uses nor finds is skipped; its gamut still limits nothing.
    added({addPanel(2, FixTemplateKey(3, 1, 300), achievableColour(Elsewhere)),
           addPanel(3, TypeA, achievableColour(Rec709))});
    server.refreshDirtyGamuts();
    EXPECT_EQ(gamutsOf(0).size(), 1u);
    // Had the Elsewhere gamut of the unknown type been counted, it would have no area in common
    // with Rec709 and this would be empty.
    EXPECT_TRUE(common());
    // Still the two states of the fixture: the refresh does not create one for the unknown type.
    EXPECT_EQ(Archive::objectCount(FIXTURE_TEMPLATE_STATE_ARRAY_ID), 2u);
    // An unknown panel is skipped.
    Archive::ArrayChange<Panel> unknown;
    unknown.changed.push_back({9, moved, invalid});
    server.onPanelsChanged(unknown);
}

// Closing a project goes through stopRefreshTimer, which must also forget the panels and dirty
// types. A leftover entry would make the table refuse the next project's panel with the same id
// and node, and the old type would stay attached to it.
TEST_F(SpectrelServerTest, CloseAndReopenWithTheSamePanels)
{
    added({addPanel(1, TypeA, achievableColour(Rec709))});
    EXPECT_TRUE(server.refreshTimer().isActive());
    server.stopRefreshTimer();
    EXPECT_FALSE(server.refreshTimer().isActive());
    EXPECT_EQ(server.panelGamuts().size(), 0u);
    EXPECT_TRUE(server.dirtyTemplates().empty());

    // The next project: the same panel id and node, another type and gamut.
    {
        Archive::EditTransaction transaction;
        // Frees index 1 in the archive, so the second project's panel can take the same id.
        Archive::removeObject(PANEL_ARRAY_ID, Archive::getObject(PANEL_ARRAY_ID, 1));
        transaction.commit();
    }
    added({addPanel(1, TypeB, achievableColour(NearBt2020))});
    ASSERT_TRUE(server.panelGamuts().findByPanel(1));
    EXPECT_EQ(server.panelGamuts().findByPanel(1)->templateKey, TypeB);
    server.refreshDirtyGamuts();
    // The first project's refresh was still pending when it closed, so nothing was ever written
    // for TypeA, and it must not be made up for now.
    EXPECT_TRUE(gamutsOf(0).empty());
    EXPECT_EQ(gamutsOf(1).size(), 1u);
}

// Without an application object the writes reach the installed application hooks, after the
// current event.
TEST_F(SpectrelServerTest, WithoutAnApplicationObjectWritesGoToTheHooks)
{
    struct Hooks : UnitApplicationHooks
    {
        void setPanelParameters(const ParameterWriteList &writes, bool checkValid) override
        {
            calls.emplace_back(writes, checkValid);
        }
        void connectToPanel(NodeAddress, bool) override { }
        QString projectPath() const override { return QString(); }
        std::vector<std::pair<ParameterWriteList, bool>> calls;
    } hooks;
    UnitApplicationHooks::setInstance(&hooks);
    // Has no application object set, unlike the fixture's server, and so falls back to the
    // installed hooks.
    SpectrelServer plain;
    setFlags(true, false);
    Archive::ArrayChange<Panel> change;
    change.added = {addPanel(1, TypeA, QByteArray())};
    plain.onPanelsChanged(change);
    // The call has returned but the write is still queued; the hook runs when events are
    // processed.
    EXPECT_TRUE(hooks.calls.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(hooks.calls.size(), 1u);
    EXPECT_FALSE(hooks.calls[0].second);
    EXPECT_EQ(hooks.calls[0].first.at(NodeAddress(0x10001)).front().first, PID(1205, 0));
    // The hooks object is local to this test, so the global pointer must be cleared before it goes
    // out of scope. It also sets up the last check, where a write finds no receiver and the number
    // of recorded calls stays at 1.
    UnitApplicationHooks::setInstance(nullptr);
    plain.setZebraEnabled(false); // no receiver at all: dropped
    QCoreApplication::processEvents();
    EXPECT_EQ(hooks.calls.size(), 1u);
}

} // namespace

#include "SpectrelServerTest.moc"
