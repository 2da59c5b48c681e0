// corvane_fuzz: one libFuzzer program for every fuzz target (FuzzTarget.h).
//
//   corvane_fuzz --target=<name> [libFuzzer options] [corpus folders or inputs]
//   corvane_fuzz --list                       the target names, one a line
//   corvane_fuzz --write-inputs=<folder>      writes <folder>/corpus/<target>/ (the seeds) and
//                                             <folder>/regressions/<target>/ (the crafted
//                                             inputs of mended faults), then exits; with
//                                             --target=<name> given first, that target's only
//
// libFuzzer ignores options that start with "--" and passes them on to the processes it starts
// (-jobs, -fork), so every worker runs the same target.

#include "FuzzTarget.h"

#include "vortan_core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fuzz {
namespace {

// The list is built on the first call and kept for the life of the process. Callers hold
// references and selectedTarget points at an element, so the vector must not change once it has
// been returned.
const std::vector<Target> &allTargets()
{
    static const std::vector<Target> targets = [] {
        std::vector<Target> all;
        // The entries are functions, not lists, and must share one signature for the braces to
        // deduce a type. A group left out here cannot be listed, selected or have its inputs
        // written. The order is also the order of --list.
        for (auto group : {archiveTargets,
                           commTargets,
                           crashTargets,
                           objectTargets,
                           remoteApiTargets,
                           systemTargets,
                           processorCommsTargets,
                           firmwareTargets,
                           fixtureLibraryTargets,
                           sessionTargets,
                           hardwareTargets,
                           redundancyTargets,
                           notificationTargets,
                           liveControlTargets,
                           panelTargets,
                           clipboardTargets,
                           frameTargets,
                           backgroundTargets,
                           panelDeviceTargets,
                           httpTargets,
                           upstreamTargets,
                           fileBrowserTargets,
                           wallPackTargets,
                           dmxTransportTargets,
                           cameraTargets,
                           globalColourTargets,
                           telnetTargets,
                           stackingTargets,
                           videoInputTargets,
                           genlockQuentTargets,
                           overrideTargets,
                           groupPresetTargets,
                           systemEndPointTargets,
                           frameRemappingTargets,
                           networkRedundancyTargets,
                           spectrelPanelTypeTargets,
                           hiddenMarkerTargets}) {
            for (const Target &target : group())
                all.push_back(target);
        }
        return all;
    }();
    return targets;
}

// Null until LLVMFuzzerInitialize has matched a name, then a pointer into the static list of
// allTargets().
const Target *selectedTarget = nullptr;

void dropQtMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

void printLogLine(LogPriority, time_t, const char *text, void *)
{
    std::fprintf(stderr, "log: %s\n", text);
}

// With folder "out", kind "corpus" and target "stored-frame", the seed "png" becomes
// out/corpus/stored-frame/png. Files already there under other names are left alone.
bool writeInputs(const QString &folder, const char *kind, const char *target, const std::vector<NamedInput> &inputs)
{
    const QString path = QStringLiteral("%1/%2/%3").arg(folder, QLatin1String(kind), QLatin1String(target));
    // mkpath also makes the parents and succeeds on a folder that exists, so the inputs can be
    // written again over an earlier set.
    if (!QDir().mkpath(path)) {
        std::fprintf(stderr, "corvane_fuzz: cannot make %s\n", qPrintable(path));
        return false;
    }
    for (const NamedInput &input : inputs) {
        QFile file(path + QLatin1Char('/') + input.name);
        // Truncation keeps the tail of a longer earlier file out of the new input, and a short
        // write counts as a failure.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input.bytes) != input.bytes.size()) {
            std::fprintf(stderr, "corvane_fuzz: cannot write %s\n", qPrintable(file.fileName()));
            return false;
        }
    }
    return true;
}

// A null name selects every target. The result is the process's exit status: the first failed
// write ends the run with 1, leaving what was written before it.
int writeAllInputs(const QString &folder, const char *only)
{
    for (const Target &target : allTargets()) {
        if (only && std::strcmp(only, target.name) != 0)
            continue;
        if (!writeInputs(folder, "corpus", target.name, target.seeds()))
            return 1;
        // A target may have a null regressions function, as the frame targets do; seeds is called
        // unchecked, so every target needs one.
        if (target.regressions && !writeInputs(folder, "regressions", target.name, target.regressions()))
            return 1;
    }
    return 0;
}

// Gives a pointer into the argument itself, just past the prefix: "--target=stored-frame" with the
// nine characters of "--target=" gives "stored-frame". An empty value gives an empty string, not
// null; null means another option.
const char *optionValue(const char *argument, const char *option)
{
    const size_t length = std::strlen(option);
    return std::strncmp(argument, option, length) == 0 ? argument + length : nullptr;
}

} // namespace

// Aborting is what makes libFuzzer report a crash and keep the input that led to it. The name is
// "?" when no target is selected yet, as while inputs are being written.
void fail(const char *reason)
{
    std::fprintf(stderr, "corvane_fuzz: %s: %s\n", selectedTarget ? selectedTarget->name : "?", reason);
    std::abort();
}

// One folder serves the whole process, so files left by one input are still there for the next.
const QString &scratchFolder()
{
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        // On Linux /dev/shm is held in memory, which spares the disk the many small writes of a
        // fuzzing run.
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto made = std::make_unique<QTemporaryDir>(base + QStringLiteral("/corvane-fuzz-XXXXXX"));
        if (!made->isValid())
            fail("cannot make a scratch folder");
        return made;
    }();
    static const QString path = folder->path();
    return path;
}

} // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    using namespace fuzz;
    // QCoreApplication keeps references to its argc and argv, so they must live as long as it
    // does. Passing a made-up pair keeps libFuzzer's options away from Qt.
    static int appArgc = 1;
    static char appName[] = "corvane_fuzz";
    static char *appArgv[] = {appName, nullptr};
    static QCoreApplication app(appArgc, appArgv);
    // Readers log what they drop; CORVANE_FUZZ_VERBOSE shows it, and Qt's messages.
    if (qEnvironmentVariableIsSet("CORVANE_FUZZ_VERBOSE"))
        addLogSink(printLogLine, nullptr);
    else
        qInstallMessageHandler(dropQtMessage);

    const char *targetName = nullptr;
    // Arguments are acted on in order, and --write-inputs exits at once, so it only sees a
    // --target that came before it. Of several --target options the last one counts.
    for (int i = 1; i < *argc; ++i) {
        const char *argument = (*argv)[i];
        if (std::strcmp(argument, "--list") == 0) {
            for (const Target &target : allTargets())
                std::printf("%s\n", target.name);
            std::exit(0);
        }
        if (const char *folder = optionValue(argument, "--write-inputs="))
            std::exit(writeAllInputs(QString::fromLocal8Bit(folder), targetName));
        if (const char *name = optionValue(argument, "--target="))
            targetName = name;
    }
    if (!targetName) {
        std::fprintf(stderr, "corvane_fuzz: no --target=<name> given (--list names them)\n");
        std::exit(2);
    }
    for (const Target &target : allTargets()) {
        if (std::strcmp(target.name, targetName) == 0)
            selectedTarget = &target;
    }
    if (!selectedTarget) {
        std::fprintf(stderr, "corvane_fuzz: unknown target %s (--list names them)\n", targetName);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // No null check is needed, since initialization exits the process unless a target was found.
    fuzz::selectedTarget->run(data, size);
    return 0;
}
