// The parameter delegate over a table of the parameter model's value kinds: the editor of each
// kind, the named-id list (order, descriptions), the percent editors' limits, empty value and
// 250 ms reporting on a manual clock, the check box's partial state and refused writes, and the
// wheel over an unfocused percent editor.
#include "widgets/delegates/ParameterDelegate.h"
#include "widgets/delegates/DescriptionDelegate.h"
#include "widgets/delegates/PercentEditor.h"

#include "models/ParameterEditValues.h"
#include "os/threads/WaitClock.h"
#include "vortan_widgets/VortanSlider.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <limits>

namespace parameter_delegate_test {

// Records every write and refuses them while `refuse` is set. As the parameter model does, a
// written id or percentage becomes the value of the cell's value kind.
class ParameterTable : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    // Only edits are recorded; other roles, such as the decoration colour, pass straight to the
    // base class. The value is recorded before the refusal, so a refused write still counts in
    // writes.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole)
            return QStandardItemModel::setData(index, value, role);
        writes.push_back(value);
        if (refuse)
            return false;
        // The kind is taken from the value already in the cell, because the editors hand over a
        // bare number. With {5025, 0, 10000} in the cell, writing 400 stores {400, 0, 10000}.
        const QVariant current = index.data(Qt::EditRole);
        if (current.userType() == qMetaTypeId<NamedIdEditValue>())
            return QStandardItemModel::setData(index, withValue<NamedIdEditValue>(current, value), role);
        if (current.userType() == qMetaTypeId<CentiPercentEditValue>())
            return QStandardItemModel::setData(index, withValue<CentiPercentEditValue>(current, value), role);
        if (current.userType() == qMetaTypeId<DeciPercentEditValue>())
            return QStandardItemModel::setData(index, withValue<DeciPercentEditValue>(current, value), role);
        // Check states and plain text have no wrapping kind and are stored as they come.
        return QStandardItemModel::setData(index, value, role);
    }
    // Copies the cell's present value and replaces only its number, so that names, order and
    // limits survive the edit. Kind needs an int member named value.
    template<typename Kind> static QVariant withValue(const QVariant &current, const QVariant &value)
    {
        Kind kind = current.value<Kind>();
        kind.value = value.toInt();
        return QVariant::fromValue(kind);
    }
    std::vector<QVariant> writes;
    bool refuse = false;
};

// An empty order or an empty set of descriptions means that none is given. The descriptions go
// into alternativeNames, from where the delegate's list gets them.
NamedIdEditValue namedIds(int value, std::map<quint8, QString> names, std::vector<quint8> order = {},
                          std::map<quint8, QString> descriptions = {})
{
    NamedIdEditValue named;
    named.value = value;
    named.names = std::move(names);
    named.order = std::move(order);
    named.alternativeNames = std::move(descriptions);
    return named;
}

// The map sorts by id, so without a usable order of its own a list reads Low, Mid, High.
const std::map<quint8, QString> modes = {
    {1, QStringLiteral("Low")}, {2, QStringLiteral("Mid")}, {3, QStringLiteral("High")}};

// The centre of the slider's handle, as its style places it.
QPoint handleCentre(QSlider *slider)
{
    // The option is filled by hand because QSlider's initStyleOption is protected. Range, position
    // and orientation are what the style needs to place the handle, so the point holds only until
    // the slider moves or is resized.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.subControls = QStyle::SC_All;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

// Puts the delegate between a view and the recording table, with time moved by hand. A test adds
// its rows, opens editors with editorOf, and then looks at the editors, at writes and at the
// cells.
class ParameterDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerParameterEditValues();
        view.setModel(&table);
        view.setItemDelegate(&delegate);
        view.resize(500, 300);
        view.setColumnWidth(0, 400);
    }

    // One row per value; the view is shown once the rows are in.
    void addRows(const std::vector<QVariant> &values)
    {
        for (const QVariant &value : values) {
            // The value is set on the item before it joins the table, which bypasses the table's
            // setData. Filling the rows therefore leaves writes empty.
            auto *cell = new QStandardItem;
            cell->setData(value, Qt::EditRole);
            table.appendRow(cell);
        }
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Opening a cell that already has a persistent editor keeps that editor, so a test may call
    // this again for the same row to get the same widget.
    QWidget *editorOf(int row)
    {
        const QModelIndex index = table.index(row, 0);
        view.openPersistentEditor(index);
        return view.indexWidget(index);
    }
    // Moves the clock first and runs the events after it, so that a report due by then has reached
    // the table when this returns.
    void advance(int ms)
    {
        clock.advanceMs(ms);
        QCoreApplication::processEvents();
    }

    // The clock and the table come before the delegate and the view that use them, and so are
    // destroyed after them.
    ManualWaitClock clock;
    ParameterTable table;
    QAbstractItemModelTester tester{&table};
    ParameterDelegate delegate{nullptr, clock};
    QTableView view;
};

TEST_F(ParameterDelegateTest, EachValueKindGetsItsEditorOnTheOpaqueBackground)
{
    // The rows are in the order of the cases below, since the row number is also the index of its
    // case.
    addRows({QVariant::fromValue(namedIds(2, modes)), QVariant::fromValue(CentiPercentEditValue{5025, 0, 10000}),
             QVariant::fromValue(DeciPercentEditValue{505, 100, 1000}), QVariant::fromValue(Qt::Checked),
             QStringLiteral("Plain")});
    struct Case
    {
        const char *kind;
        std::function<bool(QWidget *)> isExpected;
    };
    const Case cases[] = {
        {"named ids", [](QWidget *w) { return qobject_cast<QComboBox *>(w) != nullptr; }},
        {"hundredths", [](QWidget *w) { return qobject_cast<CentiPercentEditor *>(w) != nullptr; }},
        {"tenths", [](QWidget *w) { return qobject_cast<DeciPercentEditor *>(w) != nullptr; }},
        {"check state", [](QWidget *w) { return qobject_cast<QCheckBox *>(w) != nullptr; }},
        {"other", [](QWidget *w) { return qobject_cast<QLineEdit *>(w) != nullptr; }},
    };
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].kind);
        QWidget *editor = editorOf(row);
        ASSERT_TRUE(editor);
        EXPECT_TRUE(cases[row].isExpected(editor));
        // The editor lies over a cell that still paints its own text; without a filled background
        // that text would show through.
        EXPECT_EQ(editor->palette().color(QPalette::Inactive, QPalette::Window), QColor(18, 18, 18));
        EXPECT_TRUE(editor->autoFillBackground());
        EXPECT_EQ(editor->backgroundRole(), QPalette::Window);
    }
    // PercentEditor is the common base of both percent editors. 5025 hundredths are 50.25 %, shown
    // with one decimal as 50.3 %, while value() still gives 5025: the rounding of the display must
    // not reach the value.
    auto *centi = qobject_cast<PercentEditor *>(editorOf(1));
    EXPECT_EQ(centi->value(), 5025);
    EXPECT_EQ(centi->spinBox()->text(), QStringLiteral("50.3%"));
    EXPECT_EQ(qobject_cast<QCheckBox *>(editorOf(3))->checkState(), Qt::Checked);
    // Loading a value changes the editor's widgets just as a user would, so this guards against
    // taking that for an edit.
    EXPECT_TRUE(table.writes.empty()) << "opening the editors writes nothing";
}

TEST_F(ParameterDelegateTest, NamedIdsAreListedInTheirOrderWithDescriptionsOnlyWhenComplete)
{
    const std::map<quint8, QString> descriptions = {
        {1, QStringLiteral("Quiet")}, {2, QStringLiteral("Balanced")}, {3, QStringLiteral("Bright")}};
    // The third row has two gaps: its order lacks id 2 and its descriptions cover only id 1. Both
    // are then dropped as a whole, giving the order by id and plain entries. In the last row -1 is
    // not among the ids, so no entry is current.
    addRows({QVariant::fromValue(namedIds(3, modes, {3, 1, 2}, descriptions)),
             QVariant::fromValue(namedIds(1, modes, {})),
             QVariant::fromValue(namedIds(2, modes, {3, 1}, {{1, QStringLiteral("Quiet")}})),
             QVariant::fromValue(namedIds(-1, modes))});
    struct Case
    {
        const char *name;
        QStringList texts;
        int current;
        bool describes;
    };
    // The current number is a position in the list, not an id: id 3 stands first in the order 3,
    // 1, 2 and gives 0, while id 2 in the order by id gives 1.
    const Case cases[] = {
        {"own order and descriptions", {"High", "Low", "Mid"}, 0, true},
        {"empty order", {"Low", "Mid", "High"}, 0, false},
        {"short order, short descriptions", {"Low", "Mid", "High"}, 1, false},
        {"no common value", {"Low", "Mid", "High"}, -1, false},
    };
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].name);
        auto *combo = qobject_cast<QComboBox *>(editorOf(row));
        ASSERT_TRUE(combo);
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        EXPECT_EQ(texts, cases[row].texts);
        EXPECT_EQ(combo->currentIndex(), cases[row].current);
        EXPECT_EQ(qobject_cast<DescriptionDelegate *>(combo->itemDelegate()) != nullptr, cases[row].describes);
    }
    // A described entry is taller than its title alone.
    auto *combo = qobject_cast<QComboBox *>(editorOf(0));
    QStyleOptionViewItem option;
    option.initFrom(combo->view());
    const QModelIndex first = combo->model()->index(0, 0);
    // An ordinary delegate serves as the measure for the title alone, both for the height and for
    // the painting below.
    QStyledItemDelegate plain;
    const QSize size = combo->itemDelegate()->sizeHint(option, first);
    EXPECT_GT(size.height(), plain.sizeHint(option, first).height());
    // The description is drawn in the band below the title, where a title alone leaves nothing.
    option.rect = QRect(QPoint(), size);
    // Both delegates paint the same entry into the same rectangle, the height of a described
    // entry. On the transparent image every pixel with some alpha was painted by the delegate.
    const auto painted = [&](QAbstractItemDelegate &delegate) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        delegate.paint(&painter, option, first);
        return image;
    };
    const auto inked = [](const QImage &image, int fromY) {
        for (int y = fromY; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() != 0)
                    return true;
        return false;
    };
    // One pixel more than the font's height, so the title's line lies above the band and only a
    // second line can leave marks in it.
    const int band = option.fontMetrics.height() + 1;
    EXPECT_TRUE(inked(painted(*combo->itemDelegate()), band));
    EXPECT_FALSE(inked(painted(plain), band));

    // Choosing an entry writes its id and closes the editor.
    int closed = 0;
    QObject::connect(&delegate, &QAbstractItemDelegate::closeEditor, [&closed] { ++closed; });
    // The list reads High, Low, Mid, so index 2 is "Mid" with id 2. The activated signal is
    // emitted by hand because a change of index from code does not send it; the single write shows
    // that the index change alone wrote nothing.
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    ASSERT_EQ(table.writes.size(), 1u);
    EXPECT_EQ(table.writes.back(), QVariant(2));
    EXPECT_EQ(closed, 1);
    // No current entry writes nothing.
    auto *unknown = qobject_cast<QComboBox *>(editorOf(3));
    // Called directly, as a view does on a commit. Without a current entry there is no id to
    // write, so the count stays at 1.
    delegate.setModelData(unknown, &table, table.index(3, 0));
    EXPECT_EQ(table.writes.size(), 1u);
}

TEST_F(ParameterDelegateTest, PercentLimitsAndTheEmptyValue)
{
    // The first value is in tenths of a percent: -250 is -25.0 %. The smallest int marks the empty
    // value, which lies outside the range and must not be clamped into it and shown as 0 %.
    addRows({QVariant::fromValue(DeciPercentEditValue{-250, -1000, 1000}),
             QVariant::fromValue(CentiPercentEditValue{std::numeric_limits<int>::min(), 0, 10000})});
    // The colour must be in the cell before the editor is opened, as it is checked on the slider
    // right after that.
    table.setData(table.index(0, 0), QColor(255, 0, 0), Qt::DecorationRole);
    table.writes.clear();
    auto *deci = qobject_cast<PercentEditor *>(editorOf(0));
    ASSERT_TRUE(deci);
    // The spin box counts in percent and the slider in the value's own unit, so -1000 to 1000 on
    // the slider is -100.0 to 100.0 in the box.
    EXPECT_DOUBLE_EQ(deci->spinBox()->minimum(), -100.0);
    EXPECT_DOUBLE_EQ(deci->spinBox()->maximum(), 100.0);
    EXPECT_EQ(deci->slider()->minimum(), -1000);
    EXPECT_EQ(deci->slider()->maximum(), 1000);
    EXPECT_EQ(deci->value(), -250);
    EXPECT_EQ(deci->spinBox()->text(), QStringLiteral("-25.0%"));
    EXPECT_EQ(deci->slider()->palette().color(QPalette::Active, QPalette::Highlight), QColor(255, 0, 0));
    EXPECT_EQ(deci->slider()->palette().color(QPalette::Disabled, QPalette::Highlight), QColor(255, 0, 0));

    auto *centi = qobject_cast<PercentEditor *>(editorOf(1));
    ASSERT_TRUE(centi);
    EXPECT_TRUE(centi->spinBox()->cleanText().isEmpty());
    // The empty editor still answers 0, so only the spin box's text tells it apart from a real 0.
    // The second that passes next is four report periods, and the 0 must not be written in any of
    // them.
    EXPECT_EQ(centi->value(), 0);
    advance(1000);
    EXPECT_TRUE(table.writes.empty());

    // A range across 0 has one snap value there: a double click on the handle returns to it. A
    // range from 0 has none.
    QTest::mouseDClick(deci->slider(), Qt::LeftButton, Qt::NoModifier, handleCentre(deci->slider()));
    EXPECT_EQ(deci->value(), 0);
    // The return to 0 is an edit like a drag and is reported after the usual 250 ms.
    advance(250);
    ASSERT_EQ(table.writes.size(), 1u);
    EXPECT_EQ(table.writes.back(), QVariant(0));
    // The first pair is the range in tenths, the second the same range in percent. With 0 at its
    // end and no longer inside it, the double click has nothing to return to and the value stays
    // at 400.
    deci->setRange(0, 1000, 0.0, 100.0);
    deci->setValue(400);
    QTest::mouseDClick(deci->slider(), Qt::LeftButton, Qt::NoModifier, handleCentre(deci->slider()));
    EXPECT_EQ(deci->value(), 400);
}

TEST_F(ParameterDelegateTest, AnEditorWhoseMinimumIsAboveZeroWritesNothingWhenItOpens)
{
    // The new range clamps the editor's first slider value up to the minimum; that is no edit.
    addRows({QVariant::fromValue(DeciPercentEditValue{505, 100, 1000})});
    // A new slider starts at 0, and a range from 100 to 1000 moves it to 100 before 505 is set. If
    // that step counted as a change, a report would come 250 ms later and be seen after the second
    // below.
    auto *deci = qobject_cast<PercentEditor *>(editorOf(0));
    ASSERT_TRUE(deci);
    advance(1000);
    EXPECT_TRUE(table.writes.empty());
    EXPECT_EQ(deci->value(), 505);
}

TEST_F(ParameterDelegateTest, ADragReportsAtMostEveryQuarterSecondAndEndsWithItsLastValue)
{
    addRows({QVariant::fromValue(CentiPercentEditValue{0, 0, 10000})});
    auto *centi = qobject_cast<PercentEditor *>(editorOf(0));
    ASSERT_TRUE(centi);
    // One second of dragging, a step every 40 ms.
    int position = 0;
    // 25 steps of 100 end at 2500. The change at 0 ms is due at 250 ms and goes out when the clock
    // reaches 280; the next periods start with the changes at 280, 560 and 840 ms. Three reports
    // fall within the loop and the fourth comes with the advance after it, carrying the last
    // position.
    for (int t = 0; t < 1000; t += 40) {
        position += 100;
        centi->slider()->setValue(position);
        advance(40);
    }
    advance(250);
    ASSERT_EQ(table.writes.size(), 4u) << "one report 250 ms after each first change";
    EXPECT_EQ(table.writes.back(), QVariant(position));
    EXPECT_EQ(table.index(0, 0).data(Qt::EditRole).value<CentiPercentEditValue>().value, position);

    // A pending report goes out before a new value is shown.
    centi->slider()->setValue(1234);
    // Setting a value from code first sends the waiting 1234, which would otherwise be lost under
    // the 500. The 500 itself is not an edit: half a second later there is still no sixth write.
    centi->setValue(500);
    ASSERT_EQ(table.writes.size(), 5u);
    EXPECT_EQ(table.writes.back(), QVariant(1234));
    advance(500);
    EXPECT_EQ(table.writes.size(), 5u);
    EXPECT_EQ(centi->value(), 500);
}

TEST_F(ParameterDelegateTest, APartialCheckIsNeverWrittenAndARefusedOneShowsTheModelAgain)
{
    addRows({QVariant::fromValue(Qt::PartiallyChecked), QVariant::fromValue(Qt::Unchecked)});
    auto *partial = qobject_cast<QCheckBox *>(editorOf(0));
    ASSERT_TRUE(partial);
    // The third state is allowed only so that the box can show a mixed value.
    EXPECT_TRUE(partial->isTristate());
    EXPECT_EQ(partial->checkState(), Qt::PartiallyChecked);
    // A commit while the box is still partial must leave the cell alone, since a mixed state is no
    // value to give to it.
    delegate.setModelData(partial, &table, table.index(0, 0));
    EXPECT_TRUE(table.writes.empty());
    // A click leaves the partial state: it is written and the box is no longer tri-state.
    partial->setCheckState(Qt::Checked);
    ASSERT_EQ(table.writes.size(), 1u);
    EXPECT_EQ(table.writes.back().value<Qt::CheckState>(), Qt::Checked);
    // Without the third state, further clicks switch between checked and unchecked only.
    EXPECT_FALSE(partial->isTristate());

    // Set only now, so the write of the first row was still accepted.
    table.refuse = true;
    auto *plain = qobject_cast<QCheckBox *>(editorOf(1));
    ASSERT_TRUE(plain);
    // The space key toggles the box as a user would. The attempt is recorded as the second write,
    // the table returns false, and the box must then show the cell's unchanged state.
    QTest::keyClick(plain, Qt::Key_Space);
    ASSERT_EQ(table.writes.size(), 2u);
    EXPECT_EQ(plain->checkState(), Qt::Unchecked) << "the model's state again";
    EXPECT_EQ(table.index(1, 0).data(Qt::EditRole).value<Qt::CheckState>(), Qt::Unchecked);
}

TEST_F(ParameterDelegateTest, TheWheelOverAnUnfocusedPercentEditorScrollsTheTable)
{
    // Forty rows are far more than a view 300 pixels high can show, so the scroll bar has room to
    // move.
    std::vector<QVariant> rows(40, QVariant::fromValue(DeciPercentEditValue{500, 0, 1000}));
    addRows(rows);
    // Only in an active window does setFocus give a widget the focus at once, which the second
    // half relies on.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto *deci = qobject_cast<PercentEditor *>(editorOf(0));
    ASSERT_TRUE(deci);
    // Sends one notch towards the user: an angle of -120, which scrolls a table down and would
    // lower a slider.
    const auto wheel = [](QWidget *widget) {
        const QPoint centre = widget->rect().center();
        QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // As from the window system (sendEvent would clear the mark): only such wheel events
        // travel on to the parents.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(widget, &event);
    };
    ASSERT_EQ(view.verticalScrollBar()->value(), 0);
    wheel(deci->slider());
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
    // The slider must pass the event on without using it. StrongFocus leaves out focus by wheel,
    // so turning the wheel over an editor does not make it the focused one either.
    EXPECT_EQ(deci->value(), 500);
    EXPECT_EQ(deci->slider()->focusPolicy(), Qt::StrongFocus);

    view.verticalScrollBar()->setValue(0);
    deci->slider()->setFocus();
    ASSERT_TRUE(deci->slider()->hasFocus());
    // The policy follows the focus: once the slider has it, the wheel belongs to the slider and
    // the table must stay where it is.
    EXPECT_EQ(deci->slider()->focusPolicy(), Qt::WheelFocus);
    // Read after the focus change, so that only a movement caused by the wheel would count.
    const int scrolled = view.verticalScrollBar()->value();
    wheel(deci->slider());
    EXPECT_NE(deci->value(), 500);
    EXPECT_EQ(view.verticalScrollBar()->value(), scrolled);
}

// Exposes the style option the delegate prepares.
class OptionProbe : public ParameterDelegate
{
public:
    using ParameterDelegate::initStyleOption;
    using ParameterDelegate::ParameterDelegate;
};

// Works without a view: the signals are caught directly, to show which editor the delegate names
// in them.
TEST(ParameterDelegateSignals, CommitsNameTheSendingEditorAndOptionsHaveNoDecorationSize)
{
    ParameterDelegate delegate;
    QSignalSpy committed(&delegate, &QAbstractItemDelegate::commitData);
    std::vector<QWidget *> closed;
    QObject::connect(&delegate, &QAbstractItemDelegate::closeEditor,
                     [&closed](QWidget *editor, QAbstractItemDelegate::EndEditHint) { closed.push_back(editor); });
    // Called directly and not through a signal, so there is no sending editor and the signal
    // carries null.
    delegate.commitEditor();
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.at(0).at(0).value<QWidget *>(), nullptr);

    QLineEdit editor;
    // The slot has no argument for the editor; it is known only as the sender of returnPressed.
    // Both commitData and closeEditor must name it, the first so that the value is stored, the
    // second so that the right editor closes.
    QObject::connect(&editor, &QLineEdit::returnPressed, &delegate, &ParameterDelegate::commitAndCloseEditor);
    emit editor.returnPressed();
    ASSERT_EQ(committed.count(), 2);
    EXPECT_EQ(committed.at(1).at(0).value<QWidget *>(), &editor);
    EXPECT_EQ(closed, std::vector<QWidget *>{&editor});

    QStandardItemModel model(1, 1);
    // A colour in the decoration role is what an item delegate would draw as a swatch beside the
    // text.
    model.setData(model.index(0, 0), QColor(Qt::green), Qt::DecorationRole);
    OptionProbe probe;
    QStyleOptionViewItem option;
    probe.initStyleOption(&option, model.index(0, 0));
    // (-1, -1) is Qt's invalid size, so the prepared option sets no size for the swatch although
    // the cell has a colour.
    EXPECT_EQ(option.decorationSize, QSize(-1, -1));
}

} // namespace parameter_delegate_test
