// The processor status page: the family's page by platform (created once, reused, another
// family's deleted), and the export: the zip bundle built off the main thread with the button
// disabled until its result, then moved where the user chose (zipinfo lists it, unzip unpacks it);
// the state XML under the cleaned serial (xmllint reads it); a failed export, a destination that
// cannot be written or no status record give a critical box and leave nothing behind.

#include "processor_status_pages/CaskoStatusWidget.h"
#include "processor_status_pages/NerinStatusWidget.h"
#include "processor_status_pages/ProcessorStatusWidget.h"
#include "processor_status_pages/SelvinStatusWidget.h"

#include "FileBrowserTesting.h"
#include "SettingsStore.h"
#include "StatusPagesTesting.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/DunloPlatformDefinition.h"
#include "platform_definitions/FerroPlatformDefinition.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <memory>
#include <vector>

namespace processor_status_page_test {

using namespace status_pages_testing;

// Stands in for the real boxes so that an error raised during an export is stored instead of
// opening a dialog that would stop the test waiting for a click. Tests read the kind and text from
// it.
class RecordedStatusBoxes : public MessageBoxes
{
public:
    struct Box
    {
        Kind kind;
        QString text;
    };
    QMessageBox::StandardButton show(Kind kind, QWidget *, const QString &, const QString &text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override
    {
        boxes.push_back({kind, text});
        return defaultAnswer(buttons, defaultButton);
    }
    std::vector<Box> boxes;
};

// Returns the tool's standard output on success, or "failed: " plus its error output when it
// cannot start, takes longer than a minute or exits with a code other than 0. An empty result
// therefore means a silent success, which is what the xmllint checks compare with.
QString runTool(const QString &program, const QStringList &arguments, const QString &directory = QString())
{
    QProcess process;
    if (!directory.isEmpty())
        process.setWorkingDirectory(directory);
    process.start(program, arguments);
    // The wait comes first because the exit code means nothing until the process has finished.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

BlankSlateWidget::Platform platformOf(std::shared_ptr<const PlatformDefinition> definition,
                                      AbstractPropertyModel *model)
{
    BlankSlateWidget::Platform platform;
    platform.definition = std::move(definition);
    platform.statusModel = model;
    return platform;
}

// A model without a status page of its own (the PC).
class PcLikeDefinition : public VarroPlatformDefinition
{
public:
    // Nothing but the type differs from Varro, so a different outcome with this definition can
    // come from platformType() alone.
    PlatformType platformType() const override { return PlatformType::PC; }
};

TEST(ProcessorStatusPage, PicksThePageOfThePlatformsFamily)
{
    // These models are declared before the page and so destroyed after it, which keeps them alive
    // for as long as the page exists.
    RecordAndModel<CaskoProcessorStatusPropertyModel> casko(ProcessorStatus::Casko);
    RecordAndModel<SelvinProcessorStatusPropertyModel> selvin(ProcessorStatus::Selvin);
    RecordAndModel<NerinProcessorStatusPropertyModel> nerin(ProcessorStatus::Nerin);
    nerin.record.setSerialNumber(QStringLiteral("NR-7"));
    selvin.record.setSerialNumber(QStringLiteral("SV-1"));

    ProcessorStatusWidget page;
    // isHidden() is used because the page is never shown here: !isVisible() would hold for its
    // other children too, while isHidden() tells that the button itself was hidden.
    EXPECT_TRUE(page.findChild<QPushButton *>(QStringLiteral("refreshButton"))->isHidden());
    EXPECT_EQ(page.statusPage(), nullptr);
    page.setPlatform({});
    EXPECT_EQ(page.statusPage(), nullptr) << "no platform";

    page.setPlatform(platformOf(std::make_shared<VarroPlatformDefinition>(), &nerin.model));
    // A QPointer turns null when its widget is deleted, so it can later tell a deleted page from
    // one that was merely replaced in the scroll area.
    QPointer<QWidget> nerinPage = page.statusPage();
    ASSERT_TRUE(qobject_cast<NerinStatusWidget *>(nerinPage));
    EXPECT_TRUE(page.exportsZip());
    EXPECT_EQ(text(*nerinPage, "serialNumberDisplay"), QStringLiteral("NR-7")) << "filled on binding";

    // The same family again: the page stays and takes the new configuration's model.
    RecordAndModel<NerinProcessorStatusPropertyModel> orlen(ProcessorStatus::Nerin);
    orlen.record.setSerialNumber(QStringLiteral("OR-9"));
    page.setPlatform(platformOf(std::make_shared<OrlenPlatformDefinition>(), &orlen.model));
    // The equal pointer shows that the page was reused, and the serial changing from NR-7 to OR-9
    // shows that it was bound to the new model. A page that kept its old model would pass the
    // first check.
    EXPECT_EQ(page.statusPage(), nerinPage.data());
    EXPECT_EQ(text(*nerinPage, "serialNumberDisplay"), QStringLiteral("OR-9"));

    // Another family: the scroll area deletes the former page.
    page.setPlatform(platformOf(std::make_shared<FerroPlatformDefinition>(), &selvin.model));
    // Checked with no event loop run in between, so the former page must be gone by the time
    // setPlatform returns; a deferred delete would fail here.
    EXPECT_TRUE(nerinPage.isNull());
    QPointer<QWidget> selvinPage = page.statusPage();
    EXPECT_TRUE(qobject_cast<SelvinStatusWidget *>(selvinPage));
    EXPECT_FALSE(page.exportsZip());
    page.setPlatform(platformOf(std::make_shared<DunloPlatformDefinition>(), &selvin.model));
    EXPECT_EQ(page.statusPage(), selvinPage.data());

    page.setPlatform(platformOf(std::make_shared<CaskoPlatformDefinition>(), &casko.model));
    EXPECT_TRUE(selvinPage.isNull());
    EXPECT_TRUE(qobject_cast<CaskoStatusWidget *>(page.statusPage()));
    EXPECT_FALSE(page.exportsZip());

    // No platform: the page shown stays.
    QWidget *shown = page.statusPage();
    page.setPlatform({});
    EXPECT_EQ(page.statusPage(), shown);

    // A model without a page: the page stays, the zip export is off.
    page.setPlatform(platformOf(std::make_shared<VarroPlatformDefinition>(), &nerin.model));
    // Varro is set first to turn the zip export on. Casko had left it off, so without this step
    // the later check for false would prove nothing.
    EXPECT_TRUE(page.exportsZip());
    shown = page.statusPage();
    page.setPlatform(platformOf(std::make_shared<PcLikeDefinition>(), &nerin.model));
    EXPECT_EQ(page.statusPage(), shown);
    EXPECT_FALSE(page.exportsZip());
}

// Drives the real export button with the surroundings under control: the folder the browser starts
// in, the bundle folder, the dump text, the time and the message boxes. That makes the proposed
// names exact and lets a test look for leftovers.
class StatusExport : public file_browser_testing::BrowserTree
{
protected:
    void SetUp() override
    {
        // Must come before the first use of QSettings below, so that the remove and the writes go
        // to the stores set up here.
        appengine_testing::useTemporarySettingsStores();
        BrowserTree::SetUp();
        QSettings().remove(QStringLiteral("File"));
        // Only the folder of this path matters to the tests: "old" is never created, and a name
        // typed as "bundle" ends up as internal/bundle.zip.
        QSettings().setValue(QStringLiteral("File/LastProcessorStatusExport"), path(QStringLiteral("internal/old")));
        MessageBoxes::install(&boxes);
        ASSERT_TRUE(bundles.isValid());
        nerin.record.setSerialNumber(QStringLiteral("NR/0042"));
        ProcessorStatusExport::Options options;
        options.directory = bundles.path();
        options.dump = [] { return QByteArray("nerin/ports\n"); };
        // A fixed time makes the file name predictable: 16:30:05 on 14 December 2026 becomes
        // 2026-12-14_16-30-05, without the colons.
        options.time = QDateTime(QDate(2026, 12, 14), QTime(16, 30, 5));
        page.setExportOptions(options);
    }
    void TearDown() override
    {
        // The recorder is a member and dies after TearDown, so it is uninstalled first; otherwise
        // the installed pointer would dangle.
        MessageBoxes::install(nullptr);
        BrowserTree::TearDown();
    }

    QPushButton *exportButton() { return page.findChild<QPushButton *>(QStringLiteral("exportButton")); }
    // Clicks Export and waits (generously) until the button is enabled again.
    bool clickExport()
    {
        QTest::mouseClick(exportButton(), Qt::LeftButton);
        // The wait processes events, which lets the worker's result reach the page. It returns at
        // once if the export already ended within the click, and gives false if the button is
        // still disabled after a minute.
        return QTest::qWaitFor([this] { return exportButton()->isEnabled(); }, 60000);
    }
    QStringList bundleFiles() const { return QDir(bundles.path()).entryList(QDir::Files); }

    RecordedStatusBoxes boxes;
    QTemporaryDir bundles;
    RecordAndModel<NerinProcessorStatusPropertyModel> nerin{ProcessorStatus::Nerin};
    const ProcessorStatus *record = &nerin.record;
    // Declared last so that it is destroyed first, while the record and model it uses still exist.
    // The callback reads the member at each call, so a test can point record elsewhere, or set it
    // to null, after the page is built.
    ProcessorStatusWidget page{[this] { return record; }};
};

TEST_F(StatusExport, TheNerinBundleIsBuiltOffTheMainThreadAndMoved)
{
    page.setPlatform(platformOf(std::make_shared<VarroPlatformDefinition>(), &nerin.model));
    QString proposed;
    // Arranged before the click, because the browser opens during the export; proposed is read
    // only once the export has ended.
    file_browser_testing::typeSaveName(QStringLiteral("bundle"), &proposed);
    QTest::mouseClick(exportButton(), Qt::LeftButton);
    // The click returns while the bundle is still being built. No events are processed before this
    // check, so the result cannot have enabled the button again yet.
    EXPECT_FALSE(exportButton()->isEnabled()) << "disabled while the bundle is built";
    ASSERT_TRUE(QTest::qWaitFor([this] { return exportButton()->isEnabled(); }, 60000));

    EXPECT_EQ(proposed, QStringLiteral("NR_0042_processor_status_2026-12-14_16-30-05.zip"));
    const QString target = path(QStringLiteral("internal/bundle.zip"));
    ASSERT_TRUE(QFile::exists(target));
    // With -1 zipinfo prints bare names, one to a line, so the comparison fixes the exact entries
    // and their order. The slash of NR/0042 has become an underscore in both.
    EXPECT_EQ(runTool(QStringLiteral("/usr/bin/zipinfo"), {QStringLiteral("-1"), target}),
              QStringLiteral("NR_0042_debugfs.txt\nNR_0042_state.xml\n"));
    const QString unpacked = path(QStringLiteral("unpacked"));
    // The folder has to exist before unzip runs, since it is the working directory into which the
    // files are unpacked.
    makeFolder(QStringLiteral("unpacked"));
    EXPECT_FALSE(runTool(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-q"), target}, unpacked)
                     .startsWith(QStringLiteral("failed")));
    EXPECT_EQ(runTool(QStringLiteral("/usr/bin/xmllint"),
                      {QStringLiteral("--noout"), unpacked + QStringLiteral("/NR_0042_state.xml")}),
              QString());
    EXPECT_TRUE(bundleFiles().isEmpty()) << "the temporary bundle is removed";
    // The setting moves on from internal/old to the file just written, so the next export starts
    // from there.
    EXPECT_EQ(QSettings().value(QStringLiteral("File/LastProcessorStatusExport")).toString(), target);
    EXPECT_TRUE(boxes.boxes.empty());

    // Cancelled: only the temporary bundle goes.
    file_browser_testing::typeSaveName(QString());
    // An empty typed name stands for cancelling the browser. The button must come back in this
    // case as well.
    ASSERT_TRUE(clickExport());
    EXPECT_TRUE(bundleFiles().isEmpty());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(StatusExport, OtherFamiliesSaveTheStateXmlUnderTheCleanedSerial)
{
    RecordAndModel<SelvinProcessorStatusPropertyModel> selvin(ProcessorStatus::Selvin);
    // All 30 bytes used, no NUL, and characters a file name must not take.
    const char serial[] = "FE/12 ../abcdefghijklmnopqrstuvwxyz";
    // Copied as raw bytes so that the field is filled to its end. The array is longer than the
    // field, and its tail, from "v" on, is cut off.
    std::memcpy(selvin.record.serialNumber, serial, ProcessorStatus::SerialNumberSize);
    // The export takes its record from the page's callback and not from the model, so both have to
    // be switched to Selvin.
    record = &selvin.record;
    page.setPlatform(platformOf(std::make_shared<FerroPlatformDefinition>(), &selvin.model));

    QString proposed;
    file_browser_testing::typeSaveName(QStringLiteral("state"), &proposed);
    ASSERT_TRUE(clickExport());
    // The first 30 bytes are "FE/12 ../" and the letters a to u. Each slash, space and dot becomes
    // one underscore, so " ../" gives four in a row and the length stays the same.
    EXPECT_EQ(proposed, QStringLiteral("FE_12____abcdefghijklmnopqrstu_state.xml"));
    const QString target = path(QStringLiteral("internal/state.xml"));
    EXPECT_EQ(runTool(QStringLiteral("/usr/bin/xmllint"), {QStringLiteral("--noout"), target}), QString());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(StatusExport, BeforeAnyPlatformTheStateXmlIsWritten)
{
    // No platform is set, so the serial can only come from the callback's record, and the export
    // falls back to the plain XML instead of a zip.
    nerin.record.setSerialNumber(QStringLiteral("X1"));
    QString proposed;
    file_browser_testing::typeSaveName(QString(), &proposed);
    ASSERT_TRUE(clickExport());
    EXPECT_EQ(proposed, QStringLiteral("X1_state.xml"));
    EXPECT_TRUE(bundleFiles().isEmpty());
}

TEST_F(StatusExport, NoRecordOrAFailedBundleGiveABox)
{
    // No name is arranged for the browser: without a record the export ends with the box before
    // asking for a destination.
    record = nullptr;
    ASSERT_TRUE(clickExport());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, MessageBoxes::Kind::Critical);

    record = &nerin.record;
    page.setPlatform(platformOf(std::make_shared<VarroPlatformDefinition>(), &nerin.model));
    ProcessorStatusExport::Options options;
    // The folder does not exist, so the bundle cannot be created there. The failure has to come
    // back from the worker, give the second box and enable the button again.
    options.directory = path(QStringLiteral("absent/folder"));
    options.dump = [] { return QByteArray(); };
    page.setExportOptions(options);
    ASSERT_TRUE(clickExport());
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].kind, MessageBoxes::Kind::Critical);
    EXPECT_TRUE(QDir(path(QStringLiteral("internal"))).entryList(QDir::Files).isEmpty());
}

TEST_F(StatusExport, AnUnwritableDestinationGivesTheBoxAndLeavesNothing)
{
    page.setPlatform(platformOf(std::make_shared<VarroPlatformDefinition>(), &nerin.model));
    // No file can be made in /proc, not even by root.
    QSettings().setValue(QStringLiteral("File/LastProcessorStatusExport"), QStringLiteral("/proc/old"));
    file_browser_testing::typeSaveName(QStringLiteral("bundle"));
    // The bundle itself succeeds in its usual folder and only the move fails. That is why the box
    // must name the destination, and why a temporary file exists that has to be removed.
    ASSERT_TRUE(clickExport());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, MessageBoxes::Kind::Critical);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("/proc/bundle.zip"))) << boxes.boxes[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/bundle.zip")));
    EXPECT_TRUE(bundleFiles().isEmpty()) << "the temporary bundle is removed";
}

} // namespace processor_status_page_test
