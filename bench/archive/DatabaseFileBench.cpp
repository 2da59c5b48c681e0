// Saving and loading a database of 100,000 small objects (a number and a short name each), in
// its three forms: one binary stream file, one text stream file, and a directory of binary chunk
// files of 1000 objects. Every save is forced (all files written) and durable (fsync of each file
// and its folder). Reported: time per save or load, and MB/s of the files written or read.
#include "archive/Archive.h"
#include "archive/Database.h"
#include "archive/DatabaseFileSettings.h"
#include "archive/EditTransaction.h"

#include "BenchObject.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times how long the archive layer takes to put a filled database on disk and to bring it back
// from there. infoOf turns a form into storage settings, FileBenchDatabase creates a database with
// them and opens it in a temporary folder, and the two benchmark functions fill it and time the
// save or the reopening. A load needs an earlier save, because the objects are cleared from memory
// before each timed open.
constexpr Archive::ArrayId ObjectsArray = 1;
constexpr uint32_t ObjectCount = 100000;

using archive_bench::BenchObject;

enum class Form { BinaryFile, TextFile, Directory };

struct FormInfo
{
    const char *path;
    bool singleFile;
    bool binary;
    uint32_t arrayFormat;
};

FormInfo infoOf(Form form)
{
    switch (form) {
    case Form::BinaryFile:
        return {"project.bin", true, true, 0x80000000u};
    case Form::TextFile:
        return {"project.txt", true, false, 0x40000000u};
    default:
        // The default branch serves Form::Directory, and would also catch a new form that has no
        // case of its own. The 1000 objects of a chunk file share one value with the high bit that
        // the single binary file uses alone.
        return {"project", false, true, 0x80000000u | 1000};
    }
}

// A plain file gives its own size; any other path is walked with its subfolders and the file sizes
// are summed. A path that does not exist gives 0.
uint64_t bytesAt(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return uint64_t(info.size());
    uint64_t total = 0;
    QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += uint64_t(it.fileInfo().size());
    }
    return total;
}

// A database in the given form, attached to a new file in a temporary folder.
class FileBenchDatabase
{
public:
    explicit FileBenchDatabase(Form form) : m_form(infoOf(form))
    {
        archive_bench::registerBenchObject();
        Archive::DatabaseSettings settings;
        settings.singleFile = m_form.singleFile;
        settings.binary = m_form.binary;
        settings.binarySuffix = QStringLiteral("bin");
        settings.textSuffix = QStringLiteral("txt");
        settings.indexFileName = QStringLiteral("index.dat");
        settings.streamVersion = 502;
        id = Archive::createDatabase(settings, {{ObjectsArray, m_form.arrayFormat, QStringLiteral("objects"), 200000}});
        attach(false);
    }
    // The destructor body runs before the members are destroyed, so the database is destroyed
    // before QTemporaryDir removes the folder with its files.
    ~FileBenchDatabase() { Archive::destroyDatabase(id); }

    void fill()
    {
        // One transaction spans all the additions, so they go in with a single commit instead of
        // 100,000.
        Archive::EditTransaction transaction(id);
        for (uint32_t i = 0; i < ObjectCount; ++i) {
            auto object = std::make_shared<BenchObject>();
            object->value = qint32(i);
            object->name = QStringLiteral("Fixture %1").arg(i);
            Archive::ObjectId objectId = Archive::INVALID_OBJECT;
            Archive::addObject(ObjectsArray, objectId, Archive::ObjectPtr(object), id);
        }
        transaction.commit();
    }
    void attach(bool openExisting)
    {
        Archive::DatabaseFileSettings file;
        file.path = path();
        file.streamVersion = 502;
        file.openExisting = openExisting;
        Archive::openDatabase(file, id);
    }
    QString path() const { return m_dir.filePath(QString::fromLatin1(m_form.path)); }

    Archive::DatabaseId id;

private:
    FormInfo m_form;
    QTemporaryDir m_dir;
};

void saveDatabase(benchmark::State &state, Form form)
{
    FileBenchDatabase database(form);
    database.fill();
    // No object changes between iterations, so the save is forced to make each one write the full
    // set of files.
    for (auto _ : state)
        Archive::saveDatabase(true, database.id);
    const uint64_t bytes = bytesAt(database.path());
    // The size is taken once, after the loop, and multiplied: 5 saves of 4 MB count as 20 MB
    // processed.
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["objects"] = ObjectCount;
}

void loadDatabase(benchmark::State &state, Form form)
{
    FileBenchDatabase database(form);
    database.fill();
    Archive::saveDatabase(true, database.id);
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing stays outside the measured time. It also means that the objects counted after
        // the loop come from the last load and not from fill.
        Archive::clearDatabase(database.id);
        state.ResumeTiming();
        database.attach(true);
    }
    if (Archive::objectCount(ObjectsArray, database.id) != ObjectCount)
        state.SkipWithError("the load lost objects");
    const uint64_t bytes = bytesAt(database.path());
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["objects"] = ObjectCount;
}

// Real time is used because a thread waiting for fsync uses almost no CPU time, so CPU time would
// hide much of the cost.
BENCHMARK_CAPTURE(saveDatabase, BinaryFile, Form::BinaryFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(loadDatabase, BinaryFile, Form::BinaryFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(saveDatabase, TextFile, Form::TextFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(loadDatabase, TextFile, Form::TextFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(saveDatabase, Directory, Form::Directory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(loadDatabase, Directory, Form::Directory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace
