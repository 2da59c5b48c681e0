// The panel error table: rows, texts and values of the reported errors, the log lines and
// device-error events of errors that appear and clear, the on-screen notices, the panel sets of
// errorsChanged and the one-panel filter.

#include "models/PanelErrorModel.h"

#include "appengine/notifications/NotificationController.h"
#include "notifications_system/AbstractDeviceErrorEventPayload.h"
#include "notifications_system/NotificationEvent.h"
#include "testing/LogCapture.h"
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

using ErrorModels::PanelErrorFilterModel;
using ErrorModels::PanelErrorModel;

// The device-error events posted to the application object, as "+serial/id.instance" (raised)
// and "-serial/id.instance" (cleared).
class EventRecorder : public QObject
{
public:
    // A filter on the application object sees the events of every object in its thread, which is
    // why eventFilter() has to sort by type.
    EventRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Returns what arrived since the last call and starts afresh, so each check sees only the
    // events of its own step.
    std::string take()
    {
        // Posted events wait in the queue until the event loop runs; without this call the text
        // would lack those just raised.
        QCoreApplication::processEvents();
        std::string all;
        all.swap(m_events);
        return all;
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Returning false lets all other events go on to their receivers.
        if (event->type() != NotificationEvent::eventType())
            return false;
        // The cast holds only because the type was checked just above.
        const auto &payload = static_cast<NotificationEvent *>(event)->payload;
        // Raised and cleared payloads share a base class, so one function writes both. An entry
        // also ends in "@" and the MAC address, as in "+SN7/2305.0@00:1a:2b:00:00:07".
        const auto add = [&](char sign, const AbstractDeviceErrorEventPayload &p) {
            if (!m_events.empty())
                m_events += ' ';
            m_events += sign + p.panel.serialNumber.toStdString() + '/' + std::to_string(p.error.id) + '.' +
                std::to_string(p.error.instance) + '@' + p.panel.macAddress.toStdString();
        };
        if (const auto *raised = std::get_if<DeviceErrorEventPayload>(&payload))
            add('+', *raised);
        else if (const auto *cleared = std::get_if<DeviceErrorEventClearedPayload>(&payload))
            add('-', *cleared);
        // Notification events stop here and never reach the application object, including those
        // whose payload is neither of the two kinds.
        return true;
    }

private:
    std::string m_events;
};

// Writes the set positions in ascending order, which are panel ids here: bits 6 and 7 give "6,7",
// and no bits give an empty text.
std::string idsOf(const Bitvector &bits)
{
    std::string text;
    for (size_t i = bits.find_first(); i != Bitvector::npos; i = bits.find_next(i))
        text += (text.empty() ? "" : ",") + std::to_string(i);
    return text;
}

// Keeps the panels in a real archive database and feeds the model through apply(). What the model
// does is then read in four ways: rows() for the table, takeChanges() for errorsChanged,
// events.take() for the posted events and log for the messages. The take calls empty their record,
// whereas rows() gives the whole table each time.
class PanelErrorModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("panel-error-model");
        settings.streamVersion = ProjectStreamVersion;
        databaseId = Archive::createDatabase(settings,
                                             {{PANEL_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("panels"), 2048},
                                              {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        // The archive calls in apply() name only the array, so they depend on this database being
        // the current one.
        Archive::setCurrentDatabaseId(databaseId);
        // The controller's notices are reached through static calls and could be left over from
        // another test, which would upset the count of notices.
        NotificationController::clearAll();
        model = std::make_unique<PanelErrorModel>();
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Each emission becomes one text in the order of the signal's arguments, so "w- w+7 e- e+"
        // means that only the warning bit of panel 7 was set.
        QObject::connect(model.get(), &PanelErrorModel::errorsChanged,
                         [this](const Bitvector &clearedWarning, const Bitvector &setWarning,
                                const Bitvector &clearedError, const Bitvector &setError) {
                             changes.push_back("w-" + idsOf(clearedWarning) + " w+" + idsOf(setWarning) + " e-" +
                                               idsOf(clearedError) + " e+" + idsOf(setError));
                         });
        // Drops whatever was posted during the set-up, so that the first take() in a test holds
        // only that test's events.
        events.take();
    }
    void TearDown() override
    {
        // The model goes while its database still exists, and the tester before the model.
        tester.reset();
        model.reset();
        NotificationController::clearAll();
        Archive::destroyDatabase(databaseId);
    }

    // A panel with a serial number "SN<id>" and a MAC address ending in the id.
    static std::shared_ptr<Panel> panel(quint32 id, std::initializer_list<std::pair<PID, QByteArray>> errors,
                                        std::initializer_list<std::pair<PID, QByteArray>> second = {})
    {
        // The shift puts the MAC address in the upper 48 bits of the node address, so id 5 gives
        // 00:1a:2b:00:00:05.
        auto made = std::make_shared<Panel>(NodeAddress((quint64(0x001a2b000000) + id) << 16), FixTemplateKey());
        made->setId(id);
        made->pendingValues[Panel::SerialNumberPid] = QByteArray("SN") + QByteArray::number(id);
        // The first list goes to error collection 0 and the second to collection 1, which lets a
        // test report the same PID in both.
        for (const auto &[pid, raw] : errors)
            made->addErrorStatus(0, pid, raw);
        for (const auto &[pid, raw] : second)
            made->addErrorStatus(1, pid, raw);
        return made;
    }

    // Commits the panels as given (added or replaced) and the removals, then hands the model
    // the change as the database reports it.
    void apply(std::vector<std::shared_ptr<Panel>> panels, std::vector<quint32> removed = {})
    {
        Archive::ArrayChange<Panel> change;
        {
            // The block ends the transaction before the model hears of the change, so a model that
            // looks into the database finds the new state.
            Archive::EditTransaction transaction;
            for (quint32 id : removed) {
                // The old panel is fetched before its removal, because the change has to carry it
                // to the model.
                const Archive::ConstObjectPtr old = Archive::getObject(PANEL_ARRAY_ID, id);
                change.removed.push_back(old.shareAs<Panel>());
                Archive::removeObject(PANEL_ARRAY_ID, old);
            }
            for (const auto &next : panels) {
                Archive::ObjectId id = next->id();
                // Whether the database already holds the id decides between a replacement, which
                // reports the old and new panel, and an addition.
                const auto old = Archive::getObject(PANEL_ARRAY_ID, id).shareAs<Panel>();
                if (old) {
                    *Archive::editObject(PANEL_ARRAY_ID, id).as<Panel>() = *next;
                    change.changed.push_back({id, old, next});
                } else {
                    Archive::addObject(PANEL_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<Panel>(*next)));
                    change.added.push_back(next);
                }
            }
            transaction.commit();
        }
        model->onPanelArrayChange(change);
    }

    // "panel:id.instance=value" per row.
    std::string rows() const
    {
        // Column 0 supplies the ids through its roles and column 1 the value as displayed. An
        // error without a value ends in "=", as in "1:2305.0=".
        std::string text;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const PID pid = index.data(AbstractErrorModel::ErrorCodeRole).value<PID>();
            text += (text.empty() ? "" : " ") + std::to_string(index.data(AbstractErrorModel::ObjectIdRole).toUInt()) +
                ':' + std::to_string(pid.id) + '.' + std::to_string(pid.instance) + '=' +
                model->index(row, 1).data().toString().toStdString();
        }
        return text;
    }

    // No signal gives an empty text, while a signal with four empty sets would give "w- w+ e- e+".
    // Several signals are joined by " | ", so a needless second one is noticed.
    std::string takeChanges()
    {
        std::string text;
        for (const std::string &c : changes)
            text += (text.empty() ? "" : " | ") + c;
        changes.clear();
        return text;
    }

    Archive::DatabaseId databaseId = 0;
    // The recorder and the log are declared before the model, so they are listening before SetUp()
    // creates it.
    EventRecorder events;
    testing_support::LogCapture log;
    std::unique_ptr<PanelErrorModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::vector<std::string> changes;
};

TEST_F(PanelErrorModelTest, TextsValuesAndSeverities)
{
    // The value is four bytes with the highest first: 0x000004B0 is 4 * 256 + 176 = 1200.
    apply({panel(1, {{PID(2305, 0), {}}, {PID(2336, 2), QByteArray::fromHex("000004B0")}, {PID(4000, 0), {}}})});
    EXPECT_EQ(rows(), "1:2305.0= 1:2336.2=1200 1:4000.0=");
    // Texts count from one while instances count from zero: instance 0 is sensor 1, and instance 2
    // below is fan 3.
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Sensor 1 has reached alert temperature threshold"));
    EXPECT_EQ(model->index(0, 0).data(Qt::ToolTipRole), model->index(0, 0).data());
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("Fan 3 is running slow"));
    // A code without a known text still gets a row and a raised event, but its severity is None
    // and its colour transparent.
    EXPECT_EQ(model->index(2, 0).data().toString(), QStringLiteral("Unknown error"));
    EXPECT_EQ(model->index(0, 0).data(AbstractErrorModel::SeverityRole).value<SeverityLevel>(), SeverityLevel::Warning);
    EXPECT_EQ(model->index(2, 0).data(AbstractErrorModel::SeverityRole).value<SeverityLevel>(), SeverityLevel::None);
    EXPECT_EQ(model->index(2, 0).data(Qt::DecorationRole).value<QColor>(), QColor(Qt::transparent));
    EXPECT_EQ(model->index(1, 0).data(AbstractErrorModel::ErrorValueRole).toUInt(), 1200u);
    // Not every text carries the instance; here the 3 leaves no trace.
    EXPECT_EQ(PanelErrorModel::errorText(PID(2064, 3)), QStringLiteral("Invalid firmware signature"));

    EXPECT_EQ(events.take(),
              "+SN1/2305.0@00:1a:2b:00:00:01 +SN1/2336.2@00:1a:2b:00:00:01 +SN1/4000.0@00:1a:2b:00:00:01");
    EXPECT_TRUE(log.contains("SN1 (00:1a:2b:00:00:01) reported an error: Fan 3 is running slow"));
    // The bits stand for panels, not errors, so three errors on panel 1 set a single warning bit.
    EXPECT_EQ(takeChanges(), "w- w+1 e- e+");

    // 2370 counts only with instance 0.
    apply({panel(2, {{PID(2370, 1), {}}})});
    EXPECT_FALSE(model->containsError(2370));
    apply({panel(3, {{PID(2370, 0), {}}})});
    EXPECT_TRUE(model->containsError(2370));
}

TEST_F(PanelErrorModelTest, ArrayChanges)
{
    // The steps build on each other, so their order matters and a step cannot be moved or dropped
    // alone. The rows are the whole table after the step, while the changes and events belong to
    // that step only.
    struct Step
    {
        const char *name;
        std::function<void()> change;
        const char *rows;
        const char *changes;
        const char *events;
        // The total on screen after the step, not the difference it makes.
        int notices;
    };
    // In the steps below 2305 and 2336 count as warnings and 2338 as an error. 2369 is mere
    // information: it gets a row and events, but neither a bit nor a notice.
    const PID temperature(2305, 0), psu(2338, 0), calvio(2369, 0), fan(2336, 0);
    const Step steps[] = {
        {"a panel with no errors", [&] { apply({panel(4, {})}); }, "", "", "", 0},
        {"2369 alone: a row, no notice, no bit",
         [&] {
             apply({panel(5, {{calvio, {}}})});
         },
         "5:2369.0=", "", "+SN5/2369.0@00:1a:2b:00:00:05", 0},
        {"a warning",
         [&] {
             apply({panel(7, {{temperature, {}}})});
         },
         "5:2369.0= 7:2305.0=", "w- w+7 e- e+", "+SN7/2305.0@00:1a:2b:00:00:07", 1},
        {"an error next to the warning",
         [&] {
             // The warning bit of panel 7 is already set, so only the error bit is reported. The
             // notice count stays at 1 because a panel has one notice however many errors it
             // reports.
             apply({panel(7, {{temperature, {}}, {psu, {}}})});
         },
         "5:2369.0= 7:2305.0= 7:2338.0=", "w- w+ e- e+7", "+SN7/2338.0@00:1a:2b:00:00:07", 1},
        {"a lower panel added after a higher one keeps the blocks",
         [&] {
             // Blocks are ordered by panel id, so panel 6 lands between 5 and 7. Within its new
             // block 2336 comes before 2338, although the panel was given them the other way
             // round.
             apply({panel(6, {{psu, {}}, {fan, QByteArray::fromHex("00000010")}})});
         },
         "5:2369.0= 6:2336.0=16 6:2338.0= 7:2305.0= 7:2338.0=", "w- w+6 e- e+6",
         "+SN6/2336.0@00:1a:2b:00:00:06 +SN6/2338.0@00:1a:2b:00:00:06", 2},
        {"a new error of a panel goes after its rows",
         [&] {
             // 2337.1 is not sorted in between 2336 and 2338. Both bits of panel 6 are already
             // set, so no signal follows, only the event.
             apply({panel(6, {{psu, {}}, {fan, QByteArray::fromHex("00000010")}, {PID(2337, 1), {}}})});
         },
         "5:2369.0= 6:2336.0=16 6:2338.0= 6:2337.1= 7:2305.0= 7:2338.0=", "", "+SN6/2337.1@00:1a:2b:00:00:06", 2},
        {"a single error clears",
         [&] {
             // Just the warning bit goes; the remaining 2338 keeps the error bit and the notice.
             apply({panel(7, {{psu, {}}})});
         },
         "5:2369.0= 6:2336.0=16 6:2338.0= 6:2337.1= 7:2338.0=", "w-7 w+ e- e+", "-SN7/2305.0@00:1a:2b:00:00:07", 2},
        {"a panel with three errors is removed: no cleared events", [&] { apply({}, {6}); },
         "5:2369.0= 7:2338.0=", "w-6 w+ e-6 e+", "", 1},
        {"a duplicate PID in both collections counts once",
         [&] {
             // 2338 gives one row and one event. Collection 0 is read before collection 1, so 2338
             // comes ahead of 2305 here.
             apply({panel(8, {{psu, {}}}, {{psu, {}}, {temperature, {}}})});
         },
         "5:2369.0= 7:2338.0= 8:2338.0= 8:2305.0=", "w- w+8 e- e+8",
         "+SN8/2338.0@00:1a:2b:00:00:08 +SN8/2305.0@00:1a:2b:00:00:08", 2},
        {"the worst severity drops to Information: the notice goes",
         [&] {
             // Panel 7 loses its notice and panel 8 keeps its own, which takes the count from 2 to
             // 1.
             apply({panel(7, {{calvio, {}}})});
         },
         "5:2369.0= 7:2369.0= 8:2338.0= 8:2305.0=", "w- w+ e-7 e+",
         "-SN7/2338.0@00:1a:2b:00:00:07 +SN7/2369.0@00:1a:2b:00:00:07", 1},
        {"two panels change at once: the cleared rows of both leave, then the new ones join",
         [&] {
             // One signal and one run of events cover both panels, with all cleared events ahead
             // of the raised ones. Panel 8 loses its error bit but keeps 2305, so its warning bit
             // is not reported again and its notice stays.
             apply({panel(5, {}), panel(8, {{temperature, {}}, {fan, QByteArray::fromHex("00000010")}})});
         },
         "7:2369.0= 8:2305.0= 8:2336.0=16", "w- w+ e-8 e+",
         "-SN5/2369.0@00:1a:2b:00:00:05 -SN8/2338.0@00:1a:2b:00:00:08 +SN8/2336.0@00:1a:2b:00:00:08", 1},
    };
    int noticesShown = 0;
    // Keeps a running total from the controller's signals. It can start at zero because SetUp()
    // cleared all notices; signals of other types leave it alone.
    NotificationController::Transponder counter(
        [&](const NotificationId &, NotificationController::SignalType type, void *) {
            noticesShown += type == NotificationController::Added ? 1
                : type == NotificationController::Removed         ? -1
                                                                  : 0;
        },
        nullptr);
    for (const Step &step : steps) {
        step.change();
        EXPECT_EQ(rows(), step.rows) << step.name;
        EXPECT_EQ(takeChanges(), step.changes) << step.name;
        EXPECT_EQ(events.take(), step.events) << step.name;
        EXPECT_EQ(noticesShown, step.notices) << step.name;
    }
    EXPECT_TRUE(
        log.contains("SN7 (00:1a:2b:00:00:07) cleared an error: Sensor 1 has reached alert temperature threshold"));
    // Panel 6 was removed with its errors still present, which counts neither as a cleared event
    // nor as a cleared error in the log.
    EXPECT_FALSE(log.contains("SN6 (00:1a:2b:00:00:06) cleared"));
}

TEST_F(PanelErrorModelTest, ValueChanges)
{
    const PID fan(2336, 0);
    apply({panel(1, {{fan, QByteArray::fromHex("00000010")}})});
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // The panel is replaced by an equal one, so the database reports a change but the model must
    // not.
    apply({panel(1, {{fan, QByteArray::fromHex("00000010")}})});
    EXPECT_EQ(changed.count(), 0);
    apply({panel(1, {{fan, QByteArray::fromHex("00000020")}})});
    // A fatal check, because the lines below read the first entry of the list.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    // Only the value column is reported as changed; the error's text and its place in the table
    // stay the same.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().column(), 1);
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), (QVector<int>{AbstractErrorModel::ErrorValueRole, Qt::DisplayRole}));
    EXPECT_EQ(rows(), "1:2336.0=32");
    // A wrong byte count decodes to nothing.
    apply({panel(1, {{fan, QByteArray::fromHex("0020")}})});
    // Two bytes arrive where four are expected: the row stays and its value becomes empty.
    EXPECT_EQ(rows(), "1:2336.0=");
}

TEST_F(PanelErrorModelTest, NoticeTextAndReloadAndClear)
{
    apply({panel(3, {{PID(2338, 0), {}}}), panel(4, {{PID(2305, 0), {}}})});
    // The notice is made from the panel passed in, so a separately built one with the same errors
    // will do.
    const auto error = model->createNotification(*panel(3, {{PID(2338, 0), {}}}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->level, 3);
    EXPECT_EQ(error->flags, 0u);
    EXPECT_TRUE(error->icon.isNull());
    // The worst severity picks the wording: "errors" for 2338, and "warnings" below for 2305.
    EXPECT_EQ(error->text(), QStringLiteral("device SN3 is reporting errors."));
    const auto warning = model->createNotification(*panel(4, {{PID(2305, 0), {}}}));
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->text(), QStringLiteral("device SN4 is reporting warnings."));
    // An error that is only information yields no notice at all.
    EXPECT_FALSE(model->createNotification(*panel(5, {{PID(2369, 0), {}}})));

    // Clearing empties the rows and the panel bits but leaves the database alone, which is why
    // reload() can bring both panels back.
    model->clear();
    EXPECT_EQ(rows(), "");
    EXPECT_EQ(model->warningPanels().count(), 0u);
    model->reload();
    EXPECT_EQ(rows(), "3:2338.0= 4:2305.0=");
}

TEST_F(PanelErrorModelTest, FilterShowsOnePanelWorstFirst)
{
    // The errors are given out of order, and panel 2 has one of its own that must not show up in
    // the list for panel 1.
    apply({panel(1, {{PID(2305, 1), {}}, {PID(2338, 2), {}}, {PID(2305, 0), {}}, {PID(2306, 0), {}}}),
           panel(2, {{PID(2338, 0), {}}})});
    PanelErrorFilterModel filter;
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    filter.setSourceModel(model.get());
    // No panel has been chosen yet, so nothing passes the filter.
    EXPECT_EQ(filter.rowCount(), 0);
    filter.setPanelId(1);
    std::string shown;
    for (int row = 0; row < filter.rowCount(); ++row) {
        const PID pid = filter.index(row, 0).data(AbstractErrorModel::ErrorCodeRole).value<PID>();
        shown += (shown.empty() ? "" : " ") + std::to_string(pid.id) + '.' + std::to_string(pid.instance);
    }
    // The warnings come last although 2305 is the lowest code, and its two instances are put in
    // order, 0 before 1.
    EXPECT_EQ(shown, "2306.0 2338.2 2305.0 2305.1");
    // An id of -1 takes the choice back and empties the list again.
    filter.setPanelId(-1);
    EXPECT_EQ(filter.rowCount(), 0);
}

} // namespace
