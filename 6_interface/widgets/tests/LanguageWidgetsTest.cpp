// The language pickers over the application's preferences (in a temporary settings store): a
// choice in one picker moves the other without its signal, an unknown code leaves no entry, the
// flags without names, the flat look on grabs; and the log view over a long list.
#include "widgets/devices/DiscoveredPanelsChipWidget.h"
#include "widgets/language/LanguagePicker.h"
#include "widgets/language/LanguageProxyModel.h"
#include "widgets/language/LogView.h"
#include "widgets/menu/MenuWidget.h"

#include "vortan_widgets/SearchField.h"

#include "SettingsStore.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace language_widgets_test {

// Moves real widgets by key presses, preference writes and translator installs, then compares
// their texts, role data and grabbed images with expected values. The picker tests share a fixture
// that starts from an emptied settings store, with the language at en-GB and two pickers side by
// side in one exposed window. The translation tests remove their translator at the end, since it
// is installed for the whole application and would change the texts later tests read. The log view
// test builds its own model of 10,000 rows and checks row heights and column widths. The constant
// is the name the pickers show for zh-CN, written as UTF-8 bytes.
const QString Chinese = QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87");

// Neither picker is handed a pointer to the other, so whatever keeps them in step has to pass
// through the ZentavoPreferences instance.
class LanguagePickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Redirecting the stores comes first: the clear() below would otherwise empty the settings
        // of the user who runs the tests.
        appengine_testing::useTemporarySettingsStores();
        ZentavoPreferences::destroyInstance();
        QSettings().clear();
        // Written before the pickers are built, so that both start on row 0, English.
        ZentavoPreferences::instance()->setValue(ZentavoPreferences::Language, QStringLiteral("en-GB"));
        first = new LanguagePicker;
        second = new LanguagePicker;
        second->setObjectName(QStringLiteral("languageCombo"));
        // Giving the layout the window as its parent makes the pickers children of the window once
        // they are added.
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        // Focus, key presses and grabs need a window that is on screen. A fatal failure here skips
        // the test body, while TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // A deleted child takes itself off its parent, so the window, which lives until the
        // fixture ends, does not delete the pickers again. They go before the preferences instance
        // they follow.
        delete first;
        delete second;
        ZentavoPreferences::destroyInstance();
    }

    QWidget window;
    LanguagePicker *first = nullptr;
    LanguagePicker *second = nullptr;
};

TEST_F(LanguagePickerTest, AChoiceInOnePickerMovesTheOtherWithoutItsSignal)
{
    // The tester stays attached to the model and checks its consistency again whenever it signals
    // a change.
    QAbstractItemModelTester tester(first->model());
    ASSERT_EQ(first->count(), 2);
    EXPECT_EQ(first->itemText(0), QStringLiteral("English"));
    EXPECT_EQ(first->itemText(1), Chinese);
    EXPECT_EQ(first->itemData(1, Qt::UserRole), QVariant(QStringLiteral("zh-CN")));
    EXPECT_FALSE(first->itemIcon(1).isNull());
    EXPECT_EQ(first->currentIndex(), 0);
    EXPECT_EQ(second->currentIndex(), 0);

    // The spies sit on the second picker, the one nobody touches, and QOverload selects the int
    // form of the signals.
    QSignalSpy secondChanged(second, QOverload<int>::of(&QComboBox::currentIndexChanged));
    QSignalSpy secondActivated(second, QOverload<int>::of(&QComboBox::activated));
    first->setFocus();
    // A key press counts as the user's choice, unlike setCurrentIndex(), and moves the closed
    // combo box from row 0 to row 1.
    QTest::keyClick(first, Qt::Key_Down);
    EXPECT_EQ(first->currentText(), Chinese);
    EXPECT_EQ(ZentavoPreferences::instance()->value(ZentavoPreferences::Language), QVariant(QStringLiteral("zh-CN")));
    EXPECT_EQ(second->currentText(), Chinese);
    // The second picker has moved by now, yet code connected to it must not take the mirrored
    // change for a choice of its own.
    EXPECT_EQ(secondChanged.count(), 0);
    EXPECT_EQ(secondActivated.count(), 0);
}

TEST_F(LanguagePickerTest, AnUnknownCodeLeavesNoEntry)
{
    // The pickers already exist, so the unknown code reaches them as a change of the preference;
    // -1 is the combo box's index for no current entry.
    ZentavoPreferences::instance()->setValue(ZentavoPreferences::Language, QStringLiteral("fr-FR"));
    EXPECT_EQ(first->currentIndex(), -1);
    EXPECT_EQ(second->currentIndex(), -1);
    // A picker made while the code is unknown starts without an entry too.
    LanguagePicker late;
    EXPECT_EQ(late.currentIndex(), -1);
}

TEST_F(LanguagePickerTest, WithoutTextTheCodesAndFlagsStay)
{
    QAbstractItemModelTester tester(first->model());
    QSignalSpy changed(first->model(), &QAbstractItemModel::dataChanged);
    first->setShowText(false);
    // Repeating the same value must not signal again, hence one dataChanged for two calls.
    first->setShowText(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(first->model()->index(1, 0).data(Qt::DisplayRole).isValid());
    EXPECT_EQ(first->itemData(1, Qt::UserRole), QVariant(QStringLiteral("zh-CN")));
    EXPECT_FALSE(first->itemIcon(1).isNull());
    // The lookup from a code to its row works on the role data, so hiding the names must leave it
    // intact.
    EXPECT_EQ(first->findData(QStringLiteral("zh-CN")), 1);
    EXPECT_EQ(second->itemText(1), Chinese) << "the other picker keeps its names";
}

TEST_F(LanguagePickerTest, AFlatPickerShowsItsFrameOnlyWhileHoveredOrFocused)
{
    // Both pickers lose their text so that the frame is what can differ between the two grabs.
    first->setShowText(false);
    second->setShowText(false);
    second->setFlat(true);
    first->setFixedSize(second->size());
    // Takes the focus away from the pickers, since a focused flat picker shows its frame and the
    // idle grab would then look framed.
    window.setFocus();
    const QImage framed = Grabs::image(first->grab());
    const QImage idle = Grabs::image(second->grab());
    // The streamed part runs only if the expectation fails, so the idle image is kept just in that
    // case.
    EXPECT_NE(idle, framed) << qPrintable(Grabs::keep(idle, QStringLiteral("language-flat-idle")));

    // Setting the attribute by hand stands for the pointer resting on the widget. The first picker
    // gets it too, so that both are painted in the same hover state.
    second->setAttribute(Qt::WA_UnderMouse, true);
    first->setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_TRUE(Grabs::sameImage(Grabs::image(second->grab()), Grabs::image(first->grab()),
                                 QStringLiteral("language-flat-hovered")));
    second->setAttribute(Qt::WA_UnderMouse, false);
    first->setAttribute(Qt::WA_UnderMouse, false);
    // Equal to the grab from before the hover, which shows that the frame goes away again.
    EXPECT_TRUE(Grabs::sameImage(Grabs::image(second->grab()), idle, QStringLiteral("language-flat-left")));
}

// The interface's own translation, where the application object looks for it, reaches the texts
// of the widgets once it is installed.
TEST(InterfaceTranslation, TheChineseTranslationIsBuiltInAndReachesTheWidgets)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":translations/corvane_zh-CN.qm"), QString(), QString(), QString()));
    SearchField field;
    // Both widgets exist before the translator is installed, so they start with the source texts
    // and have to set them again on the language change.
    MenuWidget menu;
    QApplication::installTranslator(&translator);
    // The change reaches the widgets as posted events; delivering them here avoids running the
    // whole event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(field.placeholderText(), QString::fromUtf8(" \xe6\x90\x9c\xe7\xb4\xa2"));
    EXPECT_EQ(field.clearAction()->toolTip(), QString::fromUtf8("\xe6\xb8\x85\xe9\x99\xa4"));
    EXPECT_EQ(menu.backButton()->toolTip(), QString::fromUtf8("\xe8\xbf\x94\xe5\x9b\x9e"));
    QApplication::removeTranslator(&translator);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(field.placeholderText(), QStringLiteral(" Search"));
    EXPECT_EQ(menu.backButton()->toolTip(), QStringLiteral("Back"));
}

// The English interface, the default language, loads its own translation: the plural forms of the
// count-neutral source texts, so that a chip of one fixture does not read "1 fixtures".
TEST(InterfaceTranslation, TheEnglishTranslationGivesEachCountItsPluralForm)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":translations/corvane_en-GB.qm"), QString(), QString(), QString()));
    QApplication::installTranslator(&translator);
    // Made after the translator is installed, unlike the widgets in the test before.
    DiscoveredPanelsChipWidget chip;
    chip.setItemCount(1);
    chip.setFixtureSummary(1, 1);
    // The two counts choose their forms separately, and U+2028 separates the lines inside the one
    // text.
    EXPECT_EQ(chip.itemText(0), QStringLiteral("1 fixture\u2028in 1 string"));
    chip.setFixtureSummary(12, 3);
    EXPECT_EQ(chip.itemText(0), QStringLiteral("12 fixtures\u2028in 3 strings"));
    // Rows without %n use the count just to pick a form: "panel" with 0 gives "panels". A %1 comes
    // through unchanged, for the caller to fill in.
    const struct
    {
        const char *context;
        const char *source;
        int n;
        const char *shown;
    } rows[] = {
        {"DiscoveredPanelsWidget", "%n fixtures", 1, "1 fixture"},
        {"StateMachine", "%n device(s)", 1, "1 device"},
        {"StateMachine", "%n string(s)", 7, "7 strings"},
        {"QObject", "panel", 1, "panel"},
        {"QObject", "panel", 0, "panels"},
        {"QObject", "There is insufficient capacity to add %n groups in this project.\nYou can only add %1 more.", 1,
         "There is insufficient capacity to add 1 group in this project.\nYou can only add %1 more."},
        {"FailoverPropertiesWidget", "Offline for %n minute(s)", 1, "Offline for 1 minute"},
        {"FailoverPropertiesWidget", "Offline for %n minute(s)", 59, "Offline for 59 minutes"},
        {"PanelPropertyModel", "Detected %n %1 which is not supported.", 2, "Detected 2 %1 which are not supported."},
    };
    for (const auto &row : rows)
        EXPECT_EQ(QCoreApplication::translate(row.context, row.source, nullptr, row.n), QString::fromUtf8(row.shown))
            << row.context << " " << row.source << " " << row.n;
    QApplication::removeTranslator(&translator);
}

// A log of 10,000 lines in the three columns of the log model.
QStandardItemModel *longLog(QObject *parent)
{
    // The parent owns the model, and the model owns the items appended to it. The minutes wrap at
    // 60 and are padded to two digits, so row 125 reads 06:05:00.
    auto *model = new QStandardItemModel(0, 3, parent);
    for (int row = 0; row < 10000; ++row)
        model->appendRow({new QStandardItem(QStringLiteral("06:%1:00").arg(row % 60, 2, 10, QLatin1Char('0'))),
                          new QStandardItem(QStringLiteral("Debug")),
                          new QStandardItem(QStringLiteral("Panel %1 answered the rescan").arg(row))});
    return model;
}

TEST(LogView, OneTextLinePerRowFittedColumnsAndTheLastStretched)
{
    // Declared before the tester and the view, so the model is destroyed after both of them.
    QObject owner;
    QStandardItemModel *model = longLog(&owner);
    QAbstractItemModelTester tester(model);
    LogView view(model);
    view.resize(int(dpiScaled(600)), int(dpiScaled(300)));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.fitColumns();
    // The width the view's contents ask for (public as the item view's).
    const auto fitted = [&view](int column) {
        return static_cast<QAbstractItemView &>(view).sizeHintForColumn(column);
    };

    // Row heights are whole pixels, so the fractional font height is cut down in the same way
    // before comparing.
    const int line = int(QFontMetricsF(view.font()).height());
    EXPECT_EQ(view.rowHeight(0), line);
    EXPECT_EQ(view.rowHeight(9999), line);
    EXPECT_FALSE(view.showGrid());
    EXPECT_FALSE(view.wordWrap());
    EXPECT_TRUE(view.horizontalHeader()->isHidden());
    EXPECT_TRUE(view.verticalHeader()->isHidden());
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view.palette().color(QPalette::Base).alpha(), 0);
    EXPECT_EQ(view.palette().color(QPalette::Disabled, QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(view.columnWidth(0), fitted(0));
    EXPECT_EQ(view.columnWidth(1), fitted(1));
    // The last column takes what the two fitted ones leave, so the three add up to the viewport's
    // width.
    EXPECT_EQ(view.columnWidth(0) + view.columnWidth(1) + view.columnWidth(2), view.viewport()->width());

    // A wider line at the top widens its column once the next fit has run.
    const int before = view.columnWidth(1);
    model->insertRow(0,
                     {new QStandardItem(QStringLiteral("06:00:00")),
                      new QStandardItem(QStringLiteral("A much longer level name")),
                      new QStandardItem(QStringLiteral("Rescan started"))});
    model->insertRow(0,
                     {new QStandardItem(QStringLiteral("06:00:01")),
                      new QStandardItem(QStringLiteral("An even much longer level name")),
                      new QStandardItem(QStringLiteral("Rescan finished"))});
    // The fit may come later than the insertion, so the test waits. The second new row is the
    // wider one, so a fit that saw just the first row would not end the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.columnWidth(1) == fitted(1); }));
    EXPECT_GT(view.columnWidth(1), before);
    EXPECT_EQ(view.rowHeight(0), line);
}

} // namespace language_widgets_test
