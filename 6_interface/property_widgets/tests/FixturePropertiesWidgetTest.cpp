// The fixture panel over a fake fixture model: what each value shows (a table), the flags, the
// refresh order, steps against commits, the right-angle mode, the two action buttons and their
// texts, and that nothing shown from the model goes back to it as an edit.
#include "property_widgets/FixturePropertiesWidget.h"
#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "widgets/editors/PositionSpinBox.h"
#include "widgets/editors/RotationSpinBox.h"

#include "testing/Grabs.h"
#include "vortan_widgets/ElidedLabel.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace fixture_panel_test {

using panel_testing::FakePropertyModel;
using panel_testing::PanelRig;
using Edits = std::vector<FakePropertyModel::Edit>;

// What a property has in its ordinary state. The tests leave out Visible to hide a row, leave out
// Enabled to grey it, or add a mode bit on top.
constexpr AbstractPropertyModel::Flags shown = AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible;

// Google Test builds a new fixture object for each test, so the fake model's records, the values
// and the panel start afresh and no test depends on another one's edits.
class FixturePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The keys are the property numbers used throughout: 0 manufacturer, 1 type, 2 resolution,
        // 3 frame rate, 4 group, 5 and 6 the position, 7 rotation, 8 the lock. They are filled in
        // before the panel is built, so what it shows first comes from here.
        model().values = {{0, QStringLiteral("Acme")},
                          {1, QStringLiteral("Tile 500")},
                          {2, QSize(128, 64)},
                          {3, 60.0},
                          {4, 4294967295u},
                          {5, 10.0},
                          {6, 20.0},
                          {7, 30.0},
                          {8, false}};
        // Both actions exist before the panel does, so its buttons can take them up at binding. Qt
        // derives an action's icon text from its text without the trailing dots, which is where
        // "Change Type" in the button test comes from.
        changeType = model().addAction(0, QStringLiteral("Change Type..."));
        reorient = model().addAction(1, QStringLiteral("Reorient"));
        panel = std::make_unique<FixturePropertiesWidget>(rig.configuration);
        panel->resize(400, 320);
    }
    FakePropertyModel &model() { return rig.model; }
    // The search goes through all descendants by object name and type, and gives null when nothing
    // matches. Callers that use the result at once crash if a form widget is renamed or changes
    // its class.
    template<typename T = QWidget> T *child(const char *name) const
    {
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    // Needed by tests about focus or visibility, since a child counts as visible only inside a
    // shown window. A failed ASSERT returns from this helper alone; the calling test still goes
    // on.
    void showPanel()
    {
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    // Types into a box and commits with Enter.
    static void type(QAbstractSpinBox *box, const QString &text)
    {
        // Ctrl+A selects the old text so that the typed characters replace it. The edit is still
        // open on return: the caller ends it with Return, Enter or a lost focus, which lets tests
        // look at the model in between.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    // The event goes straight to the box, so the result does not depend on which window the
    // desktop has activated. It is handled before sendEvent returns, and the application's focus
    // widget stays what it was.
    static void focusOut(QWidget *box)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }

    // Declared before the panel because members are destroyed in reverse order: the panel goes
    // while the model and configuration it was built from still exist.
    PanelRig rig{1, QStringLiteral("Fixture")};
    QAction *changeType = nullptr;
    QAction *reorient = nullptr;
    std::unique_ptr<FixturePropertiesWidget> panel;
};

// One row of the table: the value announced for a property, the object name of the label that
// shows it, and the exact text expected there.
struct DisplayCase
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits only.
    std::string name;
    int property;
    QVariant value;
    const char *widget;
    QString text;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const DisplayCase &c, std::ostream *os)
{
    *os << c.name;
}

class FixtureDisplayTest : public FixturePanelTest, public ::testing::WithParamInterface<DisplayCase>
{ };

TEST_P(FixtureDisplayTest, ShowsTheValue)
{
    const DisplayCase &c = GetParam();
    // The row's value replaces the one from SetUp by an announcement, so this covers an update
    // after binding and not the first read.
    model().announce(c.property, c.value);
    QString text;
    // The form mixes two kinds of label. The elided kind is tried first; for a name such as
    // "resolutionDisplay" that search gives null and the else branch reads a QLabel, where the
    // plain text format can be checked too.
    if (auto *elided = child<ElidedLabel>(c.widget)) {
        text = elided->text();
    } else {
        auto *label = child<QLabel>(c.widget);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << "model text is never markup";
        text = label->text();
    }
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(model().sets.empty());
}

// A dash stands for no usable value: an invalid variant, a size of 0x0 or with a negative side, a
// rate of 0. The groups differ from that: 4294967295, the highest 32-bit number, reads
// "Ungrouped", and the one below it gives an empty text, not a dash.
INSTANTIATE_TEST_SUITE_P(
    Rules, FixtureDisplayTest,
    ::testing::Values(
        DisplayCase{"manufacturer", 0, QStringLiteral("Acme"), "manufacturerDisplay", QStringLiteral("Acme")},
        DisplayCase{"manufacturerMarkup", 0, QStringLiteral("<b>Acme</b>"), "manufacturerDisplay",
                    QStringLiteral("<b>Acme</b>")},
        DisplayCase{"noManufacturer", 0, QVariant(), "manufacturerDisplay", QStringLiteral("-")},
        DisplayCase{"noType", 1, QVariant(), "typeDisplay", QStringLiteral("-")},
        DisplayCase{"resolution", 2, QSize(128, 64), "resolutionDisplay", QStringLiteral("128x64 pixels")},
        DisplayCase{"emptyResolution", 2, QSize(0, 0), "resolutionDisplay", QStringLiteral("-")},
        DisplayCase{"negativeSide", 2, QSize(128, -1), "resolutionDisplay", QStringLiteral("-")},
        DisplayCase{"noResolution", 2, QVariant(), "resolutionDisplay", QStringLiteral("-")},
        DisplayCase{"rate", 3, 60.0, "maxFrameRateDisplay", QStringLiteral("Up to 60.00Hz")},
        DisplayCase{"zeroRate", 3, 0.0, "maxFrameRateDisplay", QStringLiteral("-")},
        DisplayCase{"noRate", 3, QVariant(), "maxFrameRateDisplay", QStringLiteral("-")},
        DisplayCase{"differentGroups", 4, 4294967294u, "groupDisplay", QString()},
        DisplayCase{"ungrouped", 4, 4294967295u, "groupDisplay", QStringLiteral("Ungrouped")}),
    [](const ::testing::TestParamInfo<DisplayCase> &info) { return info.param.name; });

TEST_F(FixturePanelTest, AGroupNameShowsAsItIsAndLongOnesAreElidedInTheMiddle)
{
    // The panel is given only a group's id and takes the name from the project's objects, so the
    // database has to stand while the ids are announced.
    object_test::ProjectTestDatabase database;
    auto group = std::make_unique<Group>();
    group->name = QStringLiteral("<b>Truss</b> left of the stage, upper row, second from the end");
    database.add(GROUP_ARRAY_ID, std::move(group), 7);
    database.add(GROUP_ARRAY_ID, std::make_unique<Group>(), 4);
    // The first 4 is the property, the second the group's id. A group without a name is shown by
    // its id plus one, so id 4 reads "Group 5".
    model().announce(4, 4u);
    EXPECT_EQ(child<ElidedLabel>("groupDisplay")->text(), QStringLiteral("Group 5")) << "a group without a name";
    model().announce(4, 7u);
    auto *display = child<ElidedLabel>("groupDisplay");
    EXPECT_EQ(display->text(), QStringLiteral("<b>Truss</b> left of the stage, upper row, second from the end"));
    EXPECT_EQ(display->elideMode(), Qt::ElideMiddle);
    // Eliding depends on the width, so the label is made too narrow for the long name. The full
    // text was compared before that.
    display->resize(80, display->height());
    EXPECT_TRUE(display->isElided());
}

TEST_F(FixturePanelTest, ReadsInOrderAndTheTitleIsTheModels)
{
    showPanel();
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("Fixture"));
    EXPECT_FALSE(panel->closeAction()->isVisible());
    EXPECT_EQ(child<QLabel>("resolutionDisplay")->text(), QStringLiteral("128x64 pixels"));
    EXPECT_EQ(child<ElidedLabel>("groupDisplay")->text(), QStringLiteral("Ungrouped"));
    // Binding and showing have already read from the model. Dropping those records leaves exactly
    // one refresh in the lists below.
    model().clearRecords();
    panel->refreshProperties();
    // The order is part of the check: the group (4) is read last, after the lock (8). Flags are
    // read for 5, 6, 7 and 3 only, so a property that gains flags or a place in the refresh must
    // be entered here.
    EXPECT_EQ(model().reads, (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8, 4}));
    EXPECT_EQ(model().flagReads, (std::vector<int>{5, 6, 7, 3}));
    EXPECT_TRUE(model().sets.empty());
    EXPECT_TRUE(model().stepped.empty());
}

TEST_F(FixturePanelTest, FlagsShowHideAndEnable)
{
    showPanel();
    // Enabled without Visible hides the label together with its display. The reverse, on property
    // 5 below, keeps the box in place but greys it, and leaves the y box with its own flags alone.
    model().announceFlags(3, AbstractPropertyModel::Enabled);
    EXPECT_TRUE(child("maxFrameRateLabel")->isHidden());
    EXPECT_TRUE(child("maxFrameRateDisplay")->isHidden());
    model().announceFlags(5, AbstractPropertyModel::Visible);
    EXPECT_FALSE(child("xPositionEdit")->isEnabled());
    EXPECT_TRUE(child("yPositionEdit")->isEnabled());
    model().announceFlags(7, AbstractPropertyModel::Enabled);
    EXPECT_TRUE(child("rotationLabel")->isHidden());
    EXPECT_TRUE(child("rotationContainer")->isHidden());
    // isVisible is false also when just a parent is hidden, while isHidden speaks of the widget
    // itself. That is why the panel must be on screen here: otherwise the later check for true
    // could not pass.
    EXPECT_FALSE(child("reorientButton")->isVisible()) << "hidden with the rotation row";
    model().announceFlags(7, shown);
    EXPECT_TRUE(child("reorientButton")->isVisible());
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(FixturePanelTest, AMixedPositionShowsAnEmptyBoxWithoutSuffix)
{
    showPanel();
    auto *x = child<PositionSpinBox>("xPositionEdit");
    auto *y = child<PositionSpinBox>("yPositionEdit");
    // An invalid variant says that the selection has no single value. The suffix has to go as
    // well, because a spin box's text() includes it and the box would not read as empty. The y box
    // shows that only the announced property is affected.
    model().announce(5, QVariant());
    EXPECT_TRUE(x->text().isEmpty());
    EXPECT_TRUE(x->suffix().isEmpty());
    EXPECT_FALSE(y->text().isEmpty());
    EXPECT_FALSE(y->suffix().isEmpty());
    model().announce(7, QVariant());
    EXPECT_TRUE(child<RotationSpinBox>("rotationEdit")->text().isEmpty());

    // A number typed into the empty box moves every fixture to it.
    type(x, QStringLiteral("12"));
    EXPECT_TRUE(model().sets.empty()) << "nothing before Enter";
    QTest::keyClick(x, Qt::Key_Return);
    ASSERT_EQ(model().sets.size(), 1u);
    EXPECT_EQ(model().sets[0].property, 5);
    // The expected number is asked of the box and not written as 12, so the check holds whatever
    // conversion the box applies to typed text.
    EXPECT_DOUBLE_EQ(model().sets[0].value.toDouble(), x->valueFromText(QStringLiteral("12")));
    // Announcing the sent value plays the model's answer: with a single value again, the suffix
    // comes back.
    model().announce(5, model().sets[0].value);
    EXPECT_FALSE(x->suffix().isEmpty());
}

TEST_F(FixturePanelTest, StepsGoToTheModelAsStepsAndTypedValuesOnCommit)
{
    showPanel();
    auto *x = child<PositionSpinBox>("xPositionEdit");
    auto *y = child<PositionSpinBox>("yPositionEdit");
    auto *rotation = child<RotationSpinBox>("rotationEdit");
    x->setFocus();
    QTest::keyClick(x, Qt::Key_Up);
    QTest::keyClick(x, Qt::Key_Down);
    // An angle delta of 120 is one notch of an ordinary wheel, thus one step up. It is sent
    // directly to the y box while x holds the focus.
    QWheelEvent wheel(QPointF(5, 5), x->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(y, &wheel);
    rotation->setFocus();
    QTest::keyClick(rotation, Qt::Key_Up);
    // Each entry is a property and a signed number of steps: up and down on x, the wheel on y, up
    // on the rotation.
    EXPECT_EQ(model().stepped, (Edits{{5, 1}, {5, -1}, {6, 1}, {7, 1}}));
    EXPECT_TRUE(model().sets.empty()) << "a step sends no value";
    EXPECT_DOUBLE_EQ(x->value(), 10.0) << "the box waits for the model";

    type(y, QStringLiteral("33"));
    EXPECT_TRUE(model().sets.empty());
    // Losing the focus is the other way to commit, besides Enter.
    focusOut(y);
    ASSERT_EQ(model().sets.size(), 1u);
    EXPECT_EQ(model().sets[0].property, 6);

    type(rotation, QStringLiteral("45"));
    // Key_Enter is the keypad's key, Key_Return the main one; both must commit. The count of two
    // also shows that y, already committed, does not send its value again when the rotation box
    // takes the focus.
    QTest::keyClick(rotation, Qt::Key_Enter);
    ASSERT_EQ(model().sets.size(), 2u);
    EXPECT_EQ(model().sets[1], (FakePropertyModel::Edit{7, 45.0}));
}

TEST_F(FixturePanelTest, RightAngleModeRoundsWithoutAnEditAndStepsByNinety)
{
    showPanel();
    auto *rotation = child<RotationSpinBox>("rotationEdit");
    // 100 is 10 away from 90 and 80 away from 180, so the mode has to round it to 90.
    model().announce(7, 100.0);
    rotation->setFocus();
    // The mode is switched on while the box has the focus, when a changed value could most easily
    // be taken for the user's edit.
    model().announceFlags(7, shown | AbstractPropertyModel::Flags(0x1000));
    EXPECT_TRUE(rotation->snapsToRightAngles());
    EXPECT_DOUBLE_EQ(rotation->value(), 90.0);
    EXPECT_TRUE(model().sets.empty());
    QTest::keyClick(rotation, Qt::Key_Up);
    QTest::keyClick(rotation, Qt::Key_Down);
    // In this mode a key press is recorded as the turn itself, 90 or -90, where the ordinary mode
    // records 1 or -1. The target angle is not sent.
    EXPECT_EQ(model().stepped, (Edits{{7, 90}, {7, -90}}));
    model().announceFlags(7, shown);
    EXPECT_FALSE(rotation->snapsToRightAngles());
}

TEST_F(FixturePanelTest, TheGrabShowsTheFormInTheFrame)
{
    // expandedTo takes the larger of each dimension, so the form fits and the panel is at least
    // 300 by 200.
    panel->resize(panel->sizeHint().expandedTo(QSize(300, 200)));
    showPanel();
    const QImage grab = Grabs::image(panel->grab());
    const QString name = QStringLiteral("fixture-panel");
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(0, grab.height() / 2), QColor(32, 64, 128), name)) << "the outline";
    // The last row is height - 1, so this pixel lies two rows above it, clear of the bottom
    // outline.
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(grab.width() / 2, grab.height() - 3), QColor(18, 18, 18), name))
        << "the fill below the form";
    const QWidget *form = panel->contentWidget();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_GT(form->geometry().top(), 0) << "below the title bar";
    // QRect::bottom() is the last row inside the rectangle, so the limit is height - 1: the form
    // may reach the panel's last row but not pass it.
    EXPECT_LE(form->geometry().bottom(), panel->height() - 1);
}

TEST_F(FixturePanelTest, NothingShownFromTheModelGoesBack)
{
    showPanel();
    child("xPositionEdit")->setFocus();
    // Writing into the map announces nothing yet. The values are chosen to differ from those
    // shown, and -45 lies between two right angles, so the mode set below must round it for
    // display without sending the result.
    model().values[5] = 11.5;
    model().values[7] = -45.0;
    model().values[8] = true;
    model().flagValues[7] = shown | AbstractPropertyModel::Flags(0x1000);
    // Both ways in are tried, the replay by the fake and then the panel's own reading, as either
    // could set a widget and set off its change signal.
    model().replayAll();
    panel->refreshProperties();
    EXPECT_TRUE(model().sets.empty());
    EXPECT_TRUE(model().stepped.empty());
}

TEST_F(FixturePanelTest, ARefusedEditShowsTheModelsValueAgain)
{
    showPanel();
    auto *x = child<PositionSpinBox>("xPositionEdit");
    const QString before = x->text();
    // A refused edit is still recorded, so the one entry in sets proves that it was tried, and the
    // old text proves that the panel then went back to the model.
    model().refuse = true;
    type(x, QStringLiteral("500"));
    QTest::keyClick(x, Qt::Key_Return);
    EXPECT_EQ(model().sets.size(), 1u);
    EXPECT_EQ(x->text(), before);
    EXPECT_DOUBLE_EQ(x->value(), 10.0);

    auto *lock = child<QToolButton>("lockButton");
    // A checkable button toggles on the click itself, before the model has answered, so after a
    // refusal the panel has to put it back.
    lock->click();
    EXPECT_FALSE(lock->isChecked()) << "the refused lock stays up";
}

TEST_F(FixturePanelTest, TheLockSendsItsStateAndShowsTheModels)
{
    showPanel();
    auto *lock = child<QToolButton>("lockButton");
    EXPECT_EQ(lock->text(), QStringLiteral("Lock to prevent edits"));
    lock->click();
    EXPECT_EQ(model().sets, (Edits{{8, true}}));
    model().announce(8, true);
    EXPECT_TRUE(lock->isChecked());
    EXPECT_EQ(lock->text(), QStringLiteral("Unlock to edit"));
    // Unlike the position boxes, which go empty, the lock keeps its last state and text when there
    // is no single value.
    model().announce(8, QVariant());
    EXPECT_TRUE(lock->isChecked()) << "no single value changes nothing";
    // Asks for the pixmap of the On state, the one a checked button draws.
    EXPECT_FALSE(lock->icon().pixmap(QSize(20, 16), QIcon::Normal, QIcon::On).isNull());
    EXPECT_EQ(model().sets.size(), 1u);
}

TEST_F(FixturePanelTest, ActionButtonsTriggerTheModelsActionsAndSwitchTheirTexts)
{
    auto *change = child<QToolButton>("changeTypeButton");
    auto *reorientButton = child<QToolButton>("reorientButton");
    EXPECT_EQ(change->text(), QStringLiteral("Change Type")) << "the action's icon text once it is set";
    showPanel();
    EXPECT_EQ(change->text(), QStringLiteral("Change")) << "the form's text on first show";
    EXPECT_EQ(reorientButton->text(), QStringLiteral("Reorient"));
    // Any change to an action makes its tool button copy the action's text again, which overwrites
    // the form's shorter one. A language change on the content widget puts the form's text back.
    changeType->setEnabled(false);
    EXPECT_EQ(change->text(), QStringLiteral("Change Type")) << "the action's again after it changes";
    EXPECT_FALSE(change->isEnabled());
    QEvent languageChange(QEvent::LanguageChange);
    QApplication::sendEvent(panel->contentWidget(), &languageChange);
    EXPECT_EQ(change->text(), QStringLiteral("Change"));

    // The spy listens to the model's own action, so the count proves that the button triggers that
    // one.
    QSignalSpy triggered(reorient, &QAction::triggered);
    reorientButton->click();
    EXPECT_EQ(triggered.count(), 1);
    reorient->setVisible(false);
    EXPECT_FALSE(reorientButton->isVisible());
}

TEST_F(FixturePanelTest, ComputedTextsFollowALanguageChangeWithoutANewValue)
{
    showPanel();
    panel_testing::ShoutingTranslator translator("FixturePropertiesWidget");
    QCoreApplication::installTranslator(&translator);
    // The event is sent by hand to the panel and to its content widget, so both have handled it
    // before the checks and no event loop has to run. No value is announced, so the computed texts
    // must be built anew from what is already known.
    QEvent languageChange(QEvent::LanguageChange);
    QApplication::sendEvent(panel.get(), &languageChange);
    QApplication::sendEvent(panel->contentWidget(), &languageChange);
    EXPECT_EQ(child<ElidedLabel>("groupDisplay")->text(), QStringLiteral("UNGROUPED"));
    // The capital X between the numbers shows that the whole pattern is translated, not just the
    // word after it.
    EXPECT_EQ(child<QLabel>("resolutionDisplay")->text(), QStringLiteral("128X64 PIXELS"));
    EXPECT_EQ(child<QToolButton>("lockButton")->text(), QStringLiteral("LOCK TO PREVENT EDITS"));
    EXPECT_EQ(child<QLabel>("positionLabel")->text(), QStringLiteral("POSITION"));
    EXPECT_EQ(child<QLabel>("xPositionLabel")->text(), QStringLiteral("X"));
    // A translator counts for the whole application, so it is taken out before other tests compare
    // plain texts.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(FixturePanelTest, TheColumnInstallsThePanel)
{
    // The caller owns the editor that createEditor returns. The number 1 is the one the rig was
    // set up with, and the cast shows which panel class it leads to.
    std::unique_ptr<QWidget> made(PropertyEditorsWidget::createEditor(rig.configuration, 1));
    EXPECT_NE(dynamic_cast<FixturePropertiesWidget *>(made.get()), nullptr);
}

TEST_F(FixturePanelTest, DeletingThePanelWhileABoxHasFocusSendsNothing)
{
    showPanel();
    auto *x = child<PositionSpinBox>("xPositionEdit");
    type(x, QStringLiteral("77"));
    // The typed 77 is not committed yet. A box that loses the focus normally commits, so the
    // destruction must not let that path reach the model.
    panel.reset();
    EXPECT_TRUE(model().sets.empty());
}

} // namespace fixture_panel_test
