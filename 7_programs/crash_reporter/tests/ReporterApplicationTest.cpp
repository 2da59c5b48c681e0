// The reporter's application object in a process of its own (one QApplication per process), with
// the shared client information of that process: the snapshot is made, a package built, and the
// unsaved-report flag cleared only by a package that was built.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct MakerRun
{
    QString output;
    int exitCode = -1;
};

MakerRun runMaker(const QString &tmp, const QStringList &arguments)
{
    QProcess maker;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tmp);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    maker.setProcessEnvironment(environment);
    maker.setProcessChannelMode(QProcess::MergedChannels);
    // As root the shared memory gets a namespace of its own; otherwise the own TMPDIR's key file
    // keeps it apart.
    if (geteuid() == 0)
        maker.start(QStringLiteral("unshare"),
                    QStringList{QStringLiteral("--ipc"), QStringLiteral(CRASH_REPORT_MAKER)} + arguments);
    else
        maker.start(QStringLiteral(CRASH_REPORT_MAKER), arguments);
    MakerRun run;
    if (!maker.waitForFinished(120000))
        return run;
    run.output = QString::fromLocal8Bit(maker.readAll());
    run.exitCode = maker.exitCode();
    return run;
}

QStringList members(const QString &package)
{
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("tzf"), package});
    tar.waitForFinished(60000);
    return QString::fromLocal8Bit(tar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(ReporterApplication, BuildsThePackageFromItsInputsAndClearsTheUnsavedFlagOnlyThen)
{
    QTemporaryDir folder;
    QTemporaryDir tmp;
    ASSERT_TRUE(folder.isValid() && tmp.isValid());
    // A working folder whose database cannot be read: the snapshot holds its header only.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("working/archive.zvb"))));
    const QString dump = folder.filePath(QStringLiteral("crash.dmp"));
    QFile dumpFile(dump);
    ASSERT_TRUE(dumpFile.open(QIODevice::WriteOnly));
    dumpFile.write("MDMP");
    dumpFile.close();

    const QString package = folder.filePath(QStringLiteral("report.cdp"));
    const MakerRun built = runMaker(tmp.path(), {folder.filePath(QStringLiteral("working")), dump, package});
    EXPECT_EQ(built.exitCode, 0) << qPrintable(built.output);
    EXPECT_TRUE(built.output.contains(QStringLiteral("snapshot=1\n"))) << qPrintable(built.output);
    EXPECT_TRUE(built.output.contains(QStringLiteral("built=1 unsaved=0\n"))) << qPrintable(built.output);
    EXPECT_EQ(members(package),
              (QStringList{QStringLiteral("crash.dmp"), QStringLiteral("report.xml"), QStringLiteral("crash.zvb")}));

    const MakerRun failed = runMaker(
        tmp.path(),
        {QString(), folder.filePath(QStringLiteral("gone.dmp")), folder.filePath(QStringLiteral("failed.cdp"))});
    EXPECT_TRUE(failed.output.contains(QStringLiteral("snapshot=0\n"))) << qPrintable(failed.output);
    EXPECT_TRUE(failed.output.contains(QStringLiteral("Error: dump file not found"))) << qPrintable(failed.output);
    EXPECT_TRUE(failed.output.contains(QStringLiteral("built=0 unsaved=1\n"))) << qPrintable(failed.output);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("failed.cdp"))));
}

} // namespace
