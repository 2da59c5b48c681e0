// The start screen over a real project library in a temporary library folder, with the
// processor properties and the preferences in temporary stores.

#include "widgets/blank_slate/BlankSlateWidget.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/project/CreateProjectWidget.h"
#include "widgets/tests/MessageBoxAnswers.h"
#include "widgets/tests/StartScreenStores.h"

#include "SettingsStore.h"
#include "appengine/project_loading/ProjectManagementDelegate.h"
#include "appengine/settings/ApplicationVersion.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "hardware/UnitSeams.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "processor_status/ProcessorStatus.h"
#include "property_model_core/AbstractPropertyModel.h"
#include "testing/Grabs.h"
#include "vortan_core/SoftwareVersion.h"
#include "vortan_widgets/SearchField.h"
#include "vortan_widgets/SegmentedControl.h"
#include "widgets/labels/BetaWarningLabel.h"
#include "widgets/labels/DeviceRenderLabel.h"
#include "widgets/language/LanguagePicker.h"
#include "widgets/menu/MenuWidget.h"
#include "widgets/style/ZentavoStyle.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_session_data/ProcessorProperties.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace blank_slate_widget_test {

// Runs the real start screen against a temporary project library and checks what its actions,
// list, labels and pages do. The fixture writes three project files, builds the screen around
// actions it owns, and looks up the child widgets by object name. Opening, exporting, importing
// and deleting end in a delegate that only notes what it was asked, so the library stays as it was
// and tests can compare names afterwards. Processor state comes in through a small configuration
// object whose status values the tests set, handed over with setPlatform(). Pictures are compared
// as images, and child pointers last only as long as their screen.
class RecordingDelegate : public ProjectManagementDelegate
{
public:
    // Reports success without creating anything.
    bool newProject(const NewProjectData &) override { return true; }
    void createProject(const QString &) override { }
    void browseAndOpenProject() override { }
    // Names are appended in call order, so a test sees both which project was meant and how often
    // the screen asked.
    void openProjectFile(const QString &name) override { opened << name; }
    void importProjectFile() override { ++imports; }
    void exportProjectFile(const QString &name) override { exported << name; }
    void deleteProjectFile(const QString &name) override { deleted << name; }

    // Grows over a whole test and is not reset between steps, so a later step has to compare
    // against the size it found beforehand.
    QStringList opened;
    QStringList exported;
    QStringList deleted;
    int imports = 0;
};

// The processor's status page with values the test sets.
class StatusModel : public AbstractPropertyModel
{
public:
    void retranslate() override { }
    void refresh() override { }
    // A property that was not set answers an invalid QVariant. Tests use this for missing data:
    // without property 1 the version label ends in "(Revision )".
    QVariant value(int property) const override
    {
        const auto found = values.find(property);
        return found == values.end() ? QVariant() : found->second;
    }
    // The value is stored before the signal goes out, so a receiver that reads value() in its slot
    // already gets the new one.
    void set(int property, const QVariant &value)
    {
        values[property] = value;
        emitValueChanged(property);
    }

    // Writing here directly emits nothing, so tests fill the map before setPlatform() and use
    // set() for a change the screen has to notice.
    std::map<int, QVariant> values;
};

// A definition that answers another model number (4 PC, 5 and 7 have no definition of their own).
class OtherModel : public VarroPlatformDefinition
{
public:
    explicit OtherModel(int model) : m_model(model) { }
    // The number is cast as it is, and everything else still comes from the Varro definition, so
    // the cases differ in the model number alone.
    PlatformType platformType() const override { return PlatformType(m_model); }

private:
    int m_model;
};

// Anything with the configuration's three readers.
class Configuration : public QObject
{
public:
    explicit Configuration(int model) : m_definition(std::make_shared<OtherModel>(model)) { }
    // Returns a reference to the member, so it holds only while this configuration lives.
    const std::shared_ptr<const PlatformDefinition> &definition() const { return m_definition; }
    bool variant() const { return false; }
    // The const_cast is needed because the reader is const but hands out a model that can be
    // changed. The model is a member, not an object of its own: it dies with the configuration,
    // and the caller must not delete it.
    AbstractPropertyModel *processorStatusModel() const { return const_cast<StatusModel *>(&status); }

    StatusModel status;

private:
    std::shared_ptr<const PlatformDefinition> m_definition;
};

// Gives each test its own library, stores and screen. The actions, the log model and the delegate
// belong to the fixture, and the screen is only given pointers to them, so they have to outlive
// it.
class BlankSlateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stores.setUp([] {
            // Names against times: alphabetical order is not the order of age.
            const QDateTime now = QDateTime::currentDateTime();
            // Alpha is 100 seconds old, Gamma Show 200 and Beta 300. By date the order is Alpha,
            // Gamma Show, Beta, and by name Alpha, Beta, Gamma Show, so a test can tell the two
            // sortings apart.
            addProject(QStringLiteral("Beta.zvb"), now.addSecs(-300));
            addProject(QStringLiteral("Alpha.zvb"), now.addSecs(-100));
            addProject(QStringLiteral("Gamma Show.zvb"), now.addSecs(-200));
        });
        // Hidden before the screen is built, so the menu starts with an action that is not
        // visible; a later test shows it again.
        rebootAction.setVisible(false);
        createScreen();
        // Checks the list's model for consistency while the tests filter and sort it, and ends the
        // program at the first violation. It needs the model of a finished screen, so it comes
        // after createScreen().
        filterTester = std::make_unique<QAbstractItemModelTester>(
            list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // The order matters: the tester watches a model reached through the screen, so it goes
        // first, and the screen is gone before the stores under it are taken down.
        filterTester.reset();
        screen.reset();
        stores.tearDown();
    }

    // Also called in the middle of a test to get a screen that starts under other preferences. The
    // old screen is destroyed when the pointer is assigned, so the model tester must be reset
    // before the call.
    void createScreen()
    {
        BlankSlateWidget::Application application;
        application.settingsAction = &settingsAction;
        application.shutdownAction = &shutdownAction;
        application.rebootAction = &rebootAction;
        application.saveLogAction = &saveLogAction;
        // Reads the flag at the time of the call, not now, so a test can change
        // hardwareInitialised and have a later setPlatform() act on it.
        application.hardwareInitialised = [this] { return hardwareInitialised; };
        screen = std::make_unique<BlankSlateWidget>(&logModel, &delegate, nullptr, application);
        // A fixed size, scaled with the display, keeps the layout predictable: three projects fit
        // in the list while fifty need the scroll bar.
        screen->resize(int(dpiScaled(1024)), int(dpiScaled(700)));
        screen->show();
        screen->activateWindow();
        // Lets the pending show and layout events run, since the tests use widget positions and
        // visibility right away.
        QApplication::processEvents();
        // These three pointers belong to the screen and are looked up again for each new one; the
        // old values dangle as soon as the screen is replaced.
        list = screen->findChild<QListView *>(QStringLiteral("projectList"));
        search = screen->findChild<SearchField *>(QStringLiteral("searchField"));
        sort = screen->findChild<SegmentedControl *>(QStringLiteral("sortControl"));
        ASSERT_TRUE(list && search && sort);
    }

    // The name has to be an object name used inside the screen: findChild() answers null for
    // others, and the tests use the result directly.
    QLabel *label(const char *name) const { return screen->findChild<QLabel *>(QLatin1String(name)); }

    // Static, so that the lambda in SetUp(), which captures nothing, can call it.
    static void addProject(const QString &name, const QDateTime &modified)
    {
        QFile file(QDir(projectsDirectory()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("project");
        // Written out first, so that closing the file does not stamp it again.
        ASSERT_TRUE(file.flush());
        // Needs the file still open, so it comes before the destructor closes it.
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    QAction *action(const char *name) const { return screen->findChild<QAction *>(QLatin1String(name)); }

    // Reads the names from the view's own model, row by row, so the result reflects the current
    // filter and sorting and not the contents of the folder.
    QStringList rows() const
    {
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            names << list->model()->index(row, 0).data(Qt::UserRole + 1).toString();
        return names;
    }

    // Row numbers count in the order shown at the moment. The Select flag adds to the selection
    // without dropping earlier rows, which is why the old selection is cleared first.
    void selectRows(std::initializer_list<int> selected)
    {
        list->clearSelection();
        for (int row : selected)
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    }

    StartScreenStores stores;
    QStandardItemModel logModel;
    RecordingDelegate delegate;
    QAction settingsAction{QStringLiteral("Settings")};
    QAction shutdownAction{QStringLiteral("Shutdown")};
    QAction rebootAction{QStringLiteral("Reboot")};
    QAction saveLogAction{QStringLiteral("Save Log...")};
    // Starts true, so tests see a working processor unless they change it before calling
    // setPlatform().
    bool hardwareInitialised = true;
    std::unique_ptr<BlankSlateWidget> screen;
    std::unique_ptr<QAbstractItemModelTester> filterTester;
    // Not owned: the screen deletes these widgets.
    QListView *list = nullptr;
    SearchField *search = nullptr;
    SegmentedControl *sort = nullptr;
};

TEST_F(BlankSlateTest, ActionTextsAndStatesFollowTheSelection)
{
    EXPECT_EQ(action("newAction")->text(), QStringLiteral("New..."));
    EXPECT_EQ(action("newAction")->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(action("deleteAction")->toolTip(), QStringLiteral("Delete projects from the processor"));

    struct Case
    {
        std::initializer_list<int> rows;
        bool open, exportable, remove;
    };
    // No row, one row and two rows that do not touch. Open and Export want exactly one project,
    // while Delete takes one or more; New and Import do not depend on the selection.
    const Case cases[] = {{{}, false, false, false}, {{0}, true, true, true}, {{0, 2}, false, false, true}};
    for (const Case &c : cases) {
        selectRows(c.rows);
        SCOPED_TRACE(c.rows.size());
        EXPECT_EQ(action("openAction")->isEnabled(), c.open);
        EXPECT_EQ(action("exportAction")->isEnabled(), c.exportable);
        EXPECT_EQ(action("deleteAction")->isEnabled(), c.remove);
        EXPECT_TRUE(action("newAction")->isEnabled());
        EXPECT_TRUE(action("importAction")->isEnabled());
    }

    // Row 1 and not row 0, so that an action which simply took the first project would be noticed.
    selectRows({1});
    action("openAction")->trigger();
    action("exportAction")->trigger();
    action("importAction")->trigger();
    EXPECT_EQ(delegate.opened, QStringList{rows().at(1)});
    EXPECT_EQ(delegate.exported, QStringList{rows().at(1)});
    EXPECT_EQ(delegate.imports, 1);

    // A double click opens that row.
    const QRect rect = list->visualRect(list->model()->index(2, 0));
    // Makes sure the point really lies on row 2 before clicking; otherwise the clicks could land
    // elsewhere and the failure would say nothing about opening.
    ASSERT_EQ(list->indexAt(rect.center()).row(), 2);
    // The view takes a double click as the second press after a click.
    const int before = delegate.opened.size();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    // Exactly one more: if the single click opened the project as well, there would be two. The
    // assertion also guards the look at the last entry below.
    ASSERT_EQ(delegate.opened.size(), before + 1);
    EXPECT_EQ(delegate.opened.last(), rows().at(2));
}

TEST_F(BlankSlateTest, SortsByDateNewestFirstAndByName)
{
    EXPECT_EQ(sort->itemText(sort->currentIndex()), QStringLiteral("Date"));
    EXPECT_EQ(rows(), (QStringList{"Alpha.zvb", "Gamma Show.zvb", "Beta.zvb"}));
    // Item 0 is Name and item 1 is Date. The rows are read straight after each change without
    // running the event loop, so the list has to sort again at once.
    sort->setCurrentIndex(0);
    EXPECT_EQ(sort->itemText(0), QStringLiteral("Name"));
    EXPECT_EQ(rows(), (QStringList{"Alpha.zvb", "Beta.zvb", "Gamma Show.zvb"}));
    sort->setCurrentIndex(1);
    EXPECT_EQ(rows(), (QStringList{"Alpha.zvb", "Gamma Show.zvb", "Beta.zvb"}));
}

TEST_F(BlankSlateTest, SearchIgnoresCaseAndEscapeOrShowingClearsIt)
{
    search->setFocus();
    // Typed in capitals against "Gamma Show.zvb", so a filter that respects case would leave no
    // row.
    QTest::keyClicks(search, QStringLiteral("GAM"));
    EXPECT_EQ(rows(), QStringList{"Gamma Show.zvb"});

    // The rows of the list are drawn: the filtered row's area differs from the empty area below.
    QApplication::processEvents();
    const QImage grab = Grabs::image(list->grab());
    // visualRect() counts from the viewport, but the grab covers the whole list with its frame, so
    // the rectangle is moved by the viewport's position.
    const QRect row = list->visualRect(list->model()->index(0, 0)).translated(list->viewport()->pos());
    // An area of the same size two row heights further down. With a single row left after
    // filtering, nothing is drawn there, which makes it the background to compare with.
    const QImage empty = grab.copy(row.translated(0, row.height() * 2));
    EXPECT_FALSE(Grabs::sameImage(grab.copy(row), empty, QStringLiteral("blank-slate-search")))
        << Grabs::keep(grab, QStringLiteral("blank-slate-search")).toStdString();

    // Sent to the screen itself and not to the search field, so Escape has to work from outside
    // the field too.
    QTest::keyClick(screen.get(), Qt::Key_Escape);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(rows().size(), 3);

    search->setText(QStringLiteral("beta"));
    // With "beta" as filter, row 0 is the only row. Both the text and this selection have to be
    // gone after the screen is hidden and shown.
    selectRows({0});
    screen->hide();
    screen->show();
    QApplication::processEvents();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_FALSE(action("deleteAction")->isEnabled());
}

TEST_F(BlankSlateTest, DeleteAsksFirstAndCancelOrEscapeDeleteNothing)
{
    struct Case
    {
        std::initializer_list<int> rows;
        QString text;
        std::function<void(ZentavoMessageBox *)> answer;
        bool deletes;
    };
    const QString one = QStringLiteral("The selected project will be permanently deleted.");
    const QString several = QStringLiteral("The selected projects will be permanently deleted.");
    const auto cancel = [](ZentavoMessageBox *box) { clickButton(box, QStringLiteral("Cancel")); };
    const auto escape = [](ZentavoMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); };
    const auto confirm = [](ZentavoMessageBox *box) { clickButton(box, QStringLiteral("Delete")); };
    // Covers the singular and the plural text, and both ways of backing out. Only the last case
    // confirms, so only there may names reach the delegate.
    const Case cases[] = {
        {{0}, one, cancel, false}, {{0, 1}, several, escape, false}, {{0, 2}, several, confirm, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The delegate keeps its list between cases, so it is emptied for each one.
        delegate.deleted.clear();
        selectRows(c.rows);
        // The names are noted before the action runs and compared in row order. The delegate
        // removes nothing, so the same rows exist for the next case.
        QStringList expected;
        for (int row : c.rows)
            expected << rows().at(row);
        BoxAnswer answer;
        // Armed before the trigger, because the results are read directly after trigger() returns,
        // when the question has already been answered.
        answer.arm(c.answer);
        action("deleteAction")->trigger();
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(answer.title, QStringLiteral("Delete Projects"));
        EXPECT_EQ(answer.text, c.text);
        EXPECT_EQ(delegate.deleted, c.deletes ? expected : QStringList());
    }

    // Nothing selected: no question.
    list->clearSelection();
    BoxAnswer answer;
    answer.arm(cancel);
    action("deleteAction")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(answer.shown, 0);
}

TEST_F(BlankSlateTest, NewAndLogShowTheirPages)
{
    auto *form = screen->findChild<CreateProjectWidget *>();
    QWidget *logPage = screen->findChild<QWidget *>(QStringLiteral("logPage"));
    ASSERT_TRUE(form && logPage);
    // The log page is opened first so that going back from the form can be told apart from going
    // to the main page.
    action("logAction")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(logPage->isVisible());
    action("newAction")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    // Cancel on the form returns to the page before.
    emit form->rejected();
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(logPage->isVisible());
}

// Whether every pixel of the image is the same (nothing drawn on a plain background).
bool plain(const QImage &image)
{
    // Compares with the top left pixel and stops at the first difference. An image without pixels
    // counts as plain, so the checks that something was drawn also fail on an empty grab.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

// Brings pictures to one pixel format so that they can be compared whatever format they came in. A
// label without a picture gives a null image, which the logo test relies on.
QImage pictureOf(const QLabel *label)
{
    return label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(BlankSlateTest, TheMainPageAndTheLogPageCarryTheApplicationsActionsInOrder)
{
    QWidget *mainPage = screen->findChild<QWidget *>(QStringLiteral("mainPage"));
    QWidget *logPage = screen->findChild<QWidget *>(QStringLiteral("logPage"));
    ASSERT_TRUE(mainPage && logPage);
    const QList<QAction *> expected = {action("newAction"),    action("openAction"),   action("importAction"),
                                       action("exportAction"), action("deleteAction"), &settingsAction,
                                       action("logAction"),    &shutdownAction,        &rebootAction};
    // Compares pointers, so the pages must carry the very actions the fixture passed in, and in
    // this order, not copies with the same text.
    EXPECT_EQ(mainPage->actions(), expected);
    EXPECT_EQ(logPage->actions(), QList<QAction *>{&saveLogAction});

    // The menu shows the page's actions as buttons; the hidden Reboot stays hidden until shown.
    auto *menu = screen->findChild<MenuWidget *>();
    ASSERT_NE(menu, nullptr);
    // Finds the tool button whose default action is the wanted one, or null when there is none. It
    // searches anew on each call, so a button the menu made again would still be found.
    const auto buttonOf = [menu](QAction *wanted) -> QToolButton * {
        for (QToolButton *button : menu->toolBar()->findChildren<QToolButton *>())
            if (button->defaultAction() == wanted)
                return button;
        return nullptr;
    };
    ASSERT_NE(buttonOf(&shutdownAction), nullptr);
    EXPECT_TRUE(buttonOf(&shutdownAction)->isVisible());
    ASSERT_NE(buttonOf(&rebootAction), nullptr);
    EXPECT_FALSE(buttonOf(&rebootAction)->isVisible());
    rebootAction.setVisible(true);
    // No event loop runs in between: the button has to follow the action at once.
    EXPECT_TRUE(buttonOf(&rebootAction)->isVisible());

    // Every picture of the page and of its actions is built in, at its size and twice it.
    const struct
    {
        const char *path;
        QSize size;
    } pictures[] = {
        {":/icons/project_new_32x32.png", {32, 32}},    {":/icons/project_open_32x32.png", {32, 32}},
        {":/icons/project_import_32x32.png", {32, 32}}, {":/icons/project_export_32x32.png", {32, 32}},
        {":/icons/project_delete_32x32.png", {32, 32}}, {":/icons/log_22x22.png", {22, 22}},
        {":/icons/log_save_22x22.png", {22, 22}},       {":/icons/sort_alphabetically_22x22.png", {22, 22}},
        {":/icons/sort_time_22x22.png", {22, 22}},      {":/logos/mavrel_logo.png", {120, 32}},
        {":/logos/corvane_casko_logo.png", {200, 40}},  {":/logos/corvane_dunlo_logo.png", {200, 40}},
        {":/logos/corvane_ferro_logo.png", {200, 40}},  {":/logos/corvane_varro_logo.png", {200, 40}},
        {":/logos/corvane_orlen_logo.png", {200, 40}},
    };
    for (const auto &picture : pictures) {
        const QString path = QString::fromLatin1(picture.path);
        // A picture that is missing loads as a null image of size 0 by 0, so this catches absent
        // files as well as wrong sizes.
        EXPECT_EQ(QImage(path).size(), picture.size) << picture.path;
        EXPECT_EQ(QImage(QString(path).replace(".png", "@2x.png")).size(), picture.size * 2) << picture.path;
    }
    EXPECT_FALSE(action("newAction")->icon().isNull());
    // Model 4 has no logo of its own, which agrees with the empty entry in the test of the labels
    // per model.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(":/logos/corvane_pc_logo.png")));
}

TEST_F(BlankSlateTest, WithoutAPlatformTheProgramsOwnVersionShows)
{
    // The fixture never calls setPlatform(), so the screen is still in its starting state, and the
    // expected text is built from the running program's version and revision.
    const QString version = applicationSoftwareVersion().toString(false);
    EXPECT_EQ(label("versionLabel")->text(),
              QStringLiteral("%1 (Revision %2)").arg(version, QString::fromLatin1(buildRevision())));
    EXPECT_TRUE(label("versionLabel")->isVisible());
    // The processor's labels are hidden, not just emptied, as there is no processor to describe.
    EXPECT_FALSE(label("processorNameLabel")->isVisible());
    EXPECT_FALSE(label("bootSourceLabel")->isVisible());
    EXPECT_TRUE(label("platformLogoLabel")->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(Grabs::sameImage(
        pictureOf(label("makerLogoLabel")),
        filePixmap(QStringLiteral(":/logos/mavrel_logo.png")).toImage().convertToFormat(QImage::Format_ARGB32),
        QStringLiteral("blank-slate-maker-logo")));
    auto *render = screen->findChild<DeviceRenderLabel *>();
    ASSERT_NE(render, nullptr);
    // Without a platform both the screen and the render answer 7, the same number a configuration
    // of model 7 would give.
    EXPECT_EQ(render->platformModel(), 7);
    EXPECT_EQ(screen->platformModel(), 7);
    EXPECT_TRUE(
        Grabs::sameImage(pictureOf(render),
                         ZentavoStyle::instance()->processorRender(7).toImage().convertToFormat(QImage::Format_ARGB32),
                         QStringLiteral("blank-slate-outline")));
}

TEST_F(BlankSlateTest, ProcessorLabelsLogoAndRenderFollowTheModel)
{
    struct Case
    {
        int model;
        const char *logo; // empty: the label shows none
    };
    const Case cases[] = {
        {0, ":/logos/corvane_casko_logo.png"},
        {1, ":/logos/corvane_dunlo_logo.png"},
        {2, ":/logos/corvane_ferro_logo.png"},
        {3, ":/logos/corvane_varro_logo.png"},
        {4, ""},
        {5, ""},
        {6, ":/logos/corvane_orlen_logo.png"},
        {7, ""},
    };
    auto *render = screen->findChild<DeviceRenderLabel *>();
    ASSERT_NE(render, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        // A new configuration for each model, so nothing from the model before can make the next
        // case pass.
        auto configuration = std::make_shared<Configuration>(c.model);
        // Property 0 feeds the version, 1 the revision, 10 the name and 17 the boot source, where
        // 1 reads "Network" and 5 reads "SSD". They are filled before setPlatform(), since this
        // assignment sends no signal.
        configuration->status.values = {{0, QVariant::fromValue(SoftwareVersion(2, 3, 1))},
                                        {1, QStringLiteral("abc1234")},
                                        {10, QStringLiteral("SN-%1").arg(c.model)},
                                        {17, 1u}};
        screen->setPlatform(configuration);
        QApplication::processEvents();
        EXPECT_EQ(screen->platformModel(), c.model);
        EXPECT_EQ(render->platformModel(), c.model);
        EXPECT_EQ(label("versionLabel")->text(), QStringLiteral("2.3.1 (Revision abc1234)"));
        EXPECT_EQ(label("processorNameLabel")->text(), QStringLiteral("SN-%1").arg(c.model));
        EXPECT_EQ(label("bootSourceLabel")->text(), QStringLiteral("Network"));
        EXPECT_TRUE(label("processorNameLabel")->isVisible());
        EXPECT_TRUE(label("bootSourceLabel")->isVisible());

        const QImage logo = pictureOf(label("platformLogoLabel"));
        const QString name = QStringLiteral("blank-slate-logo-%1").arg(c.model);
        // Looks at the first character: the empty string marks a model whose label must hold no
        // picture.
        if (*c.logo) {
            // On a dense screen the "@2x" picture at its own pixel size.
            const QImage expected = QImage(hiDpiFilePath(QLatin1String(c.logo))).convertToFormat(QImage::Format_ARGB32);
            // The logos are 200 pixels wide at normal density, so 400 are expected when the scale
            // is 2.
            EXPECT_EQ(logo.width(), 200 * int(dpiScaled(1)));
            EXPECT_TRUE(Grabs::sameImage(logo, expected, name));
            // And it is drawn on the page.
            QLabel *shown = label("platformLogoLabel");
            const QImage grab = Grabs::image(shown->grab());
            EXPECT_FALSE(plain(grab)) << Grabs::keep(grab, name).toStdString();
        } else {
            EXPECT_TRUE(logo.isNull());
        }
        // The render shows the model's picture (the outline for 4, 5 and 7).
        EXPECT_TRUE(Grabs::sameImage(
            pictureOf(render),
            ZentavoStyle::instance()->processorRender(c.model).toImage().convertToFormat(QImage::Format_ARGB32),
            QStringLiteral("blank-slate-render-%1").arg(c.model)));
    }

    // The labels follow the status model and the processor's user name.
    auto configuration = std::make_shared<Configuration>(3);
    const SoftwareVersion candidate(4, 0, 0, 0x41);
    configuration->status.values = {{0, QVariant::fromValue(candidate)}, {10, QStringLiteral("S1")}};
    screen->setPlatform(configuration);
    // Property 1 is left out, so nothing follows "Revision". The version part comes from
    // toString() itself, so this check does not settle how a suffix is written.
    EXPECT_EQ(label("versionLabel")->text(), candidate.toString(false) + QStringLiteral(" (Revision )"));
    // From here the platform stays the same and only the status model reports a change; the label
    // must have followed by the time set() returns.
    configuration->status.set(17, 5u);
    EXPECT_EQ(label("bootSourceLabel")->text(), QStringLiteral("SSD"));
    configuration->status.set(0, 12);
    EXPECT_EQ(label("versionLabel")->text(), QStringLiteral("0.0 (Revision )")) << "a number is no version";
    // The data is copied, changed in one field and set as a whole, so the other properties keep
    // their values. The user name then leads, with property 10 in brackets: "Stage Left (S1)".
    ProcessorProperties::Data data = ProcessorProperties::instance()->data();
    data.userName = QStringLiteral("Stage Left");
    ProcessorProperties::instance()->setData(data);
    EXPECT_EQ(label("processorNameLabel")->text(), QStringLiteral("Stage Left (S1)"));

    // The page holds the configuration until another replaces it; the old model is let go.
    const std::weak_ptr<Configuration> held = configuration;
    configuration.reset();
    EXPECT_FALSE(held.expired());
    screen->setPlatform(nullptr);
    EXPECT_TRUE(held.expired());
    EXPECT_FALSE(label("processorNameLabel")->isVisible());
    EXPECT_TRUE(label("platformLogoLabel")->pixmap(Qt::ReturnByValue).isNull());
    // Back to the state of a screen that never had a platform.
    EXPECT_EQ(render->platformModel(), 7);
}

TEST_F(BlankSlateTest, SetPlatformShowsTheMainPageAgain)
{
    auto *menu = screen->findChild<MenuWidget *>();
    QWidget *mainPage = screen->findChild<QWidget *>(QStringLiteral("mainPage"));
    ASSERT_TRUE(menu && mainPage);
    action("logAction")->trigger();
    // Confirms that the log page really replaced the main page; without this the last check could
    // pass with setPlatform() doing nothing.
    EXPECT_NE(menu->currentPage(), mainPage);
    screen->setPlatform(std::make_shared<Configuration>(3));
    EXPECT_EQ(menu->currentPage(), mainPage);
}

TEST_F(BlankSlateTest, AfterAHardwareErrorOnlyDeleteExportAndDoubleClickRemain)
{
    // Changed before setPlatform(), as the test expects the actions to be settled again by that
    // call.
    hardwareInitialised = false;
    screen->setPlatform(std::make_shared<Configuration>(3));
    EXPECT_FALSE(screen->canCreateProjects());
    EXPECT_FALSE(action("newAction")->isEnabled());
    EXPECT_FALSE(action("importAction")->isEnabled());
    selectRows({0});
    EXPECT_FALSE(action("openAction")->isEnabled());
    EXPECT_TRUE(action("exportAction")->isEnabled());
    EXPECT_TRUE(action("deleteAction")->isEnabled());
    // Two rows still rule out Export, so the hardware error does not loosen the usual selection
    // rules.
    selectRows({0, 1});
    EXPECT_FALSE(action("exportAction")->isEnabled());
    EXPECT_TRUE(action("deleteAction")->isEnabled());

    const QRect rect = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    // The double click opens the project although the Open action is disabled. The list holds this
    // one name only, so the single click before it opened nothing.
    EXPECT_EQ(delegate.opened, QStringList{rows().at(1)});

    // The hardware back (a later platform change): everything again.
    hardwareInitialised = true;
    screen->setPlatform(std::make_shared<Configuration>(3));
    selectRows({0});
    EXPECT_TRUE(action("newAction")->isEnabled());
    EXPECT_TRUE(action("importAction")->isEnabled());
    EXPECT_TRUE(action("openAction")->isEnabled());
}

TEST_F(BlankSlateTest, TheLogLevelComboSetsTheProcessorsLevelAndFollowsIt)
{
    auto *combo = screen->findChild<QComboBox *>(QStringLiteral("logLevelCombo"));
    ASSERT_NE(combo, nullptr);
    const QStringList names = {"Critical", "Terse", "Normal", "Extended", "Verbose", "Debug"};
    ASSERT_EQ(combo->count(), names.size());
    for (int i = 0; i < combo->count(); ++i) {
        EXPECT_EQ(combo->itemText(i), names.at(i));
        // The items carry the levels 130 to 135 in order, so "Normal" at index 2 is 132, the level
        // the combo box starts with.
        EXPECT_EQ(combo->itemData(i).toInt(), 130 + i);
    }
    EXPECT_EQ(combo->currentData().toInt(), 132);

    ProcessorProperties *properties = ProcessorProperties::instance();
    // Both files are removed first, so finding them later proves that the key presses wrote them.
    QFile::remove(ProcessorProperties::xmlFilePath());
    QFile::remove(ProcessorProperties::legacyFilePath());
    int changes = 0;
    // Counts each change of the properties, so an additional write by the combo box would show in
    // the number.
    QObject::connect(properties, &ProcessorProperties::changed, screen.get(), [&] { ++changes; });

    // Chosen by the user: the level is set and both settings files are written.
    action("logAction")->trigger();
    QApplication::processEvents();
    combo->setFocus();
    // Two steps from 132 lead over 133 to 134. Each step is a choice of its own, hence the two
    // changes expected below.
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    // A closed combo box activates the item the keys move to.
    EXPECT_EQ(properties->data().logLevel, 134);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(QFileInfo::exists(ProcessorProperties::xmlFilePath()));
    EXPECT_TRUE(QFileInfo::exists(ProcessorProperties::legacyFilePath()));

    // Set from anywhere: the combo box moves and writes nothing back.
    changes = 0;
    properties->setLogLevel(131);
    EXPECT_EQ(combo->currentData().toInt(), 131);
    // The one change comes from setLogLevel() itself; a second would mean the combo box had
    // written the level back while following it.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(properties->data().logLevel, 131);
}

TEST_F(BlankSlateTest, TheStatusBarFollowsThePreferenceAndHoldsTheFlags)
{
    auto *statusBar = screen->findChild<QStatusBar *>(QStringLiteral("statusBar"));
    auto *picker = screen->findChild<LanguagePicker *>(QStringLiteral("languagePicker"));
    ASSERT_TRUE(statusBar && picker);
    EXPECT_TRUE(statusBar->isVisible());
    EXPECT_TRUE(statusBar->autoFillBackground());
    EXPECT_FALSE(statusBar->isSizeGripEnabled());
    // The picker has to sit inside the status bar, so it disappears along with the bar when the
    // preference hides it.
    EXPECT_EQ(picker->parentWidget(), statusBar);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(picker->isFlat());
    EXPECT_EQ(picker->focusPolicy(), Qt::NoFocus);

    ZentavoPreferences::instance()->setValue(ZentavoPreferences::ShowStatusBar, false);
    EXPECT_FALSE(statusBar->isVisible());
    ZentavoPreferences::instance()->setValue(ZentavoPreferences::ShowStatusBar, true);
    EXPECT_TRUE(statusBar->isVisible());

    // Hidden from the start when the preference says so.
    ZentavoPreferences::instance()->setValue(ZentavoPreferences::ShowStatusBar, false);
    // The next call replaces the screen and with it the model under test, so the tester has to go
    // first.
    filterTester.reset();
    createScreen();
    // Looks the bar up again, because the pointer from the start of the test belonged to the
    // screen just replaced.
    EXPECT_FALSE(screen->findChild<QStatusBar *>(QStringLiteral("statusBar"))->isVisible());
}

TEST_F(BlankSlateTest, TheBetaTagHeadsTheScreenOfAPreReleaseBuild)
{
    QWidget *header = screen->findChild<QWidget *>(QStringLiteral("header"));
    ASSERT_NE(header, nullptr);
    auto *beta = header->findChild<BetaWarningLabel *>();
    // The expectation follows the build: a version with a suffix must have the label and one
    // without must not, so the test holds for both kinds.
    const bool preRelease = applicationSoftwareVersion().suffix != 0;
    EXPECT_EQ(beta != nullptr, preRelease);
    if (beta) {
        EXPECT_EQ(beta->contentsMargins(),
                  QMargins(int(dpiScaled(5)), int(dpiScaled(3)), int(dpiScaled(5)), int(dpiScaled(3))));
        EXPECT_TRUE(beta->isVisible());
    }
    // The header sits above the render, the render above the menu.
    auto *render = screen->findChild<DeviceRenderLabel *>();
    auto *menu = screen->findChild<MenuWidget *>();
    // bottom() is the last row of pixels inside a rectangle, so the widgets do not overlap as long
    // as it stays at or above the top of the next one.
    EXPECT_LE(header->geometry().bottom(), render->geometry().top());
    EXPECT_LE(render->geometry().bottom(), menu->geometry().top());
}

// The page per model with no, three and fifty projects, as a reviewer sees it.
TEST_F(BlankSlateTest, ScreensPerModelAndLibrarySize)
{
    for (const QString &name :
         {QStringLiteral("Beta.zvb"), QStringLiteral("Alpha.zvb"), QStringLiteral("Gamma Show.zvb")})
        ProjectLibrary::instance()->removeFile(name);
    // Waits until the list shows the wanted number of rows, running the event loop so that library
    // changes can arrive. It gives up after 3000 rounds of 10 ms, about 30 seconds, and then
    // answers false.
    const auto settle = [this](int count) {
        for (int i = 0; i < 3000 && rows().size() != count; ++i)
            QTest::qWait(10);
        return rows().size() == count;
    };
    // The fixture's three projects have to be gone first, otherwise they would count towards the
    // sizes below and could head the list.
    ASSERT_TRUE(settle(0));
    const QDateTime now = QDateTime::currentDateTime();
    for (int count : {0, 3, 50}) {
        // The sizes rise, so each round adds only what is missing: none for 0, numbers 0 to 2 for
        // 3, and 3 to 49 for 50.
        for (int i = rows().size(); i < count; ++i) {
            const QString name = QStringLiteral("Show %1.zvb").arg(i, 2, 10, QLatin1Char('0'));
            // Each project is one second older than the one before, which makes "Show 00.zvb" the
            // newest. The file gets its time before the library is told of it.
            addProject(name, now.addSecs(-i));
            ProjectLibrary::instance()->addFile(QDir(projectsDirectory()).filePath(name));
        }
        ASSERT_TRUE(settle(count)) << count;
        for (int model : {0, 3, 6}) {
            SCOPED_TRACE(QStringLiteral("%1 projects, model %2").arg(count).arg(model).toStdString());
            screen->setPlatform(std::make_shared<Configuration>(model));
            QApplication::processEvents();
            const QString name = QStringLiteral("blank-slate-%1-%2").arg(model).arg(count);
            const QImage page = Grabs::image(screen->grab());
            // The visible rows: all of a short library, the viewport full of a long one.
            int visible = 0;
            // Counts a row as visible as soon as any part of it lies in the viewport, so one cut
            // off at the edge counts too.
            for (int row = 0; row < count; ++row) {
                if (list->viewport()->rect().intersects(list->visualRect(list->model()->index(row, 0))))
                    ++visible;
            }
            if (count <= 3) {
                EXPECT_EQ(visible, count) << Grabs::keep(page, name).toStdString();
            } else {
                EXPECT_GT(visible, 3) << Grabs::keep(page, name).toStdString();
                EXPECT_LT(visible, count) << Grabs::keep(page, name).toStdString();
                EXPECT_TRUE(list->verticalScrollBar()->isVisible()) << Grabs::keep(page, name).toStdString();
            }
            // The newest project heads the date-sorted list.
            if (count > 0) {
                EXPECT_EQ(rows().front(), QStringLiteral("Show 00.zvb"));
            }
            // Rows drawn and render drawn.
            const QRect renderRect = screen->findChild<DeviceRenderLabel *>()->geometry();
            EXPECT_FALSE(plain(page.copy(renderRect))) << Grabs::keep(page, name).toStdString();
            if (count > 0) {
                // The page was grabbed from the whole screen, so the row's rectangle is moved from
                // viewport to screen coordinates before cutting it out.
                const QRect row = list->visualRect(list->model()->index(0, 0))
                                      .translated(list->viewport()->mapTo(screen.get(), QPoint(0, 0)));
                EXPECT_FALSE(plain(page.copy(row))) << Grabs::keep(page, name).toStdString();
            }
        }
    }
}

} // namespace blank_slate_widget_test
