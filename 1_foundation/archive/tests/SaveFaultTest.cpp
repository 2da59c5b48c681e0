// Saves cut by a crash or failed by the disk, in every layout and every kind of save: a child
// process is killed at each file call of a save in turn, and each call fails in turn. The database
// opened afterwards is the old one or the new one, whole, with no file of the save left behind; a
// save reported done is the new one, and durable.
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
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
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

const Layout layouts[] = {
    {"binary_file", "show.bin", true, false},
    {"text_file", "show.txt", true, false},
    {"directory", "show", false, false},
    {"directory_rewritten", "show", false, true},
    {"directory_relative", "show", false, false, true},
    {"directory_relative_rewritten", "show", false, true, true},
};

// Saves of a database in a layout, and how the database reads back after them.
class SaveFaults : public ::testing::Test
{
protected:
    virtual const Layout &layout() const = 0;

    void SetUp() override
    {
        ProbeObject::registerClass();
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(layout().path);
        if (layout().relative)
            m_path = QDir::current().relativeFilePath(m_path);
    }
    void TearDown() override { archive_test::destroyAllDatabases(); }

    void recreate(bool binaryArrays)
    {
        archive_test::destroyAllDatabases();
        Archive::DatabaseSettings settings = archive_test::testSettings();
        settings.singleFile = layout().singleFile;
        settings.indexFileName = QStringLiteral("index.dat");
        m_id = Archive::createDatabase(settings, table(binaryArrays));
    }
    void attach(bool openExisting) { attachAt(m_path, openExisting); }
    void attachAt(const QString &path, bool openExisting)
    {
        Archive::DatabaseFileSettings settings;
        settings.path = path;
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
        recreate(!layout().rewrite);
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

    // Opens what is on disk (at the database's path, or another) in a new database: its contents,
    // or why it did not open.
    std::string reopened() { return reopenedAt(m_path); }
    std::string reopenedAt(const QString &path)
    {
        recreate(true);
        try {
            attachAt(path, true);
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

// The saves: the database's own in every layout and, of a directory, one array saved alone, a
// Save As and a copy into a new folder, and a packed export. The target then holds what it held
// before or the whole new save, and the database's own folder stays as it was when the save
// goes elsewhere.
enum class SaveKind { Own, OneArray, SaveAs, Copy, Export };

struct Save
{
    const char *name;
    SaveKind kind;
    // Index into layouts.
    int layout;
};

void PrintTo(const Save &save, std::ostream *out)
{
    *out << save.name;
}

const Save saves[] = {
    {"binary_file", SaveKind::Own, 0},
    {"text_file", SaveKind::Own, 1},
    {"directory", SaveKind::Own, 2},
    {"directory_rewritten", SaveKind::Own, 3},
    // Named by a path relative to the current folder.
    {"directory_relative", SaveKind::Own, 4},
    {"directory_relative_rewritten", SaveKind::Own, 5},
    {"one_array", SaveKind::OneArray, 2},
    {"one_array_rewritten", SaveKind::OneArray, 3},
    // A copy writes every file anew, whatever the layout of the database's own folder.
    {"save_as", SaveKind::SaveAs, 2},
    {"copy", SaveKind::Copy, 2},
    {"export", SaveKind::Export, 2},
};

// The bytes at an export's target before the export.
const char EarlierExport[] = "an earlier export";

class SaveFaultTest : public SaveFaults, public ::testing::WithParamInterface<Save>
{
protected:
    const Layout &layout() const override { return layouts[GetParam().layout]; }
    SaveKind kind() const { return GetParam().kind; }
    bool intoOwnFolder() const { return kind() == SaveKind::Own || kind() == SaveKind::OneArray; }

    QString target() const
    {
        switch (kind()) {
        case SaveKind::Own:
        case SaveKind::OneArray:
            return m_path;
        case SaveKind::SaveAs:
        case SaveKind::Copy:
            return m_dir.filePath("copy");
        case SaveKind::Export:
            return m_dir.filePath("copy.tar.gz");
        }
        return QString();
    }

    // The old database, changed and unsaved, and what the target held before.
    void prepareSave()
    {
        prepare();
        if (kind() == SaveKind::Export) {
            ASSERT_TRUE(writeFileDurably(target(), EarlierExport));
        } else if (!intoOwnFolder()) {
            ASSERT_TRUE(removePath(target()));
        }
        m_saved = m_new;
        if (kind() == SaveKind::OneArray) {
            // The chunk array's changes alone, under the old index.
            const std::string chunks = " " + std::to_string(ChunkArray) + ":";
            m_saved = m_old.substr(0, m_old.find(chunks)) + m_new.substr(m_new.find(chunks));
        }
    }

    // Runs the save; false when it reported a failure.
    bool runSave()
    {
        try {
            switch (kind()) {
            case SaveKind::Own:
                return Archive::saveDatabase(false, m_id);
            case SaveKind::OneArray:
                Archive::database(m_id).array(ChunkArray).save(502, QDir(m_path), false, nullptr, true);
                return true;
            case SaveKind::SaveAs:
                Archive::saveDatabaseAs(target(), 502, 0, 2, m_id);
                return true;
            case SaveKind::Copy:
                Archive::saveDatabaseCopy(target(), 502, 0, 2, nullptr, m_id);
                return true;
            case SaveKind::Export:
                return Archive::exportDatabase(target(), 502, 0, 2, m_id);
            }
        } catch (const Archive::archive_exception &) {
        } catch (const std::runtime_error &) { }
        return false;
    }

    // What the target holds: the database it opens as, "not opened: ..." or, for an export, the
    // earlier bytes or the database its archive unpacks to.
    std::string targetContents()
    {
        if (kind() != SaveKind::Export)
            return reopenedAt(target());
        QFile file(target());
        if (!file.open(QIODevice::ReadOnly))
            return "no export";
        if (file.readAll() == EarlierExport)
            return EarlierExport;
        QTemporaryDir unpacked;
        QProcess tar;
        tar.start("tar", {"-xzf", target(), "-C", unpacked.path()});
        if (!tar.waitForFinished(60000) || tar.exitCode() != 0)
            return "not unpacked: " + tar.readAllStandardError().toStdString();
        return reopenedAt(unpacked.path());
    }

    // What the target held before the save.
    bool isOld(const std::string &contents) const
    {
        if (intoOwnFolder())
            return contents == m_old;
        if (kind() == SaveKind::Export)
            return contents == EarlierExport;
        return contents.rfind("not opened: ", 0) == 0;
    }

    // The database's own folder, when the save goes elsewhere, holds the old database.
    void expectOwnFolderUnchanged()
    {
        if (!intoOwnFolder()) {
            EXPECT_EQ(reopened(), m_old) << "the database's own folder changed";
        }
    }

    // A folder whose index is the new save's holds the new save whole, also read without its
    // journal: the index's rename is the last of a save.
    void expectIndexLast()
    {
        if (layout().singleFile || kind() == SaveKind::Export || kind() == SaveKind::OneArray)
            return;
        const QString copy = m_dir.filePath("without_journal");
        ASSERT_TRUE(removePath(copy));
        const QString from = QFileInfo(target()).absoluteFilePath();
        QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString inCopy = copy + "/" + QDir(from).relativeFilePath(path);
            if (it.fileInfo().isDir()) {
                ASSERT_TRUE(QDir().mkpath(inCopy));
            } else if (!it.fileName().endsWith(".journal")) {
                ASSERT_TRUE(QDir().mkpath(QFileInfo(inCopy).path()) && QFile::copy(path, inCopy));
            }
        }
        const std::string read = reopenedAt(copy);
        ASSERT_TRUE(removePath(copy));
        const std::string newUuid = m_new.substr(0, m_new.find(' '));
        if (read.rfind(newUuid, 0) == 0) {
            EXPECT_EQ(read, m_saved) << "the new index stands beside older files";
        }
    }

    // What the target holds after the save.
    std::string m_saved;
};

TEST_P(SaveFaultTest, EachFailedCallLeavesTheOldOrTheNewDatabase)
{
    prepareSave();
    int calls = 0;
    {
        FaultyFileCalls counting;
        ScopedFileCalls installed(counting);
        ASSERT_TRUE(runSave());
        calls = counting.calls();
        EXPECT_TRUE(counting.violations().empty()) << counting.violations().front();
        EXPECT_TRUE(counting.unsyncedFolders().empty()) << counting.unsyncedFolders().front();
    }
    ASSERT_EQ(targetContents(), m_saved);
    expectOwnFolderUnchanged();
    std::map<std::string, int> outcomes;
    for (int call = 1; call <= calls; ++call) {
        prepareSave();
        FaultyFileCalls faulty;
        faulty.failAt(call);
        testing_support::LogCapture log;
        bool saved = false;
        {
            ScopedFileCalls installed(faulty);
            saved = runSave();
        }
        SCOPED_TRACE("failed call " + std::to_string(call) + ": " + faulty.injected());
        EXPECT_TRUE(faulty.violations().empty()) << faulty.violations().front();
        const bool logged = log.contains("Saved, but");
        if (saved && !logged) {
            EXPECT_TRUE(faulty.unsyncedFolders().empty()) << "a failed sync was ignored";
        }
        if (!saved && kind() == SaveKind::Own) {
            EXPECT_TRUE(Archive::isDatabaseModified(m_id)) << "a failed save must be tried again";
        }
        const std::string after = targetContents();
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        if (saved) {
            EXPECT_EQ(after, m_saved);
        } else {
            EXPECT_TRUE(isOld(after) || after == m_saved) << after;
        }
        expectOwnFolderUnchanged();
        if (!saved)
            ++outcomes[isOld(after) ? "failed, old" : "failed, new"];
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
        prepareSave();
        const bool killed = testing_support::runKilledAt(call, [&] { runSave(); });
        SCOPED_TRACE("killed at call " + std::to_string(call));
        expectIndexLast();
        const std::string after = targetContents();
        EXPECT_TRUE(isOld(after) || after == m_saved) << after;
        if (!killed) {
            EXPECT_EQ(after, m_saved) << "the save ran to its end";
        }
        expectOwnFolderUnchanged();
        // Opening a folder clears what a cut save left in it; an export's target is never opened,
        // the next export clears it.
        if (kind() == SaveKind::Export) {
            prepareSave();
            EXPECT_TRUE(runSave());
        }
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        if (!killed)
            break;
        ++kills;
        ++outcomes[isOld(after) ? "old" : "new"];
    }
    std::printf("%s: %d kills; old: %d, new: %d\n", GetParam().name, kills, outcomes["old"], outcomes["new"]);
    EXPECT_GE(kills, 8);
    EXPECT_GT(outcomes["old"], 0);
    EXPECT_GT(outcomes["new"], 0);
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveFaultTest, ::testing::ValuesIn(saves),
                         [](const ::testing::TestParamInfo<Save> &info) { return std::string(info.param.name); });

} // namespace
