// The blackout, freeze and fallback frame panels over the shared recording property model: the
// fade time editor's settings, one write per finished edit and none for a value from the model,
// the row hidden by flags, stacking, the fallback frame's locks, panels without a model, and the
// column of property editors making the panels of their ids.
#include "video_panels/BlackoutPropertiesWidget.h"
#include "video_panels/FallbackFramePropertiesWidget.h"
#include "video_panels/FreezePropertiesWidget.h"
#include "video_panels/VideoPanelEditors.h"
#include "widgets/presets/FramePickerButton.h"

#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/StackingOverlayWidget.h"
#include "widgets/tests/RecordingPropertyModel.h"

#include "appengine/selection/PropertyId.h"
#include "property_models/StackingPropertyModel.h"
#include "testing/Grabs.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace stage_panels_test {

using panel_testing::ModelConfiguration;
using panel_testing::PropertyRow;
using panel_testing::RecordingPropertyModel;
using panel_testing::setCall;
using Calls = std::vector<RecordingPropertyModel::Call>;

const AbstractPropertyModel::Flags shown(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);

// The engine, the factory and a configuration with a recording model under one id.
struct Rig
{
    // Rows and title go straight into the recording model. The configuration is made in the body,
    // when the engine, factory and model it refers to all exist.
    Rig(int id, std::initializer_list<PropertyRow> rows, const QString &title = QString()) : model(rows, title)
    {
        configuration = std::make_shared<ModelConfiguration>(engine, factory, id, &model);
    }

    // The order of these members matters. The factory keeps a reference to the log, so the log
    // comes first. The configuration comes last and its reference is dropped first, while
    // everything it points to is still alive. For the same reason a test declares its rig before
    // its panel.
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    RecordingPropertyModel model;
    std::shared_ptr<PlatformConfiguration> configuration;
};

// Sends all three stacking values, of which only the last varies: with false the panel is still a
// member of an enabled group, but that group is not active.
void reportFollowing(RecordingPropertyModel &model, bool following)
{
    model.announce(StackingPropertyModel::StackingModeProperty, QVariant::fromValue(StackingMode::Member));
    model.announce(StackingPropertyModel::StackGroupEnabledProperty, true);
    model.announce(StackingPropertyModel::StackGroupActiveProperty, following);
}

// Stands for one complete edit: the selected number is replaced, the suffix stays, and Return
// finishes it.
void typeInto(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

TEST(BlackoutPanelTest, FadeTimeEditorAndOneWritePerFinishedEdit)
{
    // Property 4 is the fade time in seconds, held as a float. The values 1.5 and 2.5 used here
    // are exact in binary, so they survive the change to double without rounding.
    Rig rig(PropertyIds::Blackout, {{4, 1.5f}}, QStringLiteral("Blackout"));
    QAction *toggle = rig.model.addAction(0, QStringLiteral("Blackout"));
    BlackoutPropertiesWidget panel(rig.configuration);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QDoubleSpinBox *box = panel.fadeTimeSpinBox();
    EXPECT_EQ(panel.model(), &rig.model);
    EXPECT_EQ(panel.fadeTimeLabel()->text(), QStringLiteral("Fade Time"));
    EXPECT_EQ(box->suffix(), QStringLiteral("s"));
    EXPECT_EQ(box->decimals(), 1);
    EXPECT_DOUBLE_EQ(box->minimum(), 0.0);
    EXPECT_DOUBLE_EQ(box->maximum(), 10.0);
    EXPECT_DOUBLE_EQ(box->singleStep(), 0.1);
    EXPECT_EQ(box->text(), QStringLiteral("1.5s"));
    EXPECT_TRUE(panel.toolBar()->actions().contains(toggle)) << "the model's switch heads the title bar";
    EXPECT_TRUE(rig.model.calls.empty()) << "binding writes nothing";

    rig.model.announce(4, 2.5f);
    EXPECT_DOUBLE_EQ(box->value(), 2.5);
    EXPECT_TRUE(rig.model.calls.empty()) << "showing a model value never writes back";

    box->setFocus();
    // Two steps of 0.1 lead from 2.5 to 2.7. Here a step does not write by itself, unlike in the
    // shutter editors, where stepBy sends an edit at once; the write comes with Return.
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(box->value(), 2.7);
    EXPECT_TRUE(rig.model.calls.empty()) << "steps write nothing before editing finishes";
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(rig.model.calls.size(), 1u);
    EXPECT_EQ(rig.model.calls[0].property, 4);
    EXPECT_NEAR(rig.model.calls[0].value.toDouble(), 2.7, 1e-9);

    // Text beyond the range is refused by the editor: what is written stays within 0 to 10 s.
    rig.model.clearCalls();
    typeInto(box, QStringLiteral("12"));
    // Checks the range and not the number of writes. If the box refuses the 2, it is left with 1,
    // which may be written, so a fixed count or value would tie the test to how the box handles
    // the keys.
    for (const auto &call : rig.model.calls) {
        EXPECT_GE(call.value.toDouble(), 0.0);
        EXPECT_LE(call.value.toDouble(), 10.0);
    }
    rig.model.clearCalls();
    typeInto(box, QStringLiteral("3.4"));
    ASSERT_EQ(rig.model.calls.size(), 1u) << "one command per finished edit";
    EXPECT_NEAR(rig.model.calls[0].value.toDouble(), 3.4, 1e-9);
}

TEST(BlackoutPanelTest, FadeTimeRowFollowsTheVisibleFlag)
{
    // The row starts enabled but not visible. Only the label and box may disappear; the switch in
    // the title bar has nothing to do with these flags.
    Rig rig(PropertyIds::Blackout, {{4, 1.0f, AbstractPropertyModel::Enabled}});
    QAction *toggle = rig.model.addAction(0, QStringLiteral("Blackout"));
    BlackoutPropertiesWidget panel(rig.configuration);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_FALSE(panel.fadeTimeLabel()->isVisible());
    EXPECT_FALSE(panel.fadeTimeSpinBox()->isVisible());
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_TRUE(panel.toolBar()->isVisible());

    rig.model.announceFlags(4, shown);
    EXPECT_TRUE(panel.fadeTimeLabel()->isVisible());
    EXPECT_TRUE(panel.fadeTimeSpinBox()->isVisible());
    // Takes away the enabled bit and keeps the visible one, the opposite of the starting flags.
    rig.model.announceFlags(4, AbstractPropertyModel::Visible);
    EXPECT_TRUE(panel.fadeTimeSpinBox()->isVisible()) << "the enabled bit is not used";
    EXPECT_TRUE(panel.fadeTimeSpinBox()->isEnabled());
}

TEST(StagePanelsTest, FollowingAStackLeaderDisablesContentAndSwitch)
{
    // Both panels have to behave alike under stacking, so the same steps run for each through
    // their common base class.
    for (const int id : {PropertyIds::Blackout, PropertyIds::Freeze}) {
        Rig rig(id, {{4, 0.5f}});
        QAction *toggle = rig.model.addAction(0, QStringLiteral("Switch"));
        std::unique_ptr<StackingPropertiesWidgetContainer> panel;
        if (id == PropertyIds::Blackout)
            panel = std::make_unique<BlackoutPropertiesWidget>(rig.configuration);
        else
            panel = std::make_unique<FreezePropertiesWidget>(rig.configuration);
        panel->resize(400, 200);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        // The fade time box has the focus; disabling it finishes its editing without an edit.
        reportFollowing(rig.model, true);
        EXPECT_FALSE(toggle->isEnabled()) << id;
        EXPECT_FALSE(panel->contentWidget()->isEnabled()) << id;
        ASSERT_FALSE(panel->overlays().isEmpty()) << id;
        StackingOverlayWidget *overlay = panel->overlays().front();
        // The overlay gets its place some time after the stacking change. The click below needs it
        // to cover the content, so the test waits until the two rectangles match.
        ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->geometry() == panel->contentWidget()->geometry(); }, 30000));
        QVariantAnimation *highlight = panel->stackingAction()->highlightAnimation();
        // Long enough that it still runs when it is looked at, however slow the machine.
        highlight->setDuration(1000 * 1000);
        // The click is sent to the window and not to a widget, so Qt picks the target by position,
        // as with a real mouse. That proves the overlay lies on top of the content.
        QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, panel->contentWidget()->geometry().center());
        EXPECT_EQ(highlight->state(), QAbstractAnimation::Running) << "a click on the overlay blinks the toggle";
        // Ends the very long animation before the panel leaves the following state.
        highlight->stop();
        reportFollowing(rig.model, false);
        EXPECT_TRUE(toggle->isEnabled()) << id;
        EXPECT_TRUE(panel->contentWidget()->isEnabled()) << id;
        // Covers the whole round trip, including the focus the fade time box loses when it is
        // disabled: that ends its editing but must not count as an edit.
        EXPECT_TRUE(rig.model.calls.empty()) << id;
    }
}

TEST(FallbackFramePanelTest, FrameLocksAndWrites)
{
    // Property 4 is the switch, 5 the frame and 6 whether the fallback is active. A frame of
    // 0xFFFFFFFF means that none is chosen, which the picker shows as an empty optional.
    Rig rig(PropertyIds::FallbackFrame, {{4, false}, {5, 0xFFFFFFFFu}, {6, false}});
    FallbackFramePropertiesWidget panel(rig.configuration);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QCheckBox *box = panel.enableCheckBox();
    FramePickerButton *picker = panel.framePicker();
    EXPECT_FALSE(picker->frame().has_value());
    EXPECT_FALSE(box->isEnabled()) << "no frame: the fallback frame cannot be switched on";
    EXPECT_FALSE(panel.activeLabel()->isVisible());

    rig.model.announce(5, 7u);
    EXPECT_EQ(picker->frame(), std::optional<FrameId>(7));
    EXPECT_TRUE(box->isEnabled());
    rig.model.announce(4, true);
    EXPECT_TRUE(picker->pickerFlag()) << "the enabled value reaches the picker";
    rig.model.announce(6, true);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(panel.activeLabel()->isVisible());
    EXPECT_TRUE(rig.model.calls.empty()) << "showing model values never writes back";

    // The switch under 4 is on, so the pick is dropped: nothing is sent and frame 7 stays.
    picker->pick(9);
    EXPECT_TRUE(rig.model.calls.empty()) << "the frame in use cannot be changed";
    EXPECT_EQ(picker->frame(), std::optional<FrameId>(7));

    // Only 4 goes off while 6 stays on, which shows that the lock follows the switch and not the
    // active state. The pick and the click are then each sent once, in that order.
    rig.model.announce(4, false);
    picker->pick(9);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(rig.model.calls, (Calls{setCall(5, 9u), setCall(4, true)}));

    rig.model.announce(6, false);
    EXPECT_FALSE(panel.activeLabel()->isVisible());
    // Losing the frame disables the check box again, as at the start.
    rig.model.announce(5, 0xFFFFFFFFu);
    EXPECT_FALSE(picker->frame().has_value());
    EXPECT_FALSE(box->isEnabled());
}

TEST(FallbackFramePanelTest, TextsAndLabelColumn)
{
    Rig rig(PropertyIds::FallbackFrame, {{4, false}, {5, 3u}, {6, true}});
    FallbackFramePropertiesWidget panel(rig.configuration);
    panel.resize(400, 120);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // The labels come in the order of the object tree. The index 0 and 2 used further down rely on
    // the order that the comparison of texts checks.
    const QList<QLabel *> labels = panel.findChildren<QLabel *>();
    QStringList texts;
    for (const QLabel *label : labels)
        texts << label->text();
    EXPECT_EQ(texts, (QStringList{"Enable", "Fallback active", "Frame"}));
    // The button names the frame from the frame list.
    QStandardItemModel frames;
    auto *sunset = new QStandardItem(QStringLiteral("Sunset"));
    // The frame number is read from this role of the list. It has to match the 3 under property 5
    // for the button to find the name.
    sunset->setData(3u, Qt::UserRole + 2);
    frames.appendRow(sunset);
    panel.framePicker()->setFrameModel(&frames);
    EXPECT_EQ(panel.framePicker()->text(), QStringLiteral("Sunset"));
    // The two row labels end at one edge, left of the check box and of the picker.
    const QImage grab = Grabs::image(panel.grab());
    const QRect enable = labels[0]->geometry();
    const QRect frame = labels[2]->geometry();
    const bool aligned = enable.right() == frame.right() && enable.right() < panel.enableCheckBox()->x() &&
        frame.right() < panel.framePicker()->x() && panel.framePicker()->width() > 0;
    EXPECT_TRUE(aligned) << Grabs::keep(grab, QStringLiteral("FallbackFramePanel")).toStdString();
}

TEST(StagePanelsTest, WithoutAModelEditsAreDropped)
{
    // A null configuration is allowed: the panels build, report no model and take edits that lead
    // nowhere.
    BlackoutPropertiesWidget blackout(nullptr);
    FreezePropertiesWidget freeze(nullptr);
    FallbackFramePropertiesWidget fallback(nullptr);
    blackout.show();
    fallback.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&blackout));
    EXPECT_EQ(blackout.model(), nullptr);
    EXPECT_EQ(freeze.model(), nullptr);
    typeInto(blackout.fadeTimeSpinBox(), QStringLiteral("4"));
    fallback.framePicker()->pick(3);
    QTest::mouseClick(fallback.enableCheckBox(), Qt::LeftButton);
    // A picked frame is shown only once a model reports it back, so without a model the button
    // stays empty.
    EXPECT_EQ(fallback.framePicker()->frame(), std::nullopt) << "the button never changes its own frame";
}

TEST(StagePanelsTest, EditorColumnMakesThePanelsOfTheirIds)
{
    // Has to come before the first createEditor call, which can make these panels only once they
    // are installed.
    installVideoPanelEditors();
    Rig blackout(PropertyIds::Blackout, {});
    Rig freeze(PropertyIds::Freeze, {});
    // The caller owns the widget it gets. The pointer is declared after both rigs, so the last
    // panel goes before the configuration it was made from.
    std::unique_ptr<QWidget> made(PropertyEditorsWidget::createEditor(blackout.configuration, PropertyIds::Blackout));
    EXPECT_NE(dynamic_cast<BlackoutPropertiesWidget *>(made.get()), nullptr);
    made.reset(PropertyEditorsWidget::createEditor(freeze.configuration, PropertyIds::Freeze));
    EXPECT_NE(dynamic_cast<FreezePropertiesWidget *>(made.get()), nullptr);
    // The first rig has a model under the Blackout id alone, so asking it for Freeze gives null
    // even though that kind of panel is installed.
    made.reset(PropertyEditorsWidget::createEditor(blackout.configuration, PropertyIds::Freeze));
    EXPECT_EQ(made, nullptr) << "no model under the id, no panel";
}

TEST(StagePanelsTest, GrabOfTheBlackoutPanelShowsItsRow)
{
    Rig rig(PropertyIds::Blackout, {{4, 2.0f}}, QStringLiteral("Blackout"));
    BlackoutPropertiesWidget panel(rig.configuration);
    panel.resize(400, 160);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QImage grab = Grabs::image(panel.grab());
    const QRect label = panel.fadeTimeLabel()->geometry();
    const QRect box = panel.fadeTimeSpinBox()->geometry();
    // The centres may differ by one pixel, since a label and a box of different heights cannot
    // always be centred exactly. The positions can be compared directly only while both have the
    // same parent.
    const bool aligned =
        label.right() < box.left() && std::abs(label.center().y() - box.center().y()) <= 1 && box.width() > 0;
    EXPECT_TRUE(aligned) << Grabs::keep(grab, QStringLiteral("BlackoutPanel")).toStdString();
}

} // namespace stage_panels_test
