/*
 * Checks the short names of processor models, the choice between normal and double-resolution
 * image files, and the icons of severity levels. The icon tests write their own small images to a
 * temporary directory, so they need no installed files. Image sizes, not colours, show which file
 * was loaded.
 */
#include "TranslationTestSupport.h"

#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/ModelNames.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ModelNamesTest, ProcessorModelShortNames)
{
    const struct
    {
        quint32 model;
        const char *name;
    } cases[] = {
        {0, "Casko"}, {1, "Dunlo"}, {2, "Ferro"}, {3, "Varro"}, {4, "PC"}, {6, "Orlen"},
    };
    // Lives for the whole test, so the fallback below is compared in its marked form and a plain
    // untranslated "Unknown" would fail.
    translation_test::MarkingTranslator translator;
    for (const auto &c : cases)
        EXPECT_EQ(processorModelShortName(c.model), QLatin1String(c.name)) << c.model;
    // 5 lies in the gap between the named models 4 and 6, 7 is just past the last one, and
    // 0xFFFFFFFF is the largest quint32.
    for (const quint32 model : {5u, 7u, 0xFFFFFFFFu})
        EXPECT_EQ(processorModelShortName(model), translation_test::marked("QObject", QStringLiteral("Unknown")))
            << model;
}

TEST(ModelNamesTest, IconsFromFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString single = dir.filePath(QStringLiteral("single.png"));
    const QString doubled = dir.filePath(QStringLiteral("doubled.png"));
    const QString doubledLarge = dir.filePath(QStringLiteral("doubled@2x.png"));
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(Qt::red);
    QImage large(32, 32, QImage::Format_ARGB32);
    large.fill(Qt::red);
    ASSERT_TRUE(small.save(single));
    ASSERT_TRUE(small.save(doubled));
    ASSERT_TRUE(large.save(doubledLarge));

    // A dense screen (factor 2) finds the double-resolution file; others keep the path.
    EXPECT_EQ(hiDpiFilePathFor(doubled, 2.0), doubledLarge);
    EXPECT_EQ(hiDpiFilePathFor(single, 2.0), single);
    EXPECT_EQ(hiDpiFilePathFor(doubled, 1.0), doubled);

    EXPECT_TRUE(iconFromFiles({}).isNull());
    EXPECT_TRUE(iconFromFiles({dir.filePath(QStringLiteral("missing.png"))}).isNull());
    // A missing file is skipped: alone it leaves the icon null, but ahead of an existing file it
    // does not spoil the result.
    EXPECT_FALSE(iconFromFiles({dir.filePath(QStringLiteral("missing.png")), single}).isNull());
    EXPECT_EQ(iconFromFiles({single}).availableSizes(), (QList<QSize>{QSize(16, 16)}));
    // The double-resolution file joins only on a dense screen.
    const QList<QSize> expected =
        logicalDpi() > 144 ? QList<QSize>{QSize(16, 16), QSize(32, 32)} : QList<QSize>{QSize(16, 16)};
    EXPECT_EQ(iconFromFiles({doubled}).availableSizes(), expected);
}

TEST(ModelNamesTest, SeverityIcons)
{
    EXPECT_TRUE(severityIcon(SeverityLevel::None).isNull());
    EXPECT_TRUE(severityIcon(SeverityLevel(4)).isNull());
    // Each icon is made once: later requests are copies of it.
    for (const SeverityLevel severity : {SeverityLevel::Information, SeverityLevel::Warning, SeverityLevel::Error})
        EXPECT_EQ(severityIcon(severity).cacheKey(), severityIcon(severity).cacheKey()) << int(severity);
}

} // namespace
