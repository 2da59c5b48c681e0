// The preset panel over a fake preset model: the default name as placeholder and the guards that
// keep a mixed selection from being renamed or retimed by a focus change, fade times in seconds
// against milliseconds, the tri-state transition box, the rows that the model's flags hide, and
// a refused edit showing the model's value again.
#include "property_widgets/PresetPropertiesWidget.h"
#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "testing/Grabs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace preset_panel_test {

using panel_testing::FakePropertyModel;
using panel_testing::PanelRig;
using Edits = std::vector<FakePropertyModel::Edit>;
using Flags = AbstractPropertyModel::Flags;

// The flags of an ordinary visible and editable property. Tests add the default-name bit to them,
// so that the row itself stays usable.
constexpr Flags shown = AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible;

class PresetPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fade time is in milliseconds, 2500 being shown as 2.50s, and a transition of 1 is
        // the one through black.
        model().values = {{0, QStringLiteral("Intro")}, {1, 2500u}, {2, 1u}};
        panel = std::make_unique<PresetPropertiesWidget>(rig.configuration);
        panel->resize(420, 220);
    }
    FakePropertyModel &model() { return rig.model; }
    template<typename T = QWidget> T *child(const char *name) const
    {
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    QLineEdit *name() const { return child<QLineEdit>("nameEdit"); }
    QDoubleSpinBox *fade() const { return child<QDoubleSpinBox>("fadeTimeEdit"); }
    QCheckBox *black() const { return child<QCheckBox>("fadeThroughBlackEdit"); }
    void showPanel()
    {
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    // Delivers a focus loss directly, which ends the editing without another widget having to take
    // the focus.
    static void finishEditing(QWidget *edit)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }
    // Replaces the box's text as typed and commits it with Enter.
    static void enter(QDoubleSpinBox *box, const QString &text)
    {
        // The old text is removed first, so that the new one is not inserted into it. Enter then
        // commits, and the box keeps the focus.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Declared before the panel and so destroyed after it, as the panel uses the rig's model.
    PanelRig rig{6, QStringLiteral("Preset")};
    std::unique_ptr<PresetPropertiesWidget> panel;
};

TEST_F(PresetPanelTest, ReadsInOrderAndShowsTheValues)
{
    showPanel();
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("Preset"));
    EXPECT_FALSE(panel->closeAction()->isVisible());
    EXPECT_EQ(name()->text(), QStringLiteral("Intro"));
    EXPECT_EQ(fade()->text(), QStringLiteral("2.50s"));
    EXPECT_EQ(black()->checkState(), Qt::Checked);
    EXPECT_EQ(child<QLabel>("fadeThroughBlackLabel")->text(), QStringLiteral("Fade Through Black"));
    // Drops the reads made during construction, leaving those of one refresh.
    model().clearRecords();
    panel->refreshProperties();
    EXPECT_EQ(model().reads, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(model().flagReads, (std::vector<int>{0, 1, 2})) << "the name's flags are read with it";
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(PresetPanelTest, ADefaultNameIsAPlaceholderAndNamesAreSentOnlyWhenChanged)
{
    showPanel();
    // The panel compares the text with the name it last showed, here "Intro", and finds no
    // difference.
    finishEditing(name());
    EXPECT_TRUE(model().sets.empty()) << "an unchanged name sends nothing";

    // 0x0100 marks the name as a default one. The flags are set before the announcement, because
    // the panel reads them along with the name.
    model().flagValues[0] = shown | Flags(0x0100);
    model().announce(0, QStringLiteral("Preset 4"));
    EXPECT_TRUE(name()->text().isEmpty());
    EXPECT_EQ(name()->placeholderText(), QStringLiteral("Preset 4"));
    name()->setFocus();
    // The field is empty while the model has "Preset 4". Sending the empty text would replace the
    // default name, so Enter has to be ignored until something is typed.
    QTest::keyClick(name(), Qt::Key_Return);
    EXPECT_TRUE(model().sets.empty()) << "Enter in the empty field keeps the default name";
    QTest::keyClicks(name(), QStringLiteral("Finale"));
    QTest::keyClick(name(), Qt::Key_Return);
    EXPECT_EQ(model().sets, (Edits{{0, QStringLiteral("Finale")}}));
    // Enter has already sent the name, and the focus loss that follows must not send it a second
    // time.
    finishEditing(name());
    EXPECT_EQ(model().sets.size(), 1u) << "the sent name is the last shown one";

    // A selection of differently named presets: an empty field without placeholder, and leaving
    // it renames nothing.
    model().flagValues[0] = shown;
    // An invalid value stands for differing names. Since the default bit is cleared as well, the
    // former placeholder has to go.
    model().announce(0, QVariant());
    EXPECT_TRUE(name()->text().isEmpty());
    EXPECT_TRUE(name()->placeholderText().isEmpty());
    name()->setFocus();
    QTest::keyClick(name(), Qt::Key_Return);
    finishEditing(name());
    EXPECT_EQ(model().sets.size(), 1u);

    // After the mixed state an ordinary name appears in the field again.
    model().announce(0, QStringLiteral("Same"));
    EXPECT_EQ(name()->text(), QStringLiteral("Same"));
}

TEST_F(PresetPanelTest, ARefusedNameShowsTheModelsNameAgain)
{
    showPanel();
    // The fake model records the edit but turns it down, so the panel has to read its own value
    // again.
    model().refuse = true;
    name()->setFocus();
    name()->selectAll();
    QTest::keyClicks(name(), QStringLiteral("Other"));
    QTest::keyClick(name(), Qt::Key_Return);
    EXPECT_EQ(model().sets, (Edits{{0, QStringLiteral("Other")}}));
    EXPECT_EQ(name()->text(), QStringLiteral("Intro"));
    // The restored name also counts as the last shown one, so leaving the field does not repeat
    // the refused edit.
    finishEditing(name());
    EXPECT_EQ(model().sets.size(), 1u);
}

TEST_F(PresetPanelTest, TypedFadeTimesGoInMilliseconds)
{
    showPanel();
    // Values such as 2.3 and 0.07 have no exact binary form, so the conversion has to round:
    // cutting off could lose a millisecond.
    const struct
    {
        const char *typed;
        uint sent;
    } cases[] = {
        {"1.5", 1500u}, {"2.3", 2300u}, {"0.07", 70u}, {"0", 0u}, {"999.99", 999990u},
    };
    for (const auto &entry : cases) {
        // Each case then expects exactly one edit, so Enter may not send twice.
        model().sets.clear();
        enter(fade(), QString::fromLatin1(entry.typed));
        EXPECT_EQ(model().sets, (Edits{{1, entry.sent}})) << entry.typed;
    }
    // The model limits the time to five minutes and says so.
    model().announce(1, 300000u);
    EXPECT_EQ(fade()->text(), QStringLiteral("300.00s"));
    model().sets.clear();
    // Stands for a time that the model set by itself, which must not come back as an edit by the
    // user.
    finishEditing(fade());
    EXPECT_TRUE(model().sets.empty()) << "the shown time is not sent back";
}

TEST_F(PresetPanelTest, StepsGoWhenEditingFinishes)
{
    showPanel();
    fade()->setFocus();
    // One step adds a second to the shown 2.5. It is held back until the editing ends, so a series
    // of steps makes a single edit of 3500.
    QTest::keyClick(fade(), Qt::Key_Up);
    EXPECT_TRUE(model().sets.empty());
    finishEditing(fade());
    EXPECT_EQ(model().sets, (Edits{{1, 3500u}}));
}

TEST_F(PresetPanelTest, ARefusedFadeTimeShowsTheModelsTimeAgain)
{
    showPanel();
    model().refuse = true;
    enter(fade(), QStringLiteral("7"));
    EXPECT_EQ(model().sets, (Edits{{1, 7000u}}));
    EXPECT_EQ(fade()->text(), QStringLiteral("2.50s"));
    // The box shows the model's 2.5 seconds again, and leaving it sends neither the 7 nor the 2.5.
    finishEditing(fade());
    EXPECT_EQ(model().sets.size(), 1u);
}

TEST_F(PresetPanelTest, MixedFadeTimesClearTheBoxAndLeavingItSendsNothing)
{
    showPanel();
    model().announce(1, QVariant());
    // The text has to be checked here, since a spin box keeps its last number behind an emptied
    // text.
    EXPECT_TRUE(fade()->cleanText().isEmpty());
    fade()->setFocus();
    QTest::keyClick(fade(), Qt::Key_Return);
    finishEditing(fade());
    EXPECT_TRUE(model().sets.empty()) << "the box's former 2.5 s stays behind the empty text";
    // A time typed into the cleared box goes, also one equal to the former value.
    enter(fade(), QStringLiteral("2.5"));
    EXPECT_EQ(model().sets, (Edits{{1, 2500u}}));
}

TEST_F(PresetPanelTest, TheTransitionBoxIsTriStateOnlyWhileThePresetsDiffer)
{
    showPanel();
    // The box starts checked from the value 1, so the click asks for 0.
    black()->click();
    EXPECT_EQ(model().sets, (Edits{{2, 0u}}));
    model().announce(2, 0u);
    model().announce(2, QVariant());
    EXPECT_EQ(black()->checkState(), Qt::PartiallyChecked);
    model().sets.clear();
    // From the partial state a click goes to checked, which makes all selected presets fade
    // through black.
    black()->click();
    EXPECT_EQ(model().sets, (Edits{{2, 1u}}));
    model().announce(2, 1u);
    EXPECT_EQ(black()->checkState(), Qt::Checked);
    // Once they agree, the box toggles between the two states.
    black()->click();
    model().announce(2, 0u);
    black()->click();
    // The first edit comes from the click in the mixed state, the other two from the toggling
    // after it. None of the announcements in between adds one.
    EXPECT_EQ(model().sets, (Edits{{2, 1u}, {2, 0u}, {2, 1u}}));
    EXPECT_EQ(black()->checkState(), Qt::Checked);
    model().announce(2, 7u);
    EXPECT_EQ(black()->checkState(), Qt::Unchecked) << "only 1 is through black";

    // The box has already changed to checked by the click itself, so a refusal has to set it back
    // to what the model says.
    model().refuse = true;
    model().sets.clear();
    black()->click();
    EXPECT_EQ(model().sets, (Edits{{2, 1u}}));
    EXPECT_EQ(black()->checkState(), Qt::Unchecked) << "the refused choice shows the model's";
}

TEST_F(PresetPanelTest, TabbingThroughAMixedSelectionSendsNothing)
{
    showPanel();
    for (int property : {0, 1, 2})
        model().announce(property, QVariant());
    name()->setFocus();
    // The focused widget is looked up anew for each key, since each Tab moves the focus on. Four
    // of them go through all three fields and past the last.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Ends the editing once more explicitly, now that neither field has been typed into.
    finishEditing(name());
    finishEditing(fade());
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(PresetPanelTest, TheTabOrderFollowsTheRows)
{
    showPanel();
    name()->setFocus();
    QTest::keyClick(name(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), fade());
    QTest::keyClick(fade(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), black());
}

TEST_F(PresetPanelTest, TheFlagsShowAndEnableTheFadeRows)
{
    // Bit 2 makes a row visible and bit 1 enables its editor, each on its own. 2 gives a visible
    // but disabled row and 1 a hidden row whose editor is enabled. The mixed pairs show that the
    // two rows do not affect each other.
    const struct
    {
        uint fadeFlags;
        uint blackFlags;
        bool fadeVisible;
        bool fadeEnabled;
        bool blackVisible;
        bool blackEnabled;
    } cases[] = {
        {3, 3, true, true, true, true},   {0, 0, false, false, false, false}, {3, 0, true, true, false, false},
        {0, 3, false, false, true, true}, {2, 2, true, false, true, false},   {1, 1, false, true, false, true},
    };
    // isVisible() is true only when all parents are shown as well, so the panel must be on screen
    // before the cases run.
    showPanel();
    for (const auto &entry : cases) {
        model().announceFlags(1, Flags(int(entry.fadeFlags)));
        model().announceFlags(2, Flags(int(entry.blackFlags)));
        const std::string at = std::to_string(entry.fadeFlags) + "/" + std::to_string(entry.blackFlags);
        EXPECT_EQ(child("fadeTimeContainer")->isVisible(), entry.fadeVisible) << at;
        EXPECT_EQ(child("fadeTimeLabel")->isVisible(), entry.fadeVisible) << at;
        EXPECT_EQ(fade()->isEnabled(), entry.fadeEnabled) << at;
        EXPECT_EQ(child("fadeThroughBlackLabel")->isVisible(), entry.blackVisible) << at;
        EXPECT_EQ(black()->isVisible(), entry.blackVisible) << at;
        EXPECT_EQ(black()->isEnabled(), entry.blackEnabled) << at;
        EXPECT_TRUE(name()->isVisible()) << at;
    }
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(PresetPanelTest, WithoutTheFadeRowsOnlyTheNameIsDrawn)
{
    // Set before the refresh, so both rows are already hidden when the panel is first laid out.
    model().flagValues = {{1, Flags()}, {2, Flags()}};
    panel->refreshProperties();
    showPanel();
    QCoreApplication::processEvents();
    const QImage grab = Grabs::image(panel->grab());
    const QWidget *form = panel->contentWidget();
    // A strip 40 pixels high that starts 6 pixels below the name field and stays 4 pixels away
    // from either side of the form. It is converted to the panel's coordinates, because the grab
    // covers the whole panel.
    const QRect below(form->mapTo(panel.get(), QPoint(4, name()->geometry().bottom() + 6)),
                      QSize(form->width() - 8, 40));
    // The strip is compared with the colour of its own first pixel, so the check is for one even
    // colour and holds under any palette.
    EXPECT_TRUE(
        Grabs::regionIs(grab, below, grab.pixelColor(below.topLeft()), QStringLiteral("preset-panel-name-only")))
        << "nothing drawn below the name row";
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(PresetPanelTest, TheColumnInstallsThePanel)
{
    std::unique_ptr<QWidget> made(PropertyEditorsWidget::createEditor(rig.configuration, 6));
    EXPECT_NE(dynamic_cast<PresetPropertiesWidget *>(made.get()), nullptr);
}

TEST_F(PresetPanelTest, DeletingThePanelWhileAFieldHasFocusSendsNothing)
{
    showPanel();
    name()->setFocus();
    QTest::keyClicks(name(), QStringLiteral("x"));
    // Destroying a focused field can still end its editing. The pending text must not go to the
    // model at that moment.
    panel.reset();
    EXPECT_TRUE(model().sets.empty());
}

TEST(PresetPanelWithoutModel, EditsAreDropped)
{
    // Made without a configuration, so it has no model either. That is why this test does without
    // the fixture.
    PresetPropertiesWidget panel(nullptr);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    auto *name = panel.findChild<QLineEdit *>(QStringLiteral("nameEdit"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Lost"));
    QTest::keyClick(name, Qt::Key_Return);
    // With nobody to take the choice, the click only has to pass without effect on anything but
    // the box.
    panel.findChild<QCheckBox *>(QStringLiteral("fadeThroughBlackEdit"))->click();
    EXPECT_EQ(panel.model(), nullptr);
    // The typed name stays, because no model has a value that could replace it.
    EXPECT_EQ(name->text(), QStringLiteral("Lost")) << "nothing to read back";
}

} // namespace preset_panel_test
