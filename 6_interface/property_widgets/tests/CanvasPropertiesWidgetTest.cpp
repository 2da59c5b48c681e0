// The canvas panel over a fake canvas model on configurations with and without custom canvas
// sizes: the size list with its custom entry and the apply and cancel flow (hiding the panel drops
// a pending custom size), the pitch list, the unit, HDR and background rows, the grid spacing, the
// model's actions on the buttons, and a withdrawn configuration followed by a new one with the size
// list still readable (the list reads the platform definition the panel keeps).
#include "property_widgets/CanvasPropertiesWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"
#include "property_widgets/tests/FeatureConfiguration.h"

#include "widgets/controls/ColourButton.h"
#include "widgets/editors/PositionSpinBox.h"
#include "widgets/project/CanvasCapacityWidget.h"

#include "models/CanvasCapacityModel.h"
#include "property_models/CanvasPropertyModel.h"
#include "vortan_widgets/ActionCheckBox.h"
#include "vortan_widgets/ColourPickerWidget.h"
#include "vortan_widgets/VortanToolButton.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace canvas_panel_test {

using panel_testing::FakePropertyModel;
using Edits = std::vector<FakePropertyModel::Edit>;
using Flags = AbstractPropertyModel::Flags;

// Feature mask passed to configuration(). With it the size list ends in a custom entry; tests pass
// 0 for a list of presets alone.
constexpr quint64 customCapacityFeature = 0x2000;

// Searches all descendants, not only direct children, for an object name and type. A miss is
// recorded as a non-fatal failure with the name and yields null, which callers use without a
// check, so names and types here must match those in the panel.
template<typename T> T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Picks the first or the last entry of the combo box with one key, as a user does (activated
// follows once).
void pickFirst(QComboBox *box)
{
    // The pick goes through a key rather than setCurrentIndex(), because a change made in code
    // would not emit activated, the signal of a user's choice.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
}
void pickLast(QComboBox *box)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
}

class CanvasPanelTest : public ::testing::Test
{
protected:
    // The order matters: the model gets its values, flags and actions before the panel gets the
    // configuration, the stored size can be read from the list only after that, and the records
    // are cleared last.
    void SetUp() override
    {
        // The keys are property numbers. The tests below use 0 for the switch that hides the
        // snapshot button, 4 for the selected pitch, 5 for the interpolated box, 6 for the unit
        // index, 10 for the background x, 12 for the grid colour and 13 for the grid spacing.
        // Property 1, the canvas size, is announced further down.
        model.values = {{0, false}, {2, QString()},        {4, 3.9}, {5, true}, {6, 0}, {7, false}, {9, 1.0}, {10, 0.0},
                        {11, 0.0},  {12, QColor(Qt::red)}, {13, 100}};
        // QVariant has no constructor for a std::set, so it is wrapped with fromValue. The set is
        // sorted, which puts 2.6 in row 0 and 3.9 in row 1 of the pitch list.
        model.values[3] = QVariant::fromValue(std::set<double>{2.6, 3.9});
        // The pitch editor is shown here (the real model keeps it hidden) to check its entries.
        model.flagValues[4] = Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
        for (int action = 0; action <= 5; ++action)
            model.addAction(action, QStringLiteral("action %1").arg(action));
        panel.setPlatformConfiguration(configuration(customCapacityFeature));
        // The stored capacity is the list's first preset.
        preset = sizeEdit()->itemData(0, Qt::UserRole).value<CanvasCapacity>();
        // Announced as a change coming from the model, so the panel selects the preset without a
        // user edit.
        model.announce(1, QVariant::fromValue(preset));
        // isVisible() is true only when all ancestors are shown too, so the visibility checks need
        // a shown panel.
        panel.show();
        // Drops whatever the setup recorded, so each test can compare the records with exactly its
        // own edits.
        model.clearRecords();
    }
    // Each call builds a new configuration around the same model, engine and factory. The caller
    // gets the only reference from here, which the withdrawal test relies on.
    std::shared_ptr<PlatformConfiguration> configuration(quint64 features)
    {
        return std::make_shared<panel_testing::FeatureConfiguration>(engine, factory, features, 24, &model);
    }
    QComboBox *sizeEdit() { return child<QComboBox>(&panel, "canvasSizeEdit"); }
    // Answers for both buttons: a difference between them is recorded as a failure, and the state
    // of the apply button is returned.
    bool buttonsShown()
    {
        const bool apply = child<QToolButton>(&panel, "applyCustomCanvasSizeButton")->isVisible();
        EXPECT_EQ(apply, child<QToolButton>(&panel, "cancelCustomCanvasSizeButton")->isVisible());
        return apply;
    }
    CanvasCapacityWidget *editor() { return child<CanvasCapacityWidget>(&panel, "canvasCapacityWidget"); }

    // Members are destroyed in reverse order, so the panel, declared last, goes before the model,
    // engine, factory and log that it or its configuration may use. Keep it last.
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    FakePropertyModel model{QStringLiteral("Canvas Properties")};
    CanvasCapacity preset;
    CanvasPropertiesWidget panel;
};

TEST_F(CanvasPanelTest, ListHasTheCustomEntryOnlyWithTheFeature)
{
    QComboBox *box = sizeEdit();
    ASSERT_GE(box->count(), 2);
    EXPECT_EQ(box->itemText(box->count() - 1), QStringLiteral("Custom..."));
    // The custom entry is recognised by its null user data; presets carry a CanvasCapacity there.
    EXPECT_TRUE(box->itemData(box->count() - 1, Qt::UserRole).isNull());
    EXPECT_EQ(box->currentData(Qt::UserRole).value<CanvasCapacity>(), preset);
    EXPECT_FALSE(editor()->isVisible());

    // The same panel takes a configuration without the feature, so the entry has to disappear from
    // a list that already had it.
    panel.setPlatformConfiguration(configuration(0));
    for (int row = 0; row < box->count(); ++row)
        EXPECT_FALSE(box->itemData(row, Qt::UserRole).isNull()) << row;
}

TEST_F(CanvasPanelTest, CustomSizeIsSentOnlyOnApply)
{
    QComboBox *box = sizeEdit();
    pickLast(box);
    EXPECT_TRUE(model.sets.empty());
    EXPECT_TRUE(editor()->isVisible());
    EXPECT_TRUE(buttonsShown());
    // Compared with the editor's own verdict instead of a fixed true, since the starting size
    // comes from the panel. The click below has an effect only if the button is enabled.
    EXPECT_EQ(child<QToolButton>(&panel, "applyCustomCanvasSizeButton")->isEnabled(), editor()->isAcceptable());
    EXPECT_TRUE(editor()->capacity().customResolution);

    QTest::mouseClick(child<QToolButton>(&panel, "applyCustomCanvasSizeButton"), Qt::LeftButton);
    ASSERT_EQ(model.sets.size(), 1u);
    EXPECT_EQ(model.sets[0].property, 1);
    EXPECT_TRUE(model.sets[0].value.value<CanvasCapacity>().customResolution);
    EXPECT_FALSE(buttonsShown());
}

TEST_F(CanvasPanelTest, CancelAndHidingRestoreTheStoredSize)
{
    QComboBox *box = sizeEdit();
    // The second round starts from the preset that the first one restored; the End key changes the
    // selection only when the custom entry is not already current.
    for (bool byHiding : {false, true}) {
        pickLast(box);
        ASSERT_TRUE(buttonsShown());
        if (byHiding) {
            // The panel is shown again before the checks, because children of a hidden panel
            // report themselves invisible anyway and the checks would prove nothing.
            panel.hide();
            panel.show();
        } else {
            QTest::mouseClick(child<QToolButton>(&panel, "cancelCustomCanvasSizeButton"), Qt::LeftButton);
        }
        EXPECT_FALSE(buttonsShown()) << byHiding;
        EXPECT_FALSE(editor()->isVisible()) << byHiding;
        EXPECT_EQ(box->currentData(Qt::UserRole).value<CanvasCapacity>(), preset) << byHiding;
        EXPECT_TRUE(model.sets.empty()) << byHiding;
    }
}

TEST_F(CanvasPanelTest, StoredCustomSizeShowsTheEditorAndAPresetIsSentAtOnce)
{
    CanvasCapacity custom = preset;
    // 1000 by 500 is meant to match no preset, so the panel has to fall back to the last entry.
    // The buttons stay hidden because a stored size has nothing pending.
    custom.setResolution(QSize(1000, 500));
    model.announce(1, QVariant::fromValue(custom));
    QComboBox *box = sizeEdit();
    EXPECT_EQ(box->currentIndex(), box->count() - 1);
    EXPECT_TRUE(editor()->isVisible());
    EXPECT_FALSE(buttonsShown());

    pickFirst(box);
    ASSERT_EQ(model.sets.size(), 1u);
    EXPECT_EQ(model.sets[0].property, 1);
    EXPECT_EQ(model.sets[0].value.value<CanvasCapacity>(), box->itemData(0, Qt::UserRole).value<CanvasCapacity>());
}

TEST_F(CanvasPanelTest, PitchListShowsMillimetresAndSelectsTheModelsPitch)
{
    auto *pitches = child<QComboBox>(&panel, "pixelPitchEdit");
    ASSERT_EQ(pitches->count(), 2);
    EXPECT_EQ(pitches->itemText(0), QStringLiteral("2.60mm"));
    EXPECT_EQ(pitches->itemText(1), QStringLiteral("3.90mm"));
    EXPECT_EQ(pitches->currentIndex(), 1);
    // Property 4 is changed without an announcement, so only the new pitch list can bring the
    // panel to read it. Row 1 was 3.90mm before and is 2.60mm afterwards, hence the check by text
    // and not by index.
    model.values[4] = 2.6;
    model.announce(3, QVariant::fromValue(std::set<double>{1.2, 2.6}));
    EXPECT_EQ(pitches->currentText(), QStringLiteral("2.60mm"));
    EXPECT_TRUE(model.sets.empty());
}

TEST_F(CanvasPanelTest, RowsFollowFlagsAndEditsSendTheirProperties)
{
    // Flags without Visible must hide the row's label as well as its container. The next
    // announcement shows the row again, as the unit box is operated below.
    model.announceFlags(6, Flags(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(child<QWidget>(&panel, "unitsContainer")->isVisible());
    EXPECT_FALSE(child<QLabel>(&panel, "unitsLabel")->isVisible());
    model.announceFlags(6, Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));
    model.announceFlags(7, Flags(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(child<QCheckBox>(&panel, "enableHdrEdit")->isVisible());

    pickLast(child<QComboBox>(&panel, "unitsEdit"));
    // A click lands in the widget's centre by default, which can miss the indicator and text of a
    // wide check box, so the point is set 5 pixels from the left at half height.
    QTest::mouseClick(child<QCheckBox>(&panel, "interpolatedEdit"), Qt::LeftButton, {},
                      QPoint(5, child<QCheckBox>(&panel, "interpolatedEdit")->height() / 2));
    // The last of three units has index 2, and the box goes from its initial true to false. The
    // records keep the order of the edits.
    EXPECT_EQ(model.sets, (Edits{{6, 2}, {5, false}}));
    model.announce(6, 2);
    EXPECT_EQ(child<QComboBox>(&panel, "unitsEdit")->currentText(), QStringLiteral("Pixels"));

    model.clearRecords();
    auto *spacing = child<QSpinBox>(&panel, "gridPixelsEdit");
    spacing->setFocus();
    QTest::keyClick(spacing, Qt::Key_Up);
    // One step up from the stored 100 gives 101, sent as a complete value.
    EXPECT_EQ(model.sets, (Edits{{13, 101}}));
}

TEST_F(CanvasPanelTest, StepsSendOnlyAStepAndTheSnapshotButtonFollowsProperty0)
{
    auto *x = child<PositionSpinBox>(&panel, "backgroundXEdit");
    x->setFocus();
    QTest::keyClick(x, Qt::Key_Up);
    // Unlike the grid spacing, the position box sends the step count 1 and no new value, leaving
    // the arithmetic to the model.
    EXPECT_EQ(model.stepped, (Edits{{10, 1}}));
    EXPECT_TRUE(model.sets.empty());

    auto *snapshot = child<QToolButton>(&panel, "backgroundVideoFrameButton");
    EXPECT_TRUE(snapshot->isVisible());
    model.announce(0, true);
    EXPECT_FALSE(snapshot->isVisible());
    EXPECT_EQ(snapshot->defaultAction(), model.actions[2]);
    EXPECT_EQ(child<ActionCheckBox>(&panel, "showBackground")->action(), model.actions[0]);
    EXPECT_EQ(child<ActionCheckBox>(&panel, "editsEnabledEdit")->action(), model.actions[5]);
}

// The picker opens from the grid colour button with the model's colour and follows the model.
TEST_F(CanvasPanelTest, GridColourPickerShowsAndFollowsTheModelsColour)
{
    QTest::mouseClick(child<ColourButton>(&panel, "gridColourButton"), Qt::LeftButton);
    ColourPickerWidget *picker = ColourPickerWidget::shared();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(QColor::fromRgba64(picker->colour()), QColor(Qt::red));
    // Announced while the picker is open: it has to take the new colour without sending it back as
    // an edit.
    model.announce(12, QColor(Qt::green));
    EXPECT_EQ(QColor::fromRgba64(picker->colour()), QColor(Qt::green));
    EXPECT_TRUE(model.sets.empty());
}

TEST_F(CanvasPanelTest, LanguageChangeRenamesTheUnitsAndKeepsTheSelection)
{
    model.announce(6, 1);
    panel_testing::ShoutingTranslator shouting("CanvasPropertiesWidget");
    QCoreApplication::installTranslator(&shouting);
    // QApplication posts the language change to the top-level windows, so the events must run
    // before the texts are read.
    QCoreApplication::processEvents();
    auto *units = child<QComboBox>(&panel, "unitsEdit");
    EXPECT_EQ(units->itemText(0), QStringLiteral("MILLIMETERS"));
    EXPECT_EQ(units->itemText(2), QStringLiteral("PIXELS"));
    // Index 1 stays selected while its text turns from Inches to INCHES, and no unit is sent to
    // the model.
    EXPECT_EQ(units->currentText(), QStringLiteral("INCHES"));
    EXPECT_EQ(child<QLabel>(&panel, "unitsLabel")->text(), QStringLiteral("UNITS"));
    QCoreApplication::removeTranslator(&shouting);
    QCoreApplication::processEvents();
    EXPECT_EQ(units->currentText(), QStringLiteral("Inches"));
    EXPECT_TRUE(model.sets.empty());
}

TEST_F(CanvasPanelTest, WithdrawnConfigurationKeepsAReadableList)
{
    // The panel holds the only reference to this configuration and its definition.
    std::weak_ptr<const PlatformDefinition> definition;
    {
        auto only = configuration(customCapacityFeature);
        definition = only->definition();
        panel.setPlatformConfiguration(only);
    }
    ItemModels::CanvasCapacityModel *list = panel.capacityModel();
    ASSERT_NE(list, nullptr);
    // Checks the list's consistency whenever it signals a change. In this mode it prints warnings
    // and does not fail the test.
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Warning);
    panel.setPlatformConfiguration(nullptr);
    EXPECT_EQ(panel.capacityModel(), list);
    // The list reads the definition, so the definition outlives the configuration.
    EXPECT_FALSE(definition.expired());
    const int rows = list->rowCount();
    // At least one preset and the custom entry.
    EXPECT_GE(rows, 2);
    EXPECT_EQ(list->data(list->index(rows - 1, 0), Qt::DisplayRole).toString(), QStringLiteral("Custom..."));
    EXPECT_EQ(sizeEdit()->itemText(rows - 1), QStringLiteral("Custom..."));

    // The new configuration brings a new list, so the old list pointer is not used from here on.
    panel.setPlatformConfiguration(configuration(0));
    EXPECT_NE(panel.capacityModel(), nullptr);
    EXPECT_EQ(panel.model(), &model);
    // Replaced with its list, the old definition goes.
    EXPECT_TRUE(definition.expired());
}

} // namespace canvas_panel_test
