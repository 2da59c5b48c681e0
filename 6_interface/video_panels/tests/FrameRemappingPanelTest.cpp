// The frame remapping section over the shared recording property model: rows that follow the
// multiplication factor with their ids, the bound on the row count, the list shown from the flags
// of the first frame's type, the warning from the flags of 53 only, one write per offset edit with
// both coordinates, the type's page following the model, and the colour through the picker.
#include "video_panels/FrameRemappingPropertiesWidget.h"

#include "video_panels/tests/MultiplierPlatform.h"
#include "widgets/tests/RecordingPropertyModel.h"

#include "testing/Grabs.h"
#include "testing/LogCapture.h"
#include "vortan_widgets/ColourPickerWidget.h"
#include "vortan_widgets/Popover.h"
#include "vortan_widgets/SegmentedControl.h"
#include "widgets/controls/ColourButton.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace frame_remapping_panel_test {

using panel_testing::MultiplierPlatform;
using panel_testing::PropertyRow;
using panel_testing::RecordingPropertyModel;
using panel_testing::setCall;
using Calls = std::vector<RecordingPropertyModel::Call>;

const AbstractPropertyModel::Flags shown(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
// The two sets differ only in the Visible flag, so whatever they switch is due to visibility and
// not to enabling.
const AbstractPropertyModel::Flags hidden(AbstractPropertyModel::Enabled);

// The model values of frame i: video offset (i, -i), colour grey 10 * i, type video.
void addFrame(RecordingPropertyModel &model, int i, int type = 0)
{
    // An id is a family bit joined with the frame's index in the low byte. Frame 3 has its type at
    // 0x203, its offset (3, -3) at 0x403 and its colour, grey 30, at 0x803.
    model.values[0x200 | i] = type;
    model.values[0x400 | i] = QPoint(i, -i);
    model.values[0x800 | i] = QColor(10 * i, 10 * i, 10 * i);
}

// Each test starts with a shown panel bound to a model with a factor of 2, so with two rows, and
// the tests then drive either the model or the widgets.
class FrameRemappingPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.values[23] = 2u;
        model.values[24] = true;
        // Eight frames are stored though only two are shown, so rows added when the factor grows
        // find values of their own to read.
        for (int i = 0; i < 8; ++i)
            addFrame(model, i);
        model.flagValues[53] = hidden;
        // The values and flags are in place before the model is bound, so the panel has to read
        // its first state from the model without any announcement.
        panel.setModel(&model);
        panel.show();
        // A fatal failure in SetUp makes the framework skip the test's body, which needs an
        // exposed window for focus and clicks.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    void TearDown() override
    {
        Popover::closeAll();
        // Objects released with deleteLater wait for an event loop, which does not run between
        // tests, so their deletion is delivered here while the model and the panel still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FrameRemappingWidget *row(unsigned i) const { return panel.frameList()->widget(i); }
    unsigned rows() const { return panel.frameList()->count(); }

    // The model is declared before the panel, so it is destroyed after it and outlives the pointer
    // the panel holds.
    RecordingPropertyModel model;
    FrameRemappingPropertiesWidget panel;
};

TEST_F(FrameRemappingPanelTest, RowsFollowTheFactorAndAnswerTheirOwnIds)
{
    ASSERT_EQ(rows(), 2u);
    // The QPointers tell a kept row from a recreated one and turn null when a row is deleted.
    QPointer<FrameRemappingWidget> first = row(0), second = row(1);
    model.announce(23, 4u);
    ASSERT_EQ(rows(), 4u);
    EXPECT_EQ(row(0), first.data()) << "rows 1 and 2 stay as they are";
    EXPECT_EQ(row(1), second.data());
    for (unsigned i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row(i)->index(), i);
        EXPECT_EQ(row(i)->indexLabel()->text(), QString::number(i + 1));
        EXPECT_EQ(row(i)->xSpinBox()->value(), int(i)) << "read from the model";
        EXPECT_EQ(row(i)->ySpinBox()->value(), -int(i));
        EXPECT_EQ(row(i)->model(), &model);
    }
    // Each row listens only to its own low byte.
    model.announce(0x402, QPoint(100, 200));
    // The low byte of 0x402 is 2, so only the third row may take the new offset; its neighbours
    // keep 1 and 3.
    EXPECT_EQ(row(2)->xSpinBox()->value(), 100);
    EXPECT_EQ(row(1)->xSpinBox()->value(), 1);
    EXPECT_EQ(row(3)->xSpinBox()->value(), 3);

    model.announce(23, 1u);
    EXPECT_EQ(rows(), 1u);
    EXPECT_EQ(row(0), first.data());
    // No events are processed in between, so the surplus rows have to be deleted at once and not
    // later.
    EXPECT_TRUE(second.isNull()) << "rows past the count are deleted";
    EXPECT_TRUE(model.calls.empty()) << "showing the model's values writes nothing";

    // The ids of a factor of 3.
    model.announce(23, 3u);
    model.clearCalls();
    for (unsigned i = 0; i < 3; ++i) {
        // Rows 1 and 2 were made anew by the factor of 3 and hold the model's offsets, (1, -1) and
        // the (100, 200) announced earlier.
        row(i)->xSpinBox()->setFocus();
        QTest::keyClick(row(i)->xSpinBox(), Qt::Key_Up);
    }
    // Each key press adds 1 to X and sends Y unchanged: 0 becomes 1, 1 becomes 2 and 100 becomes
    // 101, each under its own row's id.
    EXPECT_EQ(model.calls,
              (Calls{setCall(0x400, QPoint(1, 0)), setCall(0x401, QPoint(2, -1)), setCall(0x402, QPoint(101, 200))}));
}

TEST_F(FrameRemappingPanelTest, RowCountIsBoundedAndALargerCountLogged)
{
    struct Case
    {
        const char *name;
        std::shared_ptr<const PlatformDefinition> platform;
        QVariant factor;
        unsigned rows;
        bool logged;
    };
    // Without a platform the bound is 256, the number of indexes that fit in the low byte of an
    // id. A factor equal to the bound is not logged, one above it is, and an invalid value gives
    // no rows and no message.
    const Case cases[] = {
        {"no platform, damaged", nullptr, 100000u, 256, true},
        {"no platform, 256", nullptr, 256u, 256, false},
        {"maximum 4, 4", std::make_shared<MultiplierPlatform>(4), 4u, 4, false},
        {"maximum 4, 5", std::make_shared<MultiplierPlatform>(4), 5u, 4, true},
        {"no value", nullptr, QVariant(), 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panel.setPlatformDefinition(c.platform);
        // Each case starts from no rows, and this is done before the log is captured so that the
        // capture covers only the factor under test.
        model.announce(23, 0u);
        testing_support::LogCapture log;
        model.announce(23, c.factor);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(log.contains("Frame remapping"), c.logged) << log.text();
    }
    // The platform given after the factor bounds the rows at once.
    model.announce(23, 6u);
    // The loop ended without a platform, so all six rows stood; a maximum of 3 must cut them
    // without a new factor being announced.
    panel.setPlatformDefinition(std::make_shared<MultiplierPlatform>(3));
    EXPECT_EQ(rows(), 3u);
    // The last row answers 0xFF, never an id of the next family.
    panel.setPlatformDefinition(nullptr);
    model.announce(23, 300u);
    ASSERT_EQ(rows(), 256u);
    // Index 255 gives ids such as 0x2FF; index 256 would set bit 0x100 and leave the low byte,
    // making 0x300.
    EXPECT_EQ(row(255)->index(), 255u);
}

TEST_F(FrameRemappingPanelTest, ListAndWarningFollowOnlyTheirFlags)
{
    FrameRemappingWidgetArray *list = panel.frameList();
    // isVisibleTo asks whether the list would show along with the panel, so the answer does not
    // depend on the state of the window.
    EXPECT_TRUE(list->isVisibleTo(&panel));
    model.announce(23, 0u);
    EXPECT_EQ(rows(), 0u);
    EXPECT_TRUE(list->isVisibleTo(&panel)) << "an empty list does not hide itself";
    // 0x200 is the type of the first frame, and its flags alone decide about the whole list,
    // whatever the number of rows.
    model.announceFlags(0x200, hidden);
    EXPECT_FALSE(list->isVisibleTo(&panel));
    model.announce(23, 2u);
    EXPECT_FALSE(list->isVisibleTo(&panel)) << "rows do not show it either";
    model.announceFlags(0x200, shown);
    EXPECT_TRUE(list->isVisibleTo(&panel));

    QLabel *warning = panel.warningLabel();
    EXPECT_FALSE(warning->isVisibleTo(&panel));
    EXPECT_EQ(warning->text(),
              QStringLiteral("Frame Remapping could be used to create flashing or flickering effects, with potential "
                             "to cause disorientation or discomfort, or to be a risk factor for photosensitive "
                             "epilepsy"));
    EXPECT_EQ(warning->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(225, 29, 37));
    panel.enableCheckBox()->click();
    // The fixture stores true under 24, so one click sends false.
    EXPECT_EQ(model.calls, (Calls{setCall(24, false)}));
    EXPECT_FALSE(warning->isVisibleTo(&panel)) << "the Enable box does not show the warning";
    model.announceFlags(53, shown);
    EXPECT_TRUE(warning->isVisibleTo(&panel));
    EXPECT_EQ(panel.enableLabel()->text(), QStringLiteral("Enable"));

    model.announce(24, QVariant());
    // An invalid value is neither on nor off, so the box shows its third state until a proper
    // value arrives.
    EXPECT_EQ(panel.enableCheckBox()->checkState(), Qt::PartiallyChecked);
    model.announce(24, true);
    EXPECT_EQ(panel.enableCheckBox()->checkState(), Qt::Checked);
}

TEST_F(FrameRemappingPanelTest, OffsetEditsSendBothCoordinatesOncePerEdit)
{
    QSpinBox *x = row(1)->xSpinBox();
    QSpinBox *y = row(1)->ySpinBox();
    EXPECT_EQ(x->minimum(), -4095);
    EXPECT_EQ(x->maximum(), 4095);
    EXPECT_EQ(y->minimum(), -4095);
    EXPECT_EQ(y->maximum(), 4095);
    y->setFocus();
    QTest::keyClick(y, Qt::Key_Down);
    // Row 1 starts at (1, -1). Key_Down takes Y to -2, and X goes along unchanged because both
    // coordinates share one property.
    EXPECT_EQ(model.calls, (Calls{setCall(0x401, QPoint(1, -2))}));

    // Typing 120 writes 120 once the edit ends, not 1 and 12 on the way (Y keeps the -2 it sent:
    // this model does not answer with a change).
    model.clearCalls();
    x->setFocus();
    // Selecting the old text makes the typed digits replace it.
    x->selectAll();
    QTest::keyClicks(x, QStringLiteral("120"));
    EXPECT_TRUE(model.calls.empty()) << "no write while typing";
    QTest::keyClick(x, Qt::Key_Return);
    EXPECT_EQ(model.calls, (Calls{setCall(0x401, QPoint(120, -2))}));

    // A refused offset shows the model's again.
    model.clearCalls();
    model.refuse = true;
    QTest::keyClick(x, Qt::Key_Up);
    // X had gone from 120 to 121 and Y still showed -2. The refusal brings both back to the
    // model's (1, -1), not just the box that was edited.
    EXPECT_EQ(x->value(), 1);
    EXPECT_EQ(y->value(), -1);
}

TEST_F(FrameRemappingPanelTest, TypePageFollowsTheModel)
{
    FrameRemappingWidget *second = row(1);
    SegmentedControl *types = second->typeControl();
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(0), QStringLiteral("Video"));
    EXPECT_EQ(types->itemText(1), QStringLiteral("Colour"));
    EXPECT_EQ(types->currentIndex(), 0);
    EXPECT_EQ(second->pages()->currentIndex(), 0);

    types->setCurrentIndex(1);
    EXPECT_EQ(model.calls, (Calls{setCall(0x201, 1)}));
    // The model recorded the write but announced nothing, so the page stays on Video until the
    // type comes back from it.
    EXPECT_EQ(second->pages()->currentIndex(), 0) << "the page waits for the model";
    model.announce(0x201, 1);
    EXPECT_EQ(second->pages()->currentIndex(), 1);
    EXPECT_EQ(row(0)->pages()->currentIndex(), 0) << "another frame's type is ignored";

    model.clearCalls();
    model.announce(0x201, 5);
    // Only 0 and 1 have a segment, so 5 clears the selection, while the page keeps the last known
    // type.
    EXPECT_EQ(types->currentIndex(), -1) << "an unknown type selects no segment";
    EXPECT_EQ(second->pages()->currentIndex(), 1) << "and leaves the page";
    model.announce(0x201, QVariant());
    EXPECT_EQ(types->currentIndex(), -1) << "an invalid value is ignored";
    model.announce(0x201, 0);
    EXPECT_EQ(types->currentIndex(), 0);
    EXPECT_EQ(second->pages()->currentIndex(), 0);
    // The selected segment changed several times since the calls were cleared, yet none of those
    // changes may be sent back to the model as an edit.
    EXPECT_TRUE(model.calls.empty());
}

TEST_F(FrameRemappingPanelTest, ColourComesFromTheModelAndThePickerWritesIt)
{
    // These values are stored without an announcement. Taking the factor to 1 deletes the second
    // row, and going back to 2 creates it again, so it reads them as it is set up.
    model.values[0x201] = 1;
    model.values[0x801] = QColor(200, 40, 10);
    model.announce(23, 1u);
    model.announce(23, 2u);
    FrameRemappingWidget *second = row(1);
    ASSERT_EQ(second->pages()->currentIndex(), 1);
    ColourButton *button = second->colourButton();
    ASSERT_TRUE(button->colour().has_value());
    EXPECT_EQ(*button->colour(), QColor(200, 40, 10).rgba64());
    // The row has just been created, so pending layout work is done before the button is grabbed.
    QCoreApplication::processEvents();
    const QImage image = Grabs::image(button->grab());
    const QPoint centre(image.width() / 2, image.height() / 2);
    EXPECT_TRUE(Grabs::pixelIs(image, centre, QColor(200, 40, 10), QStringLiteral("frame_remapping_colour_button")));

    QTest::mouseClick(button, Qt::LeftButton);
    ColourPickerWidget *picker = ColourPickerWidget::shared();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->colour(), QColor(200, 40, 10).rgba64());
    // The spin box belongs to the shared picker and is found by object name, so renaming it there
    // breaks this lookup.
    auto *green = picker->findChild<QDoubleSpinBox *>(QStringLiteral("greenSpinBox"));
    ASSERT_NE(green, nullptr);
    model.clearCalls();
    green->setValue(255.0);
    // This has to be fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(model.calls.empty()) << "the model is written while the user picks";
    EXPECT_EQ(model.calls.back().property, 0x801);
    // Only green was edited, so red 200 and blue 10 must survive from the model's colour. The last
    // write is compared, which leaves the number of writes per edit open.
    EXPECT_EQ(model.calls.back().value.value<QColor>(), QColor(200, 255, 10));

    // A colour from the model reaches the open picker.
    model.announce(0x801, QColor(0, 0, 255));
    EXPECT_EQ(picker->colour(), QColor(0, 0, 255).rgba64());
    EXPECT_EQ(*button->colour(), QColor(0, 0, 255).rgba64());
    // A value that is no colour leaves the button without one (not black) and the picker as it is.
    model.announce(0x801, QStringLiteral("not a colour"));
    EXPECT_FALSE(button->colour().has_value());
    EXPECT_EQ(picker->colour(), QColor(0, 0, 255).rgba64());
}

TEST(FrameRemappingWidgetTest, WithoutAnIndexOrAModelNothingIsShownOrSent)
{
    // The model holds values for frame 0, so a row that took its missing index for 0 would show 5
    // here and 7 after the announcement.
    RecordingPropertyModel model({{0x200, 1}, {0x400, QPoint(5, 5)}});
    FrameRemappingWidget row;
    EXPECT_EQ(row.index(), FrameRemappingWidget::NoIndex);
    row.setModel(&model);
    EXPECT_EQ(row.xSpinBox()->value(), 0) << "an unplaced row reads nothing";
    model.announce(0x400, QPoint(7, 7));
    EXPECT_EQ(row.xSpinBox()->value(), 0);
    // The edit changes the box, but without an index there is no id to write to, so nothing may be
    // sent.
    QTest::keyClick(row.xSpinBox(), Qt::Key_Up);
    EXPECT_TRUE(model.calls.empty());

    FrameRemappingPropertiesWidget panel;
    EXPECT_EQ(panel.frameList()->count(), 0u);
    // With no model bound the click has nowhere to write and must neither fail nor add rows.
    panel.enableCheckBox()->click();
    EXPECT_EQ(panel.frameList()->count(), 0u);
}

} // namespace frame_remapping_panel_test
