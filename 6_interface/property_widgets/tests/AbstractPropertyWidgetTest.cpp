// The panel base: the four value helpers (no signal reaches the model, the former blocking
// state comes back), plain-text labels, and the view's binding, reads and edits with a model,
// without one and after it is gone.
#include "property_widgets/AbstractPropertyWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "vortan_widgets/AbstractSliderSpinBoxHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace abstract_property_widget_test {

using panel_testing::FakePropertyModel;

// A coupling that records what it was told.
class RecordingHelper : public AbstractSliderSpinBoxHelper
{
public:
    // Emits on every call, even for an unchanged position, so a caller that forgets to block
    // signals is caught by the spy.
    void setValue(int position) override
    {
        shown = position;
        emit valueChanged(position);
    }
    void clear() override
    {
        cleared = true;
        emit valueChanged(0);
    }
    void setEnabled(bool) override { }

    // Stays at -1 until setValue is called, which tells "not called" apart from the 1 that a valid
    // value gives.
    int shown = -1;
    bool cleared = false;
};

// One row is a value to show and the blocking state that the control has before the call and must
// have after it.
struct HelperCase
{
    std::string name;
    QVariant value;
    bool blockedBefore;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const HelperCase &c, std::ostream *os)
{
    *os << c.name;
}

class HelperTest : public ::testing::TestWithParam<HelperCase>
{ };

// One value drives all four helpers. QVariant(true) reads as Checked, as 1 for the slider and the
// spin box, and as the combo entry whose data is true; an invalid value gives the partial check, a
// clear, an empty text and index -1.
TEST_P(HelperTest, ShowsTheValueWithoutSignalsAndRestoresTheBlockingState)
{
    const HelperCase &c = GetParam();
    const bool valid = c.value.isValid();

    QCheckBox box;
    box.blockSignals(c.blockedBefore);
    // In the unblocked rows this spy proves that the helper blocks by itself; in the blocked rows
    // the check that matters is that the helper does not unblock the control on its way out.
    QSignalSpy boxSpy(&box, &QCheckBox::stateChanged);
    AbstractPropertyWidget::setCheckBoxValue(&box, c.value);
    EXPECT_EQ(box.checkState(), valid ? Qt::Checked : Qt::PartiallyChecked);
    EXPECT_EQ(box.isTristate(), !valid);
    EXPECT_EQ(box.signalsBlocked(), c.blockedBefore);

    RecordingHelper helper;
    helper.blockSignals(c.blockedBefore);
    QSignalSpy helperSpy(&helper, &AbstractSliderSpinBoxHelper::valueChanged);
    AbstractPropertyWidget::setSliderHelperValue(&helper, c.value);
    EXPECT_EQ(helper.shown, valid ? 1 : -1);
    EXPECT_EQ(helper.cleared, !valid);
    EXPECT_EQ(helper.signalsBlocked(), c.blockedBefore);

    QSpinBox spin;
    spin.setRange(-5, 5);
    // The start value differs from the expected 1, so showing the value is a real change that
    // would emit if signals were free.
    spin.setValue(-3);
    spin.blockSignals(c.blockedBefore);
    QSignalSpy spinSpy(&spin, qOverload<int>(&QSpinBox::valueChanged));
    AbstractPropertyWidget::setSpinBoxValue(&spin, c.value);
    if (valid) {
        EXPECT_EQ(spin.value(), 1);
    } else {
        // A spin box holds a number even when it looks empty, so the empty state is judged by its
        // text.
        EXPECT_TRUE(spin.text().isEmpty());
    }
    EXPECT_EQ(spin.signalsBlocked(), c.blockedBefore);

    QComboBox combo;
    combo.addItem(QStringLiteral("off"), false);
    combo.addItem(QStringLiteral("on"), true);
    // Starting at entry 0 makes both expected results, 1 and -1, a change of index.
    combo.setCurrentIndex(0);
    combo.blockSignals(c.blockedBefore);
    QSignalSpy comboSpy(&combo, qOverload<int>(&QComboBox::currentIndexChanged));
    AbstractPropertyWidget::setComboBoxValue(&combo, c.value, Qt::UserRole);
    EXPECT_EQ(combo.currentIndex(), valid ? 1 : -1);
    EXPECT_EQ(combo.signalsBlocked(), c.blockedBefore);

    // Counts cannot be negative, so a sum of 0 means that none of the four controls emitted.
    EXPECT_EQ(boxSpy.count() + helperSpy.count() + spinSpy.count() + comboSpy.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(ValueAndBlocking, HelperTest,
                         ::testing::Values(HelperCase{"validFree", QVariant(true), false},
                                           HelperCase{"validBlocked", QVariant(true), true},
                                           HelperCase{"invalidFree", QVariant(), false},
                                           HelperCase{"invalidBlocked", QVariant(), true}),
                         [](const ::testing::TestParamInfo<HelperCase> &info) { return info.param.name; });

// The entries differ only in case and the match is the second one, so a search that ignored case
// would stop at index 0 and fail. The data under the given role is compared, not the visible text.
TEST(AbstractPropertyWidgetTest, ComboEntriesMatchExactlyAndPartialChecksGoAway)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("a"), QStringLiteral("Truss"));
    combo.addItem(QStringLiteral("b"), QStringLiteral("truss"));
    AbstractPropertyWidget::setComboBoxValue(&combo, QStringLiteral("truss"), Qt::UserRole);
    EXPECT_EQ(combo.currentIndex(), 1);
    AbstractPropertyWidget::setComboBoxValue(&combo, QStringLiteral("TRUSS"), Qt::UserRole);
    EXPECT_EQ(combo.currentIndex(), -1) << "no entry holds it";

    QCheckBox box;
    AbstractPropertyWidget::setCheckBoxValue(&box, QVariant());
    AbstractPropertyWidget::setCheckBoxValue(&box, false);
    // From Unchecked, two clicks on a two-state box go to Checked and back. If the box were still
    // tristate they would go through the partial state and end at Checked.
    box.click();
    box.click();
    EXPECT_EQ(box.checkState(), Qt::Unchecked) << "clicks no longer reach the partial state";
}

TEST(AbstractPropertyWidgetTest, LabelTextIsPlain)
{
    QLabel label;
    // A QLabel left to detect the format would take this text for markup and show a bold word
    // without the tags.
    AbstractPropertyWidget::setLabelText(&label, QStringLiteral("<b>Truss</b>"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), QStringLiteral("<b>Truss</b>"));
}

// A view that records what reaches it.
class RecordingView : public AbstractPropertyWidget
{
public:
    using AbstractPropertyWidget::editModelValue;

    void updatePropertyValue(int property, const QVariant &value) override { values.push_back({property, value}); }
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override
    {
        flagCalls.push_back({property, int(flags)});
    }
    void onModelChanged() override { ++modelChanges; }

    // Uses the fake model's own pair type, so what the view received can be compared directly with
    // what the model was given.
    std::vector<FakePropertyModel::Edit> values;
    std::vector<std::pair<int, int>> flagCalls;
    int modelChanges = 0;
};

// Walks one view through its bindings in order: bound, cut, unbound, bound again, and left behind
// by a destroyed model. The counts build on each other, so a step cannot be moved without changing
// the later numbers.
TEST(AbstractPropertyViewTest, BindingFollowsTheModelAndStopsWithIt)
{
    RecordingView view;
    auto model = std::make_unique<FakePropertyModel>();
    view.setModel(model.get());
    view.setModel(model.get());
    EXPECT_EQ(view.modelChanges, 1) << "the bound model again changes nothing";
    model->announce(3, 7);
    model->announceFlags(3, AbstractPropertyModel::Enabled);
    ASSERT_EQ(view.values.size(), 1u);
    EXPECT_EQ(view.values[0], (FakePropertyModel::Edit{3, 7}));
    ASSERT_EQ(view.flagCalls.size(), 1u);
    EXPECT_EQ(view.flagCalls[0], std::make_pair(3, 1));

    // Nothing was announced for property 9, so the 3 has to come from asking the model.
    view.refreshPropertyFlags(9);
    EXPECT_EQ(view.flagCalls.back(), std::make_pair(9, 3)) << "a model's own default flags";

    view.disconnectFromModel();
    model->announce(3, 8);
    EXPECT_EQ(view.values.size(), 1u);
    EXPECT_EQ(view.model(), model.get()) << "still bound, only cut";

    view.setModel(nullptr);
    EXPECT_EQ(view.modelChanges, 2);
    view.setModel(model.get());
    // The model is destroyed while still bound. The view has to drop its pointer by itself, and
    // this does not count as a model change: the total stays at 3 from the bind, the unbind and
    // the second bind.
    model.reset();
    EXPECT_EQ(view.model(), nullptr);
    view.setModel(nullptr);
    EXPECT_EQ(view.modelChanges, 3) << "null again is no change";
    // Without a model the refreshes still reach the view, with flags 0 and an invalid value, so a
    // panel can blank its controls.
    view.refreshPropertyFlags(3);
    view.refreshPropertyValue(3);
    EXPECT_EQ(view.flagCalls.back(), std::make_pair(3, 0)) << "disabled and hidden without a model";
    EXPECT_FALSE(view.values.back().value.isValid());
    EXPECT_FALSE(view.setModelValue(3, 1));
    EXPECT_FALSE(view.stepModelValue(3, 1));
    EXPECT_EQ(view.propertyAction(3), nullptr);
}

TEST(AbstractPropertyViewTest, EditsReturnTheModelsAnswerAndARefusalReadsAgain)
{
    RecordingView view;
    FakePropertyModel model;
    model.values[4] = 12;
    view.setModel(&model);
    EXPECT_TRUE(view.setModelValue(4, 13));
    EXPECT_TRUE(view.stepModelValue(4, -2));
    EXPECT_TRUE(view.editModelValue(4, 14));
    EXPECT_TRUE(view.values.empty()) << "an accepted edit comes back through valueChanged only";
    model.refuse = true;
    // The refused 15 was still offered to the model, as the list of sets below shows. The value
    // read back is 12 although 13 and 14 were accepted, because the fake records a set without
    // changing its stored value.
    EXPECT_FALSE(view.editModelValue(4, 15));
    ASSERT_EQ(view.values.size(), 1u);
    EXPECT_EQ(view.values[0], (FakePropertyModel::Edit{4, 12})) << "the model's value again";
    const std::vector<FakePropertyModel::Edit> sets = {{4, 13}, {4, 14}, {4, 15}};
    EXPECT_EQ(model.sets, sets);
    ASSERT_EQ(model.stepped.size(), 1u);
    EXPECT_EQ(model.stepped[0], (FakePropertyModel::Edit{4, -2}));
}

} // namespace abstract_property_widget_test
