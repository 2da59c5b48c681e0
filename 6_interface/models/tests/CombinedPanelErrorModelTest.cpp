// The combined per-panel views: fixture errors relabelled with their panel, only for configured
// fixtures; every panel's worst severity and its changes; one panel's rows, worst first, the two
// kinds never interleaved.

#include "models/CombinedPanelErrorModel.h"

#include "models/AbstractErrorModel.h"
#include "models/DerivedChanges.h"
#include "models/FixtureErrorModel.h"
#include "models/PanelErrorModel.h"

#include "appengine/notifications/NotificationController.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/FixtureErrors.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ErrorModels::CombinedPanelErrorFilterModel;
using ErrorModels::CombinedPanelErrorModel;
using ErrorModels::FixtureErrorModel;
using ErrorModels::PanelErrorModel;
using Key = FixtureErrors::Key;

// Runs the combined model on a small database of its own. The helpers commit a change to the
// archive and then call the source model's handler directly, so each test decides when a change
// arrives. Severity signals are recorded as text and compared as strings.
class CombinedPanelErrorModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("combined-panel-errors");
        settings.streamVersion = ProjectStreamVersion;
        // Only the two arrays these tests touch are created: panels, and the one that holds the
        // fixture configuration and the fixture errors. The EndOfTable entry closes the list.
        databaseId = Archive::createDatabase(settings,
                                             {{PANEL_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("panels"), 2048},
                                              {MISC_STATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("misc_state"), 32},
                                              {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        Archive::setCurrentDatabaseId(databaseId);
        {
            Archive::EditTransaction transaction;
            // The objects have to sit at their well-known ids, since the helpers and tests later
            // look them up through configuredFixturesRef and fixtureErrorsRef.
            Archive::ObjectId id = configuredFixturesRef.objectId;
            auto configured = std::make_unique<ConfiguredFixtures>();
            ConfiguredFixtures::Entry entry;
            entry.fixtureClass = 0;
            entry.panelId = 12;
            // Fixture 40 goes into the first map with panel 12, fixture 41 into the secondary map
            // with panel 13. The one entry is reused, with its panel changed in between.
            configured->setFixture(40, entry);
            entry.panelId = 13;
            configured->setSecondaryFixture(41, entry);
            Archive::addObject(MISC_STATE_ARRAY_ID, id, Archive::ObjectPtr(std::move(configured)));
            id = fixtureErrorsRef.objectId;
            Archive::addObject(MISC_STATE_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<FixtureErrors>()));
            transaction.commit();
        }
        combined = std::make_unique<CombinedPanelErrorModel>(&panelErrors, &fixtureErrors);
        // In fatal mode the tester aborts the run as soon as the model breaks the rules of the Qt
        // item model interface, so each change a test makes is also checked for consistent row
        // signals.
        tester = std::make_unique<QAbstractItemModelTester>(combined.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        // One signal becomes one string, such as "12=3", or "12=3,13=2" when it carries two
        // panels. The number is the severity's integer value.
        QObject::connect(combined.get(), &CombinedPanelErrorModel::errorSeverityChanged,
                         [this](const CombinedPanelErrorModel::Severities &changes) {
                             std::string text;
                             for (const auto &[id, severity] : changes)
                                 text += (text.empty() ? "" : ",") + std::to_string(id) + '=' +
                                     std::to_string(int(severity));
                             emitted.push_back(text);
                         });
    }
    void TearDown() override
    {
        // The tester watches the combined model and so goes first; both are gone before the
        // database is destroyed.
        tester.reset();
        combined.reset();
        NotificationController::clearAll();
        Archive::destroyDatabase(databaseId);
    }

    // Gives a panel exactly the errors listed, replacing those it had. The panel id is also its
    // object id in the array, so a lookup by id decides whether this is a change or an addition.
    void setPanel(quint32 id, std::initializer_list<PID> errors)
    {
        auto panel = std::make_shared<Panel>(NodeAddress(quint64(id) << 16), FixTemplateKey());
        panel->setId(id);
        for (const PID &pid : errors)
            panel->addErrorStatus(0, pid, {});
        Archive::ArrayChange<Panel> change;
        {
            Archive::EditTransaction transaction;
            Archive::ObjectId objectId = id;
            const auto old = Archive::getObject(PANEL_ARRAY_ID, id).shareAs<Panel>();
            if (old) {
                *Archive::editObject(PANEL_ARRAY_ID, id).as<Panel>() = *panel;
                // A change carries the earlier object along with the new one. The old one was
                // fetched before the edit and is shared, so it can still be compared after the
                // commit.
                change.changed.push_back({id, old, panel});
            } else {
                Archive::addObject(PANEL_ARRAY_ID, objectId, Archive::ObjectPtr(std::make_unique<Panel>(*panel)));
                change.added.push_back(panel);
            }
            transaction.commit();
        }
        // Sent after the transaction has been committed and closed, so a handler that looks into
        // the archive finds the new state.
        panelErrors.onPanelArrayChange(change);
    }

    // The panel must exist. It is fetched before the removal, and the change keeps it alive for
    // the handler.
    void removePanel(quint32 id)
    {
        Archive::ArrayChange<Panel> change;
        {
            Archive::EditTransaction transaction;
            const Archive::ConstObjectPtr old = Archive::getObject(PANEL_ARRAY_ID, id);
            change.removed.push_back(old.shareAs<Panel>());
            Archive::removeObject(PANEL_ARRAY_ID, old);
            transaction.commit();
        }
        panelErrors.onPanelArrayChange(change);
    }

    // Replaces the whole set of entries: an error left out of the argument is gone afterwards. The
    // object is fetched again after the commit, so the signal carries the new entries.
    void setFixtureErrors(const FixtureErrorModel::Entries &entries)
    {
        Archive::ConstObjectPtr object;
        {
            Archive::EditTransaction transaction;
            Archive::editObject(fixtureErrorsRef).as<FixtureErrors>()->entries = entries;
            transaction.commit();
        }
        object = Archive::getObject(fixtureErrorsRef);
        fixtureErrors.onFixtureErrorsChanged(
            Archive::ObjectChangeSignal(databaseId, MISC_STATE_ARRAY_ID, fixtureErrorsRef.objectId, object, {}));
    }

    // Writes each row as its panel id and its code, as in "12:p2305 12:f2". The code's meta type
    // tells the kinds apart: p stands before a panel code, f before a fixture error type.
    static std::string rowsOf(const QAbstractItemModel &model)
    {
        std::string text;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            const QVariant code = index.data(AbstractErrorModel::ErrorCodeRole);
            const std::string what = code.userType() == qMetaTypeId<PID>()
                ? "p" + std::to_string(code.value<PID>().id)
                : "f" + std::to_string(int(code.value<FixtureErrorType>()));
            text += (text.empty() ? "" : " ") + std::to_string(index.data(AbstractErrorModel::ObjectIdRole).toUInt()) +
                ':' + what;
        }
        return text;
    }

    // Returns what was signalled since the last call and empties the record. Separate signals are
    // joined with " | ", panels within one signal with a comma, so the text also shows how many
    // signals there were.
    std::string takeEmitted()
    {
        std::string text;
        for (const std::string &e : emitted)
            text += (text.empty() ? "" : " | ") + e;
        emitted.clear();
        return text;
    }

    Archive::DatabaseId databaseId = 0;
    // The two source models are declared before the combined model, which holds pointers to them.
    // Members are destroyed in reverse order, so the sources outlive it.
    PanelErrorModel panelErrors;
    FixtureErrorModel fixtureErrors;
    std::unique_ptr<CombinedPanelErrorModel> combined;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::vector<std::string> emitted;
};

TEST_F(CombinedPanelErrorModelTest, FixtureErrorsJoinTheirPanelsRows)
{
    combined->reload();
    setPanel(12, {PID(2305, 0)});
    // Code 2305 is a Warning, whose integer value is 2.
    EXPECT_EQ(takeEmitted(), "12=2");
    EXPECT_EQ(combined->errorSeverity(12), SeverityLevel::Warning);

    // Fixture 40 is configured to panel 12, fixture 41 (second map) to 13, fixture 50 to none.
    setFixtureErrors({{Key{40, FixtureErrorType::RedundancyCabling}, QVariant()},
                      {Key{50, FixtureErrorType::RedundancyCabling}, QVariant()}});
    // Panel rows come before fixture rows here, in source order and not by severity. Fixture 50
    // has no panel, so its error gives no row.
    EXPECT_EQ(rowsOf(*combined), "12:p2305 12:f2");
    // The fixture's Error, 3, now outranks the Warning of the panel's own code, and the rise from
    // 2 to 3 is signalled once.
    EXPECT_EQ(takeEmitted(), "12=3");
    EXPECT_EQ(combined->errorSeverity(12), SeverityLevel::Error);
    EXPECT_EQ(combined->configuredFixtureErrors().fixtureOfPanel(12), 40u);

    CombinedPanelErrorFilterModel filter(combined.get());
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Without a panel id the filter shows nothing; it does not fall back to all panels.
    EXPECT_EQ(filter.rowCount(), 0);
    filter.setPanelId(12);
    // The filter turns the order round: the fixture error has severity 3, the panel code 2.
    EXPECT_EQ(rowsOf(filter), "12:f2 12:p2305");

    // A panel code of the same severity: the fixture error still comes first, the kinds apart.
    setPanel(12, {PID(2305, 0), PID(2338, 0), PID(2306, 0)});
    EXPECT_EQ(rowsOf(filter), "12:f2 12:p2306 12:p2338 12:p2305");
    // The panel was already at Error because of its fixture, so further panel codes up to that
    // level leave its severity unchanged and nothing is signalled.
    EXPECT_EQ(takeEmitted(), "");

    // Unconfigured fixtures drop out once the configuration says so.
    {
        Archive::EditTransaction transaction;
        Archive::editObject(configuredFixturesRef).as<ConfiguredFixtures>()->removeFixture(40);
        transaction.commit();
    }
    // Editing the archive does not reach the model in this setup. The change set names the
    // fixture, and the model needs this call to drop the row.
    ConfiguredFixtureChanges changes;
    changes.fixturesRemoved.insert(40);
    combined->configuredFixtureChangesChanged(changes);
    // The error entry of fixture 40 is still stored. Its row is gone only because the fixture no
    // longer has a panel.
    EXPECT_EQ(rowsOf(*combined), "12:p2305 12:p2306 12:p2338");
    filter.setPanelId(-1);
    EXPECT_EQ(filter.rowCount(), 0);
}

TEST_F(CombinedPanelErrorModelTest, SeverityEntriesComeAndGo)
{
    combined->reload();
    // A panel whose only code has no severity still gets an entry, signalled once.
    setPanel(3, {PID(4000, 0)});
    EXPECT_EQ(takeEmitted(), "3=0");
    setPanel(3, {PID(4000, 0), PID(2338, 0)});
    EXPECT_EQ(takeEmitted(), "3=3");
    setPanel(3, {PID(4000, 0)});
    // The severity is worked out again from the codes that remain, so it falls back from 3 to 0
    // when the Error code goes.
    EXPECT_EQ(takeEmitted(), "3=0");
    // A deleted panel loses its rows and its entry without a signal.
    removePanel(3);
    EXPECT_EQ(rowsOf(*combined), "");
    EXPECT_EQ(takeEmitted(), "");
    // A panel without an entry answers None, as does one whose entry is None. The severity alone
    // does not tell whether a panel is known.
    EXPECT_EQ(combined->errorSeverity(3), SeverityLevel::None);
    EXPECT_EQ(combined->panelSeverityOfId(3), SeverityLevel::None);

    // A panel with an Error code keeps Error whatever its fixture has.
    setPanel(13, {PID(2338, 0)});
    // Discards the signal of the new panel; the next check looks at the severity itself.
    takeEmitted();
    setFixtureErrors({{Key{41, FixtureErrorType::Unspecified}, QVariant()}});
    // Fixture 41 reaches panel 13 through the secondary map. The result is the worst of both
    // kinds, so the panel's own Error stays.
    EXPECT_EQ(combined->errorSeverity(13), SeverityLevel::Error);

    // A reset of the sources walks every panel.
    setPanel(14, {});
    panelErrors.reload();
    EXPECT_EQ(combined->errorSeverity(14), SeverityLevel::None);
    combined->clear();
    // After the clear no fixture row is left, although the archive still holds the error of
    // fixture 41. The panel row remains, as it comes from the panel model, which was not cleared.
    EXPECT_EQ(rowsOf(*combined), "13:p2338");
}

} // namespace
