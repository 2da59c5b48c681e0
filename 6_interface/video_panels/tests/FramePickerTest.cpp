// The frame picker button over a plain frame list: its text and icon (the checkerboard under a
// frame with alpha), the popover with the stored frames, picks, blocked picks, and the list
// replaced, changed or destroyed while the popover is open.
#include "widgets/presets/FramePickerButton.h"

#include "widgets/presets/FrameStoreArrayWidget.h"

#include "testing/Grabs.h"
#include "vortan_widgets/Popover.h"
#include "zentavo_objects/IconFiles.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace frame_picker_test {

// The tests brace-initialise rows as id, name, colour, so the order of these fields matters to
// each makeFrames call.
struct FrameRow
{
    FrameId id;
    QString name;
    QColor colour; // the thumbnail's; a half transparent colour marks a frame with alpha
};

QIcon thumbnailOf(const QColor &colour)
{
    // At 40 by 56 the thumbnail is narrower than the 100 by 56 icon (both before scaling), which
    // leaves the checkerboard bare at the left and right of a frame with alpha.
    QPixmap pixmap(40, 56);
    // A new QPixmap has undefined contents, so it is filled before use; a colour with alpha below
    // 255 also gives the pixmap an alpha channel.
    pixmap.fill(colour);
    return QIcon(pixmap);
}

void appendFrame(QStandardItemModel &model, const FrameRow &row)
{
    // The item has no owner until appendRow hands it to the model, which then deletes it with the
    // row.
    auto *item = new QStandardItem(row.name);
    item->setData(thumbnailOf(row.colour), Qt::DecorationRole);
    item->setData(row.id, FrameStoreArrayWidget::FrameIdRole);
    // The flag is derived from the colour: alpha 128 gives true, while an opaque colour such as
    // Qt::red has 255 and gives false.
    item->setData(row.colour.alpha() < 255, FrameStoreArrayWidget::HasAlphaRole);
    item->setData(int(row.id), FrameStoreArrayWidget::UserNumberRole);
    model.appendRow(item);
}

std::unique_ptr<QStandardItemModel> makeFrames(std::initializer_list<FrameRow> rows)
{
    // The tests own the list through the unique_ptr and give it no parent, so that reset() can
    // destroy it while a button still uses it.
    auto model = std::make_unique<QStandardItemModel>();
    for (const FrameRow &row : rows)
        appendFrame(*model, row);
    return model;
}

// A window holding the button, so that the popover has somewhere to open.
struct Host
{
    Host()
    {
        // The window must leave room under the button for the picker, whose scroll area alone is
        // 431 scaled pixels wide.
        window.resize(int(dpiScaled(1000)), int(dpiScaled(700)));
        auto *layout = new QVBoxLayout(&window);
        // The window owns the button as its parent; the member is a plain pointer, which dangles
        // once a test deletes the button itself.
        button = new FramePickerButton(&window);
        layout->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
        window.show();
    }

    // Lays the window out again (the button grows with its frame's name and icon) before a press.
    void press()
    {
        // A posted layout request would otherwise wait for the event loop. mouseClick aims at the
        // centre of the button's current rectangle, so stale geometry could put the press in the
        // wrong place. A null receiver means the requests of all widgets.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The destructor's body runs before the members are destroyed, so popovers close while the
    // window and the button still exist.
    ~Host() { Popover::closeAll(); }

    QWidget window;
    FramePickerButton *button;
};

// The shown buttons' texts, in slot order.
QStringList buttonTexts(const FrameStoreArrayWidget *array)
{
    // The texts are gathered by slot, so comparing the lists checks the order of the buttons as
    // well as their number and names.
    QStringList texts;
    for (unsigned i = 0; i < array->count(); ++i)
        texts << array->widget(i)->text();
    return texts;
}

TEST(FramePickerButtonTest, ShowsTheNameAndThumbnailOfTheListsFrame)
{
    auto frames = makeFrames({{3, "Sunset", Qt::red}, {8, "Logo", QColor(0, 0, 255, 128)}});
    // This button is never shown: its text and icon have to be right as soon as the frame is set.
    FramePickerButton button(nullptr);
    button.setFrameModel(frames.get());
    EXPECT_EQ(button.iconSize(), QSize(int(dpiScaled(100)), int(dpiScaled(56))));
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

    struct Case
    {
        std::optional<FrameId> frame;
        QString text;
        bool icon;
    };
    // Id 99 is not in the list and comes straight after frame 3, so it shows that an unknown id
    // clears the old text and icon. Frame 8 comes last because the pixel checks below need it to
    // stay set.
    const Case cases[] = {{std::nullopt, "", false}, {3, "Sunset", true}, {99, "", false}, {8, "Logo", true}};
    for (const Case &c : cases) {
        button.setFrame(c.frame);
        EXPECT_EQ(button.text(), c.text) << (c.frame ? int(*c.frame) : -1);
        EXPECT_EQ(!button.icon().isNull(), c.icon) << (c.frame ? int(*c.frame) : -1);
    }

    // Frame 8 has alpha: the checkerboard of cell 10 covers the whole icon, the thumbnail sits
    // in its centre.
    const QSize size = button.iconSize();
    const QImage icon = Grabs::image(button.icon().pixmap(size));
    // The pixel positions below are worked out from this size, so a differing image must stop the
    // test here.
    ASSERT_EQ(icon.size(), size);
    // A cell is light when the sum of its column and row is even: (2, 2) lies in cell 0, 0, and
    // (12, 2) in cell 1, 0, which is dark.
    EXPECT_TRUE(Grabs::pixelIs(icon, QPoint(2, 2), QColor(192, 192, 192), "picker_icon"));
    EXPECT_TRUE(Grabs::pixelIs(icon, QPoint(12, 2), QColor(128, 128, 128), "picker_icon"));
    // The corner's shade depends on the scaled icon size, so its parity is calculated. For a 100
    // by 56 icon the pixel is (99, 55), in cell 9, 5; the sum 14 is even and the cell light.
    EXPECT_TRUE(Grabs::pixelIs(icon, QPoint(size.width() - 1, size.height() - 1),
                               ((size.width() - 1) / 10 + (size.height() - 1) / 10) % 2 ? QColor(128, 128, 128)
                                                                                        : QColor(192, 192, 192),
                               "picker_icon"));
    const QColor centre = icon.pixelColor(size.width() / 2, size.height() / 2);
    // Blue at alpha 128 over the greys gives a blue part of about 192 or 224, while a bare dark
    // cell would stay at 128. The result is opaque because the checkerboard fills the icon beneath
    // it.
    EXPECT_GT(centre.blue(), 150) << Grabs::keep(icon, "picker_icon").toStdString();
    EXPECT_EQ(centre.alpha(), 255);

    // The list's changes show at once; a renamed frame is renamed on the button.
    frames->item(1)->setText("Brand");
    EXPECT_EQ(button.text(), "Brand");
    // Row 1 is frame 8, the one the button shows, so the button must drop its text and icon
    // although setFrame was not called again.
    frames->removeRow(1);
    EXPECT_EQ(button.text(), "");
    EXPECT_TRUE(button.icon().isNull());
}

TEST(FramePickerButtonTest, PressOpensThePickerBelowWithTheFrames)
{
    auto frames = makeFrames({{3, "Sunset", Qt::red}, {8, "Logo", Qt::green}});
    Host host;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    host.button->setFrameModel(frames.get());
    // The flag is set while no picker exists; the button has to remember it and hand it to the
    // picker made at the press, where enabledFlag() is checked.
    host.button->setPickerFlag(true);
    {
        // With the button's signals blocked, frame 8 must still reach the picker, so the hand-over
        // cannot depend on a signal of the button.
        const QSignalBlocker blocker(host.button);
        host.button->setFrame(8);
    }
    // The picker is created by the first press, not by setting the list, the flag or the frame.
    EXPECT_EQ(host.button->picker(), nullptr);
    host.press();
    FramePickerWidget *picker = host.button->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(host.button->popover().isOpen());
    EXPECT_EQ(host.button->popover().content(), picker);
    EXPECT_EQ(picker->titleLabel()->text(), "Frame Store");
    EXPECT_EQ(picker->titleLabel()->property("label_style").toInt(), 1);
    EXPECT_EQ(picker->scrollArea()->width(), int(dpiScaled(431)));
    EXPECT_EQ(picker->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    FrameStoreArrayWidget *array = picker->array();
    EXPECT_EQ(buttonTexts(array), (QStringList{"Sunset", "Logo"}));
    EXPECT_TRUE(array->checkerboard());
    EXPECT_TRUE(array->enabledFlag());
    EXPECT_EQ(array->selectedFrame(), std::optional<FrameId>(8));
    // The button is a direct child of the window, so its geometry and this mapped point use the
    // same coordinates.
    const QPoint below = picker->mapTo(&host.window, QPoint(0, 0));
    EXPECT_GE(below.y(), host.button->geometry().bottom()) << "the popover opens below the button";

    // The frame already shown changes nothing on the button, yet still reaches the picker.
    host.button->setFrame(3);
    host.button->setFrame(3);
    EXPECT_EQ(array->selectedFrame(), std::optional<FrameId>(3));
    EXPECT_EQ(host.button->text(), "Sunset");
    host.button->setPickerFlag(false);
    EXPECT_FALSE(array->enabledFlag());
}

TEST(FramePickerButtonTest, APickReportsOnceClosesAndKeepsTheShownFrame)
{
    auto frames = makeFrames({{3, "Sunset", Qt::red}, {8, "Logo", Qt::green}});
    Host host;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    host.button->setFrameModel(frames.get());
    host.button->setFrame(3);
    QSignalSpy picks(host.button, &FramePickerButton::frameSelected);
    host.press();
    FramePickerWidget *picker = host.button->picker();
    ASSERT_NE(picker, nullptr);
    // The button is looked up by frame id, not by slot, so the click does not depend on the row
    // order.
    QTest::mouseClick(picker->array()->findButton(8), Qt::LeftButton);
    ASSERT_EQ(picks.count(), 1);
    EXPECT_EQ(picks.at(0).at(0).value<FrameId>(), 8u);
    EXPECT_EQ(host.button->popover().content(), nullptr) << "the popover closed";
    EXPECT_FALSE(picker->isVisible());
    // A pick is only a request: the button goes on showing frame 3 until its user answers the
    // signal with setFrame.
    EXPECT_EQ(host.button->frame(), std::optional<FrameId>(3));
    EXPECT_EQ(host.button->text(), "Sunset");

    // The picker is reused; while the picker's signals are blocked a pick reports nothing.
    host.button->blockPickerSignals(true);
    host.press();
    EXPECT_EQ(host.button->picker(), picker);
    // Without this check the closed popover expected below would also be found if the second press
    // had opened nothing.
    ASSERT_TRUE(host.button->popover().isOpen());
    QTest::mouseClick(picker->array()->findButton(8), Qt::LeftButton);
    // The count is still the 1 of the first pick. The popover closes all the same, so closing must
    // not hang on the report getting through.
    EXPECT_EQ(picks.count(), 1);
    EXPECT_EQ(host.button->popover().content(), nullptr) << "the popover closed";
    EXPECT_FALSE(picker->isVisible());
}

TEST(FramePickerButtonTest, PressBeforeAnyListShowsAnEmptyTitledPicker)
{
    Host host;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    // No list has been set yet, so the picker must be built and shown without a model.
    host.press();
    FramePickerWidget *picker = host.button->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(picker->array()->isVisible());
    EXPECT_EQ(picker->array()->count(), 0u);
    EXPECT_EQ(picker->titleLabel()->text(), "Frame Store");

    // A list given later reaches the open picker at once.
    auto frames = makeFrames({{5, "Bars", Qt::white}});
    // The popover is still open from the press above, so the new list has to reach an existing
    // picker and not just the next one.
    host.button->setFrameModel(frames.get());
    EXPECT_EQ(buttonTexts(host.button->picker()->array()), QStringList{"Bars"});
    EXPECT_TRUE(host.button->picker()->array()->isVisible());
}

TEST(FramePickerButtonTest, TheListChangedReplacedOrDestroyedWhileThePopoverIsOpen)
{
    auto frames = makeFrames({{1, "A", Qt::red}, {2, "B", Qt::green}, {3, "C", Qt::blue}});
    // The tester watches the list's own signals and aborts on an inconsistent one, so a failure
    // below is not caused by a misbehaving model.
    QAbstractItemModelTester tester(frames.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    Host host;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    host.button->setFrameModel(frames.get());
    host.button->setFrame(2);
    host.press();
    ASSERT_TRUE(host.button->popover().isOpen());
    FramePickerWidget *picker = host.button->picker();

    // The selected frame removed mid-list: its mark goes, no button shows it.
    frames->removeRow(1);
    EXPECT_EQ(buttonTexts(picker->array()), (QStringList{"A", "C"}));
    EXPECT_EQ(picker->array()->selectedFrame(), std::nullopt);
    EXPECT_EQ(picker->array()->selectedButton(), nullptr);
    appendFrame(*frames, {4, "D", Qt::white});
    // This item carries only text, no id, thumbnail or flags, and must still get a button.
    // Appending D gives A, C, D, and inserting at row 1 gives A, E, C, D.
    frames->insertRow(1, new QStandardItem("E"));
    EXPECT_EQ(buttonTexts(picker->array()), (QStringList{"A", "E", "C", "D"}));

    // A new list (a platform change): the open picker follows it.
    auto replacement = makeFrames({{7, "New", Qt::red}});
    host.button->setFrameModel(replacement.get());
    EXPECT_EQ(picker->model(), replacement.get());
    EXPECT_EQ(buttonTexts(picker->array()), QStringList{"New"});
    // The old list dies after it was replaced; its destruction must not clear the picker, which
    // now shows the other list.
    frames.reset();
    EXPECT_EQ(buttonTexts(picker->array()), QStringList{"New"});

    // The list destroyed: nothing is shown and nothing reads it.
    host.button->setFrame(7);
    EXPECT_EQ(host.button->text(), "New");
    replacement.reset();
    EXPECT_EQ(picker->model(), nullptr);
    EXPECT_EQ(picker->array()->count(), 0u);
    EXPECT_EQ(host.button->frameModel(), nullptr);
    EXPECT_EQ(host.button->text(), "");
    EXPECT_TRUE(host.button->icon().isNull());
    // The id is set with no list to look it up in, so the text stays empty.
    host.button->setFrame(1);
    EXPECT_EQ(host.button->text(), "");
}

TEST(FramePickerButtonTest, DestroyingTheButtonClosesItsPopover)
{
    auto frames = makeFrames({{1, "A", Qt::red}});
    Host host;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    host.button->setFrameModel(frames.get());
    host.press();
    // The handle is copied before the delete because the button cannot be asked for it afterwards.
    const PopoverHandle handle = host.button->popover();
    QPointer<FramePickerWidget> picker = host.button->picker();
    ASSERT_TRUE(handle.isOpen());
    // Deleting a child takes it out of its parent, so the window does not delete it again, and the
    // fixture's destructor does not touch the button.
    delete host.button;
    EXPECT_EQ(handle.content(), nullptr) << "the popover closed";
    EXPECT_TRUE(picker.isNull()) << "the picker goes with its button";
}

} // namespace frame_picker_test
