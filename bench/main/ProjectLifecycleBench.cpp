// The project life cycle on the simulated unit's file system with a show-sized project (2,200
// fixtures over 128 templates and 999 layers): the open to the project page and the close after
// one edit (the final write and the packing of the working folder), each beside tar extracting
// and packing the same working folder. Goal: open and close in a few seconds.
#include "bench/main/BenchManagementApp.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "main/UserInterface.h"
#include "main/tests/TestPlatform.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"
#include "zentavo_session_data/ZentavoProject.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr quint32 ShowTemplates = 128;
constexpr quint32 ShowFixtures = 2200;
constexpr quint32 ShowLayers = 999;

// The cast holds because runBenchmarksOnApplication creates a BenchManagementApp as the instance.
// It gives access to the platform member, which the base class pointer does not offer.
BenchManagementApp &benchApp()
{
    return *static_cast<BenchManagementApp *>(ManagementApp::instance());
}

// The unit's storage in a temporary folder, the launched application and one saved show project,
// with a copy of its working folder for tar.
struct ShowSetup
{
    // Launches the application, creates and fills a project, closes it so that the file holds the
    // content, then opens it once more to copy the extracted working folder. The steps depend on
    // this order, and a failed create or open aborts the program, as no benchmark could run
    // without the file.
    ShowSetup()
    {
        Hardware::UnitSeams unit;
        unit.roots = Hardware::StorageRoots(root.path());
        seams = std::make_unique<Hardware::ScopedUnitSeams>(unit);
        QDir().mkpath(dataDirectory());
        QDir().mkpath(projectsDirectory());
        ZentavoObjects::registerTypes();
        ApplicationLaunchedEvent launched;
        QCoreApplication::sendEvent(&benchApp(), &launched);
        // Set before the first project is created: main gives no definition, so platformInfo would
        // otherwise fall through to the base class.
        benchApp().platform = PlatformInfo{false, false, std::make_shared<TestPlatform>(0)};

        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/show.zvb");
        path = data.filePath;
        if (!benchApp().newProject(data))
            std::abort();
        Archive::EditTransaction transaction;
        for (quint32 id = 0; id < ShowTemplates; ++id) {
            auto panelType = std::make_unique<FixtureTemplate>();
            panelType->key = FixTemplateKey(1, 3, quint16(id));
            // addObject takes a variable that it can write to, so it gets a copy and the loop
            // counter stays out of its reach.
            Archive::ObjectId templateId = id;
            Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId, Archive::ObjectPtr(std::move(panelType)));
        }
        for (quint32 id = 0; id < ShowLayers; ++id) {
            // A new project already has its first layer.
            if (Archive::getPendingObject(LAYER_ARRAY_ID, id))
                continue;
            Archive::ObjectId layerId = id;
            Archive::addObject(LAYER_ARRAY_ID, layerId, Archive::ObjectPtr(std::make_unique<Layer>()));
        }
        for (quint32 id = 0; id < ShowFixtures; ++id) {
            // Template and layer repeat with different periods. Fixture 2199 gets template 23
            // (2199 - 17 x 128) and layer 201 (2199 - 2 x 999). Layers 0 to 201 hold three
            // fixtures, the others two.
            auto fixture = std::make_unique<Fixture>(id % ShowTemplates);
            fixture->layerId = id % ShowLayers;
            // Rows of 50 at a pitch of 64, with a whole-number division for the row: fixture 2199
            // is in column 49 of row 43, at (3136, 2752).
            fixture->position = QPointF(id % 50 * 64, id / 50 * 64);
            Archive::ObjectId fixtureId = id;
            Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(std::move(fixture)));
        }
        transaction.commit();
        const QString folder = benchApp().currentProject()->workingFolder();
        benchApp().closeProjectPrivate();

        // The same working folder as an open extracts it, for tar.
        if (!benchApp().openProjectFile(path, false, true))
            std::abort();
        // Copied while the project is open, since the path comes from the current project. The
        // target does not exist yet, so cp makes it the copy itself instead of putting the folder
        // inside it.
        QProcess::execute(QStringLiteral("cp"),
                          {QStringLiteral("-a"), benchApp().currentProject()->workingFolder(),
                           tarFolder.filePath(QStringLiteral("folder"))});
        benchApp().closeProjectPrivate();
        // With -C the entry is stored relative to the copied folder, as archive.zvb, without the
        // temporary path. The call waits for tar to end, so the file is ready for the extraction
        // benchmark.
        QProcess::execute(QStringLiteral("tar"),
                          {QStringLiteral("-cf"), tarFile(), QStringLiteral("-C"),
                           tarFolder.filePath(QStringLiteral("folder")), QStringLiteral("archive.zvb")});
    }

    QString tarFile() const { return tarFolder.filePath(QStringLiteral("show.tar")); }

    // Members are destroyed in reverse order, so the seams go before the folder that their storage
    // roots point to.
    QTemporaryDir root;
    QTemporaryDir tarFolder;
    std::unique_ptr<Hardware::ScopedUnitSeams> seams;
    QString path;
};

// Built on the first call, by whichever benchmark runs first, and shared by the later ones. Each
// benchmark calls it before its loop, so the setup is not timed.
ShowSetup &show()
{
    static ShowSetup setup;
    return setup;
}

// Needs an open project with a fixture under id 0, which the setup adds. The closes save the move,
// so the fixture drifts by one unit with each iteration.
void moveOneFixture()
{
    Archive::EditTransaction transaction;
    auto fixture = Archive::editObject(FIXTURE_ARRAY_ID, 0);
    static_cast<Fixture &>(*fixture).position += QPointF(1, 0);
    transaction.commit();
}

void BM_OpenShowToProjectPage(benchmark::State &state)
{
    ShowSetup &setup = show();
    uint32_t loaded = 0;
    for (auto _ : state) {
        if (!benchApp().openProjectFile(setup.path, false, true))
            state.SkipWithError("the open failed");
        UserInterface::instance().showProjectPage();
        // The count has to be read before the close, while the project is still loaded. The close
        // is untimed and lets the next iteration start without an open project.
        state.PauseTiming();
        loaded = Archive::objectCount(FIXTURE_ARRAY_ID);
        benchApp().closeProjectPrivate();
        state.ResumeTiming();
    }
    state.counters["fixtures"] = double(loaded);
    state.counters["file_bytes"] = double(QFileInfo(setup.path).size());
}
BENCHMARK(BM_OpenShowToProjectPage)->UseRealTime()->Unit(benchmark::kMillisecond);

// Only the close is timed. The edit before it gives the close a change to write.
void BM_CloseShowAfterOneEdit(benchmark::State &state)
{
    ShowSetup &setup = show();
    for (auto _ : state) {
        state.PauseTiming();
        if (!benchApp().openProjectFile(setup.path, false, true))
            state.SkipWithError("the open failed");
        moveOneFixture();
        state.ResumeTiming();
        benchApp().closeProjectPrivate();
    }
}
BENCHMARK(BM_CloseShowAfterOneEdit)->UseRealTime()->Unit(benchmark::kMillisecond);

// Each iteration extracts into a new folder. Making and removing that folder, and starting the
// process, are part of the measured time.
void BM_TarExtractWorkingFolder(benchmark::State &state)
{
    ShowSetup &setup = show();
    for (auto _ : state) {
        QTemporaryDir target;
        QProcess::execute(QStringLiteral("tar"),
                          {QStringLiteral("-xf"), setup.tarFile(), QStringLiteral("-C"), target.path()});
    }
}
// Wall time is needed here, because tar works in a child process whose processor time is not
// counted for this one.
BENCHMARK(BM_TarExtractWorkingFolder)->UseRealTime()->Unit(benchmark::kMillisecond);

// Writes the same packed.tar again in each iteration, a different file from show.tar, so the input
// of the extraction benchmark stays as the setup made it.
void BM_TarPackWorkingFolder(benchmark::State &state)
{
    ShowSetup &setup = show();
    for (auto _ : state)
        QProcess::execute(QStringLiteral("tar"),
                          {QStringLiteral("-cf"), setup.tarFolder.filePath("packed.tar"), QStringLiteral("-C"),
                           setup.tarFolder.filePath("folder"), QStringLiteral("archive.zvb")});
}
BENCHMARK(BM_TarPackWorkingFolder)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

// Launch stays at its default of false, because ShowSetup installs the seams and sends the launch
// event itself.
int main(int argc, char **argv)
{
    return runBenchmarksOnApplication(argc, argv);
}
