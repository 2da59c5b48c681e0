// The item delegates: live-control targets edited through a real table view with QTest keys,
// the processor parameter delegate's editors for the profile value and every other kind (the
// percentages in percent editors), the project list's rows painted against the layout rules, and
// the popover body's exact pixels.
#include "widgets/calvio/CurrentProfileDisplay.h"
#include "widgets/delegates/LiveControlDelegate.h"
#include "widgets/delegates/PercentEditor.h"
#include "widgets/delegates/ProcessorParameterDelegate.h"
#include "widgets/delegates/ProjectFileDelegate.h"
#include "widgets/delegates/ZentavoPopoverWidgetDelegate.h"

#include "models/ParameterEditValues.h"
#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace delegates_test {

// Two distinct roles serve both kinds of model here: group ids and project names are stored under
// the first, video input keys and project dates under the second.
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int SecondRole = Qt::UserRole + 2;

// Counts the writes, so that a test sees a write of the same value too.
class RecordingModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    // Counts before forwarding, so a write the base class refuses counts as well. The rows are
    // filled through QStandardItem::setData, which does not come through here, so the count is
    // still 0 when a test body starts. This override has no default role, so a call on a
    // RecordingModel must name one.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        ++writes;
        return QStandardItemModel::setData(index, value, role);
    }
    int writes = 0;
};

// The new item has no owner until appendRow() hands it to a model.
QStandardItem *item(const QString &text, int role, const QVariant &value)
{
    auto *entry = new QStandardItem(text);
    entry->setData(value, role);
    return entry;
}

QVariant key(quint32 kind, quint8 index)
{
    VideoInputKey key;
    key.kind = kind;
    key.index = index;
    return QVariant::fromValue(key);
}

// Runs the delegate inside a shown QTableView. The members are destroyed in reverse order: the
// view goes first, then the delegate, then the models both point at, so a new member that refers
// to another must be declared after it.
class LiveControlDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        groups.appendRow(item(QStringLiteral("None"), KeyRole, 0xFFFFFFFFu));
        groups.appendRow(item(QStringLiteral("Group A"), KeyRole, 7u));
        groups.appendRow(item(QStringLiteral("Group B"), KeyRole, 8u));
        inputs.appendRow(item(QStringLiteral("None"), SecondRole, key(0, 255)));
        inputs.appendRow(item(QStringLiteral("HDMI 2"), SecondRole, key(6, 1)));
        inputs.appendRow(item(QStringLiteral("SDI A"), SecondRole, key(2, 0)));
        // Column 0 the targets; column 1 a group id too, edited as any number.
        const QVariant targets[] = {7u, key(6, 1), 99u, key(2, 5), QStringLiteral("Text")};
        // Row 0 matches Group A and row 1 matches HDMI 2. Rows 2 and 3 hold an id and a key that
        // are in neither list, and row 4 holds plain text, which is no target at all.
        for (const QVariant &target : targets) {
            auto *first = new QStandardItem;
            first->setData(target, Qt::EditRole);
            auto *second = new QStandardItem;
            second->setData(7u, Qt::EditRole);
            profile.appendRow({first, second});
        }
        view.setModel(&profile);
        view.setItemDelegate(&delegate);
        view.resize(400, 300);
        view.show();
        // A fatal failure in SetUp makes gtest skip the test body, so no keys are sent to a window
        // that did not appear.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Opens the cell's editor as the view does and returns it, or null when none was opened.
    // Changing the current index first makes the view commit and close an editor still open in the
    // former cell, which can itself write to the model.
    QWidget *editorOf(int row, int column)
    {
        const QModelIndex index = profile.index(row, column);
        view.setCurrentIndex(index);
        view.edit(index);
        return view.indexWidget(index);
    }
    // Null as well when the cell got an editor of another type, so the callers' ASSERT_TRUE also
    // checks the kind of editor.
    QComboBox *comboOf(int row) { return qobject_cast<QComboBox *>(editorOf(row, 0)); }

    QStandardItemModel groups;
    QStandardItemModel inputs;
    RecordingModel profile;
    QAbstractItemModelTester groupsTester{&groups};
    QAbstractItemModelTester inputsTester{&inputs};
    QAbstractItemModelTester profileTester{&profile};
    LiveControlDelegate delegate{&inputs, nullptr, &groups};
    // Takes the delegate's own list model, so it has to be declared after the delegate.
    QAbstractItemModelTester listTester{delegate.videoInputList()};
    QTableView view;
};

TEST_F(LiveControlDelegateTest, AChosenGroupIsWrittenAndTheEditorClosesAtOnce)
{
    QComboBox *combo = comboOf(0);
    ASSERT_TRUE(combo);
    // The combo works on the group model itself, not on a copy of its rows.
    EXPECT_EQ(combo->model(), &groups);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Group A"));
    // One step down goes from Group A (7) to Group B (8). No Enter and no change of focus follows,
    // so the write below must come from the choice alone.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(profile.index(0, 0).data(Qt::EditRole), QVariant(8u));
    // A closed editor is deleted with deleteLater(), so the pending deletes are sent before the
    // view is asked. The combo pointer is dangling after this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.indexWidget(profile.index(0, 0)), nullptr);
}

TEST_F(LiveControlDelegateTest, AChosenVideoInputIsWrittenAndTheEditorClosesAtOnce)
{
    QComboBox *combo = comboOf(1);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 3) << "the no-input row is shown";
    EXPECT_EQ(combo->currentText(), QStringLiteral("HDMI 2"));
    QTest::keyClick(combo, Qt::Key_Down);
    // Both sides are unpacked and compared as VideoInputKey, so the check rests on the key's own
    // comparison and not on how QVariant compares a custom type.
    EXPECT_EQ(profile.index(1, 0).data(Qt::EditRole).value<VideoInputKey>(), key(2, 0).value<VideoInputKey>());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.indexWidget(profile.index(1, 0)), nullptr);
}

TEST_F(LiveControlDelegateTest, UnknownTargetsLeaveNoCurrentItemAndWriteNothing)
{
    for (int row : {2, 3}) {
        SCOPED_TRACE(row);
        QComboBox *combo = comboOf(row);
        ASSERT_TRUE(combo);
        EXPECT_EQ(combo->currentIndex(), -1);
        const int writes = profile.writes;
        // Called directly, without the view, with no item current. The write count shows even a
        // write that would put back the same value.
        delegate.setModelData(combo, &profile, profile.index(row, 0));
        EXPECT_EQ(profile.writes, writes);
        // This closes the editor without committing it. The current index is cleared only
        // afterwards, because leaving a cell whose editor is open would commit that editor.
        view.closePersistentEditor(profile.index(row, 0));
        view.setCurrentIndex(QModelIndex());
    }
}

TEST_F(LiveControlDelegateTest, OtherValuesAndColumnsGetTheStandardEditor)
{
    // Column 1 holds 7 just as column 0 does in this row, so it is the column, not the value, that
    // keeps the combo away.
    QWidget *number = editorOf(0, 1);
    ASSERT_TRUE(number);
    EXPECT_FALSE(qobject_cast<QComboBox *>(number));
    view.setCurrentIndex(QModelIndex());
    QWidget *text = editorOf(4, 0);
    ASSERT_TRUE(qobject_cast<QLineEdit *>(text));
}

// One column with one row for each kind of value. The tests name the rows by number, so the order
// of the values in SetUp must stay in step with them.
class ProcessorParameterDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerParameterEditValues();
        NamedIdEditValue named;
        named.value = 2;
        named.names = {{1, QStringLiteral("Low")}, {2, QStringLiteral("Mid")}, {3, QStringLiteral("High")}};
        // The order lists ids, not positions: the combo shows High, Mid, Low, and the value 2
        // selects Mid in the middle.
        named.order = {3, 2, 1};
        // The percentages are whole numbers of small units: 5025 hundredths are 50.25 %, and 505
        // tenths are 50.5 % with limits of 10 % and 100 %.
        const QVariant values[] = {
            QVariant::fromValue(CalvioProfileEditValue{QStringLiteral("Studio 5600K")}),
            QVariant::fromValue(named),
            QVariant::fromValue(CentiPercentEditValue{5025, 0, 10000}),
            QVariant::fromValue(DeciPercentEditValue{505, 100, 1000}),
            QVariant::fromValue(Qt::Unchecked),
            QStringLiteral("Plain"),
        };
        for (const QVariant &value : values) {
            auto *cell = new QStandardItem;
            cell->setData(value, Qt::EditRole);
            model.appendRow(cell);
        }
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.resize(400, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    QWidget *editorOf(int row)
    {
        const QModelIndex index = model.index(row, 0);
        view.setCurrentIndex(index);
        view.edit(index);
        return view.indexWidget(index);
    }
    // Emits the signal an editor's commit would cause; the view answers it by having the delegate
    // write the editor's data to the model.
    void commit(QWidget *editor) { emit delegate.commitData(editor); }

    RecordingModel model;
    QAbstractItemModelTester tester{&model};
    ProcessorParameterDelegate delegate{nullptr};
    QTableView view;
};

TEST_F(ProcessorParameterDelegateTest, TheProfileValueIsShownInAProfileDisplayThatWritesNothing)
{
    auto *display = qobject_cast<Calvio::Widgets::CurrentProfileDisplay *>(editorOf(0));
    ASSERT_TRUE(display);
    EXPECT_EQ(display->profileName(), QStringLiteral("Studio 5600K"));
    EXPECT_EQ(display->palette().color(QPalette::Active, QPalette::Window), QColor(18, 18, 18));
    EXPECT_EQ(display->palette().color(QPalette::Disabled, QPalette::Window), QColor(18, 18, 18));
    EXPECT_TRUE(display->autoFillBackground());
    EXPECT_EQ(display->backgroundRole(), QPalette::Window);
    EXPECT_EQ(display->layout()->contentsMargins(), QMargins());
    // Committing and closing leave the cell's profile as it was.
    commit(display);
    emit delegate.closeEditor(display);
    // The count would also catch a write of the same profile name, which the comparison of the
    // data below could not tell from no write.
    EXPECT_EQ(model.writes, 0);
    EXPECT_EQ(profileNameOf(model.index(0, 0).data(Qt::EditRole)), QStringLiteral("Studio 5600K"));
    EXPECT_EQ(profileNameOf(QStringLiteral("not a profile")), QString());
}

TEST_F(ProcessorParameterDelegateTest, EveryOtherKindGetsTheParameterEditorAndWritesItsValue)
{
    auto *combo = qobject_cast<QComboBox *>(editorOf(1));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Mid"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("High")) << "the panel type's order";
    EXPECT_EQ(combo->palette().color(QPalette::Window), QColor(18, 18, 18));
    // Down from Mid reaches Low in the display order, so id 1 is written, without an explicit
    // commit.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(model.index(1, 0).data(Qt::EditRole), QVariant(1));
    view.setCurrentIndex(QModelIndex());

    auto *centi = qobject_cast<CentiPercentEditor *>(editorOf(2));
    ASSERT_TRUE(centi);
    EXPECT_EQ(centi->value(), 5025);
    EXPECT_DOUBLE_EQ(centi->spinBox()->maximum(), 100.0);
    // 12.5 % comes back as 1250 hundredths. Setting the spin box writes nothing the test relies
    // on; the commit that follows does.
    centi->spinBox()->setValue(12.5);
    commit(centi);
    EXPECT_EQ(model.index(2, 0).data(Qt::EditRole), QVariant(1250));
    view.setCurrentIndex(QModelIndex());

    auto *deci = qobject_cast<DeciPercentEditor *>(editorOf(3));
    ASSERT_TRUE(deci);
    EXPECT_EQ(deci->value(), 505);
    EXPECT_DOUBLE_EQ(deci->spinBox()->value(), 50.5);
    EXPECT_DOUBLE_EQ(deci->spinBox()->minimum(), 10.0);
    // 5 lies below the minimum of 10.0, so the spin box holds 10.0 and the commit writes 100
    // tenths.
    deci->spinBox()->setValue(5);
    commit(deci);
    EXPECT_EQ(model.index(3, 0).data(Qt::EditRole), QVariant(100)) << "held within the limits";
    view.setCurrentIndex(QModelIndex());

    auto *check = qobject_cast<QCheckBox *>(editorOf(4));
    ASSERT_TRUE(check);
    QTest::keyClick(check, Qt::Key_Space);
    EXPECT_EQ(model.index(4, 0).data(Qt::EditRole).value<Qt::CheckState>(), Qt::Checked);
    view.setCurrentIndex(QModelIndex());

    auto *line = qobject_cast<QLineEdit *>(editorOf(5));
    ASSERT_TRUE(line);
    line->setText(QStringLiteral("Edited"));
    commit(line);
    EXPECT_EQ(model.index(5, 0).data(Qt::EditRole), QVariant(QStringLiteral("Edited")));
}

TEST(ProjectFileDelegate, RowsAreFortyScaledPixelsWithTheDateColumnAtTheTemplateWidth)
{
    QStandardItemModel model;
    QAbstractItemModelTester tester(&model);
    // Long enough that it cannot fit its column, so the painted row has to elide it; the number
    // keeps the three names apart.
    const QString longName = QStringLiteral("A very long project name for the big wall in the hall %1.zvb");
    const QDateTime date(QDate(2026, 12, 20), QTime(6, 30, 0));
    for (int i = 0; i < 3; ++i) {
        auto *entry = new QStandardItem;
        entry->setData(longName.arg(i), KeyRole);
        entry->setData(date.addDays(i), SecondRole);
        model.appendRow(entry);
    }
    QListView view;
    ProjectFileDelegate delegate;
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    view.resize(int(dpiScaled(700)), int(dpiScaled(200)));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.visualRect(model.index(1, 0)).height(), int(dpiScaled(40)));

    // The row painted by the delegate matches one drawn by the layout rules: the name elided in
    // the middle to its column, the date in the column of the template's width.
    const QRect rect(0, 0, int(dpiScaled(700)), int(dpiScaled(40)));
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = rect;
    // Replaces the state flags taken from the view, so the result does not depend on whether the
    // window is active or focused. Without State_Active the selected row further down is expected
    // in the Inactive highlight colour.
    option.state = QStyle::State_Enabled;
    option.font = view.font();
    QImage painted(rect.size(), QImage::Format_ARGB32);
    painted.fill(Qt::black);
    {
        // The painter lives in its own block so that it has finished before the image is read or
        // painted on again.
        QPainter painter(&painted);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    QImage expected(rect.size(), QImage::Format_ARGB32);
    expected.fill(Qt::black);
    {
        QPainter painter(&expected);
        const QPixmap icon = pixmapFromFile(QStringLiteral(":/file_icons/project_file_32x32.png"), 32);
        ASSERT_FALSE(icon.isNull());
        // The icon column is a square as wide as the row is high. At a scale of 1 an icon 32
        // pixels wide starts at (40 - 32) / 2 = 4.
        const int side = int(dpiScaled(40));
        painter.drawPixmap(QRectF((side - icon.width()) / 2, (side - icon.height()) / 2, icon.width(), icon.height()),
                           icon, QRectF(icon.rect()));
        QFont bold = option.font;
        bold.setWeight(75);
        painter.setFont(bold);
        painter.setPen(option.palette.color(QPalette::Text));
        const QFontMetrics metrics(bold);
        // Measured from a fixed template and not from the date itself, so the column has the same
        // width whatever date a row shows. The bold font must be the one measured, as it is the
        // one drawn.
        const int dateWidth = int(dpiScaled(20) + metrics.horizontalAdvance(QStringLiteral("HH:MM:SS ddd d MMM yyyy")));
        const int nameMax = int(rect.width() - side - dateWidth - dpiScaled(8));
        const QString elided = metrics.elidedText(longName.arg(0), Qt::ElideMiddle, nameMax);
        // Guards the test itself: the name must really be shortened, and in the middle, so that
        // the file extension is still readable.
        ASSERT_TRUE(elided.contains(QChar(0x2026)));
        ASSERT_TRUE(elided.endsWith(QStringLiteral(".zvb"))) << elided.toStdString() << " " << nameMax;
        painter.drawText(QRect(QPoint(int(side + dpiScaled(4)), 0), QPoint(rect.right() - dateWidth, rect.bottom())),
                         Qt::AlignLeft | Qt::AlignVCenter, elided);
        // At a scale of 1 the date starts at 40 + 8 + nameMax, which is 700 - dateWidth, one pixel
        // after the name's rectangle ends at 699 - dateWidth.
        painter.drawText(QRect(QPoint(int(side + dpiScaled(8) + nameMax), 0), rect.bottomRight()),
                         Qt::AlignLeft | Qt::AlignVCenter, date.toString(Qt::TextDate));
    }
    EXPECT_TRUE(Grabs::sameImage(painted, expected, QStringLiteral("project-row")));

    // A selected row is filled with the highlight colour.
    option.state |= QStyle::State_Selected;
    {
        QPainter painter(&painted);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    // A pixel near the top right corner, clear of the icon and of the vertically centred text, so
    // it shows the plain fill.
    EXPECT_TRUE(Grabs::pixelIs(painted, QPoint(rect.width() - 2, 1),
                               option.palette.color(QPalette::Inactive, QPalette::Highlight),
                               QStringLiteral("project-row-selected")));
}

TEST(ZentavoPopoverWidgetDelegate, PaintsADarkBodyWithARoundedBlueOutline)
{
    ZentavoPopoverWidgetDelegate &delegate = *ZentavoPopoverWidgetDelegate::instance();
    EXPECT_EQ(delegate.contentsMargins(true), QMargins());
    EXPECT_FALSE(delegate.hitTest(QRect(0, 0, 50, 50), QPoint(10, 10)));
    const QSize size(int(dpiScaled(60)), int(dpiScaled(40)));
    QImage image(size, QImage::Format_ARGB32);
    // Starts transparent, so a pixel the delegate leaves alone can be told from one it paints.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        delegate.paint(&painter, QRect(QPoint(0, 0), size), 0, 0, false, false);
    }
    const QString name = QStringLiteral("popover-body");
    const QColor outline(0x20, 0x40, 0x80);
    const QColor body(0x12, 0x12, 0x12);
    const int w = size.width();
    const int h = size.height();
    // The rounded corners leave the corner pixels clear.
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_TRUE(Grabs::pixelIs(image, corner, Qt::transparent, name));
    // The outline runs along the straight edges, the body fills the inside.
    for (const QPoint edge : {QPoint(w / 2, 0), QPoint(w / 2, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2)})
        EXPECT_TRUE(Grabs::pixelIs(image, edge, outline, name));
    // Four scaled pixels in from each side leave out the outline and the rounded corners. At a
    // scale of 1 this checks 52 by 32 pixels of the 60 by 40.
    EXPECT_TRUE(Grabs::regionIs(
        image, QRect(int(dpiScaled(4)), int(dpiScaled(4)), w - 2 * int(dpiScaled(4)), h - 2 * int(dpiScaled(4))), body,
        name));
}

} // namespace delegates_test
