// The Calvio profile panels over the profile models of a small database and a library of two
// known fixture types, with a scripted operation delegate and recorded message boxes: the button
// rows of each flag set, the selection that drives Upload and Remove, adding ".kvp" files through
// the file browser, removing with the question, uploading with the delegate's result, the notice
// for a profile hidden by the filter, the fixture-type filter of the settings page, the upload
// dialog and the current-profile display.

#include "CalvioTesting.h"
#include "FileBrowserTesting.h"
#include "RecordingBoxes.h"
#include "SettingsStore.h"

#include "widgets/calvio/AvailableProfiles.h"
#include "widgets/calvio/CurrentProfileDisplay.h"
#include "widgets/calvio/FixTemplateKeyFilter.h"
#include "widgets/calvio/OperationDelegate.h"
#include "widgets/calvio/ProfileTableWidget.h"
#include "widgets/calvio/ProfiledTypes.h"
#include "widgets/calvio/ProfilesManagementWidget.h"
#include "widgets/calvio/UploadDialog.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "fixture_library/CalvioProfileBundle.h"
#include "fixture_library/DiskFixtureLibrary.h"
#include "testing/Grabs.h"
#include "vortan_widgets/ElidedLabel.h"
#include "zentavo_objects/IconFiles.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeView>

#include <memory>

namespace {

using Calvio::CachedProfile;
using Calvio::Models::AvailableProfiles;
using Calvio::Models::ProfiledTypes;
using Calvio::Widgets::ProfilesManagementWidget;
using Calvio::Widgets::ProfileTableWidget;
using file_browser_testing::answerModal;

// The three keys are chosen for what they share. Tile and Strip have the same manufacturer and
// family and differ in the product alone, so a family or manufacturer filter takes both. Bar
// differs in manufacturer and family, and SetUp puts no type for it in the library.
constexpr quint16 CalvioAcme = 0x2A;
const FixTemplateKey CalvioTile(1, 2, CalvioAcme);
const FixTemplateKey CalvioStrip(3, 2, CalvioAcme);
const FixTemplateKey CalvioBar(1, 1, 0x2B);

// Packs a key into the number the table takes as its filter: manufacturer in the upper 16 bits,
// family in the next byte, product in the lowest. CalvioTile (1, 2, 0x2A) gives 0x002A0201 and
// CalvioStrip 0x002A0203.
quint32 packed(const FixTemplateKey &key)
{
    // The casts come before the shifts so that the parts are widened to 32 bits first; the product
    // needs no shift.
    return quint32(key.manufacturerId) << 16 | quint32(key.familyId) << 8 | key.productId;
}

// Records what the panels ask of the unit and answers as scripted.
class ScriptedCalvioDelegate : public Calvio::OperationDelegate
{
public:
    // Null until makeModels() has run. The upload dialog is opened with the delegate alone, so
    // tests that open it make the models first.
    QObject *availableProfiles() override { return model; }
    int currentPanelTypeKey() override { return currentKey; }
    Bitvector selectedPanels() override { return panels; }
    bool importProfileBundle(const QString &path) override
    {
        // The call is recorded before the scripted answer is returned, so a refused import still
        // shows up in the list. Removal and upload work the same way.
        imported << path;
        return importAnswer;
    }
    bool removeProfile(const CachedProfile &profile) override
    {
        removed << profile.metadata.name;
        return removeAnswer;
    }
    Calvio::UploadResult uploadProfile(const Bitvector &targets, const CachedProfile &profile) override
    {
        uploaded << profile.metadata.name;
        // Kept so that a test can compare the targets it was given with what selectedPanels()
        // handed out.
        uploadTargets = targets;
        return uploadAnswer;
    }

    AvailableProfiles *model = nullptr;
    // A packed key as an int, or -1 for no current type. As a quint32, -1 is 0xFFFFFFFF, the
    // filter that lets all profiles through.
    int currentKey = -1;
    Bitvector panels = makeBitvector(8, 3);
    bool importAnswer = true;
    bool removeAnswer = true;
    // Sent first, then skipped: by default one panel is reached and none is passed over, which
    // counts as a started upload.
    Calvio::UploadResult uploadAnswer{1, 0};
    QStringList imported;
    QStringList removed;
    QStringList uploaded;
    Bitvector uploadTargets;
};

// Sets up the surroundings of each test: temporary settings, recorded message boxes, a profile
// database and two known types. The models are not made here, because some checks need a table
// without one; a test calls makeModels() first and then addProfile(), which tells existing models
// of the new profile.
class CalvioWidgetsTest : public file_browser_testing::BrowserTree
{
protected:
    void SetUp() override
    {
        // Done before anything else, since bundleFile() writes to QSettings and must not reach the
        // user's own settings.
        appengine_testing::useTemporarySettingsStores();
        BrowserTree::SetUp();
        MessageBoxes::install(&boxes);
        databaseId = calvio_testing::createProfileDatabase(QStringLiteral("calvio-widgets"));
        calvio_testing::addFixtureType(library, CalvioTile, QStringLiteral("Tile 500"));
        calvio_testing::addFixtureType(library, CalvioStrip, QStringLiteral("Strip"));
    }
    void TearDown() override
    {
        // The models are dropped while the database still exists, the reverse of the order in
        // which they came.
        types.reset();
        available.reset();
        Archive::destroyDatabase(databaseId);
        // The installed pointer leads to a member of this fixture, so it has to be taken back
        // before the fixture is destroyed.
        MessageBoxes::install(nullptr);
        BrowserTree::TearDown();
    }

    // A committed profile; handed to the models that exist as its commit's change set would be.
    std::shared_ptr<const CachedProfile> addProfile(const QString &name, const FixTemplateKey &key)
    {
        auto profile = std::make_unique<CachedProfile>();
        profile->metadata.name = name;
        profile->metadata.identity = key;
        // Filled in by addObject(); the read after the commit depends on it.
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        // Opened before the object is added, so that the addition belongs to this transaction.
        Archive::EditTransaction transaction;
        Archive::addObject(Calvio::CachedProfilesArrayId, id, Archive::ObjectPtr(std::move(profile)));
        transaction.commit();
        // The profile was moved into the archive, so the local pointer is empty by now. The stored
        // object is fetched by its id and shared with the models and the caller.
        auto added = Archive::getObject(Calvio::CachedProfilesArrayId, id).shareAs<CachedProfile>();
        Archive::ArrayChange<CachedProfile> changes;
        changes.added.push_back(added);
        // Either model may be absent, before makeModels() or after a test has dropped them.
        // Nothing else passes the change on here, so a skipped model would not hear of this
        // profile.
        if (types)
            types->applyChanges(changes);
        if (available)
            available->applyChanges(changes);
        return added;
    }
    void makeModels()
    {
        types = std::make_unique<ProfiledTypes>(&library);
        available = std::make_unique<AvailableProfiles>(&library);
        // The testers watch the models from the start, so each later change set is also checked
        // for consistent row signals and indexes.
        typesTester = std::make_unique<QAbstractItemModelTester>(types.get());
        availableTester = std::make_unique<QAbstractItemModelTester>(available.get());
        // A plain pointer: the fixture keeps ownership and the delegate merely lends the model
        // out.
        delegate.model = available.get();
    }
    // Returns a table already shown and exposed, because the tests read button positions and send
    // mouse clicks, which need a finished layout. The caller owns it, and as a local of the test
    // it goes before the models and the delegate.
    std::unique_ptr<ProfileTableWidget> makeTable(quint32 flags)
    {
        auto table = std::make_unique<ProfileTableWidget>(&delegate, flags);
        table->setModel(available.get());
        // Wide enough to tell left-aligned from right-aligned buttons, and high enough to leave
        // empty space under a few rows for a click.
        table->resize(800, 300);
        table->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(table.get()));
        return table;
    }
    static void selectRow(ProfileTableWidget &table, int row) { table.table()->selectRow(row); }
    static QStringList shownNames(const ProfileTableWidget &table)
    {
        QStringList names;
        // The view's own model rather than the fixture's, so the rows are those left after the
        // filter, in the order shown.
        const QAbstractItemModel *model = table.table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }
    // A ".kvp" file in the browser's internal folder, remembered as the last Calvio file.
    QString bundleFile(const QString &name, const QByteArray &bytes)
    {
        // Both the file and the setting are needed: the file is picked by its name in the browser,
        // and the setting points at the folder that holds it.
        makeFile(QStringLiteral("internal/") + name, bytes);
        const QString file = path(QStringLiteral("internal/") + name);
        QSettings().setValue(QStringLiteral("File/LastCalvioFile"), file);
        return file;
    }
    static QByteArray validBundle()
    {
        Calvio::ProfileBundle bundle;
        bundle.metadata.name = QStringLiteral("Fresh");
        // A fresh id on each call, so two bundles made by this function differ even though name,
        // type and curves are the same.
        bundle.metadata.id = QUuid::createUuid();
        bundle.metadata.identity = CalvioStrip;
        bundle.curves = QByteArray(32, 'c');
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // Fails the calling test here if saving goes wrong, rather than later as a puzzling import
        // warning.
        EXPECT_TRUE(bundle.save(buffer));
        return bytes;
    }
    static void chooseInBrowser(const QString &name)
    {
        // Must be called before the click that opens the browser: the dialog is modal, so the
        // click does not return until it has been answered. The name is captured by value because
        // the lambda runs after this function has returned.
        answerModal<FileBrowserDialog>([name](FileBrowserDialog *shown) {
            file_browser_testing::clickName(shown, name);
            file_browser_testing::pressOk(shown);
        });
    }

    RecordingBoxes boxes;
    QTemporaryDir libraryFolder;
    // Declared after the temporary folder because its path is read during construction. It also
    // precedes the models, which take a pointer to it and are therefore destroyed first.
    DiskFixtureLibrary library{libraryFolder.path(), libraryFolder.path(), 2, [] {}};
    Archive::DatabaseId databaseId = Archive::INVALID_ID;
    std::unique_ptr<ProfiledTypes> types;
    std::unique_ptr<AvailableProfiles> available;
    std::unique_ptr<QAbstractItemModelTester> typesTester;
    std::unique_ptr<QAbstractItemModelTester> availableTester;
    ScriptedCalvioDelegate delegate;
};

// The grab of the widget is kept when the check fails.
::testing::AssertionResult keptOnFailure(::testing::AssertionResult result, QWidget &widget, const QString &name)
{
    // The picture is taken on failure only, so passing checks cost no grab. The place it was kept
    // is added to the failure text.
    if (!result)
        result << " (grab: " << Grabs::keep(Grabs::image(widget.grab()), name).toStdString() << ")";
    return result;
}

// Builds a fresh table for each flag set and checks which buttons exist, their order, the side of
// the table they sit on and the edge they are aligned to.
TEST_F(CalvioWidgetsTest, ButtonRowsFollowTheFlags)
{
    makeModels();
    addProfile(QStringLiteral("one"), CalvioTile);
    using T = ProfileTableWidget;
    const struct
    {
        // Also part of the grab's name, so that pictures of different cases do not overwrite each
        // other.
        quint32 flags;
        bool above;
        bool leftAligned; // the first button at the left edge, else the last at the right edge
        bool typeColumn;
    } cases[] = {
        {0, false, false, false},
        {T::ButtonsAbove, true, true, false},
        {T::ShowFixtureTypeColumn | T::ButtonsAbove, true, true, true},
        {T::ShowUploadButton | T::ShowCancelButton, false, false, false},
        {T::ShowUploadButton | T::ShowCancelButton | T::ButtonsAbove, true, false, false},
    };
    for (const auto &test : cases) {
        const auto table = makeTable(test.flags);
        const QString name = QStringLiteral("calvio_buttons_%1").arg(test.flags);
        std::vector<QPushButton *> row;
        // Listed in the expected order from left to right. A button whose flag is not set is null
        // and is left out, so the neighbours in the row can be compared directly.
        for (QPushButton *button :
             {table->uploadButton(), table->addButton(), table->removeButton(), table->cancelButton()}) {
            if (button)
                row.push_back(button);
        }
        // Add and Remove are there in each case; the cases that ask for Upload also ask for
        // Cancel, which makes four. Stopping here keeps front() and back() below from being used
        // on an empty row.
        ASSERT_EQ(row.size(), (test.flags & T::ShowUploadButton) ? 4u : 2u) << test.flags;
        EXPECT_EQ(table->cancelButton() != nullptr, bool(test.flags & T::ShowCancelButton));
        for (size_t i = 1; i < row.size(); ++i)
            EXPECT_TRUE(keptOnFailure(::testing::AssertionResult(row[i - 1]->x() < row[i]->x()), *table, name))
                << test.flags << " button " << i;
        const int tableTop = table->table()->geometry().top();
        // One check serves both layouts: a button whose top is above the table's top must belong
        // to a case that expects the row above.
        for (QPushButton *button : row)
            EXPECT_TRUE(keptOnFailure(::testing::AssertionResult((button->y() < tableTop) == test.above), *table, name))
                << test.flags;
        if (table->uploadButton()) {
            // Upload alone on the left, the others on the right.
            EXPECT_EQ(table->uploadButton()->x(), 0) << test.flags;
            // QRect::right() is x + width - 1, so a button that touches the edge of an 800 pixel
            // table ends at 799.
            EXPECT_EQ(table->cancelButton()->geometry().right(), table->width() - 1) << test.flags;
            // The gap shows that the free space lies between Upload and the rest, and not at one
            // end of the row.
            EXPECT_GT(table->addButton()->x() - table->uploadButton()->geometry().right(), 200) << test.flags;
        } else if (test.leftAligned) {
            EXPECT_EQ(row.front()->x(), 0) << test.flags;
        } else {
            EXPECT_EQ(row.back()->geometry().right(), table->width() - 1) << test.flags;
        }
        // Column 2 holds the fixture type. It is hidden unless its flag is set, so the other
        // column numbers stay the same in both layouts.
        EXPECT_EQ(table->table()->isColumnHidden(2), !test.typeColumn) << test.flags;
        EXPECT_EQ(table->table()->columnWidth(0), int(dpiScaled(200)));
        EXPECT_EQ(table->table()->columnWidth(4), int(dpiScaled(250)));
        EXPECT_EQ(table->addButton()->text(), QStringLiteral("Add..."));
        EXPECT_EQ(table->removeButton()->toolTip(), QStringLiteral("Remove selected profile"));
        if (table->uploadButton()) {
            EXPECT_EQ(table->uploadButton()->text(), QStringLiteral("Upload..."));
            EXPECT_EQ(table->uploadButton()->toolTip(), QStringLiteral("Upload selected profile to selected devices"));
            EXPECT_EQ(table->cancelButton()->text(), QStringLiteral("Cancel"));
        }
    }
}

// Follows one selection through selecting, pressing again, pressing below the rows and changing
// the filter. After each step the selected profile is checked, and after most of them the buttons
// that depend on it.
TEST_F(CalvioWidgetsTest, TheSelectionDrivesUploadAndRemoveAndAPressOnItOrOnEmptySpaceClearsIt)
{
    // Before a model: Add works, Upload and Remove wait for a selection.
    ProfileTableWidget bare(&delegate, ProfileTableWidget::ShowUploadButton);
    EXPECT_FALSE(bare.uploadButton()->isEnabled());
    EXPECT_FALSE(bare.removeButton()->isEnabled());
    EXPECT_TRUE(bare.addButton()->isEnabled());
    EXPECT_EQ(bare.selectedProfile(), nullptr);

    makeModels();
    addProfile(QStringLiteral("one"), CalvioTile);
    addProfile(QStringLiteral("two"), CalvioStrip);
    const auto table = makeTable(ProfileTableWidget::ShowUploadButton | ProfileTableWidget::ShowCancelButton);
    EXPECT_FALSE(table->removeButton()->isEnabled());
    selectRow(*table, 1);
    ASSERT_NE(table->selectedProfile(), nullptr);
    EXPECT_EQ(table->selectedProfile()->metadata.name, QStringLiteral("two"));
    EXPECT_TRUE(table->uploadButton()->isEnabled());
    EXPECT_TRUE(table->removeButton()->isEnabled());

    QWidget *viewport = table->table()->viewport();
    // In viewport coordinates, as mouseClick() on the viewport expects. The point stays right for
    // both clicks because no row moves between them.
    const QPoint onTwo = table->table()->visualRect(table->table()->model()->index(1, 0)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, onTwo);
    EXPECT_EQ(table->selectedProfile(), nullptr) << "a press on the selected row deselects it";
    EXPECT_FALSE(table->uploadButton()->isEnabled());
    EXPECT_FALSE(table->removeButton()->isEnabled());

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, onTwo);
    ASSERT_NE(table->selectedProfile(), nullptr) << "a press on an unselected row selects it";
    // Five pixels above the bottom edge; the two rows end well before that in a table 300 pixels
    // high.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(10, viewport->height() - 5));
    EXPECT_EQ(table->selectedProfile(), nullptr) << "a press below the rows deselects";

    // The filter key always clears the selection.
    selectRow(*table, 0);
    // Row 0 is the profile "one", which passes this filter and stays visible. Its selection is
    // therefore lost through the change of the key, not because the row disappeared.
    table->setFilterKey(packed(CalvioTile));
    EXPECT_EQ(shownNames(*table), QStringList{QStringLiteral("one")});
    EXPECT_EQ(table->selectedProfile(), nullptr);
    EXPECT_FALSE(table->removeButton()->isEnabled());
    QSignalSpy cancelled(table.get(), &ProfileTableWidget::cancelled);
    QTest::mouseClick(table->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 1);
}

// Separates two kinds of failure that look alike to the user: a file that cannot be read as a
// bundle does not reach the delegate, while a readable one does and may still be refused. Both end
// in the same warning.
TEST_F(CalvioWidgetsTest, AddReadsTheFileAsABundleBeforeTheDelegateStoresIt)
{
    makeModels();
    const auto table = makeTable(0);
    const struct
    {
        // The "corrupt" case is the first 40 bytes of a valid bundle, so it starts correctly and
        // then breaks off; the "text" case is no bundle from the first byte.
        const char *file;
        QByteArray bytes;
        bool delegateAnswer;
        bool imported;
        bool warned;
    } cases[] = {
        {"good.kvp", validBundle(), true, true, false},
        {"refused.kvp", validBundle(), false, true, true},
        {"corrupt.kvp", validBundle().left(40), true, false, true},
        {"text.kvp", "not a bundle", true, false, true},
    };
    for (const auto &test : cases) {
        // Written anew for each case, which also points the remembered file at this case's name.
        const QString file = bundleFile(QLatin1String(test.file), test.bytes);
        // The recorded calls and boxes are emptied for each case, otherwise results of the
        // previous one would be counted again.
        delegate.imported.clear();
        delegate.importAnswer = test.delegateAnswer;
        boxes.boxes.clear();
        chooseInBrowser(QLatin1String(test.file));
        QTest::mouseClick(table->addButton(), Qt::LeftButton);
        // The refused file is expected here as well: the delegate was asked and said no.
        EXPECT_EQ(delegate.imported, test.imported ? QStringList{file} : QStringList()) << test.file;
        ASSERT_EQ(boxes.boxes.size(), test.warned ? 1u : 0u) << test.file;
        if (test.warned) {
            EXPECT_EQ(boxes.boxes[0].kind, MessageBoxes::Kind::Warning);
            EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Add Calvio Profile"));
            EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("The selected profile could not be loaded or was invalid."));
        }
        // The setting still names the chosen file afterwards, including after a warning.
        EXPECT_EQ(QSettings().value(QStringLiteral("File/LastCalvioFile")).toString(), file);
    }

    // A cancelled browser adds nothing and says nothing.
    delegate.imported.clear();
    boxes.boxes.clear();
    answerModal<FileBrowserDialog>([](FileBrowserDialog *shown) {
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("Select a Calvio profile"));
        shown->reject();
    });
    QTest::mouseClick(table->addButton(), Qt::LeftButton);
    EXPECT_TRUE(delegate.imported.isEmpty());
    EXPECT_TRUE(boxes.boxes.empty());
}

// Runs through the answers to the question and then the delegate's result. Just a Yes reaches the
// delegate, and a second, critical box appears only if the delegate then refuses.
TEST_F(CalvioWidgetsTest, RemoveAsksNamingTheProfileAndReportsARefusedRemoval)
{
    makeModels();
    addProfile(QStringLiteral("Studio"), CalvioTile);
    const auto table = makeTable(0);
    const struct
    {
        QMessageBox::StandardButton answer;
        bool removeAnswer;
        bool removed;
        bool critical;
    } cases[] = {
        {QMessageBox::Cancel, true, false, false},
        {QMessageBox::No, true, false, false},
        {QMessageBox::Yes, false, true, true},
        {QMessageBox::Yes, true, true, false},
    };
    for (const auto &test : cases) {
        // The scripted delegate records the removal without touching the database or the model, so
        // "Studio" is still row 0 in each case and can be selected again.
        selectRow(*table, 0);
        boxes.boxes.clear();
        boxes.questionAnswer = test.answer;
        delegate.removed.clear();
        delegate.removeAnswer = test.removeAnswer;
        QTest::mouseClick(table->removeButton(), Qt::LeftButton);
        // Checked before the first box is read; the exact number follows below, once the question
        // itself has been verified.
        ASSERT_GE(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].kind, MessageBoxes::Kind::Question);
        EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Remove Calvio Profile"));
        EXPECT_EQ(boxes.boxes[0].text,
                  QStringLiteral("Removing a profile cannot be undone. Are you sure you want to remove Studio?"));
        EXPECT_EQ(delegate.removed, test.removed ? QStringList{QStringLiteral("Studio")} : QStringList());
        ASSERT_EQ(boxes.boxes.size(), test.critical ? 2u : 1u);
        if (test.critical) {
            EXPECT_EQ(boxes.boxes[1].kind, MessageBoxes::Kind::Critical);
            EXPECT_TRUE(boxes.boxes[1].text.contains(QStringLiteral("Studio"))) << boxes.boxes[1].text.toStdString();
        }
    }
    // Nothing selected: no question.
    table->table()->clearSelection();
    boxes.boxes.clear();
    // Called directly instead of through the mouse. QAbstractButton::click() does nothing on a
    // disabled button, and Remove is disabled without a selection.
    table->removeButton()->click();
    EXPECT_TRUE(boxes.boxes.empty());
}

// Whether an upload has started depends on the number of panels sent to, not on the absence of a
// message: {1, 3} starts and still reports the three skipped panels, while {0, 2} reports two and
// does not start.
TEST_F(CalvioWidgetsTest, UploadStartsOnlyWhenThePanelsWereReached)
{
    makeModels();
    addProfile(QStringLiteral("Warm"), CalvioTile);
    const auto table = makeTable(ProfileTableWidget::ShowUploadButton);
    QSignalSpy started(table.get(), &ProfileTableWidget::uploadStarted);
    const struct
    {
        Calvio::UploadResult answer;
        bool started;
        // The number of boxes expected. At 0 the kind and the mentioned text of the case are not
        // looked at.
        int boxes;
        MessageBoxes::Kind kind;
        const char *mentions;
    } cases[] = {
        {{2, 0}, true, 0, MessageBoxes::Kind::Information, ""},
        // A mixed selection: sent to the profile's type, the others counted.
        {{1, 3}, true, 1, MessageBoxes::Kind::Information, "3"},
        // No panel controller, or no curves.
        {{0, 0}, false, 1, MessageBoxes::Kind::Critical, "any panel"},
        // Only panels of another type selected.
        {{0, 2}, false, 1, MessageBoxes::Kind::Critical, "2"},
    };
    for (const auto &test : cases) {
        selectRow(*table, 0);
        started.clear();
        boxes.boxes.clear();
        delegate.uploaded.clear();
        delegate.uploadAnswer = test.answer;
        QTest::mouseClick(table->uploadButton(), Qt::LeftButton);
        EXPECT_EQ(delegate.uploaded, QStringList{QStringLiteral("Warm")});
        // The table passes on the delegate's selected panels unchanged; sorting out panels of
        // another type shows up only in the result's skipped count.
        EXPECT_EQ(delegate.uploadTargets, delegate.panels);
        EXPECT_EQ(started.count(), test.started ? 1 : 0) << test.answer.sent << " " << test.answer.skipped;
        ASSERT_EQ(int(boxes.boxes.size()), test.boxes) << test.answer.sent << " " << test.answer.skipped;
        if (test.boxes) {
            EXPECT_EQ(boxes.boxes[0].kind, test.kind);
            EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Upload Calvio Profile"));
            EXPECT_TRUE(boxes.boxes[0].text.contains(QLatin1String(test.mentions)))
                << boxes.boxes[0].text.toStdString();
        }
    }
}

// Adds one profile per case under a given filter and expects a notice just when the filter hides
// it. Earlier profiles stay in the model, so the notice has to concern the newly added one.
TEST_F(CalvioWidgetsTest, AProfileHiddenByTheFilterIsAnnouncedOnceTheModelTookIt)
{
    makeModels();
    const auto table = makeTable(0);
    const struct
    {
        // A part with all its bits set matches anything. (0xFF, 0xFF, 0x2A) packs to 0x002AFFFF,
        // which accepts Strip, 0x002A0203, by its manufacturer alone but rejects Bar, 0x002B0101.
        // The Tile key 0x002A0201 has no such part and rejects Strip on the last byte.
        quint32 filter;
        FixTemplateKey added;
        bool announced;
    } cases[] = {
        {0xFFFFFFFFu, CalvioBar, false},
        {packed(FixTemplateKey(0xFF, 0xFF, CalvioAcme)), CalvioStrip, false},
        {packed(FixTemplateKey(0xFF, 2, CalvioAcme)), CalvioStrip, false},
        {packed(CalvioTile), CalvioTile, false},
        {packed(CalvioTile), CalvioStrip, true},
        {packed(FixTemplateKey(0xFF, 0xFF, CalvioAcme)), CalvioBar, true},
    };
    for (const auto &test : cases) {
        table->setFilterKey(test.filter);
        boxes.boxes.clear();
        addProfile(QStringLiteral("new"), test.added);
        EXPECT_TRUE(boxes.boxes.empty()) << "queued: shown after the whole change set";
        // Delivers the queued notice. Without this call the check below would find no box in the
        // announced cases.
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.boxes.size(), test.announced ? 1u : 0u) << test.filter << " " << packed(test.added);
        if (test.announced) {
            const QString profileType = library.fixtureName(test.added);
            // The reverse of packed(): the casts cut off the higher bits, so 0x002A0201 becomes
            // product 1, family 2 and manufacturer 0x2A.
            const QString selectedType = library.fixtureName(
                FixTemplateKey(quint8(test.filter), quint8(test.filter >> 8), quint16(test.filter >> 16)));
            EXPECT_EQ(boxes.boxes[0].kind, MessageBoxes::Kind::Information);
            EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Profile Loaded Successfully"));
            EXPECT_EQ(boxes.boxes[0].text,
                      QStringLiteral("The loaded profile is for fixture type %1 but the selected "
                                     "type is %2. To view the imported profile select fixture "
                                     "type %1 for upload.")
                          .arg(profileType, selectedType));
        }
    }
    // A hidden table says nothing.
    table->setFilterKey(packed(CalvioTile));
    table->hide();
    boxes.boxes.clear();
    // The same filter and type that were announced above, so the hidden table is the only
    // difference.
    addProfile(QStringLiteral("unseen"), CalvioStrip);
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.boxes.empty());
}

// Walks through the filters a user can set in the tree, from a whole manufacturer to one type and
// back to none, and then replaces and finally destroys the models under the living page.
TEST_F(CalvioWidgetsTest, TheSettingsPageFiltersByTheSelectedManufacturerOrType)
{
    makeModels();
    addProfile(QStringLiteral("tile a"), CalvioTile);
    addProfile(QStringLiteral("strip"), CalvioStrip);
    addProfile(QStringLiteral("bar"), CalvioBar);
    addProfile(QStringLiteral("tile b"), CalvioTile);
    ProfilesManagementWidget page(&delegate,
                                  ProfileTableWidget::ShowFixtureTypeColumn | ProfileTableWidget::ButtonsAbove);
    page.setModels(available.get(), types.get());
    page.resize(900, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.label()->text(), QStringLiteral("Fixture Type Filter"));
    EXPECT_GE(page.label()->font().weight(), 75);
    EXPECT_LE(page.typeTree()->maximumWidth(), int(dpiScaled(200)));
    EXPECT_FALSE(page.table()->table()->isColumnHidden(2));
    const QStringList all{"tile a", "strip", "bar", "tile b"};
    EXPECT_EQ(shownNames(*page.table()), all);

    QTreeView *tree = page.typeTree();
    // A collapsed branch gives its children an empty visualRect(), and the clicks below would miss
    // them.
    tree->expandAll();
    // The tree has manufacturers at the top and their types beneath. The first manufacturer holds
    // Tile 500 in row 0 and Strip in row 1.
    const QModelIndex acme = types->index(0, 0);
    const QModelIndex strip = types->index(1, 0, acme);
    ASSERT_EQ(strip.data().toString(), QStringLiteral("Strip"));
    const auto press = [tree](const QModelIndex &index) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(index).center());
    };
    press(acme);
    // Bar has another manufacturer and drops out; the others keep the order in which they were
    // added.
    EXPECT_EQ(shownNames(*page.table()), (QStringList{"tile a", "strip", "tile b"}));
    press(strip);
    EXPECT_EQ(shownNames(*page.table()), QStringList{QStringLiteral("strip")});
    // A press on the selected type clears the tree's selection: every profile again.
    press(strip);
    EXPECT_FALSE(tree->selectionModel()->hasSelection());
    EXPECT_EQ(shownNames(*page.table()), all);

    // The next project's models start unfiltered.
    press(strip);
    page.setModels(available.get(), types.get());
    // Passing the same two models is enough to reset the filter: it was on Strip a moment ago, and
    // all four profiles are shown again.
    EXPECT_EQ(page.table()->filterKey(), 0xFFFFFFFFu);
    EXPECT_EQ(shownNames(*page.table()), all);
    // The models go at project close; the page stays usable.
    available.reset();
    types.reset();
    // The testers outlive their models for a moment here, which is allowed, since Qt drops the
    // connections when a model is destroyed.
    typesTester.reset();
    availableTester.reset();
    EXPECT_EQ(page.table()->selectedProfile(), nullptr);
    // The view must still have a model object to ask after the profile model is gone; it is merely
    // empty.
    EXPECT_EQ(page.table()->table()->model()->rowCount(), 0);
    EXPECT_EQ(page.table()->cancelButton(), nullptr);
}

// Opens the dialog for no current type, for a type with a profile and for one without. The first
// two are closed by an upload, the last by Cancel.
TEST_F(CalvioWidgetsTest, TheUploadDialogStartsAtTheCurrentTypeAndClosesOnUploadOrCancel)
{
    makeModels();
    addProfile(QStringLiteral("tile"), CalvioTile);
    addProfile(QStringLiteral("strip"), CalvioStrip);
    // Packed keys such as 0x002A0201 are positive as an int, so they cannot be confused with -1.
    for (const int current : {-1, int(packed(CalvioTile)), int(packed(CalvioBar))}) {
        delegate.currentKey = current;
        // The dialog deletes itself after closing. The QPointer turns null at that moment, which
        // is how the test notices, and it avoids touching a deleted dialog.
        QPointer<Calvio::Widgets::UploadDialog> dialog = Calvio::Widgets::openUploadDialog(&delegate, nullptr);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isModal());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Upload profiles"));
        EXPECT_EQ(dialog->minimumSizeHint(), QSize(int(dpiScaled(500)), int(dpiScaled(500))));
        ProfileTableWidget *table = dialog->table();
        EXPECT_TRUE(table->table()->isColumnHidden(2));
        EXPECT_GT(table->addButton()->y(), table->table()->y()) << "the buttons sit below the table";
        const QStringList shown = shownNames(*table);
        if (current == -1) {
            EXPECT_EQ(shown, (QStringList{"tile", "strip"}));
        } else if (current == int(packed(CalvioTile))) {
            EXPECT_EQ(shown, QStringList{QStringLiteral("tile")});
        } else {
            // A type without profiles: nothing to upload, Add still works.
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_TRUE(table->addButton()->isEnabled());
            EXPECT_FALSE(table->uploadButton()->isEnabled());
            delegate.uploaded.clear();
            QTest::mouseClick(table->cancelButton(), Qt::LeftButton);
            EXPECT_TRUE(delegate.uploaded.isEmpty());
            // Deletion happens later, from the event loop, so the test keeps events running until
            // the pointer is null, for ten seconds at most.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 10000));
            continue;
        }
        // The grab shows the table above the button row, Upload on the left.
        EXPECT_TRUE(keptOnFailure(::testing::AssertionResult(table->uploadButton()->x() < table->addButton()->x() &&
                                                             table->addButton()->y() > table->table()->y()),
                                  *dialog, QStringLiteral("calvio_upload_dialog")));
        selectRow(*table, 0);
        delegate.uploaded.clear();
        // The delegate still has its default answer of one panel reached, so this upload counts as
        // started and closes the dialog.
        QTest::mouseClick(table->uploadButton(), Qt::LeftButton);
        EXPECT_EQ(delegate.uploaded.size(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 10000));
    }

    // An upload that reached no panel keeps the dialog open.
    delegate.currentKey = -1;
    delegate.uploadAnswer = {0, 0};
    QPointer<Calvio::Widgets::UploadDialog> dialog = Calvio::Widgets::openUploadDialog(&delegate, nullptr);
    selectRow(*dialog->table(), 0);
    QTest::mouseClick(dialog->table()->uploadButton(), Qt::LeftButton);
    // Gives a queued close the chance to happen before the dialog is checked. Visibility is
    // checked as well as the pointer, because a closed dialog may exist a little longer until it
    // is deleted.
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // Opened without a parent, so no other widget would delete it; closing it here ends it within
    // the test.
    dialog->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 10000));
}

// The label, not the button, gives way to a long name, and the full name stays available although
// the text shown is cut.
TEST_F(CalvioWidgetsTest, TheCurrentProfileDisplayElidesTheNameAndOpensTheUploadDialog)
{
    makeModels();
    QWidget window;
    // The window is its parent and deletes it, so no smart pointer is used.
    auto *display = new Calvio::Widgets::CurrentProfileDisplay(&delegate, &window);
    const int width = int(dpiScaled(220));
    window.resize(width, int(dpiScaled(40)));
    display->setGeometry(0, 0, width, int(dpiScaled(40)));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(display->button()->text(), QStringLiteral("Change..."));
    // Measured before the long text is set, to show afterwards that the button has not been
    // squeezed.
    const int buttonWidth = display->button()->width();
    display->setText(QStringLiteral("A very long profile name that cannot fit beside the button at all"));
    EXPECT_TRUE(display->label()->isElided());
    EXPECT_EQ(display->button()->width(), buttonWidth);
    EXPECT_EQ(display->profileName(),
              QStringLiteral("A very long profile name that cannot fit beside the button at all"));
    display->setText(QStringLiteral("Short"));
    EXPECT_FALSE(display->label()->isElided());

    QTest::mouseClick(display->button(), Qt::LeftButton);
    // The click returns while the dialog is open, so it can be looked up right away. Finding it
    // under the window also proves the parent.
    auto *dialog = window.findChild<Calvio::Widgets::UploadDialog *>();
    ASSERT_NE(dialog, nullptr) << "the dialog is the display's window's";
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // Taken while the dialog exists; the plain pointer must not be used once Cancel has led to its
    // deletion.
    QPointer<Calvio::Widgets::UploadDialog> guard(dialog);
    QTest::mouseClick(dialog->table()->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 10000));
}

} // namespace
