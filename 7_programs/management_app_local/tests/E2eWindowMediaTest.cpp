// The unit's fixture packs as an operator meets them on the settings screen of the program's
// window: the wall's own pack is installed as the unit's built-in pack from the start, so the
// wall's card types are in the library; the pack on the USB stick is imported through the file
// browser (the stick entered and mounted through the mount operations the program installed, and
// unmounted once the import is done); a built-in pack removed on the pack manager page comes back
// with "Restore Defaults", listed at once, without a restart. Each step leaves a grab of the
// window beside the output.
#include "management_app_local/tests/E2eWindowSupport.h"

#include "widgets/tests/FileBrowserTesting.h"

#include "fixture_library/FixtureLibrary.h"
#include "fixture_library/FixturePackHeadersModel.h"
#include "hardware_simulation/Unit.h"
#include "widgets/canvas/CanvasView.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/settings/FixturePacksWidget.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"

#include "archive/Archive.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace e2e_window_media_test {
namespace {

using namespace e2e_window;

FixturePack::Id builtInPackId()
{
    return FixturePack::readBundleId(builtinFixturePacksDirectory() + QStringLiteral("/demo-wall.ldx"));
}

FixtureLibrary &library()
{
    return *FixtureLibrary::instance();
}

// The names of the packs that the pack manager page lists, in its order.
QString listedPacks(const FixturePacksWidget &page)
{
    QStringList rows;
    const QAbstractItemModel *model = page.addedPacksView->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        rows << model->index(row, FixturePackHeadersModel::NameColumn).data().toString();
    }
    return rows.join(QStringLiteral(", "));
}

// Answers the next message box with the standard button, recording its title and text.
void answerBox(QDialogButtonBox::StandardButton button, QString *title = nullptr, QString *text = nullptr)
{
    file_browser_testing::answerModal<ZentavoMessageBox>([=](ZentavoMessageBox *box) {
        if (title) {
            *title = box->windowTitle();
        }
        if (text) {
            *text = box->findChild<QLabel *>(QStringLiteral("messageText"))->text();
        }
        QPushButton *push = box->findChild<QDialogButtonBox *>()->button(button);
        if (!push) {
            ADD_FAILURE() << "the box " << box->windowTitle().toStdString() << " has no such button";
            box->reject();
            return;
        }
        QTest::mouseClick(push, Qt::LeftButton);
    });
}

class E2eWindowMedia : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_FALSE(builtInPackId().sourceUuid.isNull()) << "no built-in pack was installed";
    }
};

TEST_F(E2eWindowMedia, TheWallsPackIsBuiltInAndServesEachCardType)
{
    EXPECT_TRUE(library().hasPack(builtInPackId()));
    EXPECT_TRUE(library().isBuiltInPack(builtInPackId()));
    for (const FixTemplateKey &key : wallKeys()) {
        const FixtureTemplate *served = library().findFixtureTemplate(key);
        ASSERT_NE(served, nullptr) << key.toHexString().toStdString();
        EXPECT_EQ(served->name, wallTypeName(key));
    }
}

TEST_F(E2eWindowMedia, AFixturePackIsImportedFromTheUsbStick)
{
    const QString onStick = usbStickFolder() + QLatin1Char('/') + QLatin1String(StickPackFile);
    const FixturePack::Id id = FixturePack::readBundleId(onStick);
    ASSERT_FALSE(id.sourceUuid.isNull()) << "no pack on the stick";
    onPackManager([&](FixturePacksWidget &page) {
        grabStep(QStringLiteral("pack-manager"));
        QString question;
        file_browser_testing::answerModal<FileBrowserDialog>([&](FileBrowserDialog *browser) {
            ASSERT_TRUE(pumpUntil([&] { return browser->model()->indexOfName(QStringLiteral("USB")).isValid(); }))
                << "the browser does not list the stick";
            file_browser_testing::doubleClickRow(browser, browser->model()->indexOfName(QStringLiteral("USB")).row());
            EXPECT_EQ(browser->directory(), unit().path(QStringLiteral("/usb"))) << "the stick was not entered";
            EXPECT_EQ(unit().mounts().mountedDevice(QStringLiteral("/usb")), QStringLiteral("/dev/sdb1"));
            file_browser_testing::clickName(browser, QLatin1String(StickPackFile));
            grabStep(QStringLiteral("stick"), browser);
            // The same pack is installed already (as the built-in one, or imported by a case
            // before): the page asks whether to overwrite it.
            answerBox(QDialogButtonBox::Yes, &question);
            file_browser_testing::pressOk(browser);
        });
        clickAction(page.action(FixturePacksWidget::AddAction));
        EXPECT_EQ(question, QStringLiteral("Pack already exists"));
        ASSERT_TRUE(pumpUntil([&] { return library().hasPack(id) && !library().isBuiltInPack(id); }))
            << "the pack was not imported";
        EXPECT_EQ(listedPacks(page).toStdString(), "Demo Wall Panels");
        grabStep(QStringLiteral("imported"));
        // Back to the shipped state for the cases after this one: the built-in pack alone.
        answerBox(QDialogButtonBox::Ok);
        clickAction(page.action(FixturePacksWidget::RestoreAction));
        ASSERT_TRUE(pumpUntil([&] { return library().isBuiltInPack(id); })) << "the built-in pack is not restored";
    });
    EXPECT_EQ(unit().mounts().mountedDevice(QStringLiteral("/usb")), QString()) << "the stick stays mounted";
    for (const FixTemplateKey &key : wallKeys()) {
        EXPECT_NE(library().findFixtureTemplate(key), nullptr) << key.toHexString().toStdString();
    }
}

TEST_F(E2eWindowMedia, RestoreDefaultsBringsBackARemovedBuiltInPackAtOnce)
{
    const FixturePack::Id id = builtInPackId();
    onPackManager([&](FixturePacksWidget &page) {
        // Back to the shipped state first: the built-in pack, as on a fresh unit.
        answerBox(QDialogButtonBox::Ok);
        clickAction(page.action(FixturePacksWidget::RestoreAction));
        ASSERT_TRUE(pumpUntil([&] { return library().isBuiltInPack(id); }));
        ASSERT_TRUE(pumpUntil([&] { return listedPacks(page) == QStringLiteral("Demo Wall Panels"); }))
            << listedPacks(page).toStdString();

        clickItem(page.addedPacksView, page.addedPacksView->model()->index(0, 0));
        ASSERT_TRUE(pumpUntil([&] { return page.action(FixturePacksWidget::RemoveAction)->isEnabled(); }))
            << "the pack is not chosen";
        QString removal;
        answerBox(QDialogButtonBox::Ok, &removal);
        clickAction(page.action(FixturePacksWidget::RemoveAction));
        EXPECT_EQ(removal, QStringLiteral("Remove Fixture Pack"));
        ASSERT_TRUE(pumpUntil([&] { return !library().hasPack(id) && listedPacks(page).isEmpty(); }))
            << listedPacks(page).toStdString();
        EXPECT_EQ(library().findFixtureTemplate(wallKeys().front()), nullptr);
        grabStep(QStringLiteral("removed"));

        QString restore;
        answerBox(QDialogButtonBox::Ok, &restore);
        clickAction(page.action(FixturePacksWidget::RestoreAction));
        EXPECT_EQ(restore, QStringLiteral("Restore Default Fixture Packs"));
        ASSERT_TRUE(pumpUntil([&] { return listedPacks(page) == QStringLiteral("Demo Wall Panels"); }))
            << listedPacks(page).toStdString();
        EXPECT_TRUE(library().isBuiltInPack(id));
        EXPECT_NE(library().findFixtureTemplate(wallKeys().front()), nullptr);
        grabStep(QStringLiteral("restored"));
    });
}

// A project that used the pack's fixtures holds their templates while it is open; once it is
// closed they serve the unit's library no more, so a pack removed afterwards takes its types with it.
TEST_F(E2eWindowMedia, AClosedProjectsTemplatesServeNoRemovedPack)
{
    const FixTemplateKey key = wallKeys().front();
    createProject(QStringLiteral("Templates"));
    ASSERT_FALSE(HasFatalFailure());
    chooseFromMenu(child<QMenu>(QStringLiteral("viewMenu")), CanvasView::zoomToFitAction());
    chooseFromLibrary(key);
    ASSERT_FALSE(HasFatalFailure());
    canvasClick(QPointF(200, 200));
    ASSERT_TRUE(pumpUntil([] { return Archive::objectCount(FIXTURE_TEMPLATE_ARRAY_ID) > 0; }))
        << "the placed fixture's template in the project";
    leaveTask();
    closeProject();
    ASSERT_FALSE(HasFatalFailure());

    const FixturePack::Id id = builtInPackId();
    onPackManager([&](FixturePacksWidget &page) {
        ASSERT_TRUE(pumpUntil([&] { return listedPacks(page) == QStringLiteral("Demo Wall Panels"); }))
            << listedPacks(page).toStdString();
        clickItem(page.addedPacksView, page.addedPacksView->model()->index(0, 0));
        ASSERT_TRUE(pumpUntil([&] { return page.action(FixturePacksWidget::RemoveAction)->isEnabled(); }))
            << "the pack is not chosen";
        answerBox(QDialogButtonBox::Ok);
        clickAction(page.action(FixturePacksWidget::RemoveAction));
        ASSERT_TRUE(pumpUntil([&] { return !library().hasPack(id); }));
        EXPECT_EQ(library().findFixtureTemplate(key), nullptr) << "the closed project's template still serves";
        // Back to the shipped state for the cases after this one.
        answerBox(QDialogButtonBox::Ok);
        clickAction(page.action(FixturePacksWidget::RestoreAction));
        ASSERT_TRUE(pumpUntil([&] { return library().isBuiltInPack(id); })) << "the built-in pack is not restored";
    });
}

} // namespace
} // namespace e2e_window_media_test
