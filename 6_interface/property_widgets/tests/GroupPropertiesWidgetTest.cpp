// The group panel over a fake group model: the default name as placeholder and the last-shown
// name guard, the colour and its open picker, steps against commits, the nine snap buttons, the
// live-control indicators and the flags, and that nothing shown from the model goes back to it.
#include "property_widgets/GroupPropertiesWidget.h"
#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "widgets/controls/ColourButton.h"
#include "widgets/editors/PositionSpinBox.h"
#include "widgets/editors/RotationSpinBox.h"
#include "widgets/labels/ControlledPropertyLabel.h"

#include "testing/Grabs.h"
#include "vortan_widgets/ColourPickerWidget.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace group_panel_test {

using panel_testing::FakePropertyModel;
using panel_testing::PanelRig;
using Edits = std::vector<FakePropertyModel::Edit>;
using Flags = AbstractPropertyModel::Flags;

// Ordinary flags. The tests combine them with a mode bit, and pass one of the two alone to grey or
// hide a row.
constexpr Flags shown = AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible;

class GroupPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The keys are property numbers: 0 name, 1 colour, 2 and 3 the offset, 4 rotation, 5 and 6
        // the anchor. 7 has no value here because the snap buttons only write it and the panel
        // does not read it.
        model().values = {{0, QStringLiteral("Truss")},
                          {1, QColor(10, 20, 30)},
                          {2, 1.0},
                          {3, 2.0},
                          {4, 30.0},
                          {5, 4.0},
                          {6, 5.0},
                          {8, false}};
        panel = std::make_unique<GroupPropertiesWidget>(rig.configuration);
        panel->resize(420, 480);
    }
    FakePropertyModel &model() { return rig.model; }
    template<typename T = QWidget> T *child(const char *name) const
    {
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    void showPanel()
    {
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    // Stands for leaving the field with Tab. The reason matters: QLineEdit does not finish an edit
    // when the focus goes because of a popup or a window change.
    static void finishEditing(QLineEdit *edit)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }

    // Comes before the panel so that it outlives it; members are destroyed in reverse order.
    PanelRig rig{2, QStringLiteral("Group")};
    std::unique_ptr<GroupPropertiesWidget> panel;
};

TEST_F(GroupPanelTest, ReadsInOrderAndShowsTheValues)
{
    showPanel();
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("Group"));
    EXPECT_FALSE(panel->closeAction()->isVisible());
    EXPECT_EQ(child<QLineEdit>("nameEdit")->text(), QStringLiteral("Truss"));
    // The button's colour is optional, so it is asserted before it is dereferenced. Both sides are
    // compared with 16 bits per channel.
    const auto colour = child<ColourButton>("colourButton")->colour();
    ASSERT_TRUE(colour.has_value());
    EXPECT_EQ(*colour, QColor(10, 20, 30).rgba64());
    model().clearRecords();
    panel->refreshProperties();
    // 7 is missing as it is write-only. The flags below leave out 6 too: the anchor's y box is
    // governed by the flags of 5, as the anchor test shows.
    EXPECT_EQ(model().reads, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8}));
    EXPECT_EQ(model().flagReads, (std::vector<int>{0, 2, 3, 4, 5})) << "the name's flags are read with it";
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(GroupPanelTest, ADefaultNameIsAPlaceholderAndNamesAreSentOnlyWhenChanged)
{
    showPanel();
    auto *name = child<QLineEdit>("nameEdit");
    // The panel remembers the name it last showed and sends only what differs from it, so leaving
    // the field with "Truss" still in it is no edit.
    finishEditing(name);
    EXPECT_TRUE(model().sets.empty()) << "an unchanged name sends nothing";

    // The flag is set before the name is announced because the panel reads the name's flags along
    // with the name. With this bit the name moves into the placeholder and the field itself stays
    // empty.
    model().flagValues[0] = shown | Flags(0x0100);
    model().announce(0, QStringLiteral("Group 3"));
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Group 3"));
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(model().sets.empty()) << "Enter in the empty field sends nothing";
    QTest::keyClicks(name, QStringLiteral("Stage"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(model().sets, (Edits{{0, QStringLiteral("Stage")}}));
    // Return has already sent "Stage" and the model has announced nothing since. The remembered
    // name must therefore be updated at sending, or leaving the field would send it a second time.
    finishEditing(name);
    EXPECT_EQ(model().sets.size(), 1u) << "the sent name is the last shown one";

    // With the ordinary flags the same property is a real name: it goes into the field, and the
    // old placeholder must be cleared.
    model().flagValues[0] = shown;
    model().announce(0, QStringLiteral("Stage"));
    EXPECT_TRUE(name->placeholderText().isEmpty());
    EXPECT_EQ(name->text(), QStringLiteral("Stage"));

    // A mixed selection: an empty field, nothing sent on Tab.
    model().announce(0, QVariant());
    EXPECT_TRUE(name->text().isEmpty());
    name->setFocus();
    // A real Tab key and then the focus event, so the finish is reached even if the key alone does
    // not move the focus. The count stays at the one edit from "Stage".
    QTest::keyClick(name, Qt::Key_Tab);
    finishEditing(name);
    EXPECT_EQ(model().sets.size(), 1u);
}

TEST_F(GroupPanelTest, ARefusedNameShowsTheModelsNameAgain)
{
    showPanel();
    auto *name = child<QLineEdit>("nameEdit");
    model().refuse = true;
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Other"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(model().sets.size(), 1u);
    EXPECT_EQ(name->text(), QStringLiteral("Truss"));
    // After the refusal the field shows "Truss" again. If the remembered name were still "Other",
    // leaving the field would look like a change and send a second edit.
    finishEditing(name);
    EXPECT_EQ(model().sets.size(), 1u) << "the guard holds the model's name again";
}

// Pairs a button's object name with the edge value that its click must send.
struct SnapCase
{
    const char *button;
    uint edges;
};

TEST_F(GroupPanelTest, TheNineSnapButtonsSendTheirEdges)
{
    showPanel();
    // The values add up from the sides: top 1, left 2, bottom 4, right 8. A corner is the sum of
    // its two, so top left is 1 + 2 = 3 and bottom right 4 + 8 = 12; the centre touches no side
    // and sends 0.
    const SnapCase cases[] = {{"snapTopLeftButton", 3},    {"snapTopButton", 1},    {"snapTopRightButton", 9},
                              {"snapLeftButton", 2},       {"snapCenterButton", 0}, {"snapRightButton", 8},
                              {"snapBottomLeftButton", 6}, {"snapBottomButton", 4}, {"snapBottomRightButton", 12}};
    Edits expected;
    for (const SnapCase &c : cases) {
        auto *button = child<QToolButton>(c.button);
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_EQ(button->iconSize(), QSize(32, 32));
        EXPECT_FALSE(button->icon().isNull()) << c.button;
        QTest::mouseClick(button, Qt::LeftButton);
        // Collected in click order and compared once after the loop, which also catches a button
        // that sends twice or not at all.
        expected.push_back({7, c.edges});
    }
    EXPECT_EQ(model().sets, expected);
}

TEST_F(GroupPanelTest, StepsAndCommitsOfTheFiveBoxes)
{
    showPanel();
    // Maps each box to its property number, in the order the steps are expected.
    const std::pair<const char *, int> boxes[] = {
        {"offsetXEdit", 2}, {"offsetYEdit", 3}, {"rotationEdit", 4}, {"anchorXEdit", 5}, {"anchorYEdit", 6}};
    Edits steps;
    for (const auto &box : boxes) {
        // The offset and rotation boxes have different classes, so the loop uses the spin box base
        // they share.
        auto *edit = child<QAbstractSpinBox>(box.first);
        QTest::keyClick(edit, Qt::Key_Up);
        steps.push_back({box.second, 1});
    }
    EXPECT_EQ(model().stepped, steps);
    EXPECT_TRUE(model().sets.empty());

    auto *anchorY = child<PositionSpinBox>("anchorYEdit");
    QTest::keyClick(anchorY, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(anchorY, QStringLiteral("8"));
    EXPECT_TRUE(model().sets.empty());
    QTest::keyClick(anchorY, Qt::Key_Return);
    ASSERT_EQ(model().sets.size(), 1u);
    EXPECT_EQ(model().sets[0].property, 6);

    // Right angles: a step is 90, and entering the mode rounds without an edit.
    model().announceFlags(4, shown | Flags(0x1000));
    auto *rotation = child<RotationSpinBox>("rotationEdit");
    // The 30 from SetUp is nearer to 0 than to 90, so the mode shows 0. The count of one below is
    // still the anchor's commit, so the rounding was not sent.
    EXPECT_DOUBLE_EQ(rotation->value(), 0.0);
    QTest::keyClick(rotation, Qt::Key_Up);
    EXPECT_EQ(model().stepped.back(), (FakePropertyModel::Edit{4, 90}));
    EXPECT_EQ(model().sets.size(), 1u);

    // Mixed offsets: an empty box without suffix.
    model().announce(2, QVariant());
    EXPECT_TRUE(child<PositionSpinBox>("offsetXEdit")->text().isEmpty());
    EXPECT_TRUE(child<PositionSpinBox>("offsetXEdit")->suffix().isEmpty());
}

// A flag value and the three things that must follow from it: whether the label is controlled,
// whether it is active, and whether the box can be edited.
struct LiveCase
{
    std::string name;
    uint flags;
    bool controlled;
    bool active;
    bool enabled;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const LiveCase &c, std::ostream *os)
{
    *os << c.name;
}

class GroupLiveControlTest : public GroupPanelTest, public ::testing::WithParamInterface<LiveCase>
{ };

TEST_P(GroupLiveControlTest, LabelsShowTheStateAndBoxesFollowBitZero)
{
    const LiveCase &c = GetParam();
    const std::pair<const char *, const char *> rows[] = {
        {"offsetXLabel", "offsetXEdit"}, {"offsetYLabel", "offsetYEdit"}, {"rotationLabel", "rotationEdit"}};
    // Counts up with the rows, 2, 3 and 4, so the rows have to stay in the order of the property
    // numbers.
    int property = 2;
    for (const auto &row : rows) {
        model().announceFlags(property++, Flags(c.flags));
        auto *label = child<ControlledPropertyLabel>(row.first);
        EXPECT_EQ(label->isControlled(), c.controlled) << row.first;
        EXPECT_EQ(label->isActive(), c.active) << row.first;
        EXPECT_EQ(child(row.second)->isEnabled(), c.enabled) << row.second;
    }
}

// Bit 0 alone decides about the box: 0x2003 has it and stays editable though controlled, 0x2002
// lacks it. 0x2000 marks the label as controlled, and 0x6002, which adds 0x4000 to that, makes it
// active as well.
INSTANTIATE_TEST_SUITE_P(Bits, GroupLiveControlTest,
                         ::testing::Values(LiveCase{"free", 0x3, false, false, true},
                                           LiveCase{"controlled", 0x2003, true, false, true},
                                           LiveCase{"active", 0x6002, true, true, false},
                                           LiveCase{"locked", 0x2002, true, false, false}),
                         [](const ::testing::TestParamInfo<LiveCase> &info) { return info.param.name; });

TEST_F(GroupPanelTest, TheRotationFlagsHideTheCentreAndTheAnchorFollowsItsFlags)
{
    // The panel from SetUp was bound with other flags. It is removed before the new one is made,
    // so the new panel meets the restricted flags at binding and no second panel listens to the
    // model.
    delete panel.release();
    model().flagValues[5] = AbstractPropertyModel::Visible;
    panel = std::make_unique<GroupPropertiesWidget>(rig.configuration);
    showPanel();
    // One set of flags, that of property 5, covers both anchor boxes and the container of the snap
    // buttons.
    EXPECT_FALSE(child("anchorXEdit")->isEnabled()) << "from the moment the model is bound";
    EXPECT_FALSE(child("anchorYEdit")->isEnabled());
    EXPECT_FALSE(child("anchorSnapContainer")->isEnabled());
    model().announceFlags(5, shown);
    EXPECT_TRUE(child("anchorSnapContainer")->isEnabled());
    // Without Visible the rotation takes three widgets with it: its label, its box and the whole
    // rotation centre section.
    model().announceFlags(4, AbstractPropertyModel::Enabled);
    EXPECT_TRUE(child("rotationLabel")->isHidden());
    EXPECT_TRUE(child("rotationContainer")->isHidden());
    EXPECT_TRUE(child("rotationCenterContainer")->isHidden());
}

TEST_F(GroupPanelTest, TheLabelColumnsOfBothGridsLineUp)
{
    // Layouts are objects with names too, so the same search finds them. They are two separate
    // grids, and only a common minimum width for column 0 keeps their labels in line; the check
    // for more than zero rules out two unset widths that happen to be equal.
    auto *outer = child<QGridLayout>("gridLayout");
    auto *centre = child<QGridLayout>("rotationCenterContainerLayout");
    ASSERT_TRUE(outer && centre);
    EXPECT_GT(outer->columnMinimumWidth(0), 0);
    EXPECT_EQ(outer->columnMinimumWidth(0), centre->columnMinimumWidth(0));
}

TEST_F(GroupPanelTest, AnOpenPickerFollowsTheModelWithoutEchoingAndSendsPickedColours)
{
    showPanel();
    QTest::mouseClick(child("colourButton"), Qt::LeftButton);
    ColourPickerWidget *picker = ColourPickerWidget::shared();
    ASSERT_NE(picker, nullptr);
    // The picker need not be on screen when the click returns, so the test lets events run until
    // it is, for ten seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->isVisible(); }, 10000));
    EXPECT_EQ(picker->colour(), QColor(10, 20, 30).rgba64());

    // The new colour is passed on to the open picker. If the picker reported it as a pick, the
    // model would get its own value back as an edit.
    model().announce(1, QColor(200, 100, 50));
    EXPECT_EQ(picker->colour(), QColor(200, 100, 50).rgba64());
    EXPECT_TRUE(model().sets.empty()) << "a colour from the model is no edit";

    // Calls the panel's setter directly in place of a pick in the picker. The 16-bit colour
    // arrives at the model as a QColor.
    panel->setGroupColour(QColor(1, 2, 3).rgba64());
    EXPECT_EQ(model().sets, (Edits{{1, QColor(1, 2, 3)}}));
    // The picker is shared and outlives this panel's test, so it is closed here and the next test
    // does not start with it open.
    picker->hide();
}

TEST_F(GroupPanelTest, AColourThatIsNoneShowsOpaqueBlack)
{
    // A text that names no colour cannot be converted. The panel then shows black with full alpha,
    // 0xFFFF in 16 bits, and does not leave the button without a colour.
    model().announce(1, QStringLiteral("not a colour"));
    const auto colour = child<ColourButton>("colourButton")->colour();
    ASSERT_TRUE(colour.has_value());
    EXPECT_EQ(*colour, QRgba64::fromRgba64(0, 0, 0, 0xFFFF));
}

TEST_F(GroupPanelTest, TheGrabShowsTheFormInTheFrame)
{
    // At least 300 by 200, and larger where the form asks for it, so that the sampled pixels and
    // the form have room.
    panel->resize(panel->sizeHint().expandedTo(QSize(300, 200)));
    showPanel();
    const QImage grab = Grabs::image(panel->grab());
    const QString name = QStringLiteral("group-panel");
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(0, grab.height() / 2), QColor(32, 64, 128), name)) << "the outline";
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(grab.width() / 2, grab.height() - 3), QColor(18, 18, 18), name))
        << "the fill below the form";
    const QWidget *form = panel->contentWidget();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_GT(form->geometry().top(), 0) << "below the title bar";
    EXPECT_LE(form->geometry().bottom(), panel->height() - 1);
}

TEST_F(GroupPanelTest, NothingShownFromTheModelGoesBack)
{
    showPanel();
    child("nameEdit")->setFocus();
    // Each change alters what a widget shows by itself: 100 is rounded to 90 by the mode, and the
    // default-name bit empties the name field while it has the focus. Neither may count as typing.
    model().values[4] = 100.0;
    model().flagValues[4] = shown | Flags(0x1000);
    model().flagValues[0] = shown | Flags(0x0100);
    model().replayAll();
    panel->refreshProperties();
    EXPECT_TRUE(model().sets.empty());
    EXPECT_TRUE(model().stepped.empty());
}

TEST_F(GroupPanelTest, TheColumnInstallsThePanelAndItsDeletionWithAFocusedNameSendsNothing)
{
    std::unique_ptr<QWidget> made(PropertyEditorsWidget::createEditor(rig.configuration, 2));
    EXPECT_NE(dynamic_cast<GroupPropertiesWidget *>(made.get()), nullptr);
    // This second panel is bound to the same model, so it is removed before the edits below and
    // the records can only come from the fixture's own panel.
    made.reset();

    showPanel();
    auto *name = child<QLineEdit>("nameEdit");
    // The field gets the keyboard focus only in an active window, and the case is about deleting a
    // panel whose field holds the focus and an unsent text.
    panel->activateWindow();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral(" left"));
    panel.reset();
    EXPECT_TRUE(model().sets.empty());
}

} // namespace group_panel_test
