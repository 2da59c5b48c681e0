/*
 * Pins the wording of archive errors: the message an exception carries, the text that belongs to
 * an error code, and the moment such a text is translated. Exact strings are compared, so a single
 * changed character fails here. The translation test installs a translator for the whole
 * application and takes it down again before it checks the results.
 */
#include "archive/ArchiveException.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

TEST(ArchiveExceptionTest, WhatFormatsCodeThenObjectArrayAndDatabase)
{
    // The ids follow the code in the order database, array, object, while the message prints them
    // in reverse; an id not given shows as 4294967295, the largest 32-bit value.
    Archive::archive_exception error(3, 7);
    EXPECT_STREQ(error.what(), "Archive error 3 (ObjId 4294967295, ArrayId 4294967295, dbId 7)");
    Archive::archive_exception full(20, 1, 2, 3);
    EXPECT_STREQ(full.what(), "Archive error 20 (ObjId 3, ArrayId 2, dbId 1)");
    EXPECT_EQ(full.code(), 20);
    EXPECT_EQ(full.databaseId(), 1u);
    EXPECT_EQ(full.arrayId(), 2u);
    EXPECT_EQ(full.objectId(), 3u);

    // Catchers rely on it being a runtime_error.
    try {
        throw Archive::archive_exception(Archive::CommitFailure);
    } catch (const std::runtime_error &caught) {
        EXPECT_STREQ(caught.what(), "Archive error 1 (ObjId 4294967295, ArrayId 4294967295, dbId 4294967295)");
    }
}

TEST(ArchiveExceptionTest, ErrorTexts)
{
    // 31 still has a text of its own; 32 and -1 show that codes past either end fall back to the
    // same one.
    struct Case
    {
        int code;
        const char *text;
    } cases[] = {
        {0, "Internal error"},
        {1, "Commit failure"},
        {5, "File open error"},
        {15, "Edit transaction calling transponders"},
        {22, "Restored object already esixts"},
        {29, "Restored invalid object"},
        {30, "Directory number already used"},
        {31, "Directory number not used"},
        {32, "Unknown error"},
        {-1, "Unknown error"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Archive::errorText(c.code), QLatin1String(c.text)) << c.code;
}

// A translator that would turn every text into "X".
class EverythingTranslator : public QTranslator
{
public:
    QString translate(const char *, const char *, const char *, int) const override { return QStringLiteral("X"); }
    bool isEmpty() const override { return false; }
};

TEST(ArchiveExceptionTest, TextsAreTranslatedOnceAtStartUp)
{
    EverythingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Stays English under the translator, because this text was settled before the translator was
    // installed.
    const QString text = Archive::errorText(1);
    const QString unknown = Archive::errorText(99);
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(text, QStringLiteral("Commit failure"));
    EXPECT_EQ(unknown, QStringLiteral("X")); // translated at the time of the call
}

} // namespace
