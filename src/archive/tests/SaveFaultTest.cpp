// Saves cut by a crash or failed by the disk, in every layout: a child process is killed at each
// file call of a save in turn, and each call fails in turn. The database opened afterwards is the
// old one or the new one, whole, with no file of the save left behind; a save reported done is
// the new one, and durable.
#include "DatabaseTestSupport.h"
#include "ProbeObject.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/Database.h"
#include "archive/DatabaseFileSettings.h"
#include "archive/EditTransaction.h"

#include "os/files/DurableFile.h"
#include "os/files/FileCalls.h"

#include "testing/FaultyFileCalls.h"
#include "testing/LogCapture.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Archive::ArrayId;
using Archive::ObjectId;
using archive_test::probe;
using archive_test::ProbeObject;
using archive_test::valueOf;
using testing_support::FaultyFileCalls;

constexpr ArrayId ContentArray = 1;
constexpr ArrayId StateArray = 2;
constexpr ArrayId ChunkArray = 4;

// The content array in one file, the chunk array in chunks of ten; in binary or text files.
std::vector<Archive::ArrayDefinition> table(bool binaryArrays)
{
    const uint32_t kind = binaryArrays ? Archive::Array::BinaryFiles : Archive::Array::TextFiles;
    return {
        {ContentArray, kind, QStringLiteral("content"), 1000},
        {StateArray, 0x3FFFFFFFu, QStringLiteral("state"), 100},
        {ChunkArray, kind | 10u, QStringLiteral("chunks"), 1000},
        {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
    };
}

struct Layout
{
    const char *name;
    const char *path;
    bool singleFile;
    // The old files were written in text, the arrays are now configured for binary: the save
    // replaces every file of the changed layout.
    bool rewrite;
    // The database is named by a path relative to the current folder.
    bool relative = false;
};

void PrintTo(const Layout &layout, std::ostream *out)
{
    *out << layout.name;
}

const Layout layouts[] = {
    {"binary_file", "show.bin", true, false},
    {"text_file", "show.txt", true, false},
    {"directory", "show", false, false},
    {"directory_rewritten", "show", false, true},
    {"directory_relative", "show", false, false, true},
    {"directory_relative_rewritten", "show", false, true, true},
};

class SaveFaultTest : public ::testing::TestWithParam<Layout>
{
protected:
    void SetUp() override
    {
        ProbeObject::registerClass();
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(GetParam().path);
        if (GetParam().relative)
            m_path = QDir::current().relativeFilePath(m_path);
    }
    void TearDown() override { archive_test::destroyAllDatabases(); }

    void recreate(bool binaryArrays)
    {
        archive_test::destroyAllDatabases();
        Archive::DatabaseSettings settings = archive_test::testSettings();
        settings.singleFile = GetParam().singleFile;
        settings.indexFileName = QStringLiteral("index.dat");
        m_id = Archive::createDatabase(settings, table(binaryArrays));
    }
    void attach(bool openExisting)
    {
        Archive::DatabaseFileSettings settings;
        settings.path = m_path;
        settings.streamVersion = 502;
        settings.openExisting = openExisting;
        settings.header = "hdr";
        Archive::openDatabase(settings, m_id);
    }
    void edit(const std::function<void()> &changes)
    {
        Archive::EditTransaction transaction(m_id);
        changes();
        transaction.commit();
    }
    void add(ArrayId arrayId, qint32 value)
    {
        ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(arrayId, id, Archive::ObjectPtr(probe(value)), m_id);
    }
    void replace(ArrayId arrayId, ObjectId id, qint32 value)
    {
        Archive::ObjectPtr copy = Archive::editObject(arrayId, id, m_id);
        static_cast<ProbeObject &>(*copy).value = value;
    }

    // The persisted slots as "array:index=value/sequence/stamp", with the UUID.
    std::string contents()
    {
        Archive::Database &db = Archive::database(m_id);
        std::string text = db.uuid().toString().toStdString() + " ";
        for (ArrayId arrayId : {ContentArray, ChunkArray}) {
            Archive::Array &array = db.array(arrayId);
            for (ObjectId i = 0; i < array.slotCount(); ++i) {
                const Archive::ConstObjectPtr slot = array.slot(i);
                text += std::to_string(arrayId) + ":" + std::to_string(i) + "=" + std::to_string(valueOf(slot)) + "/" +
                    std::to_string(slot.sequence()) + " ";
            }
        }
        return text;
    }

    // Writes the old database and opens it again with the changes of the new one, unsaved.
    void prepare()
    {
        ASSERT_TRUE(removePath(m_path));
        recreate(!GetParam().rewrite);
        attach(false);
        edit([&] {
            for (qint32 value = 1; value <= 5; ++value)
                add(ContentArray, value);
            for (qint32 value = 100; value < 135; ++value)
                add(ChunkArray, value);
        });
        ASSERT_TRUE(Archive::saveDatabase(false, m_id));
        recreate(true);
        attach(true);
        m_old = contents();
        // Chunks 0 and 2, the content file and the index change; chunks 1 and 3 stay.
        Archive::database(m_id).setUuid(QUuid::createUuid());
        edit([&] {
            replace(ChunkArray, 3, 1003);
            replace(ChunkArray, 25, 1025);
            replace(ContentArray, 2, 2002);
            add(ContentArray, 6);
        });
        m_new = contents();
        ASSERT_NE(m_old, m_new);
    }

    // Saves; false when the save reported a failure.
    bool save()
    {
        try {
            return Archive::saveDatabase(false, m_id);
        } catch (const Archive::archive_exception &) {
            return false;
        }
    }

    // Opens what is on disk in a new database: its contents, or why it did not open.
    std::string reopened()
    {
        recreate(true);
        try {
            attach(true);
        } catch (const Archive::archive_exception &e) {
            return std::string("not opened: ") + e.what();
        }
        return contents();
    }

    // The files of a save that an open leaves behind: temporaries and the journal.
    QStringList leftovers() const
    {
        QStringList found;
        QDirIterator it(QFileInfo(m_path).absolutePath(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (DurableFile::isTemporaryName(it.fileName()) || it.fileName().endsWith(".journal"))
                found << it.filePath();
        }
        return found;
    }

    static bool removePath(const QString &path)
    {
        return !QFileInfo::exists(path) ||
            (QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    }

    QTemporaryDir m_dir;
    QString m_path;
    Archive::DatabaseId m_id = Archive::INVALID_ID;
    std::string m_old;
    std::string m_new;
};

TEST_P(SaveFaultTest, EachFailedCallLeavesTheOldOrTheNewDatabase)
{
    prepare();
    int calls = 0;
    {
        FaultyFileCalls counting;
        ScopedFileCalls installed(counting);
        ASSERT_TRUE(save());
        calls = counting.calls();
        EXPECT_TRUE(counting.violations().empty()) << counting.violations().front();
        EXPECT_TRUE(counting.unsyncedFolders().empty()) << counting.unsyncedFolders().front();
    }
    ASSERT_EQ(reopened(), m_new);
    std::map<std::string, int> outcomes;
    for (int call = 1; call <= calls; ++call) {
        prepare();
        FaultyFileCalls faulty;
        faulty.failAt(call);
        testing_support::LogCapture log;
        bool saved = false;
        {
            ScopedFileCalls installed(faulty);
            saved = save();
        }
        SCOPED_TRACE("failed call " + std::to_string(call) + ": " + faulty.injected());
        EXPECT_TRUE(faulty.violations().empty()) << faulty.violations().front();
        const bool logged = log.contains("Saved, but");
        if (saved && !logged) {
            EXPECT_TRUE(faulty.unsyncedFolders().empty()) << "a failed sync was ignored";
        }
        if (!saved) {
            EXPECT_TRUE(Archive::isDatabaseModified(m_id)) << "a failed save must be tried again";
        }
        const std::string after = reopened();
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        if (saved) {
            EXPECT_EQ(after, m_new);
        } else {
            EXPECT_TRUE(after == m_old || after == m_new) << after;
        }
        if (!saved)
            ++outcomes[after == m_old ? "failed, old" : "failed, new"];
        else
            ++outcomes[logged ? "saved, logged" : "saved"];
    }
    std::string figures;
    for (const auto &outcome : outcomes)
        figures += outcome.first + ": " + std::to_string(outcome.second) + "; ";
    RecordProperty("outcomes", figures);
    std::printf("%s: %d faults injected; %s\n", GetParam().name, calls, figures.c_str());
    EXPECT_GT(outcomes["failed, old"], 0);
}

TEST_P(SaveFaultTest, AKilledSaveLeavesTheOldOrTheNewDatabase)
{
    std::map<std::string, int> outcomes;
    int kills = 0;
    for (int call = 1;; ++call) {
        prepare();
        const bool killed = testing_support::runKilledAt(call, [&] { save(); });
        const std::string after = reopened();
        SCOPED_TRACE("killed at call " + std::to_string(call));
        EXPECT_TRUE(after == m_old || after == m_new) << after;
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        if (!killed) {
            EXPECT_EQ(after, m_new) << "the save ran to its end";
            break;
        }
        ++kills;
        ++outcomes[after == m_old ? "old" : after == m_new ? "new" : "neither"];
    }
    std::printf("%s: %d kills; old: %d, new: %d\n", GetParam().name, kills, outcomes["old"], outcomes["new"]);
    EXPECT_GE(kills, 8);
    EXPECT_GT(outcomes["old"], 0);
    EXPECT_GT(outcomes["new"], 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SaveFaultTest, ::testing::ValuesIn(layouts),
                         [](const ::testing::TestParamInfo<Layout> &info) { return std::string(info.param.name); });

} // namespace
