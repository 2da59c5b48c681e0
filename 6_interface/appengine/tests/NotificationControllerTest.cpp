/*
 * Tests the static notification store: which signals posting, hiding, removing and clearing send,
 * and what stays stored or hidden afterwards. The store is shared by the whole process, so the
 * fixture clears it before and after each test, and listeners must be taken off again before the
 * locals they refer to go away. A recorder turns signals into words such as "added:A", which lets
 * a whole sequence be compared as one string. The later tests cover shared records, plain
 * listeners, the filtering Transponder and the icons per level.
 */
#include "appengine/notifications/NotificationController.h"

#include "NotificationsTesting.h"

#include <QAction>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using appengine_testing::letterId;
using appengine_testing::letterOf;
using appengine_testing::NotificationRecorder;
using appengine_testing::notificationWith;
using Controller = NotificationController;

const NotificationId A = letterId('A');
const NotificationId B = letterId('B');
const NotificationId C = letterId('C');

class NotificationControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { Controller::clearAll(); }
    void TearDown() override { Controller::clearAll(); }
};

// Hidden state and stored records are kept apart. An id can be hidden before it is posted, and it
// stays hidden when its record is removed; of the actions in the table, unhiding and clearAll end
// it.
TEST_F(NotificationControllerTest, EdgeCases)
{
    struct Case
    {
        const char *name;
        // Runs before the recorder exists, so its signals are not part of the expected text.
        std::function<void()> setUp; // not recorded
        std::function<void()> action;
        // Signals in the order sent, separated by blanks; empty when the action must be silent.
        const char *heard;
        const char *storedAfter; // letters of A, B, C stored
        const char *hiddenAfter;
    };
    const auto post = [](NotificationId id) { return [id] { Controller::post(notificationWith(0), id); }; };
    const auto hide = [](NotificationId id, bool hidden) {
        return [id, hidden] { Controller::setHidden(id, hidden); };
    };
    const auto remove = [](NotificationId id) { return [id] { Controller::remove(id); }; };
    const auto none = [] {};
    // Joins two steps into one. Longer preparations nest it, and because both functions are
    // captured by value, the temporaries in the table may go away.
    const auto then = [](std::function<void()> first, std::function<void()> second) {
        return [first, second] {
            first();
            second();
        };
    };
    // Where several ids are removed at once, the set-up posts them out of order (C, A, B), so "A B
    // C" in the result comes from sorting by id and not from the order of posting.
    const std::vector<Case> cases = {
        {"a new id signals added", none, post(A), "added:A", "A", ""},
        {"posting again signals changed", post(A), post(A), "changed:A", "A", ""},
        {"posting a hidden id stores it silently", hide(A, true), post(A), "", "A", "A"},
        {"unhiding a stored id signals added", then(hide(A, true), post(A)), hide(A, false), "added:A", "A", ""},
        {"hiding a stored id signals removed", post(A), hide(A, true), "removed:A", "A", "A"},
        {"hiding an id that is not stored records it", none, hide(B, true), "", "", "B"},
        {"hiding twice signals once", post(A), then(hide(A, true), hide(A, true)), "removed:A", "A", "A"},
        {"unhiding an id not hidden does nothing", post(A), hide(A, false), "", "A", ""},
        {"removing an id that is not stored", post(A), remove(B), "", "A", ""},
        {"removing a hidden stored id is silent", then(post(A), hide(A, true)), remove(A), "", "", "A"},
        {"removing with a null id takes all in id order", then(post(C), then(post(A), post(B))),
         remove(NotificationId()), "removed:A removed:B removed:C", "", ""},
        {"removing all skips the signal of hidden ones", then(post(C), then(post(A), hide(C, true))),
         remove(NotificationId()), "removed:A", "", "C"},
        {"clearing signals hidden ones too and forgets hidden ids", then(post(B), then(post(A), hide(B, true))),
         [] { Controller::clearAll(); }, "removed:A removed:B", "", ""},
        {"a post after clearing signals added for a formerly hidden id",
         then(then(post(B), hide(B, true)), [] { Controller::clearAll(); }), post(B), "added:B", "B", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an empty store with none of the three ids hidden, so rows can be
        // moved or added freely.
        Controller::clearAll();
        for (NotificationId id : {A, B, C})
            Controller::setHidden(id, false);
        c.setUp();
        // Must come after setUp and before action: its lifetime sets which signals are heard.
        NotificationRecorder recorder;
        c.action();
        EXPECT_EQ(recorder.take().toStdString(), c.heard);
        QString stored, hidden;
        for (NotificationId id : {A, B, C}) {
            if (Controller::contains(id))
                stored += letterOf(id);
            if (Controller::isHidden(id))
                hidden += letterOf(id);
        }
        EXPECT_EQ(stored.toStdString(), c.storedAfter);
        EXPECT_EQ(hidden.toStdString(), c.hiddenAfter);
    }
}

TEST_F(NotificationControllerTest, PostingGivesIdsAndSharesTheRecord)
{
    NotificationRecorder recorder;
    const NotificationId id = Controller::post(notificationWith(0, QStringLiteral("first")));
    EXPECT_FALSE(id.isNull());
    // Posting without an id makes a new one each time, so two such posts give two notifications.
    EXPECT_NE(Controller::post(notificationWith(0)), id);
    const std::shared_ptr<Notification> record = Controller::notification(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text().toStdString(), "first");

    QAction action(nullptr);
    Notification update = notificationWith(Notification::TickerHold, QStringLiteral("second"));
    update.action = &action;
    update.level = Notification::Error;
    update.toolTip = [] { return QStringLiteral("tip"); };
    update.icon = QIcon(QPixmap(4, 4));
    // Posting with an id that is stored updates that notification and hands the same id back.
    EXPECT_EQ(Controller::post(update, id), id);
    // The same record, updated in place.
    EXPECT_EQ(Controller::notification(id), record);
    EXPECT_EQ(record->text().toStdString(), "second");
    EXPECT_EQ(record->toolTip().toStdString(), "tip");
    EXPECT_EQ(record->action, &action);
    EXPECT_EQ(record->level, 3);
    EXPECT_EQ(record->flags, uint(Notification::TickerHold));
    EXPECT_FALSE(record->icon.isNull());

    // Listeners run after the erasure; the record stays alive while shared.
    bool storedWhenHeard = true;
    // The lambda writes to a local by reference, so it has to be removed before the test returns;
    // the clearing in TearDown also signals.
    const int listener = Controller::addListener([&](const NotificationId &heard, Controller::SignalType,
                                                     void *) { storedWhenHeard = Controller::contains(heard); },
                                                 nullptr);
    Controller::remove(id);
    Controller::removeListener(listener);
    EXPECT_FALSE(storedWhenHeard);
    EXPECT_EQ(Controller::notification(id), nullptr);
    // The test's own shared pointer keeps the text readable after the controller has dropped the
    // record.
    EXPECT_EQ(record->text().toStdString(), "second");
}

TEST_F(NotificationControllerTest, ListenersInRegistrationOrderWithTheirContext)
{
    QStringList calls;
    int first = 1, second = 2;
    const auto listener = [&](const NotificationId &id, Controller::SignalType type, void *context) {
        calls
            << QStringLiteral("%1/%2").arg(*static_cast<int *>(context)).arg(NotificationRecorder::describe(id, type));
    };
    // The first listener registered carries the context with value 2. "2/" ahead of "1/" in the
    // result therefore shows the order of registration.
    const int a = Controller::addListener(listener, &second);
    const int b = Controller::addListener(listener, &first);
    EXPECT_NE(a, b);
    Controller::post(notificationWith(0), A);
    Controller::removeListener(a);
    Controller::post(notificationWith(0), A);
    Controller::removeListener(b);
    Controller::post(notificationWith(0), A);
    // The first post reaches both. The second finds A stored already, so it is a change, and just
    // the remaining listener hears it. The third has no listeners left.
    EXPECT_EQ(calls.join(' ').toStdString(), "2/added:A 1/added:A 1/changed:A");

    // An entry without a function is a programming error that raises.
    const int empty = Controller::addListener(Controller::Listener(), nullptr);
    EXPECT_THROW(Controller::post(notificationWith(0), B), std::bad_function_call);
    // A is still stored, so clearAll in TearDown would signal its removal and call the empty
    // function again.
    Controller::removeListener(empty);
}

TEST_F(NotificationControllerTest, TranspondersFilterByIdAndType)
{
    QStringList heard;
    const auto record = [&heard](const char *name) {
        return [&heard, name](const NotificationId &id, Controller::SignalType type, void *) {
            heard << QString::fromLatin1(name) + QLatin1Char('/') + NotificationRecorder::describe(id, type);
        };
    };
    {
        Controller::Transponder all(record("all"), nullptr);
        // The mask has bit 1 << type for each signal type; 7 sets the lowest three bits and lets
        // added, changed and removed through.
        Controller::Transponder onlyA(A, 7, record("A"), nullptr);
        Controller::Transponder removalsOfB(B, 1u << Controller::Removed, record("B-removed"), nullptr);
        // Unlike an empty plain listener, a Transponder without a function lets the posts below
        // pass without an exception.
        Controller::Transponder noFunction(Controller::Listener(), nullptr);
        Controller::post(notificationWith(0), A);
        Controller::post(notificationWith(0), B);
        Controller::post(notificationWith(0), B);
        Controller::remove(B);
        Controller::remove(A);
    }
    // The Transponders are gone at the end of the block, so this post must add nothing; a second
    // "A/added:A" would show one still registered.
    Controller::post(notificationWith(0), A);
    // Sorting leaves the order between Transponders out of the comparison.
    heard.sort();
    EXPECT_EQ(heard.join(' ').toStdString(),
              "A/added:A A/removed:A B-removed/removed:B all/added:A all/added:B all/changed:B all/removed:A "
              "all/removed:B");
}

TEST_F(NotificationControllerTest, DefaultIconsOfTheThreeLevels)
{
    const QIcon icon(QPixmap(16, 16));
    for (int level : {0, 1, 2, 3, 4}) {
        Controller::setIcon(level, icon);
        // Levels 1 to 3 keep an icon; for 0 and 4 the call is ignored and the icon stays null.
        EXPECT_EQ(Controller::icon(level).isNull(), level < 1 || level > 3) << level;
        // A null icon takes the setting back, so no level keeps the test's icon for later tests.
        Controller::setIcon(level, QIcon());
        EXPECT_TRUE(Controller::icon(level).isNull());
    }
}

} // namespace
