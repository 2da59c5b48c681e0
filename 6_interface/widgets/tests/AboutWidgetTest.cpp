// The About page: its text assembled at the first show from the template, the build's constants
// and the licence resources, not again at a later show, and again in the new language at the first
// show after a language change; a licence resource that is not there leaves its placeholder.

#include "widgets/settings/AboutWidget.h"
#include "SettingsInfoPagesTesting.h"
#include "SettingsStore.h"
#include "appengine/settings/ApplicationVersion.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "hardware/BoardState.h"
#include "processor_status/ProcessorStatus.h"
#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include <memory>

// The licence texts' resource out of the program and back (outside any namespace, as the resource
// macros require).
static void removeAboutTexts()
{
    Q_CLEANUP_RESOURCE(about_texts);
}
static void restoreAboutTexts()
{
    Q_INIT_RESOURCE(about_texts);
}

namespace {

class AboutWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        appengine_testing::useTemporarySettingsStores();
        QSettings().clear();
        ZentavoPreferences::destroyInstance();
        savedProductType = Hardware::boardState().manufacturing.productType;
        Hardware::boardState().manufacturing.productType = 7;
        page = std::make_unique<AboutWidget>();
        page->resize(800, 600);
    }
    void TearDown() override
    {
        page.reset();
        follower.reset();
        ZentavoPreferences::destroyInstance();
        Hardware::boardState().manufacturing.productType = savedProductType;
    }

    void showPage()
    {
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    void showAgain()
    {
        page->hide();
        showPage();
    }

    QStringList lines() const { return page->browser()->toPlainText().split(QLatin1Char('\n')); }
    QString text() const { return page->browser()->toPlainText(); }

    static QString resourceText(const char *path)
    {
        QFile file{QString::fromLatin1(path)};
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        return QString::fromUtf8(file.readAll());
    }

    static QString versionText()
    {
        return QStringLiteral("%1 (Revision %2)")
            .arg(applicationSoftwareVersion().toString(false), QString::fromLatin1(buildRevision()));
    }

    uint16_t savedProductType = 0;
    std::unique_ptr<TestLanguageFollower> follower;
    std::unique_ptr<AboutWidget> page;
};

TEST_F(AboutWidgetTest, TheFirstShowAssemblesThePageInOrder)
{
    EXPECT_TRUE(page->browser()->toPlainText().isEmpty());
    showPage();

    const QString date = AboutWidget::buildDateText();
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} [1-9][0-9]? [0-9]{4}$")).match(date).hasMatch())
        << date.toStdString();
    const QString fullYear = date.right(4);
    const QStringList shown = lines();
    ASSERT_GE(shown.size(), 6) << text().toStdString();
    EXPECT_EQ(shown.at(0), QStringLiteral("Corvane Varro Processor"));
    // "$VERSION_STR" is filled before "$VERSION", its prefix.
    EXPECT_EQ(shown.at(1),
              QStringLiteral("Version %1 built on %2 %3").arg(versionText(), date, AboutWidget::buildTimeText()));
    EXPECT_EQ(shown.at(2), QStringLiteral("This software was developed by Mavrel."));
    EXPECT_TRUE(text().contains(QStringLiteral("End User License Agreement\n")));
    EXPECT_TRUE(text().contains(QStringLiteral("Other licenses\n")));
    // The copyright line names the build's full year.
    EXPECT_TRUE(text().contains(QStringLiteral("\nCopyright \u00a9 %1 Mavrel. All rights reserved.\n").arg(fullYear)))
        << text().toStdString();
    EXPECT_TRUE(text().contains(QStringLiteral("Portions of the software are covered under the following licenses:")));

    // The EULA gets the four-digit year; the licences come as they are.
    QString eula = resourceText(":/eula.txt");
    ASSERT_TRUE(eula.contains(QStringLiteral("$YEAR")));
    eula.replace(QStringLiteral("$YEAR"), fullYear);
    EXPECT_TRUE(text().contains(eula.trimmed())) << text().toStdString();
    EXPECT_TRUE(text().contains(resourceText(":/source_licenses.txt").trimmed()));
    EXPECT_FALSE(text().contains(QLatin1Char('$'))) << text().toStdString();

    // The logo is the firm's picture from the resources at the screen's resolution, found by the
    // document.
    const QString logo = hiDpiFilePath(QStringLiteral(":/logos/mavrel_logo.png"));
    const QString html = page->browser()->toHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"%1\"").arg(logo))) << html.toStdString();
    EXPECT_FALSE(page->browser()->document()->resource(QTextDocument::ImageResource, QUrl(logo)).isNull());
    EXPECT_FALSE(page->browser()
                     ->document()
                     ->resource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("format.css")))
                     .isNull());
    EXPECT_TRUE(page->browser()->isReadOnly());
    EXPECT_EQ(page->browser()->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(page->browser()->palette().color(QPalette::Inactive, QPalette::Base), QColor(Qt::transparent));
    EXPECT_EQ(page->browser()->palette().color(QPalette::Disabled, QPalette::Text), QColor(Qt::white));

    // Drawn: white text on the page's own background, the view's base letting it through.
    const QImage grab = Grabs::image(page->grab());
    const QColor window = page->palette().color(QPalette::Window);
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(grab.width() - 60, 2), window, QStringLiteral("about_background")));
    bool whiteHeading = false;
    for (int y = 0; y < 40 && !whiteHeading; ++y) {
        for (int x = 0; x < grab.width() / 2 && !whiteHeading; ++x)
            whiteHeading = grab.pixelColor(x, y) == QColor(Qt::white);
    }
    EXPECT_TRUE(whiteHeading) << Grabs::keep(grab, QStringLiteral("about_heading")).toStdString();
}

TEST(AboutWidgetNames, DeviceNamesByProductType)
{
    const struct
    {
        int type;
        const char *name;
    } cases[] = {{1, "Casko Processor"}, {3, "Dunlo Processor"}, {4, "Ferro Processor"},
                 {7, "Varro Processor"}, {9, "Orlen Processor"}, {0, "R&D Processor"},
                 {2, "R&D Processor"},   {8, "R&D Processor"},   {65535, "R&D Processor"}};
    for (const auto &entry : cases)
        EXPECT_EQ(AboutWidget::deviceName(entry.type), QLatin1String(entry.name)) << entry.type;
}

TEST(AboutWidgetTexts, ResourceBytesAsPreformattedText)
{
    const struct
    {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"one\r\ntwo\r\n", "one<br/>two<br/>"},
        // Plain line feeds stay; the preformatted block keeps them.
        {"one\ntwo", "one\ntwo"},
        {"lone\rreturn", "lone\rreturn"},
        {QByteArray("before\0after", 12), "before"},
        {"\xe4\xb8\xad\xe6\x96\x87\r\n", QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87<br/>")},
        {"", ""},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(AboutWidget::preformattedText(entry.bytes), entry.text) << entry.bytes.toStdString();
}

TEST_F(AboutWidgetTest, ALaterShowKeepsThePageALanguageChangeRebuildsIt)
{
    follower = std::make_unique<TestLanguageFollower>();
    showPage();
    ASSERT_EQ(lines().value(0), QStringLiteral("Corvane Varro Processor"));

    Hardware::boardState().manufacturing.productType = 42;
    showAgain();
    EXPECT_EQ(lines().value(0), QStringLiteral("Corvane Varro Processor"));

    // The visible page stays as it was until it is shown again.
    ZentavoPreferences::instance()->setValue(ZentavoPreferences::Language, QStringLiteral("zh-CN"));
    // The language change events are posted: one pass of the event loop delivers them.
    QCoreApplication::processEvents();
    EXPECT_EQ(lines().value(0), QStringLiteral("Corvane Varro Processor"));
    EXPECT_TRUE(lines().value(1).startsWith(QStringLiteral("Version ")));

    showAgain();
    const QString date = AboutWidget::buildDateText();
    EXPECT_EQ(lines().value(0), QStringLiteral("Corvane R&D Processor"));
    EXPECT_EQ(lines().value(1),
              QString::fromUtf8("版本 %1（修订版 %2） built on %3 %4")
                  .arg(applicationSoftwareVersion().toString(false), QString::fromLatin1(buildRevision()), date,
                       AboutWidget::buildTimeText()));
    // "$YEAR" in the page's own texts is the two-digit year.
    EXPECT_EQ(lines().value(2), QString::fromUtf8("本软件由 Mavrel 开发（%1）。").arg(date.right(2)));
    EXPECT_TRUE(text().contains(QString::fromUtf8("最终用户许可协议")));

    ZentavoPreferences::instance()->setValue(ZentavoPreferences::Language, QStringLiteral("en-GB"));
    QCoreApplication::processEvents();
    showAgain();
    EXPECT_EQ(lines().value(1).left(8), QStringLiteral("Version "));
    EXPECT_EQ(lines().value(2), QStringLiteral("This software was developed by Mavrel."));
}

TEST_F(AboutWidgetTest, AMissingLicenceResourceKeepsItsPlaceholder)
{
    // The licence texts come out of the program's resources for this show only.
    removeAboutTexts();
    const bool gone = !QFile::exists(QStringLiteral(":/eula.txt"));
    showPage();
    restoreAboutTexts();
    ASSERT_TRUE(gone);
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/eula.txt")));

    EXPECT_TRUE(text().contains(QStringLiteral("\n$EULA\n"))) << text().toStdString();
    EXPECT_TRUE(text().endsWith(QStringLiteral("$LICENSE"))) << text().toStdString();
    // The rest of the page is built as always.
    EXPECT_EQ(lines().value(0), QStringLiteral("Corvane Varro Processor"));
    EXPECT_TRUE(lines().value(1).startsWith(QStringLiteral("Version %1 built on").arg(versionText())));
    EXPECT_TRUE(text().contains(QStringLiteral("Other licenses")));
}

} // namespace
