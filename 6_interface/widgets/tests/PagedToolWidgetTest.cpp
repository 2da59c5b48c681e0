// The paged tool widget: pages chosen by their actions in id order when the checked one goes away,
// unknown ids with and without the fallback, the current page's action again, and the question
// before leaving or hiding a page with uncommitted changes, answered through the active modal
// widget (Apply commits and leaves, Discard discards and leaves, Cancel and Escape stay), checked
// on the actions and in grabs of the shown page.
#include "widgets/pages/ZentavoPagedToolWidget.h"
#include "widgets/pages/ZentavoToolPageWidget.h"

#include "testing/Grabs.h"
#include "widgets/tests/MessageBoxAnswers.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace paged_tool_widget_test {

// A page in its own colour that can hold uncommitted changes.
class SettingsPage : public QWidget, public ZentavoToolPageWidget
{
public:
    explicit SettingsPage(QColor colour)
    {
        QPalette palette;
        palette.setColor(QPalette::Window, colour);
        setPalette(palette);
        setAutoFillBackground(true);
    }
    bool hasUncommittedChanges() const override { return changes; }
    void commitChanges() override
    {
        ++commits;
        changes = false;
    }
    void discardChanges() override
    {
        ++discards;
        changes = false;
    }

    bool changes = false;
    int commits = 0;
    int discards = 0;
};

class RecordingPagedWidget : public ZentavoPagedToolWidget
{
public:
    std::vector<int> changed;

protected:
    void pageChanged(int id) override { changed.push_back(id); }
};

const QColor colours[] = {Qt::black, Qt::red, Qt::green, Qt::blue};

class PagedToolWidgetTest : public ::testing::Test
{
protected:
    // Pages 3, 1 and 2, added in that order.
    PagedToolWidgetTest()
    {
        for (int id : {3, 1, 2}) {
            pages[id] = new SettingsPage(colours[id]);
            paged.addPage(pages[id], QStringLiteral("Page %1").arg(id), QIcon(), id);
        }
        paged.resize(120, 80);
        paged.show();
    }

    QColor shownColour() { return Grabs::image(paged.grab()).pixelColor(60, 40); }
    std::vector<int> checkedIds() const
    {
        std::vector<int> ids;
        for (int id : {1, 2, 3})
            if (paged.action(id)->isChecked())
                ids.push_back(id);
        return ids;
    }
    static void press(ZentavoMessageBox *box, QDialogButtonBox::StandardButton button)
    {
        QAbstractButton *push = box->findChild<QDialogButtonBox *>(QStringLiteral("messageButtons"))->button(button);
        ASSERT_NE(push, nullptr);
        QTest::mouseClick(push, Qt::LeftButton);
    }

    RecordingPagedWidget paged;
    SettingsPage *pages[4] = {};
    BoxAnswer box;
};

TEST_F(PagedToolWidgetTest, PageActions)
{
    for (int id : {1, 2, 3}) {
        QAction *action = paged.action(id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QStringLiteral("Page %1").arg(id));
        EXPECT_EQ(action->data().toInt(), id);
        EXPECT_TRUE(action->isCheckable());
        EXPECT_EQ(action->parent(), pages[id]);
        EXPECT_TRUE(paged.actions().contains(action));
    }
    EXPECT_EQ(paged.action(4), nullptr);
    // Nothing selected yet: the stack shows its first page, no action is checked.
    EXPECT_EQ(paged.currentId(), -1);
    EXPECT_EQ(paged.stack()->currentWidget(), pages[3]);
    EXPECT_TRUE(checkedIds().empty());
    EXPECT_TRUE(paged.changed.empty());
}

TEST_F(PagedToolWidgetTest, FirstAvailablePageInIdOrder)
{
    paged.selectFirstAvailablePage();
    EXPECT_EQ(paged.currentId(), 1);
    EXPECT_EQ(checkedIds(), std::vector<int>{1});
    EXPECT_EQ(shownColour(), colours[1]);
    // The checked action hidden, then disabled: the next available page each time.
    paged.action(1)->setVisible(false);
    EXPECT_EQ(paged.currentId(), 2);
    EXPECT_EQ(shownColour(), colours[2]);
    paged.action(2)->setEnabled(false);
    EXPECT_EQ(paged.currentId(), 3);
    EXPECT_EQ(checkedIds(), std::vector<int>{3});
    // A change of an unchecked action moves nothing.
    paged.action(1)->setVisible(true);
    EXPECT_EQ(paged.currentId(), 3);
    EXPECT_EQ(paged.changed, (std::vector<int>{1, 2, 3}));
    // None available: nothing happens.
    for (int id : {1, 2, 3})
        paged.action(id)->setEnabled(false);
    paged.selectFirstAvailablePage();
    EXPECT_EQ(paged.currentId(), 3);
    EXPECT_EQ(paged.changed.size(), 3u);
}

TEST_F(PagedToolWidgetTest, UnknownIdsAndTheCurrentPageAgain)
{
    paged.setCurrentPage(2);
    EXPECT_EQ(paged.currentId(), 2);
    paged.setCurrentPage(7, true);
    EXPECT_EQ(paged.currentId(), 2);
    paged.setCurrentPage(7);
    EXPECT_EQ(paged.currentId(), 1);
    EXPECT_EQ(paged.changed, (std::vector<int>{2, 1}));
    // The current page's action again: no hook, no question even with changes.
    pages[1]->changes = true;
    box.arm([](ZentavoMessageBox *shown) { press(shown, QDialogButtonBox::Cancel); });
    paged.action(1)->trigger();
    paged.setCurrentPage(1);
    QApplication::processEvents();
    EXPECT_EQ(box.shown, 0);
    EXPECT_EQ(paged.changed, (std::vector<int>{2, 1}));
    EXPECT_EQ(checkedIds(), std::vector<int>{1});
}

TEST_F(PagedToolWidgetTest, LeavingAPageWithUncommittedChanges)
{
    struct Case
    {
        const char *what;
        QDialogButtonBox::StandardButton answer; // NoButton: Escape
        int shownId;
        int commits;
        int discards;
    };
    const Case cases[] = {
        {"Cancel", QDialogButtonBox::Cancel, 1, 0, 0},
        {"Escape", QDialogButtonBox::NoButton, 1, 0, 0},
        {"Apply", QDialogButtonBox::Apply, 2, 1, 0},
        {"Discard", QDialogButtonBox::Discard, 2, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPagedWidget widget;
        SettingsPage first(colours[1]), second(colours[2]);
        widget.addPage(&first, QStringLiteral("First"), QIcon(), 1);
        widget.addPage(&second, QStringLiteral("Second"), QIcon(), 2);
        widget.resize(120, 80);
        widget.show();
        widget.setCurrentPage(1);
        first.changes = true;
        QDialogButtonBox::StandardButtons offered;
        QString informative;
        QWidget *parent = nullptr;
        BoxAnswer answer;
        answer.arm([&](ZentavoMessageBox *shown) {
            offered = shown->findChild<QDialogButtonBox *>(QStringLiteral("messageButtons"))->standardButtons();
            informative = shown->findChild<QLabel *>(QStringLiteral("messageInformativeText"))->text();
            parent = shown->parentWidget();
            if (c.answer != QDialogButtonBox::NoButton) {
                press(shown, c.answer);
                return;
            }
            shown->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        widget.action(2)->trigger();
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(answer.title, QStringLiteral("Discard changes"));
        EXPECT_EQ(answer.text, QStringLiteral("There are uncommitted changes."));
        EXPECT_EQ(informative, QStringLiteral("Do you want to commit them?"));
        EXPECT_EQ(offered, QDialogButtonBox::Apply | QDialogButtonBox::Discard | QDialogButtonBox::Cancel);
        EXPECT_EQ(parent, &widget);
        EXPECT_EQ(widget.currentId(), c.shownId);
        EXPECT_EQ(widget.action(c.shownId)->isChecked(), true);
        EXPECT_EQ(widget.action(3 - c.shownId)->isChecked(), false);
        EXPECT_EQ(Grabs::image(widget.grab()).pixelColor(60, 40), colours[c.shownId]);
        EXPECT_EQ(first.commits, c.commits);
        EXPECT_EQ(first.discards, c.discards);
        EXPECT_EQ(widget.changed, c.shownId == 2 ? (std::vector<int>{1, 2}) : std::vector<int>{1});
    }
}

TEST_F(PagedToolWidgetTest, HidingWithUncommittedChanges)
{
    paged.setCurrentPage(1);
    pages[1]->changes = true;
    box.arm([](ZentavoMessageBox *shown) { press(shown, QDialogButtonBox::Cancel); });
    paged.hide();
    EXPECT_EQ(box.shown, 1);
    EXPECT_TRUE(paged.isVisible());
    EXPECT_TRUE(pages[1]->changes);

    box.arm([](ZentavoMessageBox *shown) { press(shown, QDialogButtonBox::Discard); });
    paged.setVisible(false);
    EXPECT_EQ(box.shown, 2);
    EXPECT_FALSE(paged.isVisible());
    EXPECT_EQ(pages[1]->discards, 1);

    // Without changes, and while already hidden, nothing is asked.
    paged.show();
    paged.hide();
    pages[1]->changes = true;
    paged.hide();
    QApplication::processEvents();
    EXPECT_EQ(box.shown, 2);
    EXPECT_FALSE(paged.isVisible());
}

TEST_F(PagedToolWidgetTest, APlainPageNeverAsks)
{
    RecordingPagedWidget widget;
    QWidget plain;
    SettingsPage settings(colours[2]);
    widget.addPage(&plain, QStringLiteral("Plain"), QIcon(), 1);
    widget.addPage(&settings, QStringLiteral("Settings"), QIcon(), 2);
    widget.show();
    widget.setCurrentPage(1);
    box.arm([](ZentavoMessageBox *shown) { press(shown, QDialogButtonBox::Cancel); });
    widget.setCurrentPage(2);
    widget.setCurrentPage(1);
    widget.hide();
    QApplication::processEvents();
    EXPECT_EQ(box.shown, 0);
    EXPECT_EQ(widget.changed, (std::vector<int>{1, 2, 1}));
}

// A page destroyed while shown takes its action with it; the first available page follows and the
// removed action is never offered again.
TEST_F(PagedToolWidgetTest, RemovingTheCheckedPage)
{
    paged.setCurrentPage(1);
    pages[1]->changes = true;
    delete pages[1];
    pages[1] = nullptr;
    EXPECT_EQ(paged.action(1), nullptr);
    EXPECT_EQ(paged.currentId(), 2);
    EXPECT_EQ(shownColour(), colours[2]);
    // An action removed from the widget without being destroyed.
    paged.removeAction(paged.action(2));
    EXPECT_EQ(paged.action(2), nullptr);
    EXPECT_EQ(paged.currentId(), 3);
    paged.setCurrentPage(2);
    EXPECT_EQ(paged.currentId(), 3);
    EXPECT_EQ(paged.changed, (std::vector<int>{1, 2, 3}));
}

TEST_F(PagedToolWidgetTest, AnIdAddedAgainGetsTheNewAction)
{
    QAction *old = paged.action(2);
    auto *again = new SettingsPage(Qt::white);
    QAction *added = paged.addPage(again, QStringLiteral("Again"), QIcon(), 2);
    EXPECT_NE(added, old);
    EXPECT_EQ(paged.action(2), added);
    EXPECT_EQ(paged.stack()->count(), 4);
    paged.setCurrentPage(2);
    EXPECT_EQ(shownColour(), QColor(Qt::white));
    // The older action still shows its page.
    paged.setCurrentPage(1);
    old->trigger();
    EXPECT_EQ(shownColour(), colours[2]);
    EXPECT_EQ(paged.currentId(), 2);
}

} // namespace paged_tool_widget_test
