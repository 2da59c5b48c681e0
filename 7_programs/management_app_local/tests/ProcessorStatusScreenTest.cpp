// The processor status page of the settings screen on the simulated unit: it holds the page of
// the unit's platform family bound to the platform's status model, showing the engine record's
// serial number, and Export saves the unit's status (on the Nerin platforms the bundle with the
// driver's debugfs listing, which zipinfo lists).
#include "management_app_local/tests/LocalTestSupport.h"

#include "FileBrowserTesting.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "processor_status/ProcessorStatus.h"
#include "processor_status_pages/ProcessorStatusWidget.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace processor_status_screen_test {

class ProcessorStatusOnTheUnit : public file_browser_testing::BrowserTree
{ };

TEST_F(ProcessorStatusOnTheUnit, ShowsThePlatformsPageAndExportsTheStatus)
{
    launched();
    const std::shared_ptr<PlatformConfiguration> configuration = app().platformConfiguration();
    ASSERT_NE(configuration, nullptr);
    const ProcessorStatus *record = app().engine().processorStatus();
    ASSERT_NE(record, nullptr);

    ProcessorStatusWidget page([] { return static_cast<const ProcessorStatus *>(app().engine().processorStatus()); });
    BlankSlateWidget::Platform platform;
    platform.configuration = configuration;
    platform.definition = configuration->definition();
    platform.statusModel = configuration->processorStatusModel();
    page.setPlatform(platform);
    page.show();
    ASSERT_NE(page.statusPage(), nullptr);
    const auto *serial = page.statusPage()->findChild<QLabel *>(QStringLiteral("serialNumberDisplay"));
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->text(), record->serialNumberText());
    EXPECT_FALSE(serial->text().isEmpty());

    QTemporaryDir bundles;
    ProcessorStatusExport::Options options;
    options.directory = bundles.path();
    page.setExportOptions(options);
    QSettings().setValue(QStringLiteral("File/LastProcessorStatusExport"), path(QStringLiteral("internal/old")));
    file_browser_testing::typeSaveName(QStringLiteral("status"));
    auto *exportButton = page.findChild<QPushButton *>(QStringLiteral("exportButton"));
    QTest::mouseClick(exportButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exportButton->isEnabled(); }, 120000));

    QProcess zipinfo;
    if (page.exportsZip()) {
        const QString target = path(QStringLiteral("internal/status.zip"));
        zipinfo.start(QStringLiteral("/usr/bin/zipinfo"), {QStringLiteral("-1"), target});
        ASSERT_TRUE(zipinfo.waitForFinished(60000));
        const QString serialPart = ProcessorStatusExport::fileNamePart(record->serialNumberText());
        EXPECT_EQ(QString::fromUtf8(zipinfo.readAllStandardOutput()),
                  serialPart + QStringLiteral("_debugfs.txt\n") + serialPart + QStringLiteral("_state.xml\n"));
        EXPECT_TRUE(QDir(bundles.path()).entryList(QDir::Files).isEmpty());
    } else {
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("internal/status.xml"))));
    }
}

} // namespace processor_status_screen_test
