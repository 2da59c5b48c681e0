// Plays the crash reporter: attaches the crash client information under the key given as the
// only argument, the way the crash programs do, and prints the fields the reporter reads, one
// "name=value" line each, then the processor status in its XML form. Exit status 1 when the
// segment cannot be had.
#include "processor_status/SharedClientInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QUuid>

#include <cstdio>
#include <cstring>

namespace {

template<size_t N> QByteArray text(const char (&field)[N])
{
    return QByteArray(field, int(strnlen(field, N)));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const auto *info =
        static_cast<const SharedClientInfo *>(attachSharedClientInfo(int(SharedClientInfo::Size), argv[1]));
    if (!info)
        return 1;
    const auto *bytes = reinterpret_cast<const uint8_t *>(info);
    std::printf("showCrashDialog=%u\n", info->showCrashDialog);
    std::printf("crashRestartTimeout=%u\n", info->crashRestartTimeout);
    std::printf("productType=%u\n", bytes[1262]);
    std::printf("softwareVersion=%s\n", qPrintable(info->softwareVersion.toString(true)));
    std::printf("buildRevision=%s\n", text(info->buildRevision).constData());
    std::printf("crashDumpDirectory=%s\n", text(info->crashDumpDirectory).constData());
    std::printf("projectWorkingFolder=%s\n", text(info->projectWorkingFolder).constData());
    const QByteArray uuid(reinterpret_cast<const char *>(info->projectUuid), sizeof(info->projectUuid));
    std::printf("projectUuid=%s\n", qPrintable(QUuid::fromRfc4122(uuid).toString(QUuid::WithoutBraces)));
    std::printf("suppressProcessorStatus=%u\n", info->suppressProcessorStatus);
    std::printf("productName=%s\n", text(info->productName).constData());
    std::fflush(stdout);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || !info->processorStatus.toXml(&out))
        return 3;
    return 0;
}
