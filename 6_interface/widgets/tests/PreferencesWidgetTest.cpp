// The preferences page over the application's preferences in a temporary settings store: every
// control shows the stored value, a user's change is written at once, a change made elsewhere
// shows at once without being written back, and a language switch re-translates the open page
// from a real translation.

#include "widgets/settings/PreferencesWidget.h"
#include "SettingsInfoPagesTesting.h"
#include "SettingsStore.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "testing/Grabs.h"
#include "vortan_widgets/ActionCheckBox.h"
#include "widgets/language/LanguagePicker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// The text the language picker shows for the zh-CN entry.
const QString Chinese = QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87");

// Gives each test an empty settings store and a new preferences instance. Values set before
// makePage() test what the page reads when it is built, values set after it test how the open page
// follows.
class PreferencesWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The temporary stores must be in place first, because clear() erases whatever store a
        // default QSettings refers to.
        appengine_testing::useTemporarySettingsStores();
        QSettings().clear();
        ZentavoPreferences::destroyInstance();
    }
    void TearDown() override
    {
        // The page and the follower go before the preferences instance, so neither outlives it.
        // Resetting an empty pointer does nothing, so tests that made no follower need no check.
        page.reset();
        follower.reset();
        ZentavoPreferences::destroyInstance();
    }

    // Looks the instance up on each call, because SetUp() and TearDown() destroy it and a kept
    // reference would dangle.
    ZentavoPreferences &preferences() { return *ZentavoPreferences::instance(); }

    void makePage()
    {
        page = std::make_unique<PreferencesWidget>();
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // Finds a child of the page by object name and type. A missing one fails the test with its
    // name and comes back as null.
    template<class T> T *control(const char *name) const
    {
        T *widget = page->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }

    // The page as drawn once the layouts that new texts asked for are done.
    QImage grabPage() const
    {
        // Delivers the pending layout requests alone, for all receivers, so that positions and
        // sizes fit the current texts before the grab.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return Grabs::image(page->grab());
    }

    // The page's controls in one line: status bar, grid, snap to grid, snap to fixtures, the
    // selection-mode index and the language picker's code.
    QString controlsState() const
    {
        // The language is read from the item's data and not from its text, so the line stays the
        // same in whichever language the page is shown.
        const auto mark = [](const QCheckBox *box) { return box->isChecked() ? QLatin1Char('1') : QLatin1Char('0'); };
        return QStringLiteral("bar=%1 grid=%2 snapGrid=%3 snapFixtures=%4 mode=%5 language=%6")
            .arg(mark(page->showStatusBarCheckBox))
            .arg(mark(page->showGridCheckBox))
            .arg(mark(page->snapToGridCheckBox))
            .arg(mark(page->snapToFixturesCheckBox))
            .arg(page->selectionModeCombo->currentIndex())
            .arg(page->languagePicker->currentData(Qt::UserRole).toString());
    }

    std::unique_ptr<TestLanguageFollower> follower;
    std::unique_ptr<PreferencesWidget> page;
};

// Where a click toggles the box: its indicator.
QPoint indicatorCentre(QCheckBox *box)
{
    // QTest clicks the middle of a widget by default, which in a box stretched by its layout can
    // lie beyond the part that reacts. The style is asked for the indicator's rectangle, with the
    // box's own state and size filled in by initFrom().
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
}

// The written preferences as "id=value" entries, in order.
QStringList writes(const QSignalSpy &spy)
{
    // The signal carries the preference's id and its new value; booleans turn into "true" or
    // "false", so switching the grid on reads "3=true".
    QStringList entries;
    for (const QList<QVariant> &arguments : spy)
        entries
            << QStringLiteral("%1=%2").arg(arguments.at(0).toUInt()).arg(arguments.at(1).value<QVariant>().toString());
    return entries;
}

TEST_F(PreferencesWidgetTest, TheFormShowsTheStoredPreferencesAndWritesNothing)
{
    // Every value stored here differs from its default, so a control left at its default would
    // show up. Snap to grid is not stored and must show its default, off.
    preferences().setValue(ZentavoPreferences::ShowStatusBar, false);
    preferences().setValue(ZentavoPreferences::CanvasShowGrid, true);
    preferences().setValue(ZentavoPreferences::CanvasSnapToFixture, false);
    preferences().setValue(ZentavoPreferences::CanvasSelectionMode, 2);
    preferences().setValue(ZentavoPreferences::Language, QStringLiteral("zh-CN"));
    // Made after the values are stored and before the page is built, so a write caused by filling
    // in the controls would be caught.
    QSignalSpy written(&preferences(), &Preferences::valueChanged);
    makePage();

    EXPECT_EQ(controlsState(), QStringLiteral("bar=0 grid=1 snapGrid=0 snapFixtures=0 mode=2 language=zh-CN"));
    EXPECT_EQ(page->languagePicker->currentText(), Chinese);
    EXPECT_TRUE(written.isEmpty()) << writes(written).join(QLatin1Char(' ')).toStdString();

    EXPECT_EQ(page->gridLayout->contentsMargins(), QMargins(0, 0, 0, 0));
    for (const char *name : {"generalLabel", "canvasLabel", "languageLabel"})
        EXPECT_EQ(control<QLabel>(name)->property("label_style"), QVariant(1)) << name;
    const struct
    {
        int row;
        QString text;
    } rows[] = {{0, "General"},      {1, "Show status bar"},  {3, "Canvas"},  {4, "Show grid"},
                {5, "Snap to grid"}, {6, "Snap to fixtures"}, {9, "Language"}};
    for (const auto &row : rows) {
        QLayoutItem *item = page->gridLayout->itemAtPosition(row.row, 0);
        ASSERT_TRUE(item && item->widget()) << row.row;
        // Labels and check boxes share no text() in a common base class, but both have a "text"
        // property, so one loop can read the two kinds.
        EXPECT_EQ(item->widget()->property("text").toString(), row.text) << row.row;
    }
    // Each entry is noted as "text:data"; the data is the number stored as the preference, not the
    // position in the list.
    QStringList modes;
    for (int i = 0; i < page->selectionModeCombo->count(); ++i)
        modes << QStringLiteral("%1:%2")
                     .arg(page->selectionModeCombo->itemText(i))
                     .arg(page->selectionModeCombo->itemData(i, Qt::UserRole).toInt());
    EXPECT_EQ(modes, QStringList({"Inside selection area:0", "Overlaps selection area:1", "Drag direction mode:2"}));
    // The canvas boxes take the actions' tool tips and keep the form's texts.
    EXPECT_EQ(page->showGridCheckBox->toolTip(), QStringLiteral("Show Grid"));
    EXPECT_EQ(page->snapToGridCheckBox->toolTip(), QStringLiteral("Snap To Grid"));
    EXPECT_EQ(page->snapToFixturesCheckBox->toolTip(), QStringLiteral("Snap To Fixtures"));
}

// Follows one click through all the places that must agree: the signal, the preferences, the
// settings store, the box and, for the canvas options, the action.
TEST_F(PreferencesWidgetTest, AClickOnACheckBoxWritesItsPreferenceAtOnce)
{
    makePage();
    const struct
    {
        QCheckBox *box;
        uint id;
        QAction *action;
    } boxes[] = {
        {page->showStatusBarCheckBox, ZentavoPreferences::ShowStatusBar, nullptr},
        {page->showGridCheckBox, ZentavoPreferences::CanvasShowGrid, ZentavoPreferences::showGridAction()},
        {page->snapToGridCheckBox, ZentavoPreferences::CanvasSnapToGrid, ZentavoPreferences::snapToGridAction()},
        {page->snapToFixturesCheckBox, ZentavoPreferences::CanvasSnapToFixture,
         ZentavoPreferences::snapToFixturesAction()},
    };
    for (const auto &entry : boxes) {
        // The expected value is derived from the current one, so the loop holds for either
        // default. Show status bar starts on, so its click must write "1=false".
        const bool before = preferences().value(entry.id).toBool();
        ASSERT_EQ(entry.box->isChecked(), before) << entry.id;
        // A new spy for each box makes the list hold this click's writes alone. Box and action are
        // both tied to the preference, and exactly one write may come out.
        QSignalSpy written(&preferences(), &Preferences::valueChanged);
        QTest::mouseClick(entry.box, Qt::LeftButton, {}, indicatorCentre(entry.box));
        EXPECT_EQ(writes(written), QStringList(QStringLiteral("%1=%2").arg(entry.id).arg(!before ? "true" : "false")));
        EXPECT_EQ(preferences().value(entry.id).toBool(), !before) << entry.id;
        // Read through a separate QSettings, so the value must have reached the store and not just
        // the preferences object.
        EXPECT_EQ(QSettings().value(preferences().key(entry.id)).toBool(), !before) << entry.id;
        EXPECT_EQ(entry.box->isChecked(), !before) << entry.id;
        if (entry.action) {
            EXPECT_EQ(entry.action->isChecked(), !before) << entry.id;
        }
    }
}

TEST_F(PreferencesWidgetTest, ChangesMadeElsewhereShowWithoutBeingWrittenBack)
{
    makePage();
    QSignalSpy written(&preferences(), &Preferences::valueChanged);

    // The canvas's own "Show Grid" action.
    ZentavoPreferences::showGridAction()->trigger();
    EXPECT_TRUE(page->showGridCheckBox->isChecked());
    // The single entry is the action's own write; a page that answered the update of its box with
    // a write would add another.
    EXPECT_EQ(writes(written), QStringList("3=true"));

    written.clear();
    preferences().setValue(ZentavoPreferences::ShowStatusBar, false);
    preferences().setValue(ZentavoPreferences::CanvasSelectionMode, 1);
    preferences().setValue(ZentavoPreferences::CanvasSnapToGrid, true);
    preferences().setValue(ZentavoPreferences::Language, QStringLiteral("zh-CN"));
    EXPECT_EQ(controlsState(), QStringLiteral("bar=0 grid=1 snapGrid=1 snapFixtures=1 mode=1 language=zh-CN"));
    // The entries keep the order of the four calls above, hence id 5 before id 4.
    EXPECT_EQ(writes(written), QStringList({"1=false", "5=1", "4=true", "10=zh-CN"}));

    // A restore of factory settings moves every control to its default; each reset is the
    // restore's own write, none the page's.
    written.clear();
    preferences().restoreDefaults();
    EXPECT_EQ(controlsState(), QStringLiteral("bar=1 grid=0 snapGrid=0 snapFixtures=1 mode=0 language=en-GB"));
    // Five entries for six controls: snap to fixtures still had its default, and a reset that
    // changes nothing sends no signal.
    EXPECT_EQ(writes(written), QStringList({"1=true", "3=false", "4=false", "5=0", "10=en-GB"}));
}

TEST_F(PreferencesWidgetTest, OnlyTheUsersChoiceOfSelectionModeIsWritten)
{
    // The entries carry the modes 0 to 2, so 7 matches none of them.
    preferences().setValue(ZentavoPreferences::CanvasSelectionMode, 7);
    makePage();
    QComboBox *combo = page->selectionModeCombo;
    // A stored mode that is no entry's shows none and stays stored.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(preferences().value(ZentavoPreferences::CanvasSelectionMode), QVariant(7));

    QSignalSpy written(&preferences(), &Preferences::valueChanged);
    // A combo box emits activated() only for a choice by the user, not for setCurrentIndex(). The
    // list can therefore be moved by code, here to entry 2, while the stored 7 stays as it is.
    combo->setCurrentIndex(2);
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(preferences().value(ZentavoPreferences::CanvasSelectionMode), QVariant(7));

    // Starting from no entry, the first Down selects entry 0 and the second entry 1, and each key
    // press is written at once.
    combo->setCurrentIndex(-1);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Overlaps selection area"));
    EXPECT_EQ(writes(written), QStringList({"5=0", "5=1"}));
    // The key is spelled out here, so renaming it, which would lose the users' stored choice,
    // fails the test.
    EXPECT_EQ(QSettings().value(QStringLiteral("Preferences/CanvasSelectionMode")).toInt(), 1);

    // Choosing the current entry again writes the same value, which changes nothing.
    written.clear();
    // Qt emits activated() even when the user picks the entry already shown, so the signal is sent
    // directly. The value is still 1, and valueChanged must stay silent.
    emit combo->activated(1);
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(PreferencesWidgetTest, TheLanguageSwitchReTranslatesTheOpenPageAndKeepsTheMode)
{
    // The follower is needed for the texts to change: the form test stores zh-CN without one and
    // still finds English labels.
    follower = std::make_unique<TestLanguageFollower>();
    // Mode 2 is not the default, so a selection lost or reset while the entries are translated
    // would be noticed.
    preferences().setValue(ZentavoPreferences::CanvasSelectionMode, 2);
    makePage();
    // Kept as the reference for the comparison after the switch back to English.
    const QImage english = grabPage();

    page->languagePicker->setFocus();
    QTest::keyClick(page->languagePicker, Qt::Key_Down);
    // The language change events are posted: one pass of the event loop delivers them.
    QCoreApplication::processEvents();
    ASSERT_EQ(preferences().value(ZentavoPreferences::Language), QVariant(QStringLiteral("zh-CN")));
    EXPECT_EQ(control<QLabel>("generalLabel")->text(), QString::fromUtf8("常规"));
    EXPECT_EQ(page->showStatusBarCheckBox->text(), QString::fromUtf8("显示状态栏"));
    QStringList modes;
    for (int i = 0; i < page->selectionModeCombo->count(); ++i)
        modes << page->selectionModeCombo->itemText(i);
    EXPECT_EQ(modes,
              QStringList({QString::fromUtf8("在选择区域内"), QString::fromUtf8("与选择区域重叠"),
                           QString::fromUtf8("拖动方向模式")}));
    // The entries' texts have changed, so the selected position, its data and the stored
    // preference are each checked to be still 2.
    EXPECT_EQ(page->selectionModeCombo->currentIndex(), 2);
    EXPECT_EQ(page->selectionModeCombo->currentData(Qt::UserRole), QVariant(2));
    EXPECT_EQ(preferences().value(ZentavoPreferences::CanvasSelectionMode), QVariant(2));
    const QImage chinese = grabPage();
    // The streamed message is evaluated only when the check fails, so the picture is kept only
    // then.
    EXPECT_NE(chinese, english) << "the Chinese page was drawn as the English one: "
                                << Grabs::keep(chinese, QStringLiteral("preferences_chinese")).toStdString();

    QTest::keyClick(page->languagePicker, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(preferences().value(ZentavoPreferences::Language), QVariant(QStringLiteral("en-GB")));
    EXPECT_EQ(control<QLabel>("generalLabel")->text(), QStringLiteral("General"));
    EXPECT_EQ(page->selectionModeCombo->currentText(), QStringLiteral("Drag direction mode"));
    // Comparing the whole picture also catches what the text checks cannot, such as a column left
    // at the width the Chinese texts gave it.
    EXPECT_TRUE(Grabs::sameImage(grabPage(), english, QStringLiteral("preferences_english_again")));
}

} // namespace
