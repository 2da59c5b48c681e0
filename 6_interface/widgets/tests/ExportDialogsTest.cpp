// The two export dialogs over a small project, with the save dialog answered as a user does and
// the settings store in a temporary folder: the canvas dialog's boxes, texts and stored option
// bits (a bit of no box kept, Export storing even when the file dialog is cancelled, Close not
// storing), the PNG it writes read back by `file`, a write error and a canvas too large for any
// platform told in a critical box; the layout dialog's property lists, its CSV golden read back
// by Python's csv module, the offered names; and the geometry both keep.
#include "widgets/devices/ExportCanvasWidget.h"
#include "widgets/devices/ExportFixturesWidget.h"

#include "ExportTesting.h"
#include "FileBrowserTesting.h"
#include "SettingsStore.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/settings/VersionedSettings.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "testing/Bytes.h"
#include "testing/Grabs.h"
#include "testing/PrivateTmpfs.h"
#include "testing/PythonCsv.h"
#include "topology/FixtureTopology.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QToolButton>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace export_dialogs_test {

using R = CanvasImageRenderer;

// Records every box and answers its default button.
class ExportBoxes : public MessageBoxes
{
public:
    // What a test can check of one box: its kind, title and text. The parent and the buttons are
    // not recorded.
    struct Box
    {
        Kind kind;
        QString title;
        QString text;
    };
    // Answers at once without opening a window, so an export that reports something does not wait
    // for a click.
    QMessageBox::StandardButton show(Kind kind, QWidget *, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override
    {
        boxes.push_back({kind, title, text});
        return defaultAnswer(buttons, defaultButton);
    }
    // In the order shown. A test that exports twice clears this between the two, so that it looks
    // at the second export alone.
    std::vector<Box> boxes;
};

// Gives a marker text when the file cannot be opened, so a missing file does not compare equal to
// an empty one.
QByteArray exportFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// A fixed clock value, so the file names offered by the dialogs can be compared as exact text.
const QDateTime ExportTime(QDate(2026, 12, 14), QTime(23, 16, 37));

// A project of two panels on a visible layer, a canvas of 640 x 360; the save dialog starts in
// the tree's "internal" folder.
class ExportDialogs : public file_browser_testing::BrowserTree
{
protected:
    void SetUp() override
    {
        // Must come before the settings are touched below, since those lines delete groups and
        // write values that would otherwise land in the user's own store.
        appengine_testing::useTemporarySettingsStores();
        BrowserTree::SetUp();
        // Remembered export paths and dialog geometry from an earlier test would change the start
        // folder and the first-open placement, and old option bits would check boxes.
        QSettings().remove(QStringLiteral("File"));
        VersionedSettings::instance()->removeGroup(QStringLiteral("Geometry"), true);
        ZentavoPreferences::instance()->setValue(ZentavoPreferences::CanvasExportSettings, 0);
        MessageBoxes::install(&boxes);
        // The layer cache is one object for the whole process and may still hold the layers of the
        // previous test. It is emptied here and loaded again once the new layer is in the
        // database.
        export_testing::layerCache().clear();

        auto canvas = std::make_unique<CanvasProperties>();
        canvas->capacity.resolution = QSize(640, 360);
        // Stored under the fixed id of canvasPropertiesRef, so that code using this reference
        // finds the 640 x 360 canvas.
        database.add(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
        auto panel = std::make_unique<FixtureTemplate>();
        // The comma is deliberate test data: it forces the CSV export to quote the type name.
        panel->name = QStringLiteral("Tile, 16");
        panel->setDimensions(16, 16, 8.0, 8.0);
        templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(panel));
        auto layer = std::make_unique<Layer>();
        layer->name = QStringLiteral("Front");
        layerId = database.add(LAYER_ARRAY_ID, std::move(layer));
        // The fraction of the position and the packed node address give the CSV export something
        // to convert. The second fixture has node address 0, which covers the case without an
        // address.
        addFixture({10.4, 20.6}, 10, 0x0011223344550003ull);
        addFixture({100, 20}, 330, 0);
        export_testing::layerCache().reload();
        // Rebuilt last, when the fixtures, their template and their layer are all in the database.
        topology.rebuild();
    }
    void TearDown() override
    {
        // The cache is emptied while the database member still exists, and the recorder is
        // uninstalled before the member it points to is destroyed.
        export_testing::layerCache().clear();
        MessageBoxes::install(nullptr);
        BrowserTree::TearDown();
    }
    // Needs templateId and layerId, so the template and the layer must have been added before.
    void addFixture(QPointF position, double rotation, quint64 node)
    {
        auto fixture = std::make_unique<Fixture>(templateId);
        fixture->position = position;
        fixture->rotation = rotation;
        fixture->nodeAddress = node;
        fixture->layerId = layerId;
        database.add(FIXTURE_ARRAY_ID, std::move(fixture));
    }
    // Stores a last-export path whose folder is "internal", which makes the save dialog open
    // there. The key differs between the dialogs: File/LastSceneExport for the canvas image and
    // File/LastFixtureExport for the layout.
    void startIn(const char *key) { QSettings().setValue(QLatin1String(key), path(QStringLiteral("internal/old"))); }
    quint32 storedOptions() const
    {
        return ZentavoPreferences::instance()->value(ZentavoPreferences::CanvasExportSettings).toUInt();
    }

    object_test::ProjectTestDatabase database{{{LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 100},
                                               {PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2048}}};
    quint32 templateId = 0;
    quint32 layerId = 0;
    PanelTopology panels;
    // Keeps a pointer to panels, which must therefore be declared first, so that it is built
    // before this member and destroyed after it.
    FixtureTopology topology{&panels};
    CanvasActiveArea activeArea{nullptr};
    ExportBoxes boxes;
};

TEST_F(ExportDialogs, CanvasDialogFirstUseTextsAndTheGroupNamesBox)
{
    // The form is set up on a plain widget to see its designed size, because the dialog class also
    // places and sizes itself from stored geometry.
    QWidget bare;
    Ui::ExportCanvasWidget form;
    form.setupUi(&bare);
    EXPECT_EQ(bare.size(), QSize(335, 233)) << "the form's own size";

    ExportCanvasWidget dialog(&activeArea, QString());
    dialog.show();
    // The positions compared below are settled only when the window has been shown and its layout
    // has run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Canvas Image"));
    EXPECT_EQ(dialog.buttonBox->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Export"));
    EXPECT_EQ(dialog.buttonBox->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Close"));
    EXPECT_EQ(dialog.cornerMarkerSize(), 7);
    const std::vector<std::pair<QCheckBox *, const char *>> boxesInOrder = {
        {dialog.fixtureOutlineCheckBox, "Show Fixture Outline"},
        {dialog.showRootNodesCheckBox, "Show Root Nodes"},
        {dialog.showActiveAreaCheckBox, "Show Active Area"},
        {dialog.colourByGroupCheckBox, "Colour by Group"},
        {dialog.showGroupsCheckBox, "Show Groups"},
        {dialog.showGroupNamesCheckBox, "Show Group Names"},
        {dialog.showTopologyCheckBox, "Show Topology"},
        {dialog.rearViewCheckBox, "Rear View"},
    };
    // Starts below any valid coordinate, so a first box at the very top would still pass the
    // strict comparison.
    int previousTop = -1;
    for (const auto &[box, text] : boxesInOrder) {
        EXPECT_EQ(box->text(), QLatin1String(text));
        EXPECT_FALSE(box->isChecked()) << text << ": first use has every box clear";
        EXPECT_GT(box->geometry().top(), previousTop) << text << " in form order";
        previousTop = box->geometry().top();
    }
    EXPECT_FALSE(dialog.showGroupNamesCheckBox->isEnabled());
    const QImage grab = Grabs::image(dialog.grab());
    EXPECT_EQ(grab.size(), dialog.size());

    // Group names depend on groups: checking groups merely enables the second box, while
    // unchecking groups both clears and disables it. A names choice therefore does not outlast the
    // groups choice.
    dialog.showGroupsCheckBox->setChecked(true);
    EXPECT_TRUE(dialog.showGroupNamesCheckBox->isEnabled());
    EXPECT_FALSE(dialog.showGroupNamesCheckBox->isChecked()) << "enabled, not checked";
    dialog.showGroupNamesCheckBox->setChecked(true);
    dialog.showGroupsCheckBox->setChecked(false);
    EXPECT_FALSE(dialog.showGroupNamesCheckBox->isChecked());
    EXPECT_FALSE(dialog.showGroupNamesCheckBox->isEnabled());
}

TEST_F(ExportDialogs, ExportStoresTheBoxesKeepingOtherBitsAndCloseDoesNot)
{
    // 0x20 and 0x400 belong to no box. They are stored beside two known options to show that an
    // export changes just the bits it has boxes for.
    ZentavoPreferences::instance()->setValue(ZentavoPreferences::CanvasExportSettings,
                                             int(0x20 | R::ShowFixtureOutline | R::ShowGroups | 0x400));
    {
        ExportCanvasWidget dialog(&activeArea, QString());
        EXPECT_TRUE(dialog.fixtureOutlineCheckBox->isChecked());
        EXPECT_TRUE(dialog.showGroupsCheckBox->isChecked());
        // The names box follows the loaded ShowGroups bit as well, not just a click on the groups
        // box.
        EXPECT_TRUE(dialog.showGroupNamesCheckBox->isEnabled());
        dialog.rearViewCheckBox->setChecked(true);
        dialog.reject();
    }
    // Rear View was checked in that dialog, so its absence here shows that closing threw the
    // change away.
    EXPECT_EQ(storedOptions(), 0x20u | R::ShowFixtureOutline | R::ShowGroups | 0x400u) << "Close stores nothing";

    ExportCanvasWidget dialog(&activeArea, QString());
    dialog.setClock([] { return ExportTime; });
    dialog.fixtureOutlineCheckBox->setChecked(false);
    dialog.showTopologyCheckBox->setChecked(true);
    startIn("File/LastSceneExport");
    QString proposed;
    // Arranged before the export call, because exportCanvas does not return until the save dialog
    // is answered. An empty name stands for Cancel, and the offered name is written to proposed.
    file_browser_testing::typeSaveName(QString(), &proposed);
    dialog.exportCanvas();
    // From the stored value, the outline bit is removed and the topology bit added, while groups
    // and the two bits without a box stay.
    EXPECT_EQ(storedOptions(), 0x20u | R::ShowGroups | R::ShowTopology | 0x400u);
    EXPECT_EQ(proposed, QStringLiteral(" Mon Dec 14 23.16.37 2026.png")) << "no project: a blank, then the time";
    EXPECT_TRUE(boxes.boxes.empty()) << "a cancelled file dialog shows nothing";
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(QDir(path(QStringLiteral("internal"))).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportDialogs, ExportWritesAPngOfTheCanvasResolution)
{
    // Only the last suffix is taken off for the offered name: "Main Wall.v2.zvb" gives "Main
    // Wall.v2".
    ExportCanvasWidget dialog(&activeArea, QStringLiteral("/projects/Main Wall.v2.zvb"));
    dialog.setClock([] { return ExportTime; });
    dialog.fixtureOutlineCheckBox->setChecked(true);
    startIn("File/LastSceneExport");
    QString proposed;
    // Typed without a suffix; the file is expected as wall.png, so the suffix is added on the way.
    file_browser_testing::typeSaveName(QStringLiteral("wall"), &proposed);
    dialog.exportCanvas();
    EXPECT_EQ(proposed, QStringLiteral("Main Wall.v2 Mon Dec 14 23.16.37 2026.png"));
    const QString target = path(QStringLiteral("internal/wall.png"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, MessageBoxes::Kind::Information);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Canvas Image Exported"));
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("The canvas image was exported successfully"));
    // The full path of the written file is remembered, and the next save dialog starts from it.
    EXPECT_EQ(QSettings().value(QStringLiteral("File/LastSceneExport")).toString(), target);
    EXPECT_EQ(QImageReader(target).size(), QSize(640, 360));
    EXPECT_EQ(storedOptions(), quint32(R::ShowFixtureOutline));

    // A program outside Qt reads the file too, so the check does not rest on Qt reading back what
    // Qt wrote. With -b it leaves out the file name, and the text starts with the format.
    QProcess file;
    file.start(QStringLiteral("/usr/bin/file"), {QStringLiteral("-b"), target});
    // waitForFinished also returns false when the program could not be started, so a machine
    // without it skips this last check instead of failing.
    if (!file.waitForFinished(30000) || file.exitCode() != 0)
        GTEST_SKIP() << "no file(1) to read the image back";
    EXPECT_TRUE(file.readAllStandardOutput().startsWith("PNG image data, 640 x 360"));
}

TEST_F(ExportDialogs, AWriteErrorKeepsTheDialogOpenWithTheWritersText)
{
    ExportCanvasWidget dialog(&activeArea, QString());
    startIn("File/LastSceneExport");
    file_browser_testing::typeSaveName(QStringLiteral("empty"));
    // Calls the saving step directly with a null image, which leaves out the rendering and brings
    // on the writer's error without any trouble on the disk.
    EXPECT_FALSE(dialog.saveImage(QImage())) << "a writer refuses an empty image";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, MessageBoxes::Kind::Critical);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Canvas Image Export Error"));
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("Failed to export canvas image: ")));
    // The text must be longer than its fixed beginning, which shows that a reason follows it
    // without tying the test to the writer's wording.
    EXPECT_GT(boxes.boxes[0].text.size(), QStringLiteral("Failed to export canvas image: ").size());
    EXPECT_TRUE(QDir(path(QStringLiteral("internal"))).entryList(QDir::Files).isEmpty()) << "nothing left behind";
}

TEST_F(ExportDialogs, AFullDiskIsToldAndKeepsTheOldImage)
{
    // Mounting a file system needs root rights, so the test is skipped for an ordinary user.
    SKIP_UNLESS_ROOT("mount a small tmpfs in a private mount namespace");
    ExportCanvasWidget dialog(&activeArea, QString());
    // Noise does not compress: its PNG is far larger than the disk.
    QImage noise(512, 512, QImage::Format_ARGB32);
    // A fixed seed gives the same noise on every run.
    std::mt19937 random(152);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            // The alpha byte is forced to opaque and three random bytes remain: 512 x 512 x 3 =
            // 786432 bytes of noise, against 64 << 10 = 65536 on the disk.
            noise.setPixel(x, y, random() | 0xFF000000u);
        }
    }
    // The body reports through its return value: an empty string means success, and other text
    // says which check failed.
    RUN_ON_PRIVATE_TMPFS(64 << 10, [&](const QString &mount) -> std::string {
        // The save dialog browses the tree: its "internal" folder becomes the small disk.
        const QString internal = path(QStringLiteral("internal"));
        // rmdir removes a folder only when it is empty, and the name must be free before the link
        // to the mount can take it.
        if (!QDir().rmdir(internal) || !QFile::link(mount, internal))
            return "could not put the tmpfs in the tree";
        const QString target = internal + QStringLiteral("/wall.png");
        QFile old(target);
        if (!old.open(QIODevice::WriteOnly) || old.write("old") != 3)
            return "could not write the old file";
        // Closing flushes the three bytes to the disk, so the old file is complete before the
        // export tries to replace it.
        old.close();
        QSettings().setValue(QStringLiteral("File/LastSceneExport"), target);
        // The answer is arranged before saveImage opens the dialog. Because wall.png exists
        // already, OK leads to a question about overwriting, and the answer to that is arranged
        // from inside the first one.
        file_browser_testing::answerModal<FileBrowserDialog>([](FileBrowserDialog *shown) {
            QLineEdit *edit = shown->ui().nameEdit;
            edit->setText(QStringLiteral("wall.png"));
            // setText does not emit editingFinished as a user's entry would, so the signal is sent
            // by hand for the dialog to take the name.
            emit edit->editingFinished();
            file_browser_testing::pressOk(shown);
            file_browser_testing::answerModal<ZentavoMessageBox>(
                [](ZentavoMessageBox *box) { clickButton(box, QStringLiteral("Overwrite")); });
        });
        boxes.boxes.clear();
        if (dialog.saveImage(noise))
            return "the full disk was not noticed, written to " +
                QSettings().value(QStringLiteral("File/LastSceneExport")).toString().toStdString();
        if (boxes.boxes.size() != 1 || boxes.boxes[0].kind != MessageBoxes::Kind::Critical)
            return "no critical box";
        if (!boxes.boxes[0].text.startsWith(QStringLiteral("Failed to export canvas image: ")))
            return "the box says: " + boxes.boxes[0].text.toStdString();
        // The old content must survive a failed write, so the target may not be truncated before
        // the new image is completely written.
        if (exportFileBytes(target) != "old")
            return "the old file was not kept";
        // Listed while the mount is still in use. Then the link is removed and a plain folder put
        // back, ahead of the verdict, so the tree is whole again whichever way this last check
        // goes.
        const QStringList left = QDir(mount).entryList(QDir::Files);
        QFile::remove(internal);
        QDir().mkdir(internal);
        // The old image alone may remain; a partly written temporary file would show up in this
        // list.
        if (left != QStringList{QStringLiteral("wall.png")})
            return "left behind: " + left.join(' ').toStdString();
        return std::string();
    });
}

TEST_F(ExportDialogs, ACanvasLargerThanAnyPlatformAllowsIsRefused)
{
    {
        // The size is changed inside a transaction and committed before the dialog exists, so the
        // export sees the new canvas: 60000 x 60000 is 3.6 thousand million pixels.
        Archive::EditTransaction transaction(database.id());
        Archive::editObject(MISC_ARRAY_ID, canvasPropertiesRef.objectId).as<CanvasProperties>()->capacity.resolution =
            QSize(60000, 60000);
        transaction.commit();
    }
    ExportCanvasWidget dialog(&activeArea, QString());
    dialog.showTopologyCheckBox->setChecked(true);
    // No answer to a save dialog is arranged here, since the size has to be refused before one
    // opens.
    dialog.exportCanvas();
    ASSERT_EQ(boxes.boxes.size(), 1u) << "no file dialog, one box";
    EXPECT_EQ(boxes.boxes[0].kind, MessageBoxes::Kind::Critical);
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("Failed to export canvas image: the canvas of 60000 x 60000 pixels "
                             "is larger than any platform allows"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The options are stored ahead of the size check, so a refused export still remembers them.
    EXPECT_EQ(storedOptions(), quint32(R::ShowTopology)) << "the boxes are stored all the same";
}

TEST_F(ExportDialogs, GeometryIsKeptAndAnOffScreenPlaceRecentred)
{
    {
        // The dialog lives in its own scope because the geometry is looked up in the settings
        // after it has been destroyed.
        ExportCanvasWidget dialog(&activeArea, QString());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // SetUp removed the Geometry group, so no stored place exists yet and the dialog takes the
        // middle of the screen.
        EXPECT_EQ(dialog.geometry().center(), screen.center()) << "first open: centred";
        dialog.move(40, 30);
        dialog.resize(360, 260);
    }
    VersionedSettings &settings = *VersionedSettings::instance();
    EXPECT_EQ(settings.value(QStringLiteral("Geometry/ExportCanvas/Position")).toPoint(), QPoint(40, 30));
    EXPECT_EQ(settings.value(QStringLiteral("Geometry/ExportCanvas/Size")).toSize(), QSize(360, 260));
    {
        ExportCanvasWidget dialog(&activeArea, QString());
        EXPECT_EQ(dialog.pos(), QPoint(40, 30));
        EXPECT_EQ(dialog.size(), QSize(360, 260));
    }

    // Plants a place that no screen covers, as can remain after a monitor is taken away. Each
    // dialog has its own key, so the canvas dialog's geometry is not involved.
    settings.setValue(QStringLiteral("Geometry/ExportFixtures/Position"), QPoint(-20000, -20000));
    {
        ExportFixturesWidget dialog(panels, topology, QString());
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(dialog.geometry()))
            << "re-centred from (-20000, -20000)";
    }
    // The corrected place has replaced the planted one, so the next opening does not start off
    // screen again.
    EXPECT_NE(settings.value(QStringLiteral("Geometry/ExportFixtures/Position")).toPoint(), QPoint(-20000, -20000));
}

TEST_F(ExportDialogs, LayoutDialogListsAndChoosesProperties)
{
    ExportFixturesWidget dialog(panels, topology, QString());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Device Layout"));
    EXPECT_EQ(dialog.label->text(), QStringLiteral("Select fixture properties to export"));
    EXPECT_EQ(dialog.buttonBox->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Export"));
    EXPECT_EQ(dialog.buttonBox->button(QDialogButtonBox::Close)->text(), QStringLiteral("Close"));
    EXPECT_EQ(dialog.listSelected->dragDropMode(), QAbstractItemView::InternalMove);
    QStringList all;
    for (int row = 0; row < dialog.listAll->count(); ++row) {
        all << dialog.listAll->item(row)->text();
    }
    // The full list in alphabetical order. These texts are also the column names used in the CSV
    // header.
    EXPECT_EQ(all,
              (QStringList{"Family ID", "Fixture ID", "Group", "Layer", "MAC Address", "Manufacturer ID", "Product ID",
                           "Rotation", "Serial Number", "Topology Offset", "Type Name", "X Position", "Y Position"}));
    const QImage grab = Grabs::image(dialog.grab());
    EXPECT_EQ(grab.size(), dialog.size());

    // Selects the named properties and clicks the select button. The old selection is cleared
    // first, or it would be chosen again. A name missing from the list gives a null item here, so
    // callers must spell the names exactly.
    const auto choose = [&dialog](const QStringList &names) {
        dialog.listAll->clearSelection();
        for (const QString &name : names) {
            dialog.listAll->findItems(name, Qt::MatchExactly).value(0)->setSelected(true);
        }
        QTest::mouseClick(dialog.selectButton, Qt::LeftButton);
    };
    const auto chosen = [&dialog] {
        QStringList texts;
        for (int row = 0; row < dialog.listSelected->count(); ++row) {
            texts << dialog.listSelected->item(row)->text();
        }
        return texts;
    };
    choose({"Layer", "Group"});
    // Group is in the chosen list already and is not added a second time; Type Name goes to the
    // end.
    choose({"Group", "Type Name"});
    EXPECT_EQ(chosen(), (QStringList{"Layer", "Group", "Type Name"}))
        << "in the order the list reports its selection; a name is chosen once";
    dialog.listSelected->clearSelection();
    // Row 0 is Layer, which is then taken out with the button and chosen afresh.
    dialog.listSelected->item(0)->setSelected(true);
    QTest::mouseClick(dialog.unselectButton, Qt::LeftButton);
    choose({"Layer"});
    EXPECT_EQ(chosen(), (QStringList{"Group", "Type Name", "Layer"})) << "removed and chosen again: at the end";
    // Choosing copies a name: the full list still has its 13 entries after all the moves.
    EXPECT_EQ(dialog.listAll->count(), 13);
}

TEST_F(ExportDialogs, LayoutExportWritesTheChosenColumnsThatPythonReadsBack)
{
    ExportFixturesWidget dialog(panels, topology, QStringLiteral("/projects/Main Wall.zvb"));
    dialog.setClock([] { return ExportTime; });
    // Filled directly, without the buttons, because the export takes its columns and their order
    // from this list.
    dialog.listSelected->addItems({"Type Name", "MAC Address", "X Position", "Rotation", "Topology Offset"});
    startIn("File/LastFixtureExport");
    QString proposed;
    file_browser_testing::typeSaveName(QStringLiteral("layout"), &proposed);
    dialog.exportFixtures();
    // The layout name puts " - " between project and time, where the canvas name has just a blank.
    EXPECT_EQ(proposed, QStringLiteral("Main Wall - Mon Dec 14 23.16.37 2026.csv"));
    const QString target = path(QStringLiteral("internal/layout.csv"));
    // Fields with a comma are quoted. In 0x0011223344550003 the upper six bytes form the address
    // and the low 16 bits give the ",3"; node address 0 is written as zeros with no such ending.
    // The position 10.4 loses its fraction, and the rotation stored as 330 is expected as 30.
    EXPECT_EQ(exportFileBytes(target).toStdString(),
              "Type Name,MAC Address,X Position,Rotation,Topology Offset\n"
              "\"Tile, 16\",\"00:11:22:33:44:55,3\",10,10,0\n"
              "\"Tile, 16\",00:00:00:00:00:00,100,30,0\n");
    EXPECT_EQ(QSettings().value(QStringLiteral("File/LastFixtureExport")).toString(), target);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, MessageBoxes::Kind::Information);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Export Device Layout"));
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("The layout was exported successfully"));
    EXPECT_TRUE(dialog.isVisible() || dialog.result() != QDialog::Accepted) << "exporting leaves the dialog open";

    const testing_support::CsvReadBack read = testing_support::readCsvWithPython(target);
    // A machine that cannot run the Python reader skips the rest, whereas an error from a reader
    // that did run fails the test.
    if (!read.available)
        GTEST_SKIP() << read.error.toStdString();
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    // The header and two fixtures. The quoted commas must not split a field, so column 1 still
    // holds the whole address.
    ASSERT_EQ(read.rows.size(), 3);
    EXPECT_EQ(read.rows[1].toArray()[0].toString(), QStringLiteral("Tile, 16"));
    EXPECT_EQ(read.rows[1].toArray()[1].toString(), QStringLiteral("00:11:22:33:44:55,3"));
}

TEST_F(ExportDialogs, LayoutExportWithNothingChosenWritesEmptyLines)
{
    ExportFixturesWidget dialog(panels, topology, QString());
    startIn("File/LastFixtureExport");
    file_browser_testing::typeSaveName(QStringLiteral("empty"));
    dialog.exportFixtures();
    // One line end for the header and one for each of the two fixtures: without columns the lines
    // are empty, but they are still written.
    EXPECT_EQ(exportFileBytes(path(QStringLiteral("internal/empty.csv"))), QByteArray("\n\n\n"));

    // Drops the success box of the first export, so the check below sees just the cancelled one.
    boxes.boxes.clear();
    file_browser_testing::typeSaveName(QString());
    dialog.exportFixtures();
    EXPECT_TRUE(boxes.boxes.empty()) << "a cancelled file dialog shows nothing";
}

} // namespace export_dialogs_test
