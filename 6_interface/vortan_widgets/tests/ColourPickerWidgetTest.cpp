// The colour picker: the shared picker's first showing, the callbacks (changes, one commit on
// closing, the earlier caller's commit when a second caller opens it), a bit depth change while
// open reporting no change, the view and colour model switches through the mode actions, and the
// hexadecimal boxes.
#include "vortan_widgets/ColourPickerWidget.h"

#include "vortan_widgets/ColourSlider.h"
#include "vortan_widgets/HSPicker.h"
#include "vortan_widgets/Popover.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace colour_picker_widget_test {

using DecimalBox = ColourSpinBox<DoubleColourSpinBoxBase>;
using HexBox = ColourSpinBox<HexColourSpinBoxBase>;

// Opens the shared picker in a popover over a visible window, edits it through child widgets found
// by object name, and checks what its two callbacks collect. An edit reports a change at once,
// while the commit waits until the popover closes or another caller takes the picker over. The
// shared picker outlives a test, so clean-up closes it and puts its settings back. The tests of
// the mode actions and of the hue box build a picker of their own and leave the shared one alone.
const QRgba64 opaqueBlack = QRgba64::fromRgba64(0, 0, 0, 0xFFFF);
const QRgba64 opaqueRed = QRgba64::fromRgba64(0xFFFF, 0, 0, 0xFFFF);

// Gives the tests a shown window to anchor the popover to, and restores the shared picker after
// each of them.
class ColourPickerWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(800, 600);
        window.show();
        // A failed assertion here keeps the test body from running without an exposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // Closing comes first, so a pending commit is delivered before the settings below change
        // and no caller is still listening to them.
        Popover::closeAll();
        // The shared picker keeps what a caller turned on for the rest of the program: each case
        // leaves it as it first shows.
        if (ColourPickerWidget *picker = ColourPickerWidget::shared()) {
            picker->setFlag(ColourPickerWidget::Flag::HexEntry, false);
            picker->setView(ColourPickerWidget::View::ColourWheel);
            picker->setColourModel(ColourPickerWidget::ColourModel::Rgb);
        }
        // No event loop runs between tests, so objects waiting in deleteLater() are destroyed
        // here. A null receiver means those of all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the shared picker below a small rectangle of the window. The callbacks keep plain
    // pointers to the caller's vectors, so a test closes the popover while its vectors still
    // exist.
    PopoverHandle open(QRgba64 colour, std::vector<QRgba64> *changes, std::vector<QRgba64> *commits,
                       ColourPickerWidget::Flags flags = {})
    {
        return ColourPickerWidget::showAt(
            colour, &window, QRect(10, 10, 20, 20), Qt::BottomEdge,
            [changes](const QRgba64 &c) { changes->push_back(c); },
            [commits](const QRgba64 &c) { commits->push_back(c); }, flags, 8);
    }

    QWidget window;
};

// The shared picker lives as long as the program; every case starts with it as it first shows.
TEST_F(ColourPickerWidgetTest, ShowsEditsAndCommitsOnceOnClosing)
{
    std::vector<QRgba64> changes, commits;
    PopoverHandle handle = open(opaqueBlack, &changes, &commits);
    ASSERT_TRUE(handle.isOpen());
    ColourPickerWidget *picker = ColourPickerWidget::shared();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(handle.content(), picker);
    EXPECT_EQ(picker->view(), ColourPickerWidget::View::ColourWheel);
    EXPECT_EQ(picker->colourModel(), ColourPickerWidget::ColourModel::Rgb);
    EXPECT_EQ(picker->colour(), opaqueBlack);
    // Loading the starting colour is not an edit and must not reach the caller.
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(picker->findChild<HSPicker *>("hsPicker")->isVisible());
    EXPECT_FALSE(picker->findChild<ColourSlider *>("redSlider")->isVisible());
    EXPECT_FALSE(picker->findChild<HexBox *>("redHexSpinBox")->isVisible());

    auto *red = picker->findChild<DecimalBox *>("redSpinBox");
    ASSERT_NE(red, nullptr);
    // Setting the value in code emits the box's signals as typing would. 255 is the top of its
    // range, so red becomes 0xFFFF.
    red->setValue(255.0);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back(), opaqueRed);
    // The commit is held back while the popover stays open.
    EXPECT_TRUE(commits.empty());

    Popover::closeAll();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits.back(), opaqueRed);
}

TEST_F(ColourPickerWidgetTest, SecondShowCommitsTheFirstCallersEditOnce)
{
    std::vector<QRgba64> firstChanges, firstCommits, secondChanges, secondCommits;
    PopoverHandle first = open(opaqueBlack, &firstChanges, &firstCommits);
    ASSERT_TRUE(first.isOpen());
    ColourPickerWidget *picker = ColourPickerWidget::shared();
    picker->findChild<DecimalBox *>("redSpinBox")->setValue(255.0);

    const QRgba64 green = QRgba64::fromRgba64(0, 0xFFFF, 0, 0xFFFF);
    // The popover already open is reused: the first handle stays open and the new one does not
    // count as open. The first caller gets its commit now, with its own red, and the green loaded
    // for the second caller is not reported to it as a change.
    PopoverHandle second = open(green, &secondChanges, &secondCommits, ColourPickerWidget::Flag::HexEntry);
    EXPECT_FALSE(second.isOpen());
    EXPECT_TRUE(first.isOpen());
    EXPECT_EQ(ColourPickerWidget::shared(), picker);
    ASSERT_EQ(firstCommits.size(), 1u);
    EXPECT_EQ(firstCommits.back(), opaqueRed);
    EXPECT_EQ(firstChanges.size(), 1u);
    EXPECT_EQ(picker->colour(), green);
    EXPECT_TRUE(secondChanges.empty());
    // The second caller's flags apply to the open picker, so the hexadecimal boxes appear.
    EXPECT_TRUE(picker->findChild<HexBox *>("redHexSpinBox")->isVisible());
    EXPECT_EQ(picker->findChild<HexBox *>("greenHexSpinBox")->text(), "0xFF");

    Popover::closeAll();
    EXPECT_EQ(firstCommits.size(), 1u);
    ASSERT_EQ(secondCommits.size(), 1u);
    // The second caller edited nothing and still gets one commit, holding the colour it opened
    // with. The first caller's count stays at one.
    EXPECT_EQ(secondCommits.back(), green);
}

// An open picker given another bit depth re-ranges its controls; the colour stays and no change
// is reported (each would be written to the caller's colour).
TEST_F(ColourPickerWidgetTest, BitDepthChangeWhileOpenIsNoPick)
{
    std::vector<QRgba64> changes, commits;
    // 0x8080 falls between two steps at 10 bits (32896 / 65535 * 1023 is about 513.5), so a colour
    // rebuilt from rounded box values would differ from this one.
    const QRgba64 orange = QRgba64::fromRgba64(0xFFFF, 0x8080, 0x1010, 0xFFFF);
    PopoverHandle handle = open(orange, &changes, &commits, ColourPickerWidget::Flag::HexEntry);
    ASSERT_TRUE(handle.isOpen());
    ColourPickerWidget *picker = ColourPickerWidget::shared();
    // The round ends at 8 bits, which is why full red reads 0xFF again after the loop.
    for (const uint8_t bits : {uint8_t(12), uint8_t(10), uint8_t(16), uint8_t(8)}) {
        picker->setBitDepth(bits);
        EXPECT_TRUE(changes.empty()) << int(bits);
        EXPECT_EQ(picker->colour(), orange) << int(bits);
    }
    EXPECT_EQ(picker->findChild<HexBox *>("redHexSpinBox")->text(), "0xFF");
    picker->setBitDepth(10);
    EXPECT_EQ(picker->findChild<HexBox *>("redHexSpinBox")->text(), "0x3FF");
    // TearDown() does not restore the depth, so the test goes back to 8 itself.
    picker->setBitDepth(8);
    Popover::closeAll();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits.back(), orange);
}

TEST_F(ColourPickerWidgetTest, ModeActionsSwitchViewAndColourModel)
{
    // This picker is never shown, so the checks read its state and not what is visible.
    ColourPickerWidget picker;
    ASSERT_EQ(picker.view(), ColourPickerWidget::View::ColourWheel);
    QSignalSpy models(&picker, &ColourPickerWidget::colourModelChanged);
    QSignalSpy views(&picker, &ColourPickerWidget::viewChanged);

    // Triggers the action as a click would. It switches both the view and the colour model, with
    // one signal for each.
    picker.findChild<QAction *>("cmyAction")->activate(QAction::Trigger);
    EXPECT_EQ(picker.view(), ColourPickerWidget::View::Sliders);
    EXPECT_EQ(picker.colourModel(), ColourPickerWidget::ColourModel::Cmy);
    EXPECT_EQ(models.count(), 1);
    EXPECT_EQ(views.count(), 1);
    // The picker is not laid out, so the labels come in the order they were made, the first three
    // being the colour channels.
    const auto labels = picker.findChildren<QLabel *>();
    QStringList texts;
    for (const QLabel *label : labels)
        texts << label->text();
    EXPECT_EQ(texts.mid(0, 3), QStringList({"C", "M", "Y"}));
    // Object names belong to the row and do not change with the model: redSlider now edits cyan,
    // greenSpinBox magenta and blueHexSpinBox yellow.
    EXPECT_EQ(picker.findChild<ColourSlider *>("redSlider")->component(), ColourComponent::Cyan);
    EXPECT_EQ(picker.findChild<DecimalBox *>("greenSpinBox")->component(), ColourComponent::Magenta);
    EXPECT_EQ(picker.findChild<HexBox *>("blueHexSpinBox")->component(), ColourComponent::Yellow);
    // Black is full cyan.
    EXPECT_EQ(picker.findChild<DecimalBox *>("redSpinBox")->value(), 255.0);

    picker.findChild<QAction *>("hsAction")->activate(QAction::Trigger);
    EXPECT_EQ(picker.view(), ColourPickerWidget::View::ColourWheel);
    // Going back to the wheel changes the view alone. The model stays at Cmy, and its signal count
    // stays at 1.
    EXPECT_EQ(picker.colourModel(), ColourPickerWidget::ColourModel::Cmy);
    EXPECT_EQ(views.count(), 2);
    EXPECT_EQ(views.last().at(0).value<ColourPickerWidget::View>(), ColourPickerWidget::View::ColourWheel);
    EXPECT_EQ(models.count(), 1);
}

TEST_F(ColourPickerWidgetTest, HueBoxFollowsBitDepth)
{
    ColourPickerWidget picker;
    auto *hue = picker.findChild<DecimalBox *>("hueSpinBox");
    EXPECT_EQ(hue->maximum(), 359.0);
    EXPECT_EQ(hue->decimals(), 0);
    picker.setBitDepth(12);
    // From 8 to 12 bits the hue box gains one decimal and its top moves from 359 to 359.9. That
    // number has no exact binary form, hence the tolerant comparison; red's 4095 is 2^12 - 1 and
    // compares exactly.
    EXPECT_DOUBLE_EQ(hue->maximum(), 359.9);
    EXPECT_EQ(hue->decimals(), 1);
    EXPECT_EQ(picker.findChild<DecimalBox *>("redSpinBox")->maximum(), 4095.0);
}

} // namespace colour_picker_widget_test
