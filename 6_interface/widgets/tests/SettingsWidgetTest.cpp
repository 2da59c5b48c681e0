// The settings screen over a temporary unit (the real processor properties and preferences) and a
// fixture library in a temporary folder: the menu's order, titles and visible entries (grabbed),
// the page exec opens, the ways out of its loop, the discard question of the processor and date
// and time pages with each answer, the developer key on the monitor's modifiers, the Calvio entry
// with and without a project, the refused second run, the pack manager page and the forwarding
// of the main window's calls to the pages that take them.

#include "widgets/settings/SettingsWidget.h"

#include "appengine/drawing/KeyboardModifierMonitor.h"
#include "fixture_library/DiskFixtureLibrary.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "testing/Grabs.h"
#include "testing/LogCapture.h"
#include "widgets/calvio/ProfileTableWidget.h"
#include "widgets/calvio/ProfilesManagementWidget.h"
#include "widgets/labels/DeviceRenderLabel.h"
#include "widgets/menu/MenuToolBar.h"
#include "widgets/menu/MenuWidget.h"
#include "widgets/notifications/NotificationToolBar.h"
#include "widgets/settings/AboutWidget.h"
#include "widgets/settings/DateTimeEditWidget.h"
#include "widgets/settings/DeveloperWidget.h"
#include "widgets/settings/FixtureLibraryManagementWidget.h"
#include "widgets/settings/ManageFixturePacksAction.h"
#include "widgets/settings/PlainSettingsPage.h"
#include "widgets/settings/PreferencesWidget.h"
#include "widgets/tests/MessageBoxAnswers.h"
#include "widgets/tests/StartScreenStores.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace settings_screen_test {

// The clock given to the date and time page in makeScreen returns this moment, so no test depends
// on the time of the machine it runs on.
const QDateTime ClockTime(QDate(2026, 5, 14), QTime(10, 20, 30));

// One library for the process, in a folder of its own.
FixtureLibrary *testLibrary()
{
    // The folder is built first because the library takes its path. Both are made at the first
    // call and shared by later ones; the library is held by a plain pointer and not deleted here,
    // while the folder's destructor removes the directory at exit.
    static QTemporaryDir folder;
    static auto *library = new DiskFixtureLibrary(folder.path(), folder.path(), 2, [] {});
    return library;
}

// Whether the rectangle of the grab holds more than one colour; the grab is kept as a PNG when not.
::testing::AssertionResult settingsAreaDrawn(const QImage &grab, const QRect &area, const QString &name)
{
    // Widget geometry is in logical pixels and the image in device pixels. At a ratio of 2, a
    // button at (10, 20) of size 100 x 40 is looked up at (20, 40) with size 200 x 80.
    const QRect scaled(area.topLeft() * grab.devicePixelRatio(), area.size() * grab.devicePixelRatio());
    // Clipping keeps pixel() within the image. An area wholly outside it leaves an empty
    // rectangle, so the loops do not run and the result is a failure.
    const QRect inside = scaled.intersected(grab.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // The top left pixel is the reference: the first pixel that differs from it settles
            // the answer, and only a uniform area is read to its end.
            if (grab.pixel(x, y) != grab.pixel(inside.topLeft()))
                return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "nothing drawn there; grab kept as "
                                         << Grabs::keep(grab, name).toStdString();
}

// Tests build a screen with makeScreen, show it if visibility matters, and run it through exec,
// which blocks in its own event loop. What has to happen during a run is therefore queued with a
// zero timer before exec is called, and the results are kept in locals and mostly checked after it
// returns. Each queued step also has to make sure that the screen is left, or exec would never
// return.
class SettingsWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override { stores.setUp(); }
    void TearDown() override
    {
        // The screen is destroyed while the stores are still set up, so that no page outlives the
        // data it was built on.
        screen.reset();
        stores.tearDown();
    }

    // The screen with or without a fixture library; the date and time page runs on a fixed clock
    // and records the times it sets.
    SettingsWidget &makeScreen(bool withLibrary, SettingsWidgetStack::Setup stack = {})
    {
        // Both services are replaced whatever the caller passed in; a test chooses them through
        // withLibrary and projectOpen.
        stack.services.fixtureLibrary = withLibrary ? testLibrary() : nullptr;
        // The flag is read at each call and not copied, so a test can open or close the project
        // after the screen is built.
        stack.services.projectOpen = [this] { return projectOpen; };
        // A factory the test supplies for this page is kept; only a missing one is filled in.
        if (!stack.pageFactories.count(SettingsWidgetStack::DateTimePage)) {
            stack.pageFactories[SettingsWidgetStack::DateTimePage] = [this] {
                return SettingsWidgetStack::Page{new DateTimeEditWidget(
                                                     nullptr, [] { return ClockTime; },
                                                     [this](const QDateTime &time) {
                                                         setTimes.push_back(time);
                                                         return true;
                                                     }),
                                                 {}};
            };
        }
        SettingsWidget::Setup setup;
        setup.stack = std::move(stack);
        // The assignment builds the new screen before it deletes the one held so far. Loops that
        // call makeScreen in each round therefore reset screen at the end of the round, or two
        // screens would exist for a moment. A reference returned earlier is invalid after that.
        screen = std::make_unique<SettingsWidget>(setup, &monitor);
        screen->resize(1024, 768);
        return *screen;
    }

    // A failed ASSERT leaves only this function, not the test that called it, so the caller goes
    // on after the failure is recorded.
    void showScreen()
    {
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get(), 10000));
    }
    void reshow()
    {
        // Calling show on a visible widget sends no show event, so the screen has to be hidden
        // first for the checks the stack makes when shown to run again.
        screen->hide();
        showScreen();
    }

    // Runs exec(page, showSolo); the check runs inside the loop, then the screen is left by its
    // platform becoming empty.
    int runWith(int page, bool showSolo, const std::function<void()> &inside)
    {
        // The timer fires in the first pass of the loop that exec starts below. The check may
        // capture the caller's locals by reference, since exec returns before they go out of
        // scope.
        QTimer::singleShot(0, [this, inside] {
            if (inside)
                inside();
            // A check that has already left the screen, for example with Escape, is not followed
            // by a second way out. In the other cases the empty platform ends exec, which would
            // otherwise wait for input.
            if (!screen->isLeaving())
                screen->setPlatformConfiguration(0, BlankSlateWidget::Platform());
        });
        return screen->exec(page, showSolo);
    }

    // The texts of the menu's visible buttons, top to bottom.
    QStringList visibleEntries() const
    {
        QStringList texts;
        for (QToolButton *button : screen->menu()->toolBar()->actionButtons()) {
            // A button counts as visible only when its window is shown too, so the list is empty
            // until showScreen has run.
            if (button->isVisible())
                texts << button->text();
        }
        return texts;
    }

    QAction *entry(int id) const { return screen->stack()->action(id); }

    StartScreenStores stores;
    // The screen holds the monitor's address. Members are destroyed in reverse order of
    // declaration, so the monitor has to stay declared before the screen.
    KeyboardModifierMonitor monitor;
    std::unique_ptr<SettingsWidget> screen;
    // Filled by the setter handed to the date and time page, so an entry here means that the page
    // applied an edit.
    std::vector<QDateTime> setTimes;
    bool projectOpen = false;
};

TEST_F(SettingsWidgetTest, MenuListsThePagesInIdOrder)
{
    struct Case
    {
        const char *name;
        bool withLibrary;
        bool projectOpen;
        QStringList visible;
    };
    // These titles come before the two entries that depend on the case, and the list below comes
    // after them. Developer is in neither, because its entry exists but stays hidden.
    const QStringList before{"Processor", "Security", "Date and Time"};
    const QStringList after{"Preferences",
                            "Crash Management",
                            "Restore Factory Settings",
                            "Format Internal Storage",
                            "Reload Firmware",
                            "Processor Status",
                            "Notifications",
                            "About"};
    const Case cases[] = {
        {"library, no project", true, false, before + QStringList{"Fixture Library"} + after},
        {"library and project", true, true, before + QStringList{"Fixture Library", "Calvio Profiles"} + after},
        {"no library, project", false, true, before + QStringList{"Calvio Profiles"} + after},
        {"no library, no project", false, false, before + after},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        projectOpen = c.projectOpen;
        SettingsWidget &s = makeScreen(c.withLibrary);
        std::vector<int> ids;
        for (QAction *action : s.stack()->actions())
            ids.push_back(action->data().toInt());
        // A missing library removes id 3 altogether, while a missing project only hides id 4,
        // which is why 4 is in both lists. With library and project there are 14 ids and 13
        // visible entries, the hidden one being 15.
        const std::vector<int> expected = c.withLibrary
            ? std::vector<int>{0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15}
            : std::vector<int>{0, 1, 2, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15};
        EXPECT_EQ(ids, expected);
        EXPECT_EQ(s.fixturePacksPage() != nullptr, c.withLibrary);
        showScreen();
        EXPECT_EQ(visibleEntries(), c.visible);
        EXPECT_TRUE(s.menu()->backButton()->isVisible());
        EXPECT_FALSE(s.notificationBar()->isEnabled());
        // Every listed entry is drawn (its button's area holds more than one colour).
        const QImage grab = Grabs::image(s.grab());
        for (QToolButton *button : s.menu()->toolBar()->actionButtons()) {
            if (button->isVisible()) {
                // The grab starts at the screen's top left corner, so the button's position is
                // mapped to the screen and not to its direct parent.
                EXPECT_TRUE(settingsAreaDrawn(grab, QRect(button->mapTo(&s, QPoint()), button->size()),
                                              QStringLiteral("settings-menu-entry")))
                    << button->text().toStdString();
            }
        }
        screen.reset();
    }
}

TEST_F(SettingsWidgetTest, LayoutTopToBottomAndThePlatformsPicture)
{
    SettingsWidget &s = makeScreen(false);
    auto *layout = qobject_cast<QVBoxLayout *>(s.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins());
    EXPECT_EQ(layout->spacing(), 0);
    // The items from top to bottom are the title row at 0, a line at 1, the picture at 2, a line
    // at 3 and the menu at 4. The indices used below rest on this order.
    ASSERT_EQ(layout->count(), 5);
    QWidget *titleRow = layout->itemAt(0)->widget();
    ASSERT_NE(titleRow, nullptr);
    EXPECT_EQ(titleRow->layout()->itemAt(0)->widget(), s.notificationBar());
    EXPECT_EQ(titleRow->layout()->contentsMargins(), QMargins());
    for (const int line : {1, 3}) {
        auto *frame = qobject_cast<QFrame *>(layout->itemAt(line)->widget());
        ASSERT_NE(frame, nullptr) << line;
        EXPECT_EQ(frame->frameShape(), QFrame::HLine) << line;
    }
    EXPECT_EQ(layout->itemAt(2)->widget(), s.renderLabel());
    EXPECT_EQ(layout->itemAt(2)->alignment(), Qt::AlignCenter);
    EXPECT_EQ(layout->itemAt(4)->widget(), s.menu());
    // The positive stretch lets the menu take up spare height when the screen is made taller.
    EXPECT_EQ(layout->stretch(4), 1);
    EXPECT_EQ(s.menu()->history(), QList<QWidget *>{s.stack()});

    // The picture follows the platform: the unknown outline until one is set.
    const QImage outline = s.renderLabel()->pixmap(Qt::ReturnByValue).toImage();
    BlankSlateWidget::Platform platform;
    auto configuration = std::make_shared<QObject>();
    platform.configuration = configuration;
    platform.definition = std::make_shared<const VarroPlatformDefinition>();
    s.setPlatformConfiguration(0, platform);
    // QImage compares contents, so this holds only if the picture really looks different, not
    // merely because a new pixmap was set.
    EXPECT_NE(s.renderLabel()->pixmap(Qt::ReturnByValue).toImage(), outline);
}

TEST_F(SettingsWidgetTest, ExecOpensTheRequestedPage)
{
    struct Case
    {
        const char *name;
        int page;
        bool showSolo;
        int current;
    };
    // One screen without a fixture library, the cases in turn: each starts where the one before
    // left the screen.
    const Case cases[] = {
        {"first run without a page: the first page", -1, false, 0},
        {"crash reports", 8, false, 8},
        {"fixture library without one, alone: stays", 3, true, 8},
        {"unknown page: the first page", 99, false, 0},
        {"notifications", 13, false, 13},
        {"the hidden developer page by id", 15, false, 15},
    };
    makeScreen(false);
    showScreen();
    // Page 3 does not exist without a library. Asked for with showSolo, it leaves the 8 of the
    // case before in place, whereas the unknown 99 without showSolo falls back to 0. Moving the
    // cases around would change what the third one expects.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -2, so a check that never ran cannot pass for a result. The value -1
        // would be less clear, as the stack reports it when no page is current.
        int seen = -2;
        bool shown = false;
        EXPECT_EQ(runWith(c.page, c.showSolo,
                          [&] {
                              seen = screen->stack()->currentId();
                              // The id and the widget on display are compared separately, since
                              // the id alone would not show that the stacked widget had switched.
                              shown = screen->stack()->stack()->currentWidget() == screen->stack()->page(c.current);
                          }),
                  0);
        EXPECT_EQ(seen, c.current);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(screen->isRunning());
    }
}

TEST(SettingsWidgetFirstRun, FixtureLibraryRequestWithoutLibraryShowsProcessorUnchecked)
{
    StartScreenStores stores;
    // This test has no fixture class, so it sets up and tears down the stores itself. The inner
    // block destroys the screen before tearDown, the same order the fixture keeps.
    stores.setUp();
    {
        SettingsWidget screen(SettingsWidget::Setup{}, nullptr);
        int current = -2;
        QTimer::singleShot(0, [&] {
            current = screen.stack()->currentId();
            screen.setPlatformConfiguration(0, BlankSlateWidget::Platform());
        });
        // Nothing was opened before, so there is no page to stay on as in the fixture library case
        // above: the current id remains -1 and no entry is checked, although the stacked widget
        // displays page 0.
        EXPECT_EQ(screen.exec(3, true), 0);
        EXPECT_EQ(current, -1);
        EXPECT_EQ(screen.stack()->stack()->currentWidget(), screen.stack()->page(0));
        for (QAction *action : screen.stack()->actions())
            EXPECT_FALSE(action->isChecked()) << action->text().toStdString();
    }
    stores.tearDown();
}

TEST_F(SettingsWidgetTest, ExecEndsOnBackEscapeAndAnEmptyConfiguration)
{
    struct Case
    {
        const char *name;
        std::function<void(SettingsWidget &)> leave;
    };
    const Case cases[] = {
        {"back button", [](SettingsWidget &s) { QTest::mouseClick(s.menu()->backButton(), Qt::LeftButton); }},
        {"Escape", [](SettingsWidget &s) { QTest::keyClick(s.menu(), Qt::Key_Escape); }},
        {"empty configuration", [](SettingsWidget &s) { s.setPlatformConfiguration(0, BlankSlateWidget::Platform()); }},
    };
    // One screen serves all three ways out, so each round also shows that exec can be started
    // again after the way before it.
    makeScreen(false);
    showScreen();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool left = false;
        QTimer::singleShot(0, [&] {
            c.leave(*screen);
            // Read right after the action and inside the loop, before the fallback below can leave
            // the screen. If the action did nothing, the fallback ends exec and the test fails
            // instead of hanging.
            left = screen->isLeaving();
            if (!left)
                screen->setPlatformConfiguration(0, BlankSlateWidget::Platform());
        });
        EXPECT_EQ(screen->exec(0, false), 0);
        EXPECT_TRUE(left);
        EXPECT_FALSE(screen->isRunning());
    }
    // A configuration that is set does not end the screen.
    auto configuration = std::make_shared<QObject>();
    BlankSlateWidget::Platform platform;
    platform.configuration = configuration;
    bool stillRunning = false;
    runWith(0, false, [&] {
        screen->setPlatformConfiguration(0, platform);
        // Taken inside the check because runWith itself leaves the screen straight afterwards.
        stillRunning = screen->isRunning() && !screen->isLeaving();
    });
    EXPECT_TRUE(stillRunning);
}

TEST_F(SettingsWidgetTest, LeavingAsksAboutHeldEditsOfTheProcessorAndDateTimePages)
{
    struct Case
    {
        const char *name;
        int page;
        const char *answer;
        bool leaves;
    };
    const Case cases[] = {
        {"processor, cancel", 0, "Cancel", false},  {"processor, apply", 0, "Apply", true},
        {"processor, discard", 0, "Discard", true}, {"date and time, cancel", 2, "Cancel", false},
        {"date and time, apply", 2, "Apply", true}, {"date and time, discard", 2, "Discard", true},
    };
    // Each case gets a new screen, but the processor properties carry over from one to the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeScreen(false);
        showScreen();
        setTimes.clear();
        const QString storedName = ProcessorProperties::instance()->data().userName;
        // The answer is part of the name so that the typed text differs from the stored one in
        // every round. After the second case the stored name is "Stage left Apply"; the third
        // types "Stage left Discard" and expects the former to remain.
        const QString typedName = QStringLiteral("Stage left %1").arg(c.answer);
        BoxAnswer answer;
        bool stayed = false;
        QTimer::singleShot(0, [&] {
            QWidget *page = screen->stack()->page(c.page);
            if (c.page == 0) {
                auto *name = page->findChild<QLineEdit *>(QStringLiteral("userNameEdit"));
                ASSERT_NE(name, nullptr);
                // With the old text selected, typing replaces it; otherwise the new name would be
                // mixed with the stored one.
                name->selectAll();
                QTest::keyClicks(name, typedName);
            } else {
                auto *editor = static_cast<DateTimeEditWidget *>(page)->editor();
                editor->setFocus();
                // One step up in the editor is enough to make its time differ from the clock's.
                QTest::keyClick(editor, Qt::Key_Up);
            }
            // The question is about held edits, so the test first makes sure that the page has
            // one. The page is a QWidget here, and the dynamic cast reaches its tool page
            // interface.
            ASSERT_TRUE(dynamic_cast<ZentavoToolPageWidget *>(page)->hasUncommittedChanges());
            // The answer is armed before the click because the question comes up while the click
            // is being handled, and the next line would not get the chance to answer it.
            answer.arm([&](ZentavoMessageBox *box) { clickButton(box, QLatin1String(c.answer)); });
            QTest::mouseClick(screen->menu()->backButton(), Qt::LeftButton);
            // Only Cancel keeps the screen running. The empty platform then ends it without asking
            // again, which is why the box count below is 1 for every answer.
            stayed = !screen->isLeaving();
            if (stayed)
                screen->setPlatformConfiguration(0, BlankSlateWidget::Platform());
        });
        EXPECT_EQ(screen->exec(c.page, false), 0);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(answer.title, QStringLiteral("Discard changes"));
        EXPECT_EQ(stayed, !c.leaves);
        auto *tool = dynamic_cast<ZentavoToolPageWidget *>(screen->stack()->page(c.page));
        const bool applied = QLatin1String(c.answer) == QLatin1String("Apply");
        if (c.page == 0) {
            EXPECT_EQ(ProcessorProperties::instance()->data().userName, applied ? typedName : storedName);
        } else {
            // Apply calls the setter once; Cancel and Discard must not reach it.
            EXPECT_EQ(setTimes.size(), applied ? 1u : 0u);
        }
        // After Cancel the edit is still held, even though the screen was then left by the empty
        // platform. Apply and Discard both clear it, one by storing it and the other by dropping
        // it.
        EXPECT_EQ(tool->hasUncommittedChanges(), !c.leaves);
        EXPECT_EQ(screen->stack()->currentId(), c.page) << "the screen keeps its page";
        screen.reset();
    }
}

TEST_F(SettingsWidgetTest, DeveloperKeyReadsTheMonitorsModifiers)
{
    makeScreen(false);
    showScreen();
    QAction *developer = entry(SettingsWidgetStack::DeveloperPage);
    ASSERT_NE(developer, nullptr);
    EXPECT_FALSE(developer->isVisible());

    // The key event's own modifiers do not count.
    monitor.setModifiers(Qt::NoModifier);
    // The event carries both modifiers while the monitor reports none, so a screen that read the
    // event would show the entry here.
    QTest::keyClick(screen.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(developer->isVisible());
    // Control alone is not enough.
    monitor.setModifiers(Qt::ControlModifier);
    QTest::keyClick(screen.get(), Qt::Key_D);
    EXPECT_FALSE(developer->isVisible());

    monitor.setModifiers(Qt::ControlModifier | Qt::ShiftModifier);
    // The reverse of the first press: the event has no modifiers and the monitor has both. The
    // entry is not only shown but also checked and made the current page.
    QTest::keyClick(screen.get(), Qt::Key_D);
    EXPECT_TRUE(developer->isVisible());
    EXPECT_TRUE(developer->isChecked());
    EXPECT_EQ(screen->stack()->currentId(), int(SettingsWidgetStack::DeveloperPage));
    EXPECT_TRUE(visibleEntries().contains(QStringLiteral("Developer")));

    // Hidden again at the next show; the first page takes over.
    monitor.setModifiers(Qt::NoModifier);
    reshow();
    EXPECT_FALSE(developer->isVisible());
    EXPECT_FALSE(visibleEntries().contains(QStringLiteral("Developer")));
    EXPECT_EQ(screen->stack()->currentId(), int(SettingsWidgetStack::ProcessorPage));
}

TEST_F(SettingsWidgetTest, CalvioEntryOnlyWithAProject)
{
    projectOpen = true;
    makeScreen(false);
    showScreen();
    QAction *calvio = entry(SettingsWidgetStack::CalvioProfilesPage);
    ASSERT_NE(calvio, nullptr);
    EXPECT_TRUE(calvio->isVisible());
    // The page has to be current before the project closes, so that the next show must move away
    // from it and not merely hide its entry.
    screen->stack()->setCurrentPage(SettingsWidgetStack::CalvioProfilesPage);
    EXPECT_EQ(screen->stack()->currentId(), int(SettingsWidgetStack::CalvioProfilesPage));

    // The project closes while the Calvio page is current: at the next show the Processor page is.
    projectOpen = false;
    EXPECT_TRUE(calvio->isVisible()) << "read only when the stack is shown";
    reshow();
    EXPECT_FALSE(calvio->isVisible());
    EXPECT_EQ(screen->stack()->currentId(), int(SettingsWidgetStack::ProcessorPage));
    projectOpen = true;
    reshow();
    EXPECT_TRUE(calvio->isVisible());
}

TEST_F(SettingsWidgetTest, ASecondRunWhileOneRunsReturnsAtOnce)
{
    makeScreen(false);
    showScreen();
    testing_support::LogCapture logs;
    // Starts at -1 so that the 0 expected below can only come from the inner call having returned.
    int inner = -1;
    bool stillRunning = false;
    runWith(8, false, [&] {
        inner = screen->exec(0, false);
        // The refused call must leave the outer run as it was, neither ended nor about to end.
        stillRunning = screen->isRunning() && !screen->isLeaving();
    });
    EXPECT_EQ(inner, 0);
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(logs.contains("The settings screen was run while it runs")) << logs.text();
    EXPECT_EQ(screen->stack()->currentId(), 8) << "the refused run changes no page";
}

TEST_F(SettingsWidgetTest, DestroyedWhileRunningReleasesTheCaller)
{
    makeScreen(false);
    // exec is entered through a plain pointer because the timer empties the unique_ptr while the
    // call is still on the stack. Once its loop ends, exec has to return 0 without touching
    // members, as the object is gone by then.
    SettingsWidget *running = screen.get();
    QTimer::singleShot(0, [this] { screen.reset(); });
    EXPECT_EQ(running->exec(0, false), 0);
    EXPECT_EQ(screen, nullptr);
}

TEST_F(SettingsWidgetTest, PackManagerPageOpensFromTheLibraryPageAndBack)
{
    makeScreen(true);
    showScreen();
    ASSERT_NE(manageFixturePacksAction, nullptr);
    auto *library =
        dynamic_cast<FixtureLibraryManagementWidget *>(screen->stack()->page(SettingsWidgetStack::FixtureLibraryPage));
    ASSERT_NE(library, nullptr);
    // The button carries the shared action itself, so clicking it here and triggering the action
    // further down take the same path.
    EXPECT_EQ(library->managePacksButton()->defaultAction(), manageFixturePacksAction);
    QWidget *packs = screen->fixturePacksPage();
    ASSERT_NE(packs, nullptr);

    // Filled inside the loop and checked once exec has returned; the defaults are all false, so a
    // step that was not reached counts as failed.
    struct Step
    {
        bool packsOpen = false;
        bool runningAfterEscape = false;
        bool stackAfterEscape = false;
    } step;
    runWith(3, true, [&] {
        QTest::mouseClick(library->managePacksButton(), Qt::LeftButton);
        step.packsOpen = screen->menu()->currentPage() == packs;
        // Escape first returns to the stack; the next one leaves.
        QTest::keyClick(screen->menu(), Qt::Key_Escape);
        step.runningAfterEscape = !screen->isLeaving();
        step.stackAfterEscape = screen->menu()->currentPage() == screen->stack();
        QTest::keyClick(screen->menu(), Qt::Key_Escape);
    });
    EXPECT_TRUE(step.packsOpen);
    EXPECT_TRUE(step.runningAfterEscape);
    EXPECT_TRUE(step.stackAfterEscape);

    // Left while the pack manager page is open: the next run starts on the stack.
    runWith(3, true, [&] { manageFixturePacksAction->trigger(); });
    // The pack page is gone from the history as well, so going back cannot lead to it.
    EXPECT_EQ(screen->menu()->currentPage(), screen->stack());
    EXPECT_EQ(screen->menu()->history(), QList<QWidget *>{screen->stack()});
}

TEST_F(SettingsWidgetTest, CallsReachThePagesThatTakeThem)
{
    QStringList log;
    SettingsWidgetStack::Setup stack;
    for (const int id : {int(SettingsWidgetStack::ProcessorStatusPage), int(SettingsWidgetStack::DeveloperPage)}) {
        // The id is captured by value because the factory runs later, when the screen is built and
        // the loop variable no longer exists. The log is shared by reference so that both pages
        // write to one sequence.
        stack.pageFactories[id] = [id, &log] {
            SettingsWidgetStack::Page page{new QWidget, {}};
            const QString name = QString::number(id);
            page.hooks.setPlatformConfiguration = [name, &log](const BlankSlateWidget::Platform &platform) {
                log << name + (platform.configuration ? QStringLiteral(" platform") : QStringLiteral(" none"));
            };
            // Each page gets only some of the hooks, which also checks that a call passes over a
            // page without the matching one. Only the platform hook is set on both.
            if (id == SettingsWidgetStack::DeveloperPage) {
                page.hooks.projectOpened = [name, &log] { log << name + QStringLiteral(" opened"); };
                page.hooks.projectClosed = [name, &log] { log << name + QStringLiteral(" closed"); };
                page.hooks.handleObjectChange = [name, &log](const Archive::ObjectChangeSignal &) {
                    log << name + QStringLiteral(" change");
                };
            } else {
                page.hooks.setProfileModels = [name, &log](QAbstractItemModel *a, QAbstractItemModel *b) {
                    // The two object names are joined without a separator, so "AB" proves that the
                    // models arrive in the order they were given; swapped ones would read "BA".
                    log << name + QStringLiteral(" models ") + a->objectName() + b->objectName();
                };
            }
            return page;
        };
    }
    makeScreen(false, stack);
    auto configuration = std::make_shared<QObject>();
    BlankSlateWidget::Platform platform;
    platform.configuration = configuration;
    screen->setPlatformConfiguration(0, platform);
    screen->projectOpened();
    QStandardItemModel available;
    available.setObjectName(QStringLiteral("A"));
    QStandardItemModel profiled;
    profiled.setObjectName(QStringLiteral("B"));
    screen->setSettingsModels(&available, &profiled);
    screen->panelNetworkStateChanged(Archive::ObjectChangeSignal());
    screen->projectClosed();
    screen->setPlatformConfiguration(0, BlankSlateWidget::Platform());
    // A platform change reaches 12 before 15, both when it is set and when it is emptied. The
    // other calls appear once each, at the page that has the hook. The screen is never shown or
    // run here, so forwarding does not depend on either.
    EXPECT_EQ(log.join(QLatin1Char('|')),
              QStringLiteral("12 platform|15 platform|15 opened|12 models AB|15 change|15 closed|12 none|15 none"));
}

TEST_F(SettingsWidgetTest, PlainPagesHoldThePlacesOfPagesBuiltElsewhere)
{
    makeScreen(false);
    for (const int id : {12}) {
        auto *plain = dynamic_cast<PlainSettingsPage *>(screen->stack()->page(id));
        ASSERT_NE(plain, nullptr) << id;
        // The heading of the page and its menu entry have to show the same text.
        EXPECT_EQ(plain->titleLabel()->text(), entry(id)->text());
    }
    // The Calvio page is the stack's own, with the fixture-type column and the buttons above.
    auto *calvio = dynamic_cast<Calvio::Widgets::ProfilesManagementWidget *>(screen->stack()->page(4));
    ASSERT_NE(calvio, nullptr);
    EXPECT_EQ(calvio->table()->flags(), 12u);
    // The stack's own preferences, About and developer pages.
    EXPECT_NE(dynamic_cast<PreferencesWidget *>(screen->stack()->page(5)), nullptr);
    EXPECT_NE(dynamic_cast<AboutWidget *>(screen->stack()->page(14)), nullptr);
    EXPECT_NE(dynamic_cast<DeveloperWidget *>(screen->stack()->page(15)), nullptr);
}

TEST_F(SettingsWidgetTest, LanguageChangeSetsTheMenuTextsAgain)
{
    // The library is needed because page 3 has no entry without it.
    makeScreen(true);
    // The texts are emptied first; otherwise the titles set at construction would pass even if the
    // event did nothing.
    for (const int id : SettingsWidgetStack::pageIds())
        entry(id)->setText(QString());
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers at once, so the texts are already set on the next line and no event loop
    // is needed. It does not take ownership, which is why the event can live on the stack.
    QCoreApplication::sendEvent(screen.get(), &change);
    // This test installs no translator, so the source titles are what the entries must show.
    for (const int id : SettingsWidgetStack::pageIds())
        EXPECT_EQ(entry(id)->text(), QLatin1String(SettingsWidgetStack::pageTitle(id))) << id;
}

} // namespace settings_screen_test
