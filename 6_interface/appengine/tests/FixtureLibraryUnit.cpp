// The unit's side for the fixture library client script: the unit's fixture library over
// temporary folders holding packs A and B (order A B), served through the transport on a loopback
// port, with the session archive. It prints "pack <name> <21-byte id in hex>" for A, B and the
// packs C and A1 (issue B of A's release), "bundle <name> <path>" for the bundle files of C and
// A1 the client uploads, "key <family> <manufacturer> <product>" for the key all packs provide,
// and then "port <management port>"; it serves until its standard input closes.
//
// The alert "status" is answered with an alert "status" whose text is
// "order=<names>;published=<names>;preferences=<count>;uploads=<files left>;running=<code>": the
// library's pack order, the order of its session record, the record's preference count, the
// files left in the upload folder and the running operation.

#include "FixtureServiceTesting.h"

#include "fixture_library/tests/LibraryFolders.h"
#include "processor_comms/MessagePackets.h"
#include "processor_comms/tests/LoopbackUnit.h"
#include "session_archive/SessionArchive.h"

#include "archive/Archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

using namespace pack_test;
using namespace fixture_service_test;

namespace {

const FixTemplateKey Shared = makerKey(1);
const FixturePack PackA = libraryPack(0xA1, 1, 0, QStringLiteral("A"), {Shared, makerKey(2)});
const FixturePack PackB = libraryPack(0xB2, 2, 0, QStringLiteral("B"), {Shared});
const FixturePack PackC = libraryPack(0xC3, 3, 0, QStringLiteral("C"), {Shared});
const FixturePack PackA1 = libraryPack(0xA1, 1, 1, QStringLiteral("A1"), {Shared, makerKey(2)});

QString namesOf(const LibraryFolders &folders, const FixturePackIdVec &order)
{
    QStringList names;
    for (const FixturePack::Id &id : order) {
        const auto it = folders.names.find(id);
        names << (it == folders.names.end() ? QStringLiteral("?") : it->second);
    }
    return names.join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    LibraryFolders folders;
    folders.install(PackA);
    folders.install(PackB);
    const QString bundleC = folders.incoming(PackC, QStringLiteral("c.ldx"));
    const QString bundleA1 = folders.incoming(PackA1, QStringLiteral("a1.ldx"));

    SessionArchive archive;
    FakeApplication fake;
    ProcessorComms comms(&fake, quietSettings());
    fake.comms = &comms;
    fake.uploadFolder = folders.path(QStringLiteral("uploads"));
    QDir().mkpath(fake.uploadFolder);
    ServerFixtureLibrary library(
        std::make_unique<DatabaseWrapper::ArchiveInterface::WriteAccessor<SessionFixtureLibraryData>>(),
        folders.workingFolder(), folders.builtinFolder(), 2, [] {});
    ProgressReporter silent;
    library.loadLibrary(silent, nullptr);
    if (!library.setPackOrder({PackA.id, PackB.id}, silent, nullptr))
        return 1;
    fake.library = &library;
    fake.onOtherPacket = [&](SocketId sender, const ProcessorCommsPacket &packet) {
        if (packet.type() != AlertMessagePacket::PacketType ||
            static_cast<const AlertMessagePacket &>(packet).title != QLatin1String("status"))
            return;
        const Archive::ConstObjectPtr object = Archive::getObject(
            SessionArchive::Detail::fixtureLibraryArray, library.sessionObjectId(), SessionArchive::Detail::databaseId);
        const auto *record = object.as<SessionFixtureLibraryData>();
        AlertMessagePacket reply;
        reply.title = QStringLiteral("status");
        reply.text = QStringLiteral("order=%1;published=%2;preferences=%3;uploads=%4;running=%5")
                         .arg(namesOf(folders, library.packOrder()),
                              record ? namesOf(folders, record->packOrder) : QStringLiteral("none"))
                         .arg(record ? int(record->packPreferences.size()) : -1)
                         .arg(QDir(fake.uploadFolder).entryList(QDir::Files).size())
                         .arg(int(library.runningOperation()));
        comms.sendPacket(sender, reply);
    };

    comms_test::LoopbackUnit unit(application, comms);
    if (!unit.isListening())
        return 1;

    for (const FixturePack *pack : {&PackA, &PackB, &PackC, &PackA1})
        std::printf("pack %s %s\n", qPrintable(pack->name), pack->id.toByteArray().toHex().constData());
    std::printf("bundle C %s\nbundle A1 %s\n", qPrintable(bundleC), qPrintable(bundleA1));
    std::printf("key %u %u %u\n", unsigned(Shared.familyId), unsigned(Shared.manufacturerId),
                unsigned(Shared.productId));
    std::printf("port %u\n", unsigned(unit.port()));
    std::fflush(stdout);
    const int result = application.exec();
    fake.library = nullptr;
    return result;
}
