// The targets editor over a fake colour-space model: what each control shows for the model's
// values, which edits reach the model (and how often), the kind lists and their filter, the white
// pages chosen by the flags and the focus chain.
#include "property_widgets/SpectrelTargetsWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "property_models/ColourTargetsPropertyModel.h"
#include "vortan_widgets/DragValWidget.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using panel_testing::FakePropertyModel;
using Targets = ColourTargetsPropertyModel;
using Rgb = Spectrel::RgbTargets;
using White = Spectrel::WhiteTargets;
using Flags = AbstractPropertyModel::Flags;

// Both bits together; the tests below also use each bit alone to tell hidden from disabled.
constexpr Flags Shown = Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);

// The input lists have no Match Input, so the filter has nothing to hide in them.
const QList<Rgb> inputRgb{Rgb::Rec2020, Rgb::DciP3, Rgb::Rec709, Rgb::AcesCg, Rgb::Custom};
const QList<White> inputWhite{White::D65, White::Aces, White::ColourTemperature, White::Custom};
// The output lists begin with Match Input. The order is the order of the rows, and the tests
// compare it as numbers: this list reads "5,1,0".
const QList<Rgb> outputRgb{Rgb::MatchInput, Rgb::Achievable, Rgb::Custom};
const QList<White> outputWhite{White::MatchInput, White::D65, White::ColourTemperature, White::Custom};

// Lets the edit format its current value, so rounding, limits, unit and the dashes for no value
// are tested without looking at pixels.
QString shownText(const DragValWidget *edit)
{
    return edit->valueText(edit->value(), false);
}

// The values of a selector's rows, joined by ",".
template<class Kind> QString rowsOf(const QComboBox *selector)
{
    // Kind has to be the enum type the rows hold, since the value is taken out of the variant as
    // that type. The rows are those left by the filter, not those of the full list.
    QStringList rows;
    for (int row = 0; row < selector->count(); ++row)
        rows << QString::number(int(selector->itemData(row).value<Kind>()));
    return rows.join(QLatin1Char(','));
}

QLineEdit *inlineEditor(const DragValWidget *edit)
{
    return edit->findChild<QLineEdit *>(QStringLiteral("dragValEditor"));
}

// Opens the edit's inline editor, replaces its text by the typed one and presses Return.
void typeInto(DragValWidget *edit, const QString &text)
{
    // Editing has to be switched on first, because the line edit is looked up inside the widget
    // right after.
    edit->setEditing(true);
    QLineEdit *editor = inlineEditor(edit);
    // On failure this leaves the helper and not the calling test, whose own check on the number of
    // edits then fails.
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

// Counts the filter's runs.
class CountingFilter : public TargetsTypeFilterModel
{
public:
    using TargetsTypeFilterModel::TargetsTypeFilterModel;
    // Mutable because the filter function that raises it is const.
    mutable int runs = 0;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        // Counts one for each row the proxy asks about, so a single pass over five rows gives at
        // least 5 and no pass gives 0.
        ++runs;
        return TargetsTypeFilterModel::filterAcceptsRow(sourceRow, sourceParent);
    }
};

// The editor has the output lists and a model whose set is Custom, so each test starts with Match
// Input filtered out of the per-colour lists and with empty records.
class SpectrelTargetsWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = std::make_unique<SpectrelTargetsWidget>();
        // The rows are there before the model is set, so the selectors can find the model's kinds
        // in them at once.
        editor->setTargetChoices(outputRgb, outputWhite);
        model.values[Targets::TargetsType] = QVariant::fromValue(Rgb::Custom);
        editor->setModel(&model);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        // Forgets the reads made while binding and showing, so a test sees just its own traffic.
        model.clearRecords();
    }

    // Declared before the editor and so destroyed after it, because the editor holds a pointer to
    // it.
    FakePropertyModel model;
    std::unique_ptr<SpectrelTargetsWidget> editor;
};

TEST_F(SpectrelTargetsWidgetTest, ShowsCoordinatesAndTemperaturesRoundedAndClamped)
{
    struct Case
    {
        int property;
        QVariant value;
        const char *shown;
    };
    // One step is 0.0001, and the value is rounded to steps: cutting 6899.999 off would show
    // 0.6899. The limits are 0.8 for x, 0.9 for y, and 2000 to 11000 for the temperature, whatever
    // integer type it comes in.
    const Case cases[] = {
        {Targets::RedTargetX, 0.3127, "0.3127"},
        {Targets::RedTargetX, 0.0003, "0.0003"}, // 2.9999... steps rounds to 3
        {Targets::GreenTargetY, 0.69, "0.6900"}, // 6899.999... steps
        {Targets::BlueTargetX, 0.85, "0.8000"},
        {Targets::BlueTargetY, 0.95, "0.9000"},
        {Targets::WhiteTargetX, -0.2, "0.0000"},
        {Targets::WhiteTargetY, 0.329, "0.3290"},
        {Targets::RedTargetY, QVariant(), "-.----"},
        {Targets::RedTargetY, QStringLiteral("not a number"), "-.----"},
        {Targets::WhiteTemperature, QVariant::fromValue<ushort>(6500), "6500K"},
        {Targets::WhiteTemperature, 1500u, "2000K"},
        {Targets::WhiteTemperature, 20000u, "11000K"},
        {Targets::WhiteTemperature, QVariant(), "-K"},
    };
    for (const Case &c : cases) {
        model.announce(c.property, c.value);
        // The cast is unchecked, so a row of the table may name a coordinate or the temperature
        // but not a kind, whose control is a combo box.
        auto *edit = static_cast<DragValWidget *>(editor->control(c.property));
        EXPECT_EQ(shownText(edit), QLatin1String(c.shown)) << c.property << " " << c.value.toString().toStdString();
    }
    EXPECT_TRUE(model.sets.empty()) << "a value from the model is never sent back";

    // An untouched coordinate closes without changing the stored value.
    model.announce(Targets::GreenTargetY, 0.69);
    editor->greenYEdit->setEditing(true);
    QTest::keyClick(inlineEditor(editor->greenYEdit), Qt::Key_Return);
    // Passes when nothing was sent and also when 0.69 was sent again; what it rules out is a value
    // changed by the way through steps.
    for (const FakePropertyModel::Edit &edit : model.sets)
        EXPECT_DOUBLE_EQ(edit.value.toDouble(), 0.69);
}

TEST_F(SpectrelTargetsWidgetTest, TypedValuesGoOnceWhenTheEditorCloses)
{
    model.announce(Targets::WhiteTemperature, 5000u);
    editor->whiteTemperatureEdit->setEditing(true);
    // Typed without selecting first, so 6500 comes out just when the opened editor lets the typing
    // replace the old 5000.
    QTest::keyClicks(inlineEditor(editor->whiteTemperatureEdit), QStringLiteral("6500"));
    // A value sent at each key would begin with 6, which the lower limit turns into 2000.
    EXPECT_TRUE(model.sets.empty()) << "nothing while typing, not the clamped first digit";
    QTest::keyClick(inlineEditor(editor->whiteTemperatureEdit), Qt::Key_Return);
    // Exactly one edit: Return and the closing of the editor must not both send the value.
    ASSERT_EQ(model.sets, (std::vector<FakePropertyModel::Edit>{{Targets::WhiteTemperature, 6500}}));

    struct Case
    {
        DragValWidget *edit;
        const char *typed;
        int property;
        double sent;
    };
    // The typed text is in coordinates and so is the value sent, not in steps. 0.0003 is the small
    // value that a cut to whole steps would turn into 0.0002.
    const Case cases[] = {
        {editor->redXEdit, "0.7", Targets::RedTargetX, 0.7},
        {editor->greenYEdit, "0.95", Targets::GreenTargetY, 0.9}, // limited to the range
        {editor->blueXEdit, "0.0003", Targets::BlueTargetX, 0.0003},
        {editor->whiteYEdit, "0.329", Targets::WhiteTargetY, 0.329},
    };
    for (const Case &c : cases) {
        model.clearRecords();
        typeInto(c.edit, QLatin1String(c.typed));
        // ASSERT, because the next lines read the first edit and the list could be empty.
        ASSERT_EQ(model.sets.size(), 1u) << c.typed;
        EXPECT_EQ(model.sets[0].property, c.property);
        EXPECT_DOUBLE_EQ(model.sets[0].value.toDouble(), c.sent) << c.typed;
    }

    // Text that is no number writes nothing.
    model.clearRecords();
    // The text cannot be read as a number, and it must not arrive as 0 either.
    typeInto(editor->redYEdit, QStringLiteral("abc"));
    EXPECT_TRUE(model.sets.empty());

    // A refused edit shows the model's value again.
    model.announce(Targets::RedTargetX, 0.64);
    model.clearRecords();
    // Stays on for the rest of the test, so this case has to come last.
    model.refuse = true;
    typeInto(editor->redXEdit, QStringLiteral("0.5"));
    ASSERT_EQ(model.sets.size(), 1u);
    // The refused edit is recorded by the fake but not kept, so the control goes back from 0.5 to
    // the model's 0.64.
    EXPECT_EQ(shownText(editor->redXEdit), QStringLiteral("0.6400"));
}

TEST_F(SpectrelTargetsWidgetTest, SelectorsShowAndSendKindsThroughTheFilter)
{
    // Not Match Input: the per-colour lists leave it out; the set's list keeps it.
    EXPECT_EQ(rowsOf<Rgb>(editor->targetsTypeEdit), "5,1,0");
    for (QComboBox *selector : {editor->redTargetTypeEdit, editor->greenTargetTypeEdit, editor->blueTargetTypeEdit})
        EXPECT_EQ(rowsOf<Rgb>(selector), "1,0");
    EXPECT_EQ(rowsOf<White>(editor->whiteTargetTypeEdit), "1,2,0");
    EXPECT_EQ(editor->targetsTypeEdit->currentText(), colourSpaceTargetName(Rgb::Custom));

    // A per-colour Match Input while the set is not Match Input: no selection.
    model.announce(Targets::RedTargetType, QVariant::fromValue(Rgb::MatchInput));
    // The model's kind has no row in the filtered list, and showing no selection avoids claiming
    // another kind.
    EXPECT_EQ(editor->redTargetTypeEdit->currentIndex(), -1);
    model.announce(Targets::GreenTargetType, QVariant::fromValue(Rgb::Custom));
    EXPECT_EQ(editor->greenTargetTypeEdit->currentText(), colourSpaceTargetName(Rgb::Custom));
    model.announce(Targets::WhiteTargetType, QVariant::fromValue(White::MatchInput));
    EXPECT_EQ(editor->whiteTargetTypeEdit->currentIndex(), -1);

    // The set becomes Match Input: every list shows it and the selectors show the model's kinds.
    model.announce(Targets::TargetsType, QVariant::fromValue(Rgb::MatchInput));
    EXPECT_EQ(rowsOf<Rgb>(editor->redTargetTypeEdit), "5,1,0");
    EXPECT_EQ(rowsOf<White>(editor->whiteTargetTypeEdit), "3,1,2,0");
    // Red was announced as Match Input before its row existed. It is selected now without a new
    // announcement, so a change of the set makes the selectors look up their kinds again.
    EXPECT_EQ(editor->redTargetTypeEdit->currentText(), colourSpaceTargetName(Rgb::MatchInput));
    // Custom has moved from row 1 to row 2 with the extra entry in front; the selection follows
    // the kind and not the row.
    EXPECT_EQ(editor->greenTargetTypeEdit->currentText(), colourSpaceTargetName(Rgb::Custom));
    EXPECT_EQ(editor->whiteTargetTypeEdit->currentText(), whiteTargetName(White::MatchInput));
    // An empty value for the set counts as not Match Input, so the lists are filtered again and
    // the set's own selector has no selection.
    model.announce(Targets::TargetsType, QVariant());
    EXPECT_EQ(rowsOf<Rgb>(editor->redTargetTypeEdit), "1,0");
    EXPECT_EQ(editor->targetsTypeEdit->currentIndex(), -1);
    EXPECT_TRUE(model.sets.empty());

    // Only a choice of the user writes: the row's kind, read through the filter.
    struct Case
    {
        QComboBox *selector;
        int row;
        int property;
        QVariant kind;
    };
    // The rows are those of the filtered lists. Row 1 is Custom for blue and the colour
    // temperature for white, while in the full lists row 1 would be Achievable and D65.
    const Case cases[] = {
        {editor->targetsTypeEdit, 1, Targets::TargetsType, QVariant::fromValue(Rgb::Achievable)},
        {editor->blueTargetTypeEdit, 1, Targets::BlueTargetType, QVariant::fromValue(Rgb::Custom)},
        {editor->whiteTargetTypeEdit, 1, Targets::WhiteTargetType, QVariant::fromValue(White::ColourTemperature)},
    };
    for (const Case &c : cases) {
        model.clearRecords();
        // This signal stands for a choice by the user; Qt does not emit it when the index is set
        // from code, which is why showing a kind sends nothing.
        emit c.selector->activated(c.row);
        ASSERT_EQ(model.sets.size(), 1u) << c.property;
        EXPECT_EQ(model.sets[0].property, c.property);
        // Compares the type as well, since a plain int with the right number would pass the check
        // on the next line.
        EXPECT_EQ(model.sets[0].value.userType(), c.kind.userType());
        EXPECT_EQ(model.sets[0].value.toInt(), c.kind.toInt()) << c.property;
    }

    // A refused choice shows the model's kind again.
    model.announce(Targets::TargetsType, QVariant::fromValue(Rgb::Custom));
    model.clearRecords();
    model.refuse = true;
    editor->targetsTypeEdit->setFocus();
    // Up goes from Custom in row 2 to Achievable in row 1, which sends one edit; after the refusal
    // the selector must return to Custom.
    QTest::keyClick(editor->targetsTypeEdit, Qt::Key_Up);
    ASSERT_EQ(model.sets.size(), 1u);
    EXPECT_EQ(editor->targetsTypeEdit->currentText(), colourSpaceTargetName(Rgb::Custom));
}

TEST(SpectrelTargetsFilter, InputListsAreNeverFilteredAndAnUnchangedFlagDoesNotRerun)
{
    SpectrelTargetsWidget input;
    input.setTargetChoices(inputRgb, inputWhite);
    // All five kinds are there although no model has said what the set is, so the filter leaves
    // lists without Match Input whole.
    EXPECT_EQ(rowsOf<Rgb>(input.redTargetTypeEdit), "3,4,2,6,0");
    EXPECT_EQ(rowsOf<White>(input.whiteTargetTypeEdit), "1,4,2,0");
    EXPECT_EQ(input.targetsTypeEdit->itemText(0), colourSpaceTargetName(Rgb::Rec2020));
    EXPECT_EQ(input.whiteTargetTypeEdit->itemText(2), whiteTargetName(White::ColourTemperature));

    QStandardItemModel list;
    // The plain 5 has the same number as the Match Input of the primaries but not its type, and
    // the last row has no data. Both have to stay, so the filter must look at the type and not
    // just at the number.
    for (const QVariant &data : {QVariant::fromValue(Rgb::MatchInput), QVariant::fromValue(White::MatchInput),
                                 QVariant::fromValue(Rgb::Custom), QVariant(5), QVariant()}) {
        auto *item = new QStandardItem;
        item->setData(data, Qt::UserRole);
        list.appendRow(item);
    }
    CountingFilter filter;
    // Attached before the source is set, so it also watches that change and the rows coming and
    // going later. Fatal ends the run at the first broken rule.
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    filter.setSourceModel(&list);
    EXPECT_EQ(filter.rowCount(), 3) << "both kinds of Match Input are hidden, other data is not";
    filter.setShowAll(true);
    EXPECT_EQ(filter.rowCount(), 5);
    filter.runs = 0;
    // Sets the flag to the value it already has, which must return before the filter is run again.
    filter.setShowAll(true);
    EXPECT_EQ(filter.runs, 0);
    filter.setShowAll(false);
    // Back to three rows, so switching the flag off filters again and does not just stop showing
    // new rows.
    EXPECT_EQ(filter.rowCount(), 3);
}

TEST_F(SpectrelTargetsWidgetTest, WhitePagesFollowTheFlags)
{
    struct Case
    {
        Flags whiteX;
        Flags temperature;
        QWidget *page;
    };
    // Hidden here means Enabled without Visible, so the page must follow the visible bit.
    const Flags hidden = AbstractPropertyModel::Enabled;
    const Case cases[] = {
        {Shown, hidden, editor->whiteTargetPage},
        {hidden, Shown, editor->whiteTemperaturePage},
        {hidden, hidden, editor->noWhitePage},
        {Shown, Shown, editor->whiteTemperaturePage}, // the temperature's flags come last
    };
    for (const Case &c : cases) {
        // Written straight into the fake without a signal, so the refresh below has to read the
        // flags of both properties.
        model.flagValues[Targets::WhiteTargetX] = c.whiteX;
        model.flagValues[Targets::WhiteTemperature] = c.temperature;
        editor->refreshTargets();
        EXPECT_EQ(editor->whiteEditStack->currentWidget(), c.page) << c.page->objectName().toStdString();
        // Asks for the edit's own hidden state. isVisible() would also be false for an edit on a
        // page that is not the current one.
        EXPECT_EQ(editor->whiteXEdit->isHidden(), !c.whiteX.testFlag(AbstractPropertyModel::Visible));
    }
    // A flag change alone switches the page.
    model.announceFlags(Targets::WhiteTargetX, Shown);
    // The temperature is still Shown from the last case, yet the target page comes up: the flags
    // that arrive last decide.
    EXPECT_EQ(editor->whiteEditStack->currentWidget(), editor->whiteTargetPage);

    // The flags of the white kind hold for the whole white part, so its label and the stack of
    // pages go with the selector.
    model.announceFlags(Targets::WhiteTargetType, AbstractPropertyModel::Enabled);
    EXPECT_TRUE(editor->whiteLabel->isHidden());
    EXPECT_TRUE(editor->whiteTargetTypeEdit->isHidden());
    EXPECT_TRUE(editor->whiteEditStack->isHidden());
    // Visible without Enabled brings the part back but leaves the selector disabled.
    model.announceFlags(Targets::WhiteTargetType, AbstractPropertyModel::Visible);
    EXPECT_FALSE(editor->whiteEditStack->isHidden());
    EXPECT_FALSE(editor->whiteTargetTypeEdit->isEnabled());

    // The primaries follow the enabled bit only.
    model.announceFlags(Targets::RedTargetX, AbstractPropertyModel::Visible);
    EXPECT_FALSE(editor->redXEdit->isEnabled());
    // The same flags that hid the white part above. The red selector stays, because its visible
    // bit is not used.
    model.announceFlags(Targets::RedTargetType, AbstractPropertyModel::Enabled);
    EXPECT_FALSE(editor->redTargetTypeEdit->isHidden());
    EXPECT_TRUE(editor->redTargetTypeEdit->isEnabled());
}

TEST_F(SpectrelTargetsWidgetTest, FocusChainRunsThroughEveryControl)
{
    // The return value is the end of the chain, here the temperature edit.
    QWidget *last = editor->chainTabOrder(nullptr);
    EXPECT_EQ(last, editor->whiteTemperatureEdit);
    QStringList order;
    QWidget *widget = editor->targetsTypeEdit;
    // Walks the chain itself instead of pressing Tab, since Tab passes over the edits on white
    // pages that are not shown. The chain is a ring, so the count of 14 ends the walk.
    for (int i = 0; i < 14; ++i, widget = widget->nextInFocusChain()) {
        // Passes over widgets that are in the chain without being controls of the form: those
        // without focus, without a name, Qt's inner ones and the inline editors.
        while (widget->focusPolicy() == Qt::NoFocus || widget->objectName().isEmpty() ||
               widget->objectName().startsWith(QLatin1String("qt_")) ||
               widget->objectName() == QLatin1String("dragValEditor"))
            widget = widget->nextInFocusChain();
        order << widget->objectName();
    }
    EXPECT_EQ(order.join(QLatin1Char(' ')),
              "targetsTypeEdit redTargetTypeEdit redXEdit redYEdit greenTargetTypeEdit greenXEdit greenYEdit "
              "blueTargetTypeEdit blueXEdit blueYEdit whiteTargetTypeEdit whiteXEdit whiteYEdit whiteTemperatureEdit");
}

TEST(SpectrelTargetsForm, WithoutAModelEditsAreDroppedAndTheFormHasItsTexts)
{
    SpectrelTargetsWidget editor;
    editor.setTargetChoices(inputRgb, inputWhite);
    EXPECT_EQ(editor.objectName(), "SpectrelTargetsWidget");
    // No flags have been read without a model, so the white part stays on its empty page.
    EXPECT_EQ(editor.whiteEditStack->currentWidget(), editor.noWhitePage);
    EXPECT_EQ(editor.redLabel->text(), "Red");
    EXPECT_EQ(editor.whiteYLabel->text(), "Y");
    // Counted in steps of 0.0001: 8000 is the limit 0.8 for x and 9000 the limit 0.9 for y.
    EXPECT_EQ(editor.redXEdit->maximum(), 8000);
    EXPECT_EQ(editor.redYEdit->maximum(), 9000);
    // The choice has no model to go to and must be dropped without harm, as must the value set on
    // the next line.
    emit editor.targetsTypeEdit->activated(0);
    editor.redXEdit->setValue(100);
    editor.refreshTargets(); // no model: nothing to read, no crash
    EXPECT_EQ(editor.redXEdit->value(), 100);
}

TEST(SpectrelTargetsForm, TextsAndKindNamesFollowTheLanguage)
{
    SpectrelTargetsWidget editor;
    editor.setTargetChoices(outputRgb, outputWhite);
    // Two contexts are needed: the labels of the form are looked up under the widget's class name,
    // the names of the kinds under QObject.
    panel_testing::ShoutingTranslator formTexts("SpectrelTargetsWidget");
    panel_testing::ShoutingTranslator kindNames("QObject");
    QCoreApplication::installTranslator(&formTexts);
    QCoreApplication::installTranslator(&kindNames);
    // Installing a translator posts the language change, so the events have to run before the
    // texts are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.redLabel->text(), "RED");
    EXPECT_EQ(editor.whiteLabel->text(), "WHITE");
    EXPECT_EQ(editor.blueYLabel->text(), "Y");
    // The rows were filled before the translator came, so their names have to be made anew at the
    // language change.
    EXPECT_EQ(editor.targetsTypeEdit->itemText(0), "MATCH INPUT");
    EXPECT_EQ(editor.redTargetTypeEdit->itemText(1), "CUSTOM");
    QCoreApplication::removeTranslator(&kindNames);
    QCoreApplication::removeTranslator(&formTexts);
    // Delivers the second language change while the editor is still there; the checks below show
    // that the texts go back as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.redLabel->text(), "Red");
    EXPECT_EQ(editor.targetsTypeEdit->itemText(0), "Match Input");
}

} // namespace
