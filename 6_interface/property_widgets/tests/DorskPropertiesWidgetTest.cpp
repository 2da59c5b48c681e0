// The distribution unit section over a fake panel property model and a table of parameter rows:
// settings shown and sent, mixed values, and the readings taken from column 1 and cleared when
// the rows are replaced.

#include "property_widgets/DorskPropertiesWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "models/ParameterModel.h"
#include "vortan_widgets/VortanSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using panel_testing::FakePropertyModel;

// One table row: parameter and instance together identify the reading, and text is what column 1
// displays.
struct Reading
{
    quint32 parameter;
    quint32 instance;
    QString text;
};

// Replaces the whole table. The model takes ownership of the items passed to appendRow, and an
// empty list leaves two columns with no rows.
void fillRows(QStandardItemModel &rows, const std::vector<Reading> &readings)
{
    rows.clear();
    // clear() drops the columns as well as the rows, so the count has to be set again.
    rows.setColumnCount(2);
    for (const Reading &reading : readings) {
        auto *name = new QStandardItem(QStringLiteral("name"));
        auto *value = new QStandardItem(reading.text);
        // Both ids sit on the column 1 item beside the text and are set before appendRow, so a
        // listener told of the new row already finds them.
        value->setData(reading.parameter, ItemModels::ParameterModel::ParameterIdRole);
        value->setData(reading.instance, ItemModels::ParameterModel::ParameterInstanceRole);
        rows.appendRow({name, value});
    }
}

struct Section
{
    // Both models are filled before the widget gets them, so each test starts with the settings
    // and readings already loaded. The rows 401/4 and 13/2 belong to no display: their "99 °C" and
    // "9999 rpm" must not turn up in readings().
    Section()
    {
        model.values = {{7, QStringLiteral("Unit 1")}, {8, 40u}, {9, 5u}, {10, 0u}, {11, true}};
        fillRows(rows,
                 {{401, 0, "41 °C"},
                  {401, 1, "42 °C"},
                  {401, 2, "43 °C"},
                  {401, 3, "44 °C"},
                  {401, 4, "99 °C"},
                  {13, 0, "1200 rpm"},
                  {13, 1, "1300 rpm"},
                  {13, 2, "9999 rpm"}});
        widget.setModel(&model);
        widget.setParameterModel(&rows);
    }
    // The order is fixed and the expected lists rely on it: parameter 401 instances 0 to 3, then
    // parameter 13 instances 0 and 1.
    std::vector<QString> readings() const
    {
        return {widget.mainboardTemperatureDisplay->text(),
                widget.copperPhyTemperatureDisplay->text(),
                widget.sfp1TemperatureDisplay->text(),
                widget.sfp2TemperatureDisplay->text(),
                widget.fanADisplay->text(),
                widget.fanBDisplay->text()};
    }

    // Members are destroyed in reverse order, so the widget goes before the two models it was
    // given pointers to.
    FakePropertyModel model;
    QStandardItemModel rows;
    DorskPropertiesWidget widget;
};

TEST(DorskSection, ShowsTheSettings)
{
    Section s;
    EXPECT_EQ(s.widget.nameEdit->text(), "Unit 1");
    EXPECT_EQ(s.widget.screenBrightnessSpinBox->value(), 40);
    EXPECT_EQ(s.widget.screenBrightnessSpinBox->suffix(), "%");
    EXPECT_EQ(s.widget.showIdEdit->currentText(), "5 minute");
    EXPECT_EQ(s.widget.blackoutEdit->currentText(), "Never");
    EXPECT_EQ(s.widget.blackoutLinkEdit->checkState(), Qt::Checked);
    // Loading values into the controls must not be sent back to the model as edits.
    EXPECT_TRUE(s.model.sets.empty());
}

TEST(DorskSection, MixedOrUnknownValuesShowEmptyOrPartial)
{
    Section s;
    // An invalid QVariant stands for a mixed value. cleanText() is checked because it leaves out
    // the "%" suffix.
    s.model.announce(8, QVariant());
    EXPECT_TRUE(s.widget.screenBrightnessSpinBox->cleanText().isEmpty());
    // 2 is a valid number but matches no entry in the list, so nothing is selected.
    s.model.announce(9, 2u);
    EXPECT_EQ(s.widget.showIdEdit->currentIndex(), -1);
    s.model.announce(10, QVariant());
    EXPECT_EQ(s.widget.blackoutEdit->currentIndex(), -1);
    s.model.announce(11, QVariant());
    EXPECT_EQ(s.widget.blackoutLinkEdit->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(s.model.sets.empty());
}

TEST(DorskSection, EditsGoToTheModel)
{
    Section s;
    s.widget.show();
    // The model starts at 10 = 0, shown as "Never". Index 0 carries the value 1, so this is a real
    // change and sends {10, 1}.
    s.widget.blackoutEdit->setCurrentIndex(0);
    s.widget.showIdEdit->setCurrentIndex(s.widget.showIdEdit->findData(0));
    s.widget.screenBrightnessSpinBox->setValue(100);
    // Puts the box in the partial state first, so the click resolves it to checked and sends true.
    // From the loaded checked state a click would uncheck it.
    s.model.announce(11, QVariant());
    // Clicks near the left edge, where the indicator is; the centre of a stretched check box can
    // fall outside its clickable area.
    QTest::mouseClick(s.widget.blackoutLinkEdit, Qt::LeftButton, {},
                      QPoint(4, s.widget.blackoutLinkEdit->height() / 2));
    // Edits are compared in the order they were made, and the announce above adds none.
    const std::vector<FakePropertyModel::Edit> expected = {{10, 1u}, {9, 0u}, {8, 100}, {11, true}};
    EXPECT_EQ(s.model.sets, expected);
}

TEST(DorskSection, RefusedNameShowsTheModelsName)
{
    Section s;
    s.model.refuse = true;
    s.widget.nameEdit->setText("Other");
    // setText() does not emit editingFinished, so the end of the edit is signalled by hand.
    emit s.widget.nameEdit->editingFinished();
    EXPECT_EQ(s.widget.nameEdit->text(), "Unit 1");
}

TEST(DorskSection, ReadingsComeFromColumnOneAndMatchingRowsOnly)
{
    Section s;
    const std::vector<QString> first = {"41 °C", "42 °C", "43 °C", "44 °C", "1200 rpm", "1300 rpm"};
    EXPECT_EQ(s.readings(), first);

    // A change of column 1 is read at once; one reported for column 0 only is not.
    s.rows.item(0, 1)->setData(QStringLiteral("50 °C"), Qt::EditRole);
    EXPECT_EQ(s.widget.mainboardTemperatureDisplay->text(), "50 °C");
    {
        // Blocking the signals changes the text without a dataChanged, so the test decides which
        // range is reported.
        const QSignalBlocker quiet(&s.rows);
        s.rows.item(1, 1)->setText(QStringLiteral("60 °C"));
    }
    // The range covers column 0 only, so the display keeps "42 °C" although the cell already holds
    // "60 °C".
    emit s.rows.dataChanged(s.rows.index(1, 0), s.rows.index(1, 0));
    EXPECT_EQ(s.widget.copperPhyTemperatureDisplay->text(), "42 °C");
    // This range reaches column 1 of row 1, so the new text is now read.
    emit s.rows.dataChanged(s.rows.index(0, 0), s.rows.index(1, 1));
    EXPECT_EQ(s.widget.copperPhyTemperatureDisplay->text(), "60 °C");
}

TEST(DorskSection, ResetOrNoUnitClearsTheReadings)
{
    Section s;
    fillRows(s.rows, {});
    const std::vector<QString> empty(6);
    EXPECT_EQ(s.readings(), empty);

    Section other;
    // The rows are still filled here; losing the property model alone must empty the displays.
    other.widget.setModel(nullptr);
    EXPECT_EQ(other.readings(), empty);

    Section replaced;
    QStandardItemModel next;
    // Only 13/1 exists in the new table, so the other five displays must be emptied rather than
    // keep texts from the old one.
    fillRows(next, {{13, 1, "800 rpm"}});
    replaced.widget.setParameterModel(&next);
    const std::vector<QString> onlyFanB = {"", "", "", "", "", "800 rpm"};
    EXPECT_EQ(replaced.readings(), onlyFanB);
}

TEST(DorskSection, TabOrderAndLabelColumn)
{
    Section s;
    QLineEdit before;
    QLineEdit after;
    // The returned widget is the end of the chain: the one passed as after, or the section's own
    // last control when there is none.
    EXPECT_EQ(s.widget.chainTabOrder(&before, &after), &after);
    EXPECT_EQ(s.widget.chainTabOrder(nullptr, nullptr), s.widget.blackoutLinkEdit);
    s.widget.setLabelColumnMinimumWidth(150);
    s.widget.show();
    // A lower bound only, since a long label may need more than the 150 asked for.
    EXPECT_GE(s.widget.labelColumnWidth(), 150);
}

} // namespace
