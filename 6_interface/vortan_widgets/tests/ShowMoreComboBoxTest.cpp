// The show-more combo box on a shown window: the short list and "More...", each opening starting
// short again, choosing with the mouse (also items hidden above by the short list), disabled and
// unselectable items, the keys of the drop-down and its placement at the screen's right and
// bottom edges; the filter model on its own under QAbstractItemModelTester; the recent-file
// delegate's layout painted into an image.
#include "vortan_widgets/ShowMoreComboBox.h"
#include "vortan_widgets/RecentFileDelegate.h"
#include "vortan_widgets/ShrinkWrappedListView.h"

#include "testing/Grabs.h"

#include <QAbstractItemModelTester>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace show_more_test {

// The prefix lengths 8, 16 and 24 are the short list.
bool commonPrefix(const QModelIndex &index)
{
    // An item without this role gives 0 from toInt(), so it stays out of the short list.
    const int length = index.data(Qt::UserRole).toInt();
    return length == 8 || length == 16 || length == 24;
}

// The row is the prefix length less one, so "/8", "/16" and "/24" stand in rows 7, 15 and 23. The
// row numbers expected further down rest on this. appendRow() hands the items to the model, which
// deletes them.
void fillPrefixes(QStandardItemModel &model)
{
    for (int length = 1; length <= 31; ++length) {
        auto *item = new QStandardItem(QStringLiteral("/%1").arg(length));
        item->setData(length, Qt::UserRole);
        model.appendRow(item);
    }
}

TEST(ShowMoreComboBoxFilterModel, ShortListShowAllAndNoPredicate)
{
    QStandardItemModel source;
    fillPrefixes(source);
    ShowMoreComboBoxFilterModel filter;
    // Attached before the source is set, so the tester also watches the signals of that change and
    // of the filterings after it. Fatal mode aborts at the first broken model rule. Being declared
    // after the filter, the tester is destroyed before it.
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    filter.setSourceModel(&source);
    EXPECT_EQ(filter.rowCount(), 0) << "no predicate: an empty short list";
    filter.setPredicate(&commonPrefix);
    EXPECT_EQ(filter.rowCount(), 0) << "the predicate waits for the next filtering";
    filter.refilter();
    ASSERT_EQ(filter.rowCount(), 3);
    // Rows are renumbered without gaps: 8 is row 0, 16 is row 1 and 24 is row 2, in the order of
    // the source.
    EXPECT_EQ(filter.index(2, 0).data().toString(), QStringLiteral("/24"));
    // Unlike setPredicate(), this filters at once, with no call of refilter().
    filter.setShowAll(true);
    EXPECT_EQ(filter.rowCount(), 31);
    // While everything is shown the predicate does not count, so taking it away changes nothing
    // until the short list comes back, which is then empty.
    filter.setPredicate(nullptr);
    EXPECT_EQ(filter.rowCount(), 31);
    filter.setShowAll(false);
    EXPECT_EQ(filter.rowCount(), 0);
}

// Holds one combo box over the 31 prefixes on an exposed window, with no short-list filter set; a
// test that wants the three-row list sets it before opening. The helpers from viewport() down work
// on the popup, so open() has to come before them.
class ShowMoreComboBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillPrefixes(model);
        window.resize(300, 100);
        combo = new ShowMoreComboBox(&window);
        combo->setObjectName(QStringLiteral("prefixCombo"));
        combo->setModel(&model);
        combo->setGeometry(10, 10, 120, 24);
        // Starting at row 0 makes the later choice of row 23 a real change of the current index.
        combo->setCurrentIndex(0);
        window.show();
        // A failed assertion in SetUp() keeps the test body from running, so no test works on a
        // window that is not on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Runs after a failed assertion too, so no popup stays open into the next test. It also runs
    // where the fixture's combo was not opened, so hidePopup() has to cope with that.
    void TearDown() override { combo->hidePopup(); }

    // Returns void because the ASSERT macros leave the function with a plain return.
    void open()
    {
        combo->showPopup();
        ASSERT_NE(combo->popup(), nullptr);
        ASSERT_TRUE(combo->popup()->isVisible());
    }
    QWidget *viewport() const { return combo->popup()->view()->viewport(); }
    // Counts the rows of the model the view shows, after filtering, and not those of the combo
    // box's own model.
    int shownRows() const { return combo->popup()->view()->model()->rowCount(); }
    // Moves onto the shown row and releases there.
    void clickRow(int row)
    {
        // The row is counted in the shown list: with the short list, row 2 is "/24", which is row
        // 23 of the combo's model. visualRect() answers in viewport coordinates, so both events go
        // to the viewport.
        const QRect rect = combo->popup()->view()->visualRect(combo->popup()->view()->model()->index(row, 0));
        // Sent to the viewport: QTest's move goes through the platform cursor, which the offscreen
        // platform hands to the window under it rather than to the popup.
        QMouseEvent move(QEvent::MouseMove, rect.center(), viewport()->mapToGlobal(rect.center()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &move);
        // The release alone makes the choice; no press is sent before it.
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The drop-down's keys are exercised through ShortcutOverride, the event Qt sends ahead of
        // a key press, and no KeyPress follows. sendEvent() returns after delivery, so the result
        // can be checked straight away.
        QKeyEvent event(QEvent::ShortcutOverride, key, modifiers);
        QCoreApplication::sendEvent(combo->popup()->view(), &event);
    }

    // Declared before the window, so it is destroyed after it and outlives the combo box that uses
    // it.
    QStandardItemModel model;
    QWidget window;
    // Owned by the window as its child, so nothing deletes it here.
    ShowMoreComboBox *combo = nullptr;
};

TEST_F(ShowMoreComboBoxTest, AnEmptyComboDoesNotOpen)
{
    // It has no items, and showPopup() returns without having made a popup. As a local it is
    // destroyed before the window and takes itself off the parent's list of children.
    ShowMoreComboBox empty(&window);
    empty.showPopup();
    EXPECT_EQ(empty.popup(), nullptr);
}

TEST_F(ShowMoreComboBoxTest, WithoutAPredicateOnlyMoreIsShownAndItShowsAll)
{
    open();
    EXPECT_EQ(shownRows(), 0);
    QToolButton *more = combo->popup()->moreButton();
    EXPECT_EQ(more->text(), QStringLiteral("More..."));
    // An assertion, since the click below means something only on a visible button.
    ASSERT_TRUE(more->isVisible());
    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_FALSE(more->isVisible());
    EXPECT_EQ(shownRows(), 31);
}

TEST_F(ShowMoreComboBoxTest, EachOpeningStartsFromTheShortList)
{
    combo->setShortListFilter(&commonPrefix);
    open();
    EXPECT_EQ(shownRows(), 3);
    // Taken while three rows are shown, to prove that "More..." also resizes the open popup to the
    // longer list.
    const int shortHeight = combo->popup()->height();
    QTest::mouseClick(combo->popup()->moreButton(), Qt::LeftButton);
    EXPECT_EQ(shownRows(), 31);
    EXPECT_GT(combo->popup()->height(), shortHeight);
    combo->hidePopup();
    EXPECT_FALSE(combo->popup()->isVisible());
    // The same popup object is used after closing, so showing everything has to be undone between
    // two openings.
    open();
    EXPECT_EQ(shownRows(), 3);
    EXPECT_TRUE(combo->popup()->moreButton()->isVisible());
    // Just below the combo box.
    EXPECT_EQ(combo->popup()->geometry().topLeft(), combo->mapToGlobal(QPoint(0, combo->height())));
}

TEST_F(ShowMoreComboBoxTest, ChoosingMakesCurrentAndReportsTheRowOfTheCombosModel)
{
    combo->setShortListFilter(&commonPrefix);
    // QOverload names the int form of the signal, so the spy's first argument is a row and not a
    // text.
    QSignalSpy activated(combo, QOverload<int>::of(&QComboBox::activated));
    QSignalSpy changed(combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
    open();
    clickRow(2);
    EXPECT_FALSE(combo->popup()->isVisible());
    // Shown row 2 is "/24", length 24, so row 23 of the combo's model. Reporting the shown row
    // unmapped would give 2.
    EXPECT_EQ(combo->currentIndex(), 23);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 23);
    EXPECT_EQ(changed.count(), 1);
    // The current item again: activated only.
    open();
    clickRow(2);
    EXPECT_EQ(activated.count(), 2);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ShowMoreComboBoxTest, DisabledAndUnselectableItemsAndTheKeys)
{
    combo->setShortListFilter(&commonPrefix);
    // The predicate looks at the length alone, so both changed items stay in the short list: "/8"
    // as shown row 0 and "/16" as shown row 1.
    model.item(15)->setEnabled(false); // "/16"
    model.item(7)->setFlags(model.item(7)->flags() & ~Qt::ItemIsSelectable); // "/8"
    QSignalSpy activated(combo, QOverload<int>::of(&QComboBox::activated));
    open();
    clickRow(1);
    EXPECT_TRUE(combo->popup()->isVisible()) << "a disabled item is not chosen";
    clickRow(0);
    EXPECT_TRUE(combo->popup()->isVisible()) << "an unselectable item is not chosen with the mouse";
    EXPECT_EQ(activated.count(), 0);
    // Return takes an enabled item even when it is not selectable.
    combo->popup()->view()->setCurrentIndex(combo->popup()->view()->model()->index(0, 0));
    // Shown row 0 is "/8", which was refused to the mouse above and is reported here as row 7.
    key(Qt::Key_Return);
    EXPECT_FALSE(combo->popup()->isVisible());
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 7);
    // After "More..." Return takes the row of the whole list, not of the short one shown after.
    open();
    QTest::mouseClick(combo->popup()->moreButton(), Qt::LeftButton);
    // Row 29 of the whole list is "/30". The short list has only three rows, so the row must be
    // mapped before the list is shortened again.
    combo->popup()->view()->setCurrentIndex(combo->popup()->view()->model()->index(29, 0));
    key(Qt::Key_Enter);
    EXPECT_EQ(activated.last().at(0).toInt(), 29);
    struct Close
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    // The plain Down key is the counter-example: it belongs to moving in the list, so only
    // together with Alt does it close.
    for (const Close &c : {Close{Qt::Key_Escape, Qt::NoModifier, true}, Close{Qt::Key_F4, Qt::NoModifier, true},
                           Close{Qt::Key_Down, Qt::AltModifier, true}, Close{Qt::Key_Down, Qt::NoModifier, false}}) {
        open();
        key(c.key, c.modifiers);
        EXPECT_EQ(combo->popup()->isVisible(), !c.closes) << c.key;
        // Puts the combo box back to closed before the next pass, which matters after the plain
        // Down key.
        combo->hidePopup();
    }
}

TEST_F(ShowMoreComboBoxTest, TheDropDownStaysOnTheScreen)
{
    const QRect available = combo->screen()->availableGeometry();
    combo->setShortListFilter(&commonPrefix);
    // At the right edge it moves left, keeping its width.
    window.move(available.right() - 100, available.top() + 50);
    // Lets the move be handled before the combo box's place on the screen is used. The combo
    // starts 10 pixels into the window and is 120 wide, so about 30 pixels of it lie past the
    // edge.
    QCoreApplication::processEvents();
    open();
    QTest::mouseClick(combo->popup()->moreButton(), Qt::LeftButton);
    EXPECT_LE(combo->popup()->geometry().right(), available.right());
    EXPECT_EQ(combo->popup()->geometry().top(), combo->mapToGlobal(QPoint(0, combo->height())).y());
    combo->hidePopup();
    // At the bottom it is cut short there, never moved up.
    window.move(available.left() + 10, available.bottom() - 120);
    QCoreApplication::processEvents();
    // The combo ends 34 pixels below the window's top, which leaves at most some 86 of the 120
    // pixels for the list.
    open();
    QTest::mouseClick(combo->popup()->moreButton(), Qt::LeftButton);
    // Equality, not just a limit: 31 rows need more than the space left, so the popup must use it
    // fully.
    EXPECT_EQ(combo->popup()->geometry().bottom(), available.bottom());
    EXPECT_EQ(combo->popup()->geometry().top(), combo->mapToGlobal(QPoint(0, combo->height())).y());
}

// The columns and rows of an image holding anything but white.
QRect inkBounds(const QImage &image, const QRect &area)
{
    // A null rectangle united with a pixel gives that pixel, so the first ink starts the bounds.
    // An area without ink returns the null rectangle, for which isEmpty() is true.
    QRect bounds;
    // right() and bottom() of a QRect are the last column and row inside it, hence the inclusive
    // loops. The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(image.pixel(x, y)) != QColor(Qt::white))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QImage paintEntry(RecentFileDelegate &delegate, QStandardItem *item, QSize size)
{
    QStandardItemModel model;
    // The model takes the item and deletes it on return, so a caller needs a new item for another
    // painting.
    model.appendRow(item);
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and inkBounds() counts anything but white.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    option.font = QFont();
    option.fontMetrics = QFontMetrics(option.font);
    // No view fills the option here. Enabled is the only state given, so no selection or focus is
    // asked for that could add ink.
    option.state = QStyle::State_Enabled;
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

TEST(RecentFileDelegate, NameAloneCentredNameAndPathInHalvesCountdownAtTheRight)
{
    RecentFileDelegate delegate;
    const QSize size(400, delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()).height());
    EXPECT_EQ(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()).width(), 100);
    // The icon's square is as wide as the row is high: a row 40 high has its text from x = 44.
    // Measuring from there keeps the icon out of the ink.
    const int textLeft = size.height() + 4; // past the icon and its margins
    const QRect textArea(textLeft, 0, size.width() - textLeft, size.height());

    auto *nameOnly = new QStandardItem(QStringLiteral("Show"));
    const QRect alone = inkBounds(paintEntry(delegate, nameOnly, size), textArea);
    ASSERT_FALSE(alone.isEmpty());
    // The slack of 3 pixels is for the glyphs: "Show" rises above the small letters but has
    // nothing below the baseline, so its ink is not centred exactly as its line is.
    EXPECT_LE(std::abs(alone.center().y() - size.height() / 2), 3) << "centred vertically";

    auto *withPath = new QStandardItem(QStringLiteral("Show"));
    withPath->setData(QStringLiteral("/projects/show.zvb"), Qt::UserRole + 1);
    const QImage both = paintEntry(delegate, withPath, size);
    const int middle = size.height() / 2;
    EXPECT_FALSE(inkBounds(both, QRect(textLeft, 0, textArea.width(), middle)).isEmpty()) << "the name above";
    // The lower part takes the rest of the height, so with an odd height no pixel row is left out
    // or counted twice.
    EXPECT_FALSE(inkBounds(both, QRect(textLeft, middle, textArea.width(), size.height() - middle)).isEmpty())
        << "the path below";
    const QRect rightStrip(size.width() - 60, 0, 60, size.height());
    // The last 60 columns, x = 340 to 399, stay white without a countdown, which gives the ink
    // found there below its meaning. The image is kept only on failure, as the streamed part is
    // not evaluated otherwise.
    EXPECT_TRUE(inkBounds(both, rightStrip).isEmpty()) << Grabs::keep(both, "recent-file-path").toStdString();

    auto *counting = new QStandardItem(QStringLiteral("Show"));
    counting->setData(QStringLiteral("/projects/show.zvb"), Qt::UserRole + 1);
    counting->setData(7, Qt::UserRole + 2);
    const QImage countdown = paintEntry(delegate, counting, size);
    EXPECT_FALSE(inkBounds(countdown, rightStrip).isEmpty())
        << Grabs::keep(countdown, "recent-file-countdown").toStdString();

    // Without paths shown the name is centred again.
    delegate.setShowPath(false);
    auto *hidden = new QStandardItem(QStringLiteral("Show"));
    hidden->setData(QStringLiteral("/projects/show.zvb"), Qt::UserRole + 1);
    // The item still has its path, so the centring comes from the delegate's setting and not from
    // missing data.
    const QRect centred = inkBounds(paintEntry(delegate, hidden, size), textArea);
    ASSERT_FALSE(centred.isEmpty());
    EXPECT_LE(std::abs(centred.center().y() - size.height() / 2), 3);
}

} // namespace show_more_test
