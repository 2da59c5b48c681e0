// The Veridel section over a fake colour model: the value mappings of its couplings, what the
// model shows without being sent back, mixed values, the batch list and its current entry, the
// flags and live-control marks, the preview gains reaching the plot, and the translated texts.
#include "property_widgets/VeridelControlWidget.h"
#include "property_widgets/VeridelPlotDisplay.h"
#include "property_widgets/VeridelPlotWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "widgets/editors/SpinBoxWithoutZeros.h"
#include "widgets/labels/ControlledPropertyLabel.h"

#include "property_models/ColourPropertyModel.h"
#include "testing/Grabs.h"
#include "vortan_widgets/ActionCheckBox.h"
#include "vortan_widgets/VortanSlider.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace veridel_control_test {

using panel_testing::FakePropertyModel;
using Edits = std::vector<FakePropertyModel::Edit>;
using Flags = AbstractPropertyModel::Flags;

// Each hash goes in twice, as the entry's batchHash and, cast to int, as the map key. The info is
// handed over as a shared pointer to a const base object, so it lives as long as a map holds it.
BatchHashToRgbfParamsMap batches(std::initializer_list<std::pair<quint32, const char *>> entries)
{
    BatchHashToRgbfParamsMap map;
    for (const auto &entry : entries) {
        auto info = std::make_shared<SpectralPreviewPanelInfo>();
        info->name = QString::fromLatin1(entry.second);
        info->batchHash = entry.first;
        SpectralPreviewPanelEntry made;
        made.object = Archive::ConstObjectPtr(std::shared_ptr<const Archive::ObjectBase>(info));
        map.insert(int(entry.first), made);
    }
    return map;
}

// Every test starts with a new model and a new section that is already bound and on screen, as
// isVisible and the focus checks need a shown window.
class VeridelControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 11 and 14 are the two check boxes, 12 and 13 preference and boost, 15 to 17 the red,
        // green and blue balance, 18 the temperature, 19 the batch list and 20 the current batch.
        // They are stored before setModel, so the section shows them from binding alone.
        model.values = {
            {11, true}, {12, 40.0},  {13, 2.0},
            {14, true}, {15, -10.0}, {16, 0.0},
            {17, 25.5}, {18, 5000},  {19, QVariant::fromValue(batches({{7u, "Simulated"}, {42u, "Batch A"}}))},
            {20, 42u}};
        section = std::make_unique<VeridelControlWidget>();
        section->resize(420, 560);
        section->setModel(&model);
        section->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(section.get()));
        // Whatever was recorded while binding and showing is dropped, so model.sets holds only
        // what the test itself causes.
        model.clearRecords();
    }
    // A child that is missing or of another type is reported with its name. A base class is enough
    // where only its functions are needed, such as QAbstractSpinBox for both the int and the
    // double boxes.
    template<typename T = QWidget> T *child(const char *name) const
    {
        T *found = section->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Types into a spin box; a box that does not track the keyboard commits with Enter (one
    // that tracks it sends as it is typed, and Enter would send the value once more).
    void type(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        // Selecting in the inner line edit covers prefix and suffix too, so the typed text
        // replaces all of "-10.00%" and not just the number.
        box->findChild<QLineEdit *>()->selectAll();
        QTest::keyClicks(box, text);
        if (!box->keyboardTracking())
            QTest::keyClick(box, Qt::Key_Return);
    }

    // Declared before the section and therefore destroyed after it, so the section never outlives
    // the model it is bound to.
    FakePropertyModel model;
    std::unique_ptr<VeridelControlWidget> section;
};

TEST_F(VeridelControlTest, ShowsTheModelAndSendsNothingBack)
{
    EXPECT_TRUE(child<ActionCheckBox>("veridelEdit")->isChecked());
    EXPECT_TRUE(child<QWidget>("veridelContainer")->isVisible());
    // The sliders hold whole hundredths of the value: 40.0 stands at 4000 and -10.0 at -1000.
    EXPECT_EQ(child<VortanSlider>("spectralPreferenceSlider")->value(), 4000);
    // This box drops needless zeros but keeps one decimal: 40.0 shows as "40.0%", while 75.25 in
    // ValueMappings shows in full. The balance boxes always carry two decimals, as in "25.50%".
    EXPECT_EQ(child<QDoubleSpinBox>("spectralPreferenceSpinBox")->text(), QStringLiteral("40.0%"));
    EXPECT_EQ(child<QDoubleSpinBox>("spectralBoostSpinBox")->text(), QStringLiteral("x2.00"));
    EXPECT_EQ(child<VortanSlider>("redSpectralSlider")->value(), -1000);
    EXPECT_EQ(child<QDoubleSpinBox>("blueSpectralSpinBox")->text(), QStringLiteral("25.50%"));
    EXPECT_EQ(child<QSpinBox>("previewTemperatureSpinBox")->value(), 5000);
    EXPECT_TRUE(child<QWidget>("spectralBalanceContainer")->isEnabled());
    auto *combo = child<QComboBox>("previewTypeEdit");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Batch A"));
    EXPECT_EQ(combo->currentData(), QVariant(42u));

    // From here on the widgets change from the model's side. If the section took such a change for
    // a user's edit, it would end up in model.sets, which has to be empty at the end.
    model.replayAll();
    model.announce(14, false);
    model.announce(11, false);
    EXPECT_FALSE(child<QWidget>("veridelContainer")->isVisible());
    EXPECT_FALSE(child<QWidget>("spectralBalanceContainer")->isEnabled());
    EXPECT_EQ(model.sets, Edits{});
}

TEST_F(VeridelControlTest, ValueMappings)
{
    // act makes one user edit, sent is the edit the model has to receive, and box and shown tell
    // how the coupled spin box displays it afterwards.
    const struct
    {
        const char *name;
        std::function<void()> act;
        FakePropertyModel::Edit sent;
        const char *box;
        const char *shown;
    } cases[] = {
        {"boost slider at 250",
         [&] { child<VortanSlider>("spectralBoostSlider")->setValue(250); },
         {13, 2.5},
         "spectralBoostSpinBox",
         "x2.50"},
        {"preference slider at 7525",
         [&] { child<VortanSlider>("spectralPreferenceSlider")->setValue(7525); },
         {12, 75.25},
         "spectralPreferenceSpinBox",
         "75.25%"},
        {"balance typed 12.34 rounds to 12.35",
         [&] { type(child<QDoubleSpinBox>("redSpectralSpinBox"), "12.34"); },
         {15, 12.35},
         "redSpectralSpinBox",
         "12.35%"},
        {"green balance slider at -5000",
         [&] { child<VortanSlider>("greenSpectralSlider")->setValue(-5000); },
         {16, -50.0},
         "greenSpectralSpinBox",
         "-50.00%"},
        {"boost typed 3.1",
         [&] { type(child<QDoubleSpinBox>("spectralBoostSpinBox"), "3.1"); },
         {13, 3.1},
         "spectralBoostSpinBox",
         "x3.10"},
        {"temperature typed 7200",
         [&] { type(child<QSpinBox>("previewTemperatureSpinBox"), "7200"); },
         {18, 7200},
         "previewTemperatureSpinBox",
         "7200K"},
        {"temperature slider at 3000",
         [&] { child<VortanSlider>("previewTemperatureSlider")->setValue(3000); },
         {18, 3000},
         "previewTemperatureSpinBox",
         "3000K"},
    };
    for (const auto &c : cases) {
        model.clearRecords();
        c.act();
        // Slider and spin box move each other, so one action changes both; exactly one edit shows
        // that the second widget's change is not sent as well.
        ASSERT_EQ(model.sets.size(), 1u) << c.name;
        EXPECT_EQ(model.sets[0].property, c.sent.property) << c.name;
        // The values go through a division, 7525 becoming 75.25, so they are compared with a
        // tolerance. The comparison as double hides the type, which is why the types are checked
        // on their own after the loop.
        EXPECT_NEAR(model.sets[0].value.toDouble(), c.sent.value.toDouble(), 1e-9) << c.name;
        EXPECT_EQ(child<QAbstractSpinBox>(c.box)->text(), QString::fromLatin1(c.shown)) << c.name;
    }
    // The double rows send doubles, the temperature an int.
    EXPECT_EQ(model.sets.back().value.userType(), QMetaType::Int);
    model.clearRecords();
    // The boost was last set to 3.1, so 300 is a real change; a slider set to the value it already
    // has emits nothing, and there would be no edit to look at.
    child<VortanSlider>("spectralBoostSlider")->setValue(300);
    EXPECT_EQ(model.sets.at(0).value.userType(), QMetaType::Double);
}

TEST_F(VeridelControlTest, CheckBoxesSendTheirState)
{
    child<ActionCheckBox>("veridelEdit")->click();
    // click() is ignored only by a disabled button, not by a hidden one, so this works whether or
    // not the first click has hidden the box.
    child<ActionCheckBox>("spectralBalanceEdit")->click();
    EXPECT_EQ(model.sets, (Edits{{11, false}, {14, false}}));
    // A partially checked (mixed) box clicked becomes checked and sends true.
    model.announce(14, QVariant());
    EXPECT_EQ(child<ActionCheckBox>("spectralBalanceEdit")->checkState(), Qt::PartiallyChecked);
    model.clearRecords();
    child<ActionCheckBox>("spectralBalanceEdit")->click();
    EXPECT_EQ(model.sets, (Edits{{14, true}}));
}

TEST_F(VeridelControlTest, MixedValuesShowEmptyAndSendNothing)
{
    // position is where the slider stood before the mixed report. A slider cannot show "no value",
    // so it stays there while the box goes empty.
    const struct
    {
        int property;
        const char *slider;
        const char *box;
        int position;
    } rows[] = {
        {12, "spectralPreferenceSlider", "spectralPreferenceSpinBox", 4000},
        {13, "spectralBoostSlider", "spectralBoostSpinBox", 200},
        {15, "redSpectralSlider", "redSpectralSpinBox", -1000},
        {16, "greenSpectralSlider", "greenSpectralSpinBox", 0},
        {17, "blueSpectralSlider", "blueSpectralSpinBox", 2550},
    };
    for (const auto &row : rows) {
        model.announce(row.property, QVariant());
        // cleanText leaves out prefix and suffix, so the check does not depend on whether a lone
        // "%" or "x" stays in the box.
        EXPECT_EQ(child<QDoubleSpinBox>(row.box)->cleanText(), QString()) << row.box;
        EXPECT_EQ(child<VortanSlider>(row.slider)->value(), row.position) << row.slider;
        // Focus passing through the empty box sends nothing.
        child<QAbstractSpinBox>(row.box)->setFocus();
        // Losing the focus makes a spin box interpret its text and finish editing, which is the
        // moment when an empty box could send a number nobody typed.
        child<VortanSlider>(row.slider)->setFocus();
    }
    EXPECT_EQ(model.sets, Edits{});
    // A single value again, the same as before the mixed state, shows again.
    model.announce(17, 25.5);
    // The number is the one the box held before it went empty, so the text has to be brought back
    // even though the value itself has not changed.
    EXPECT_EQ(child<QDoubleSpinBox>("blueSpectralSpinBox")->cleanText(), QStringLiteral("25.50"));
    // The user's next edit goes out.
    child<VortanSlider>("spectralBoostSlider")->setValue(400);
    EXPECT_EQ(model.sets, (Edits{{13, 4.0}}));

    model.announce(11, QVariant());
    // A mixed switch counts as not on: the container is hidden for 11 and disabled for 14, just as
    // for false.
    EXPECT_EQ(child<ActionCheckBox>("veridelEdit")->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(child<QWidget>("veridelContainer")->isVisible());
    // Back to true first, so that the disabled balance container below is the effect of 14 alone.
    model.announce(11, true);
    model.announce(14, QVariant());
    EXPECT_FALSE(child<QWidget>("spectralBalanceContainer")->isEnabled());
}

TEST_F(VeridelControlTest, BatchListKeepsTheDrawnBatch)
{
    auto *combo = child<QComboBox>("previewTypeEdit");
    const struct
    {
        const char *name;
        BatchHashToRgbfParamsMap list;
        QVariant current;
        QString expected;
    } cases[] = {
        {"batch present", batches({{1u, "One"}, {42u, "Batch A"}, {50u, "Fifty"}}), 42u, QStringLiteral("Batch A")},
        {"batch gone", batches({{1u, "One"}, {50u, "Fifty"}}), 42u, QString()},
        {"no current batch", batches({{1u, "One"}}), QVariant(), QString()},
        {"empty list", BatchHashToRgbfParamsMap(), 1u, QString()},
    };
    for (const auto &c : cases) {
        // Stored without an announcement, so the section has to look up the current batch itself
        // while it rebuilds the list.
        model.values[20] = c.current;
        model.announce(19, QVariant::fromValue(c.list));
        EXPECT_EQ(combo->count(), c.list.size()) << c.name;
        // A combo box selects the first item added to an empty list by itself. With 42 gone, or no
        // batch at all, that choice must not remain, or "One" would look like the batch in use.
        EXPECT_EQ(combo->currentText(), c.expected) << c.name;
    }
    model.announce(19, QStringLiteral("not a list"));
    EXPECT_EQ(combo->count(), 0);
    // Covers all the rebuilds above: neither clearing the list nor filling it may send a batch to
    // the model.
    EXPECT_EQ(model.sets, Edits{});

    // Entries in ascending hash order; the model's batch selects its entry, an unknown one none.
    model.announce(19, QVariant::fromValue(batches({{9u, "Nine"}, {3u, "Three"}})));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Three"));
    model.announce(20, 9u);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Nine"));
    // An unknown hash clears the selection, which also prepares the next step: going from -1 to 0
    // is a real change, so the combo box signals it.
    model.announce(20, 77u);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(model.sets, Edits{});

    combo->setCurrentIndex(0);
    ASSERT_EQ(model.sets.size(), 1u);
    EXPECT_EQ(model.sets[0].property, 20);
    EXPECT_EQ(model.sets[0].value, QVariant(3u));
    // The map keys are int, and QVariant can compare an int and an unsigned number as equal, so
    // the type is checked separately to make sure the hash goes out unsigned.
    EXPECT_EQ(model.sets[0].value.userType(), QMetaType::UInt);
}

TEST_F(VeridelControlTest, ListRebuildFitsTheSection)
{
    // Inside a panel (a window's size is also bounded by the screen).
    QWidget panel;
    // Once it has a parent the section is no longer a window, so its size is what the code sets
    // and not what the window system allows.
    section->setParent(&panel);
    section->resize(120, 90);
    model.announce(19, QVariant::fromValue(batches({{5u, "A panel batch"}})));
    EXPECT_EQ(section->size(), section->sizeHint());
    // First too small, now 200 too large each way: a rebuild has to shrink the section as well as
    // enlarge it. Both sizes are read directly after the announcement, so the resize cannot wait
    // for the event loop.
    section->resize(section->sizeHint() + QSize(200, 200));
    model.announce(19, QVariant::fromValue(batches({{5u, "Another"}, {6u, "Batch"}})));
    EXPECT_EQ(section->size(), section->sizeHint());
    // The local panel would delete the section as its child, and the fixture's unique_ptr would
    // then delete it a second time.
    section->setParent(nullptr);
}

TEST_F(VeridelControlTest, FlagsEnableRowsAndMarkLiveControl)
{
    // Enabled is left out, so the row has to turn grey as well. 0x1000 makes the label controlled
    // and 0x2000 active; the blue row below gets only the first and ends up controlled but not
    // active.
    const Flags controlledActive = Flags(uint(AbstractPropertyModel::Visible) | 0x1000u | 0x2000u);
    model.announceFlags(12, controlledActive);
    auto *label = child<ControlledPropertyLabel>("spectralPreferenceLabel");
    EXPECT_TRUE(label->isControlled());
    EXPECT_TRUE(label->isActive());
    EXPECT_FALSE(child<QWidget>("spectralPreferenceSlider")->isEnabled());
    EXPECT_FALSE(child<QWidget>("spectralPreferenceSpinBox")->isEnabled());
    const QImage image = Grabs::image(label->grab());
    // The getters tell only what the label was given; the pixel in the middle of the indicator
    // shows that the mark is really painted.
    EXPECT_TRUE(Grabs::pixelIs(image, label->indicatorRect().center(), QColor(225, 29, 37), "veridel_live_mark"));

    // Flags without the two bits have to take the mark away and give the inputs back, so the state
    // is replaced and not added to.
    model.announceFlags(12, Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));
    EXPECT_FALSE(label->isControlled());
    EXPECT_TRUE(child<QWidget>("spectralPreferenceSpinBox")->isEnabled());

    model.announceFlags(11, Flags(AbstractPropertyModel::Visible));
    model.announceFlags(14, Flags(AbstractPropertyModel::Visible));
    model.announceFlags(17, Flags(uint(AbstractPropertyModel::Visible) | 0x1000u));
    EXPECT_FALSE(child<QWidget>("veridelEdit")->isEnabled());
    EXPECT_FALSE(child<QWidget>("spectralBalanceEdit")->isEnabled());
    EXPECT_FALSE(child<QWidget>("blueSpectralSlider")->isEnabled());
    EXPECT_TRUE(child<ControlledPropertyLabel>("blueSpectralLabel")->isControlled());
    EXPECT_FALSE(child<ControlledPropertyLabel>("blueSpectralLabel")->isActive());
}

TEST_F(VeridelControlTest, PreviewGainsReachThePlot)
{
    Veridel::PlotDisplay *display = child<Veridel::PlotWidget>("previewWidget")->display();
    display->setFixedSize(300, 150);
    // Lets the pending resize and layout happen before the picture is taken, as the pixel position
    // below counts on the new size.
    QApplication::processEvents();
    const QColor base = display->palette().color(QPalette::Base);
    // With an axis that starts at 400 and spans 300 over a width of 300 pixels, 630 falls on x =
    // 230, and 2 more gives 232. At y = 140 of 150 the point is close to the bottom, where the
    // area below a curve is filled.
    const QPoint redPeakLow(int((630.0 - 400.0) / 300.0 * 300) + 2, 140);

    Veridel::Gains full;
    full.values = {1.0, 1.0, 1.0, 1.0};
    model.announce(32, QVariant::fromValue(full));
    QImage image = Grabs::image(display->grab());
    EXPECT_NE(image.pixelColor(redPeakLow), base) << Grabs::keep(image, "veridel_preview_full").toStdString();
    // A value that is no gains shows four zero gains: no fill.
    model.announce(32, QStringLiteral("no gains"));
    // The full gains came first, so this also shows that the old fill is cleared and not merely
    // never drawn.
    image = Grabs::image(display->grab());
    EXPECT_TRUE(Grabs::pixelIs(image, redPeakLow, base, "veridel_preview_none"));
}

TEST_F(VeridelControlTest, TextsAndTabOrder)
{
    EXPECT_EQ(child<QLabel>("veridelLabel")->text(), QStringLiteral("Enable Veridel"));
    EXPECT_EQ(child<QLabel>("previewLabel")->text(), QStringLiteral("Spectral Preview"));
    EXPECT_TRUE(child<ActionCheckBox>("veridelEdit")->text().isEmpty());
    panel_testing::ShoutingTranslator translator("VeridelControlWidget");
    QCoreApplication::installTranslator(&translator);
    // The application passes the language change on to its windows as posted events, so the labels
    // change only once these have been processed.
    QApplication::processEvents();
    EXPECT_EQ(child<QLabel>("spectralBoostLabel")->text(), QStringLiteral("SPECTRAL BOOST"));
    EXPECT_EQ(child<QLabel>("broadLabel")->text(), QStringLiteral("BROAD"));
    EXPECT_TRUE(child<ActionCheckBox>("spectralBalanceEdit")->text().isEmpty());
    QCoreApplication::removeTranslator(&translator);
    QApplication::processEvents();
    // The way back is checked too: after the translator is removed the labels have to look their
    // texts up again and not keep the translated ones.
    EXPECT_EQ(child<QLabel>("spectralBoostLabel")->text(), QStringLiteral("Spectral Boost"));

    const char *order[] = {"veridelEdit",          "spectralPreferenceSlider", "spectralPreferenceSpinBox",
                           "spectralBoostSlider",  "spectralBoostSpinBox",     "spectralBalanceEdit",
                           "redSpectralSlider",    "redSpectralSpinBox",       "greenSpectralSlider",
                           "greenSpectralSpinBox", "blueSpectralSlider",       "blueSpectralSpinBox"};
    // Only an active window has a focus widget, and the loop sends each key to that one.
    section->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(section.get()));
    child(order[0])->setFocus(Qt::TabFocusReason);
    for (size_t i = 1; i < std::size(order); ++i) {
        // Each Tab starts from wherever the last one led, so the loop follows the real chain
        // instead of checking every widget by itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), child(order[i])) << order[i];
    }
}

// Stands outside the fixture, because SetUp always binds a model. The numbers are what the widgets
// hold straight after construction.
TEST(VeridelControlWithoutModel, ShowsTheConstructionStateAndDropsEdits)
{
    VeridelControlWidget section;
    EXPECT_EQ(section.findChild<QSpinBox *>(QStringLiteral("previewTemperatureSpinBox"))->value(), 6504);
    EXPECT_EQ(section.findChild<QDoubleSpinBox *>(QStringLiteral("spectralBoostSpinBox"))->value(), 1.0);
    EXPECT_EQ(section.findChild<QComboBox *>(QStringLiteral("previewTypeEdit"))->count(), 0);
    // There is no model to receive the edit and so nothing to compare; the test passes if the
    // change goes nowhere without a crash.
    section.findChild<VortanSlider *>(QStringLiteral("spectralBoostSlider"))->setValue(300);
}

} // namespace veridel_control_test
