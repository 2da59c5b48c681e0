// The search field driven by QTest keys in a shown window (clear button, Escape, Up and Down,
// Undo reaching the application's action) and the header column menu on a table view, opened
// through the header's context-menu signal and read while it runs.
#include "vortan_widgets/SearchField.h"
#include "vortan_widgets/HeaderColumnMenu.h"

#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace search_field_test {

// Exercises SearchField with key events in an active window, and HeaderColumnMenu on a table view
// with three columns. The search window carries Escape and Undo actions, whose trigger counts show
// which keys the field uses itself and which it lets through. The header tests go through
// openMenu(), where a timer reads and operates the menu while the call that opened it is still
// blocked. Column visibility is then read back from the view.
class SearchFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        window.addAction(&escapeAction);
        escapeAction.setShortcut(Qt::Key_Escape);
        // With window scope the shortcut competes with the focused field for the same key, which
        // is what the Escape test relies on.
        escapeAction.setShortcutContext(Qt::WindowShortcut);
        window.addAction(&undoAction);
        undoAction.setShortcut(QKeySequence::Undo);
        window.resize(300, 80);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Shortcuts and focus work in the active window, so it is activated before the field takes
        // the focus.
        window.activateWindow();
        field->setFocus();
    }

    bool clearShown() const { return field->clearAction()->isVisible(); }

    QWidget window;
    // Created without a parent; adding it to the layout in SetUp makes the window its owner, which
    // deletes it.
    SearchField *field = new SearchField;
    QAction escapeAction;
    QAction undoAction;
};

TEST_F(SearchFieldTest, TheClearButtonShowsOnlyWhileThereIsText)
{
    EXPECT_EQ(field->placeholderText(), QStringLiteral(" Search"));
    EXPECT_EQ(field->clearAction()->toolTip(), QStringLiteral("Clear"));
    EXPECT_FALSE(clearShown());
    QTest::keyClicks(field, QStringLiteral("led"));
    EXPECT_EQ(field->text(), QStringLiteral("led"));
    EXPECT_TRUE(clearShown());
    field->clearAction()->trigger();
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(clearShown());
    QTest::keyClicks(field, QStringLiteral("a"));
    // Emptying the field by keyboard has to hide the button just as the clear action does.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(clearShown());

    // Read-only and disabled fields never show it.
    field->setReadOnly(true);
    field->setText(QStringLiteral("x"));
    EXPECT_FALSE(clearShown());
    // Read-only is lifted before the field is disabled, so that the second check depends on the
    // disabled state alone.
    field->setReadOnly(false);
    field->setEnabled(false);
    field->setText(QStringLiteral("y"));
    EXPECT_FALSE(clearShown());
}

TEST_F(SearchFieldTest, EscapeClearsTextAndOtherwiseReachesTheWindowsShortcut)
{
    QSignalSpy escapes(&escapeAction, &QAction::triggered);
    QTest::keyClicks(field, QStringLiteral("panel"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), QString());
    // The first Escape is used up by clearing the text. The second finds the field empty and goes
    // on to the window's action.
    EXPECT_EQ(escapes.count(), 0);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(escapes.count(), 1);
}

TEST_F(SearchFieldTest, UpAndDownGoToTheOwnerAndUndoToTheApplication)
{
    QSignalSpy up(field, &SearchField::upPressed);
    QSignalSpy down(field, &SearchField::downPressed);
    QSignalSpy undos(&undoAction, &QAction::triggered);
    QTest::keyClicks(field, QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(up.count(), 1);
    EXPECT_EQ(down.count(), 2);
    // Two characters were typed, so 2 is the end of the text: Up and Down have not moved the
    // cursor.
    EXPECT_EQ(field->cursorPosition(), 2);
    QTest::keySequence(field, QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(undos.count(), 1);
    // A plain QLineEdit would take the undo key for itself and revert the typing. The unchanged
    // text shows that the key went to the action instead.
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
}

TEST_F(SearchFieldTest, FocusSelectsAllAndTheMagnifierIsPaintedInsideTheLeftEdge)
{
    field->setText(QStringLiteral("wall"));
    // Focus has to be lost first, or setFocus() would cause no focus-in event and select nothing.
    field->clearFocus();
    field->setFocus();
    EXPECT_EQ(field->selectedText(), QStringLiteral("wall"));

    const QPixmap magnifier(hiDpiFilePath(QStringLiteral(":/icons/magnifying_glass.png")));
    ASSERT_FALSE(magnifier.isNull());
    // The field must be at least as tall as the picture, or the magnifier would be cut off.
    EXPECT_GE(field->minimumSizeHint().height(), magnifier.height());
    const QImage image = Grabs::image(field->grab());
    const QImage expected = magnifier.toImage().convertToFormat(QImage::Format_ARGB32);
    // The magnifier's most opaque pixel appears where it is drawn.
    QPoint opaque;
    // Starts below the lowest alpha, so the first pixel is always taken. The most opaque pixel is
    // wanted because a translucent one would blend with the background and not match the picture's
    // own colour.
    int alpha = -1;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (qAlpha(expected.pixel(x, y)) > alpha) {
                alpha = qAlpha(expected.pixel(x, y));
                opaque = QPoint(x, y);
            }
    const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
    // The picture starts 3 pixels inside the frame and is centred vertically: a field 30 high with
    // a picture 16 high puts its top at 7.
    const QPoint at(frame + 3 + opaque.x(), (field->height() - magnifier.height()) / 2 + opaque.y());
    EXPECT_TRUE(Grabs::pixelIs(image, at, QColor(expected.pixel(opaque)), QStringLiteral("search-field")));
}

// A header menu on a view of three columns; `inMenu` runs while the menu is open.
class HeaderColumnMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Level"), QStringLiteral("Time")});
        model.appendRow({new QStandardItem(QStringLiteral("a")), new QStandardItem(QStringLiteral("b")),
                         new QStandardItem(QStringLiteral("c"))});
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The menu's entries as "text:checked", read while it is open; then the menu is closed.
    QString openMenu(const std::function<void(QMenu *)> &inMenu = nullptr)
    {
        QString entries;
        // Owned here, so that it cannot fire after this call when no menu opened.
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // Without an open popup the entries stay empty, so the caller sees the same result as
            // for a menu with no entries.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QStringList texts;
            for (QAction *action : menu->actions())
                texts << action->text() + (action->isChecked() ? QStringLiteral(":on") : QStringLiteral(":off"));
            // Stored before inMenu runs, so the returned text shows the state at opening and not
            // what the callback changed.
            entries = texts.join(QLatin1Char(','));
            if (inMenu)
                inMenu(menu);
            // Closing the menu ends its event loop and lets the emit below return.
            menu->close();
        });
        // Has to be started before the emit, which does not return while the menu is open; the
        // timeout is delivered by the menu's own event loop.
        timer.start(0);
        emit view.horizontalHeader()->customContextMenuRequested(QPoint(5, 5));
        return entries;
    }

    // Declared before the view, so the view is destroyed first and does not outlive its model.
    QStandardItemModel model;
    QAbstractItemModelTester tester{&model};
    QTableView view;
    HeaderColumnMenu *menu = new HeaderColumnMenu(view.horizontalHeader());
};

TEST_F(HeaderColumnMenuTest, EntriesHideColumnsButNeverTheLastVisibleOne)
{
    // The header emits customContextMenuRequested under this policy alone. The fixture does not
    // set it, so it comes from constructing the HeaderColumnMenu.
    EXPECT_EQ(view.horizontalHeader()->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(openMenu(), QStringLiteral("Name:on,Level:on,Time:on"));
    openMenu([](QMenu *menu) {
        menu->actions().at(0)->trigger();
        menu->actions().at(1)->trigger();
    });
    EXPECT_TRUE(view.isColumnHidden(0));
    EXPECT_TRUE(view.isColumnHidden(1));
    // Time is the last visible column by now, so triggering its entry must leave it shown.
    openMenu([](QMenu *menu) { menu->actions().at(2)->trigger(); });
    EXPECT_FALSE(view.isColumnHidden(2));
    // Sections hidden elsewhere and renamed headers show at the next opening.
    view.setColumnHidden(0, false);
    model.setHeaderData(2, Qt::Horizontal, QStringLiteral("Stamp"));
    // Level stays off from the earlier menu, while Name and Stamp reflect changes made directly on
    // the view and the model.
    EXPECT_EQ(openMenu(), QStringLiteral("Name:on,Level:off,Stamp:on"));
    openMenu([](QMenu *menu) { menu->actions().at(1)->trigger(); });
    EXPECT_FALSE(view.isColumnHidden(1));
}

TEST_F(HeaderColumnMenuTest, AReplacedModelShowsItsOwnColumnsAndNoModelAnEmptyMenu)
{
    // Opened once before the model is replaced, so that entries left over from the first model
    // would show up below.
    EXPECT_EQ(openMenu(), QStringLiteral("Name:on,Level:on,Time:on"));
    QStandardItemModel other;
    QAbstractItemModelTester otherTester(&other);
    other.setHorizontalHeaderLabels({QStringLiteral("Panel"), QStringLiteral("Port")});
    view.setModel(&other);
    EXPECT_EQ(openMenu(), QStringLiteral("Panel:on,Port:on"));
    // Detaches the view from the local model and covers a header with no columns to list.
    view.setModel(nullptr);
    EXPECT_EQ(openMenu(), QString());

    // A model deleted after its menu was built leaves no entries of its own behind.
    {
        QStandardItemModel gone;
        gone.setHorizontalHeaderLabels({QStringLiteral("Gone")});
        view.setModel(&gone);
        // Builds the menu from a model that is destroyed at the end of this block while the view
        // still uses it.
        EXPECT_EQ(openMenu(), QStringLiteral("Gone:on"));
    }
    EXPECT_EQ(openMenu(), QString());
}

} // namespace search_field_test
