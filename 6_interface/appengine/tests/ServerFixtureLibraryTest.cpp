// The unit's fixture library served to a management client over a real loopback connection: the
// client's packets and uploads go through the processor comms to the library (the application's
// part is a small fake), the answers come back as packets, and the published session record is
// read from the session archive.

#include "FixtureServiceTesting.h"

#include "fixture_library/tests/LibraryFolders.h"
#include "processor_comms/FileTransferPackets.h"
#include "processor_comms/FixtureLibraryPackets.h"
#include "processor_comms/tests/CommsTestSupport.h"
#include "session_archive/SessionArchive.h"

#include "archive/Archive.h"

#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace server_fixture_library_test {
namespace {

using namespace comms_test;
using namespace fixture_service_test;
using namespace pack_test;

// A, B and C all hold this key, so the pack order, or a preference, decides whose template is
// served for it.
const FixTemplateKey Shared = makerKey(1);
// Gives A a second template, so that A adds two entries to the library index where B adds one.
const FixTemplateKey OnlyA = makerKey(2);
const FixturePack PackA = libraryPack(0xA1, 1, 0, QStringLiteral("A"), {Shared, OnlyA});
const FixturePack PackB = libraryPack(0xB2, 2, 0, QStringLiteral("B"), {Shared});
const FixturePack PackC = libraryPack(0xC3, 3, 0, QStringLiteral("C"), {Shared});
// Issue B of A's release.
const FixturePack PackA1 = libraryPack(0xA1, 1, 1, QStringLiteral("A1"), {Shared, OnlyA});

// Turns a packet into text that can be compared and printed. Progress reads as operation, phase,
// then the two progress values: "progress 2 2 0/0" is a completed delete and "progress 2 1 0/0" a
// failed one. Types without a case show their number, so an unexpected packet can still be
// identified.
QString describe(const ProcessorCommsPacket &packet)
{
    switch (packet.type()) {
    case FixtureLibOpProgressPacket::PacketType: {
        const auto &progress = static_cast<const FixtureLibOpProgressPacket &>(packet);
        return QStringLiteral("progress %1 %2 %3/%4")
            .arg(progress.operation)
            .arg(progress.phase)
            .arg(progress.progress)
            .arg(progress.secondProgress);
    }
    case FixtureLibAddPackReplyPacket::PacketType: {
        const auto &reply = static_cast<const FixtureLibAddPackReplyPacket &>(packet);
        return QStringLiteral("added '%1' %2 %3").arg(reply.fileName).arg(reply.valid).arg(reply.packId.toString());
    }
    case FixtureLibOpInfoPacket::PacketType:
        return QStringLiteral("info");
    default:
        return QStringLiteral("type %1").arg(packet.type());
    }
}

// The packets that end an operation: a completion and an upload's reply.
bool isFinal(const ProcessorCommsPacket &packet)
{
    if (packet.type() == FixtureLibAddPackReplyPacket::PacketType)
        return true;
    // Success and failure both count as final; only the Running phase lets a reader go on waiting.
    return packet.type() == FixtureLibOpProgressPacket::PacketType &&
        static_cast<const FixtureLibOpProgressPacket &>(packet).phase != FixtureLibOpProgressPacket::Running;
}

class ServerFixtureLibraryTest : public ::testing::Test
{
protected:
    // The application and the comms refer to each other: the comms get the application's address
    // when built, and the application gets theirs here. The upload folder must exist before the
    // first upload arrives.
    ServerFixtureLibraryTest() : comms(&application, quietSettings())
    {
        application.comms = &comms;
        application.uploadFolder = folders.path(QStringLiteral("uploads"));
        QDir().mkpath(application.uploadFolder);
    }

    // A loaded library of the packs, in the order given.
    void makeLibrary(const std::vector<FixturePack> &packs, ProgressThrottle::ClockMs clockMs = {})
    {
        // C alone is installed as a compressed bundle, so tests that use it also cover the second
        // bundle format.
        for (const FixturePack &pack : packs)
            folders.install(pack, pack.name == QLatin1String("C"));
        library = std::make_unique<ServerFixtureLibrary>(
            std::make_unique<DatabaseWrapper::ArchiveInterface::WriteAccessor<SessionFixtureLibraryData>>(),
            folders.workingFolder(), folders.builtinFolder(), 2, [] {}, std::move(clockMs));
        library->setApplicationMessageHandler(&messages);
        // The fake application needs this before the client connects, because it is what passes
        // packets and finished uploads on to the library.
        application.library = library.get();
        ProgressReporter silent;
        ASSERT_TRUE(library->loadLibrary(silent, nullptr));
        FixturePackIdVec order;
        for (const FixturePack &pack : packs)
            order.push_back(pack.id);
        // The order is set explicitly after loading, so a test can rely on the order of its list
        // whatever order the load produced.
        if (!order.empty()) {
            ASSERT_TRUE(library->setPackOrder(order, silent, nullptr));
        }
        SocketId id = SocketIds::None;
        client = listener.connect(comms, &id);
        client->send(ConnectRequestPacket());
        // The handshake has to be finished and its response read here; left in the stream, the
        // response would be the first packet a test receives.
        ASSERT_TRUE(waitUntil([&] { return comms.connectedPeer() == id; }));
        std::unique_ptr<ProcessorCommsPacket> response = client->receive();
        ASSERT_TRUE(response && response->type() == ConnectResponsePacket::PacketType);
    }

    // The packets up to and with the final one of an operation, described; empty after the time.
    QStringList untilFinal(int timeoutMs = 10000)
    {
        // The list is never empty: a timeout adds "(nothing more)" as its last entry, which then
        // shows up in the failed comparison. The time applies to each packet, not to the whole
        // operation, so a long operation passes as long as packets keep coming.
        QStringList described;
        for (;;) {
            std::unique_ptr<ProcessorCommsPacket> packet = client->receive(timeoutMs);
            if (!packet)
                return described << QStringLiteral("(nothing more)");
            described << describe(*packet);
            if (isFinal(*packet))
                return described;
        }
    }
    // The final packet only.
    QString finalOf(const QStringList &described) const { return described.isEmpty() ? QString() : described.last(); }
    // Drops the running progress and info packets, whose number depends on timing. Each call
    // consumes the packets of one operation, so two calls in a row read two replies.
    QString answer() { return finalOf(untilFinal()); }
    // Nothing comes from the unit within the time.
    bool quiet(int timeoutMs = 300)
    {
        // Reads at most one packet. If one arrives, it is described in the failure and is gone
        // from the stream.
        std::unique_ptr<ProcessorCommsPacket> packet = client->receive(timeoutMs);
        if (packet) {
            ADD_FAILURE() << "unexpected " << describe(*packet).toStdString();
        }
        return !packet;
    }

    // Sends what a client sends for a file: one header, then chunks of 1024 bytes numbered from 0.
    // A bundle of 2500 bytes goes out as chunks 0, 1 and 2 with 1024, 1024 and 452 bytes. The
    // header's size has to match the content, since no packet marks the end.
    void upload(const QString &bundlePath, const QByteArray &extra, const QString &name)
    {
        const QByteArray content = fileBytes(bundlePath);
        FileHeaderPacket header;
        // The type follows from the last letter of the name, so "c.ldxz" is announced as
        // compressed and "c.ldx" is not. The name must therefore fit the bundle that is sent.
        header.fileType =
            quint8(name.endsWith(QLatin1String("z")) ? FileType::CompressedFixturePack : FileType::FixturePack);
        header.fileName = name;
        header.fileSize = quint32(content.size());
        header.extraData = extra;
        client->send(header);
        for (int offset = 0, index = 0; offset < content.size(); offset += 1024, ++index) {
            FileChunkPacket chunk;
            chunk.chunkIndex = quint16(index);
            chunk.data = content.mid(offset, 1024);
            client->send(chunk);
        }
    }
    // The extra data of an upload: the id and, when given, the removeExistingIssues byte.
    static QByteArray extraOf(const FixturePack::Id &id, int flag = -1)
    {
        // The id alone takes 21 bytes, and a flag of 0 or 1 makes it 22. The default of -1 leaves
        // the byte out, which is a different input from sending 0.
        QByteArray extra = id.toByteArray();
        if (flag >= 0)
            extra.append(char(flag));
        return extra;
    }
    static QString added(const QString &name, int ok, const FixturePack::Id &id)
    {
        // Must produce the same text as the reply case of describe, since the two are compared as
        // strings.
        return QStringLiteral("added '%1' %2 %3").arg(name).arg(ok).arg(id.toString());
    }

    QString order() const { return folders.orderText(*library); }
    QStringList uploadsLeft() const { return QDir(application.uploadFolder).entryList(QDir::Files); }

    // Reads the record from the archive anew on each call, so a test sees what was last published.
    // The member keeps the object that the returned reference points into; the next call replaces
    // it, so do not hold a reference across calls. If there is no such record, the failure is
    // noted and an empty one is returned, which spares callers a null check.
    const SessionFixtureLibraryData &published() const
    {
        m_published = Archive::getObject(SessionArchive::Detail::fixtureLibraryArray, library->sessionObjectId(),
                                         SessionArchive::Detail::databaseId);
        const auto *object = m_published.as<SessionFixtureLibraryData>();
        EXPECT_TRUE(object);
        static const SessionFixtureLibraryData empty;
        return object ? *object : empty;
    }
    // The published record against the library's state.
    void expectPublishedMatchesLibrary() const
    {
        const SessionFixtureLibraryData &record = published();
        const FixturePackIdSet loadedSet = library->loadedPackIds();
        std::vector<FixturePack::Id> loaded(loadedSet.begin(), loadedSet.end());
        std::vector<FixturePack::Id> publishedIds;
        for (const auto &entry : record.packData)
            publishedIds.push_back(entry.first);
        // The ids from packData are compared in the order the container yields them, so the loaded
        // ids are sorted to match.
        std::sort(loaded.begin(), loaded.end());
        EXPECT_EQ(publishedIds, loaded);
        EXPECT_EQ(record.packOrder, library->packOrder());
        EXPECT_EQ(record.packPreferences, library->libraryData().preferences());
        // The index has one entry for each source of a manufacturer, not one for each template
        // key. A with two templates and B with one give 3, although they share a key.
        size_t sources = 0;
        for (const auto &manufacturer : library->manufacturers().manufacturers())
            sources += manufacturer.sources.size();
        EXPECT_EQ(record.libraryIndex.size(), sources);
        // Equal sizes together with a successful lookup of every cached key show that the record
        // has no surplus entry either. This has to be an ASSERT, because the loop is only
        // conclusive if the sizes agree.
        ASSERT_EQ(record.templateCache.size(), library->fixtureCache().entries().size());
        for (const auto &[key, entry] : library->fixtureCache().entries()) {
            const auto it = record.templateCache.find(key);
            ASSERT_NE(it, record.templateCache.end());
            EXPECT_EQ(it->second.winningPackId, entry.winningPackId);
            // An entry may have no template. Both sides must agree on that before the names are
            // compared, which also keeps a null template from being dereferenced.
            EXPECT_EQ(bool(it->second.fixtureTemplate), bool(entry.fixtureTemplate));
            if (it->second.fixtureTemplate && entry.fixtureTemplate) {
                EXPECT_EQ(it->second.fixtureTemplate->name, entry.fixtureTemplate->name);
            }
        }
        EXPECT_EQ(record.manufacturersCache.names(), library->manufacturerNames().names());
    }

    LibraryFolders folders;
    SessionArchive archive;
    FakeApplication application;
    ProcessorComms comms;
    TestListener listener;
    CollectedMessages messages;
    // Declared after the archive, the application and the comms, and therefore destroyed before
    // them; the client goes earlier still.
    std::unique_ptr<ServerFixtureLibrary> library;
    std::unique_ptr<TestClient> client;

private:
    // The last member, so its hold on the archive object is released before the archive is
    // destroyed.
    mutable Archive::ConstObjectPtr m_published;
};

// The count of 1 is checked again after the unload: a later publication has to rewrite the
// existing object and not add another.
TEST_F(ServerFixtureLibraryTest, TheLibraryIsPublishedOnceAndRewrittenInPlace)
{
    makeLibrary({PackA, PackB});
    ASSERT_NE(library->sessionObjectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(Archive::objectCount(SessionArchive::Detail::fixtureLibraryArray, SessionArchive::Detail::databaseId),
              1u);
    expectPublishedMatchesLibrary();
    EXPECT_EQ(published().packOrder, (FixturePackIdVec{PackA.id, PackB.id}));
    EXPECT_EQ(published().libraryIndex.size(), 3u);

    // A change from the unit's own interface too; unloading removes every pack's entry.
    ProgressReporter silent;
    // Called on the library directly, with no client packet involved, so publication cannot depend
    // on a client's request.
    library->unloadLibrary(silent, nullptr);
    expectPublishedMatchesLibrary();
    EXPECT_TRUE(published().packData.empty());
    EXPECT_EQ(Archive::objectCount(SessionArchive::Detail::fixtureLibraryArray, SessionArchive::Detail::databaseId),
              1u);
}

// An unknown key yields default versions and revision 0xFFFF rather than an error. For a known key
// the revision must agree with panelImageVersion.
TEST_F(ServerFixtureLibraryTest, FirmwareVersionOfAnUnknownKeyIsNone)
{
    makeLibrary({PackA});
    const PanelImageVersion none = library->firmwareVersion(makerKey(99));
    EXPECT_EQ(none.packVersion, SoftwareVersion());
    EXPECT_EQ(none.toolVersion, SoftwareVersion());
    EXPECT_EQ(none.revision, 0xFFFF);
    EXPECT_EQ(library->firmwareVersion(Shared).revision, library->panelImageVersion(Shared).revision);
}

TEST_F(ServerFixtureLibraryTest, AnUploadIsInstalledAndItsFileRemoved)
{
    makeLibrary({PackA});
    // The spies are created after makeLibrary, so they count only what the upload causes.
    QSignalSpy started(library.get(), &ServerFixtureLibrary::clientOperationStarted);
    QSignalSpy finished(library.get(), &ServerFixtureLibrary::clientOperationFinished);
    // 21 bytes: removeExistingIssues is false, so A stays beside its issue B.
    upload(folders.incoming(PackA1, "a1.ldx"), extraOf(PackA1.id), QStringLiteral("a1.ldx"));
    const QStringList packets = untilFinal();
    EXPECT_EQ(finalOf(packets), added("a1.ldx", 1, PackA1.id)) << packets.join('\n').toStdString();
    EXPECT_TRUE(packets.contains(QStringLiteral("info")));
    // The new pack goes to the front of the order, ahead of the issue it was added beside.
    EXPECT_EQ(order(), QStringLiteral("A1 A"));
    EXPECT_TRUE(uploadsLeft().isEmpty());
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(library->runningOperation(), ServerFixtureLibrary::NoOperation);
    expectPublishedMatchesLibrary();
    EXPECT_EQ(published().packOrder, (FixturePackIdVec{PackA1.id, PackA.id}));
}

// The same upload as in the test before, but with the flag byte set to 1: A is removed and A1
// takes first place, while B, from another source, is not affected.
TEST_F(ServerFixtureLibraryTest, TheFlagByteRemovesTheOtherIssues)
{
    makeLibrary({PackA, PackB});
    upload(folders.incoming(PackA1, "a1.ldx"), extraOf(PackA1.id, 1), QStringLiteral("a1.ldx"));
    EXPECT_EQ(answer(), added("a1.ldx", 1, PackA1.id));
    EXPECT_EQ(order(), QStringLiteral("A1 B"));
    expectPublishedMatchesLibrary();
}

TEST_F(ServerFixtureLibraryTest, AFailedInstallRepliesOkZeroAndDeletesTheFile)
{
    makeLibrary({PackA});
    // The bundle holds B but is announced as C.
    upload(folders.incoming(PackB, "b.ldx"), extraOf(PackC.id, 0), QStringLiteral("b.ldx"));
    // The reply names C, the id the client announced, and not B, which the bundle contains. That
    // lets the client match the reply to its request.
    EXPECT_EQ(answer(), added("b.ldx", 0, PackC.id));
    EXPECT_EQ(order(), QStringLiteral("A"));
    EXPECT_TRUE(uploadsLeft().isEmpty());
    EXPECT_FALSE(messages.texts.isEmpty());
}

// Extra data that holds no valid pack id: nothing installed, the null reply, the file deleted.
TEST_F(ServerFixtureLibraryTest, UploadsWithoutAValidIdAreRefused)
{
    makeLibrary({PackA});
    const QString bundle = folders.incoming(PackB, "b.ldx");
    // Each row spoils the id in one way: nothing at all, one byte short of 21, a null uuid with a
    // real version, and a real uuid with the version 0xFFFFFFFF. The bundle itself is the same
    // each time, so only the extra data can be the reason for the refusal.
    const std::vector<std::pair<const char *, QByteArray>> extras{
        {"none", QByteArray()},
        {"20 bytes", PackB.id.toByteArray().left(20)},
        {"null uuid", FixturePack::Id(QUuid(), PackB.id.firmwareVersion, 0).toByteArray()},
        {"no version", FixturePack::Id(PackB.id.sourceUuid, 0xFFFFFFFF, 0).toByteArray()},
    };
    for (const auto &[name, extra] : extras) {
        upload(bundle, extra, QStringLiteral("b.ldx"));
        // The file name stays empty as well, although the header carried one.
        EXPECT_EQ(answer(), added(QString(), 0, FixturePack::Id())) << name;
        EXPECT_TRUE(uploadsLeft().isEmpty()) << name;
    }
    EXPECT_EQ(order(), QStringLiteral("A"));
}

TEST_F(ServerFixtureLibraryTest, AnInstallWithoutAFileRepliesOkZero)
{
    makeLibrary({PackA});
    QSignalSpy finished(library.get(), &ServerFixtureLibrary::clientOperationFinished);
    // Goes past the comms and calls the library as the application does when an upload ends. The
    // last argument tells whether the file was committed; here it is true, but there is no file.
    library->handleClientPackFile(extraOf(PackB.id), nullptr, true);
    EXPECT_EQ(answer(), added(QString(), 0, FixturePack::Id()));
    // A file whose commit failed is not the upload's: whatever is at its path stays.
    const QString other = application.uploadFolder + QStringLiteral("/kept.ldx");
    ASSERT_TRUE(writeBytes(other, "someone else's"));
    // This QSaveFile is never opened or committed, so the content at its path was there before and
    // must survive the refusal.
    library->handleClientPackFile(extraOf(PackB.id), std::make_shared<QSaveFile>(other), false);
    EXPECT_EQ(answer(), added(QString(), 0, FixturePack::Id()));
    EXPECT_EQ(fileBytes(other), QByteArray("someone else's"));
    // A refused install still reports its end, once for each of the two calls, so a listener
    // waiting for the signal is released.
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(order(), QStringLiteral("A"));
}

TEST_F(ServerFixtureLibraryTest, TwoUploadsInQuickSuccessionEachInstallTheirOwnPack)
{
    makeLibrary({PackA});
    upload(folders.incoming(PackB, "b.ldx"), extraOf(PackB.id), QStringLiteral("b.ldx"));
    upload(folders.incoming(PackC, "c.ldxz"), extraOf(PackC.id), QStringLiteral("c.ldxz"));
    QStringList replies;
    // Since C++17 the operands of << are evaluated from left to right, so the first reply read is
    // also the first in the list.
    replies << answer() << answer();
    EXPECT_EQ(replies, (QStringList{added("b.ldx", 1, PackB.id), added("c.ldxz", 1, PackC.id)}));
    // Each pack goes to the front as it is installed, so the later upload stands first. The order
    // shows that B was complete before C began.
    EXPECT_EQ(order(), QStringLiteral("C B A"));
    EXPECT_TRUE(uploadsLeft().isEmpty());
    expectPublishedMatchesLibrary();
}

// An upload that ends while another operation runs is installed after it, not dropped.
TEST_F(ServerFixtureLibraryTest, AnUploadEndingDuringAnOperationWaitsItsTurn)
{
    makeLibrary({PackA, PackB});
    auto file = std::make_shared<QSaveFile>(application.uploadFolder + QStringLiteral("/c.ldx"));
    ASSERT_TRUE(file->open(QIODevice::WriteOnly));
    file->write(fileBytes(folders.incoming(PackC, "c.ldx")));
    // The commit moves the temporary file to its final path, which is the state in which the
    // application hands an upload over.
    ASSERT_TRUE(file->commit());
    bool handedOver = false;
    QObject::connect(library.get(), &ServerFixtureLibrary::clientOperationStarted, library.get(), [&] {
        // The install emits the started signal as well. Without this guard its start would hand
        // the same file over a second time.
        if (!handedOver) {
            handedOver = true;
            library->handleClientPackFile(extraOf(PackC.id), file, true);
        }
    });
    FixtureLibDeletePacksPacket remove;
    remove.mode = ServerFixtureLibrary::DeleteFirstPack;
    remove.deleteIds = {PackB.id};
    client->send(remove);
    QStringList replies;
    replies << answer() << answer();
    // The delete answers first and the install second. A library that dropped the file would leave
    // the second answer at "(nothing more)".
    EXPECT_EQ(replies, (QStringList{QStringLiteral("progress 2 2 0/0"), added("c.ldx", 1, PackC.id)}));
    EXPECT_EQ(order(), QStringLiteral("C A"));
    EXPECT_TRUE(uploadsLeft().isEmpty());
}

// Only the six requests start anything; the unit's own packets sent back, for one, do not.
TEST_F(ServerFixtureLibraryTest, OtherPacketsAreIgnored)
{
    makeLibrary({PackA});
    QSignalSpy started(library.get(), &ServerFixtureLibrary::clientOperationStarted);
    client->send(FixtureLibAddPackReplyPacket());
    client->send(FixtureLibOpProgressPacket());
    client->send(FixtureLibPackPrefsPacket());
    EXPECT_TRUE(quiet());
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(order(), QStringLiteral("A"));
}

// One request and its outcome. The mode is a plain number so that values without a named mode can
// be sent too. The name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
struct DeleteCase
{
    const char *name;
    quint32 mode;
    std::vector<FixturePack> listed;
    const char *reply;
    const char *orderAfter;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const DeleteCase &c, std::ostream *os)
{
    *os << c.name;
}

class DeleteRequestTest : public ServerFixtureLibraryTest, public ::testing::WithParamInterface<DeleteCase>
{ };

TEST_P(DeleteRequestTest, DeletesAsTheModeSays)
{
    const DeleteCase &test = GetParam();
    makeLibrary({PackA, PackB, PackC});
    QSignalSpy started(library.get(), &ServerFixtureLibrary::clientOperationStarted);
    QSignalSpy finished(library.get(), &ServerFixtureLibrary::clientOperationFinished);
    FixtureLibDeletePacksPacket request;
    request.mode = test.mode;
    for (const FixturePack &pack : test.listed)
        request.deleteIds.push_back(pack.id);
    client->send(request);
    EXPECT_EQ(answer(), QString::fromLatin1(test.reply));
    EXPECT_EQ(order(), QString::fromLatin1(test.orderAfter));
    // Holds for the failing rows too: a request that is refused still starts and finishes exactly
    // one operation.
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    expectPublishedMatchesLibrary();
}

// Mode 0 deletes only the first listed pack, so B goes and C stays. Mode 1 deletes the whole list;
// with A and the unloaded A1 it removes A and still reports phase 1, failure. Mode 2 takes all
// packs and needs no list. An empty list in mode 0 and the unknown mode 7 fail and change nothing.
INSTANTIATE_TEST_SUITE_P(
    Modes, DeleteRequestTest,
    ::testing::Values(DeleteCase{"FirstOfTheList", 0, {PackB, PackC}, "progress 2 2 0/0", "A C"},
                      DeleteCase{"FirstOfAnEmptyList", 0, {}, "progress 2 1 0/0", "A B C"},
                      DeleteCase{"TheList", 1, {PackA, PackC}, "progress 2 2 0/0", "B"},
                      DeleteCase{"AnUnloadedPackInTheList", 1, {PackA, PackA1}, "progress 2 1 0/0", "B C"},
                      DeleteCase{"AllWithAnEmptyList", 2, {}, "progress 2 2 0/0", ""},
                      DeleteCase{"UnknownMode", 7, {PackA}, "progress 2 1 0/0", "A B C"}),
    [](const ::testing::TestParamInfo<DeleteCase> &info) { return std::string(info.param.name); });

// Contrast with an upload, which waits its turn. If the second delete were kept, C would disappear
// and another completion would follow; the quiet period rules that out.
TEST_F(ServerFixtureLibraryTest, ASecondDeleteWhileTheFirstRunsIsDropped)
{
    makeLibrary({PackA, PackB, PackC});
    FixtureLibDeletePacksPacket second;
    second.mode = ServerFixtureLibrary::DeleteFirstPack;
    second.deleteIds = {PackC.id};
    // Delivered as the first starts, so it is queued while the first reports progress.
    QObject::connect(library.get(), &ServerFixtureLibrary::clientOperationStarted, library.get(),
                     [&] { library->handleClientPacket(second); });
    FixtureLibDeletePacksPacket first;
    first.mode = ServerFixtureLibrary::DeleteListedPacks;
    first.deleteIds = {PackA.id, PackB.id};
    client->send(first);
    EXPECT_EQ(answer(), QStringLiteral("progress 2 2 0/0"));
    EXPECT_TRUE(quiet());
    EXPECT_EQ(order(), QStringLiteral("C"));
}

// The request is a function that makes the packet, because gtest copies its parameters and a
// unique_ptr cannot be copied.
struct RequestCase
{
    const char *name;
    std::function<std::unique_ptr<ProcessorCommsPacket>()> request;
    const char *reply;
    const char *orderAfter;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const RequestCase &c, std::ostream *os)
{
    *os << c.name;
}

class OrderRequestTest : public ServerFixtureLibraryTest, public ::testing::WithParamInterface<RequestCase>
{ };

TEST_P(OrderRequestTest, ChangesTheOrderAndReplies)
{
    const RequestCase &test = GetParam();
    makeLibrary({PackA, PackB, PackC});
    // The packet is a temporary that lives until the end of this statement, so send has to be done
    // with it when it returns.
    client->send(*test.request());
    EXPECT_EQ(answer(), QString::fromLatin1(test.reply));
    EXPECT_EQ(order(), QString::fromLatin1(test.orderAfter));
    expectPublishedMatchesLibrary();
}

// Takes count packs starting at oldIdx and puts them at newIdx, counted in the resulting list:
// move(0, 2, 1) turns A B C into B C A.
std::unique_ptr<ProcessorCommsPacket> move(quint32 oldIdx, quint32 newIdx, quint32 count)
{
    auto packet = std::make_unique<FixtureLibReorderPacksPacket>();
    packet->oldIdx = oldIdx;
    packet->newIdx = newIdx;
    packet->count = count;
    return packet;
}

// The list has to name every loaded pack. With A, B and C loaded, C A B is accepted, while C A is
// refused because B is missing.
std::unique_ptr<ProcessorCommsPacket> orderOf(const std::vector<FixturePack> &packs)
{
    auto packet = std::make_unique<FixtureLibPackOrderPacket>();
    for (const FixturePack &pack : packs)
        packet->order.push_back(pack.id);
    return packet;
}

// The first number of each reply is the operation: 3 for a move, 6 for a whole order, 4 for the
// defaults. The move of 5 packs from index 2 runs past the end of three packs and is refused as a
// whole. Restoring the defaults leaves no pack in this library.
INSTANTIATE_TEST_SUITE_P(
    Requests, OrderRequestTest,
    ::testing::Values(RequestCase{"Move", [] { return move(0, 2, 1); }, "progress 3 2 0/0", "B C A"},
                      RequestCase{"MoveOutside", [] { return move(2, 0, 5); }, "progress 3 1 0/0", "A B C"},
                      RequestCase{"Order",
                                  [] {
                                      return orderOf({PackC, PackA, PackB});
                                  },
                                  "progress 6 2 0/0", "C A B"},
                      RequestCase{"OrderNotAPermutation",
                                  [] {
                                      return orderOf({PackC, PackA});
                                  },
                                  "progress 6 1 0/0", "A B C"},
                      RequestCase{"Defaults", [] { return std::make_unique<FixtureLibRestoreDefsPacket>(); },
                                  "progress 4 2 0/0", ""}),
    [](const ::testing::TestParamInfo<RequestCase> &info) { return std::string(info.param.name); });

TEST_F(ServerFixtureLibraryTest, PreferencesAreSetAndClearedWithoutTouchingTheOrder)
{
    makeLibrary({PackA, PackB});
    FixtureLibSetPrefPacket prefer;
    prefer.version = PackB.id;
    prefer.keys = {Shared};
    client->send(prefer);
    EXPECT_EQ(answer(), QStringLiteral("progress 5 2 0/0"));
    // A still comes first in the order, so only the preference can make B the pack that is served
    // for the shared key.
    EXPECT_EQ(servedName(*library, Shared), QStringLiteral("B 1"));
    EXPECT_EQ(published().packPreferences, (FixturePackPreferences{{Shared, PackB.id}}));
    expectPublishedMatchesLibrary();

    // A packet whose version is left at its default removes the preference of the listed keys, and
    // the pack order decides again.
    FixtureLibSetPrefPacket clear;
    clear.keys = {Shared};
    client->send(clear);
    EXPECT_EQ(answer(), QStringLiteral("progress 5 2 0/0"));
    EXPECT_EQ(servedName(*library, Shared), QStringLiteral("A 1"));
    EXPECT_TRUE(published().packPreferences.empty());
    EXPECT_EQ(published().packOrder, (FixturePackIdVec{PackA.id, PackB.id}));
    expectPublishedMatchesLibrary();
}

TEST_F(ServerFixtureLibraryTest, AnExportSendsTheBundleWithTheIdAsExtraData)
{
    makeLibrary({PackA, PackC}); // C is stored as an "ldxz" bundle
    for (const FixturePack &pack : {PackA, PackC}) {
        const bool compressed = pack.id == PackC.id;
        FixtureLibExportPackPacket request;
        request.packId = pack.id;
        client->send(request);
        std::unique_ptr<ProcessorCommsPacket> header = client->receive(5000);
        ASSERT_TRUE(header);
        // The first packet of the answer must be the header. In the second round this also shows
        // that the first export ended with its last chunk and sent no completion packet.
        ASSERT_EQ(header->type(), FileHeaderPacket::PacketType) << describe(*header).toStdString();
        const auto &file = static_cast<const FileHeaderPacket &>(*header);
        EXPECT_EQ(file.fileType, quint8(compressed ? FileType::CompressedFixturePack : FileType::FixturePack));
        EXPECT_EQ(file.fileName, pack.id.toString() + (compressed ? ".ldxz" : ".ldx"));
        EXPECT_EQ(file.extraData, pack.id.toByteArray());
        EXPECT_EQ(file.extraData.size(), 21);
        QByteArray content;
        // The announced size is the only sign of the end, so chunks are read until that many bytes
        // have arrived. A missing chunk ends the test by the timeout below.
        while (content.size() < int(file.fileSize)) {
            std::unique_ptr<ProcessorCommsPacket> chunk = client->receive(5000);
            ASSERT_TRUE(chunk);
            ASSERT_EQ(chunk->type(), FileChunkPacket::PacketType);
            content += static_cast<const FileChunkPacket &>(*chunk).data;
        }
        EXPECT_EQ(content, fileBytes(library->packManager().bundleFilePath(pack.id, compressed)));
    }

    // Unknown, and the project's own pack, which has no bundle: failure with no running code.
    for (const FixturePack::Id &id : {PackB.id, ProjectFixPack::projectPackId()}) {
        // A failed export answers with operation 0, since an export has no operation number of its
        // own, and with phase 1 for failure.
        FixtureLibExportPackPacket request;
        request.packId = id;
        client->send(request);
        EXPECT_EQ(answer(), QStringLiteral("progress 0 1 0/0"));
    }
}

// A bundle that cannot be opened is answered with a failure, not with silence.
TEST_F(ServerFixtureLibraryTest, AnExportWhoseBundleCannotBeOpenedFails)
{
    makeLibrary({PackA});
    // The bundle is removed after loading, so the library still knows the pack and fails only when
    // it opens the file.
    ASSERT_TRUE(QFile::remove(library->packManager().bundleFilePath(PackA.id, false)));
    FixtureLibExportPackPacket request;
    request.packId = PackA.id;
    client->send(request);
    EXPECT_EQ(answer(), QStringLiteral("progress 0 1 0/0"));
}

TEST_F(ServerFixtureLibraryTest, AnExportDuringAnOperationIsServedAtOnce)
{
    makeLibrary({PackA, PackB, PackC});
    FixtureLibExportPackPacket exportRequest;
    exportRequest.packId = PackA.id;
    // The request is delivered from within the started signal, when the delete is certain to be
    // under way. The delete leaves A alone, so the exported bundle is still there.
    QObject::connect(library.get(), &ServerFixtureLibrary::clientOperationStarted, library.get(),
                     [&] { library->handleClientPacket(exportRequest); });
    FixtureLibDeletePacksPacket remove;
    remove.mode = ServerFixtureLibrary::DeleteListedPacks;
    remove.deleteIds = {PackB.id, PackC.id};
    client->send(remove);
    std::vector<int> types;
    for (;;) {
        std::unique_ptr<ProcessorCommsPacket> packet = client->receive(5000);
        ASSERT_TRUE(packet);
        types.push_back(packet->type());
        if (isFinal(*packet))
            break;
    }
    // The loop stopped at the delete's completion. A header among the packets read so far
    // therefore went out before it; an export put off until later would be missing here.
    const auto header = std::find(types.begin(), types.end(), int(FileHeaderPacket::PacketType));
    EXPECT_NE(header, types.end());
    EXPECT_EQ(types.back(), int(FixtureLibOpProgressPacket::PacketType));
}

// Progress goes out only when more than 100 ms passed since the last progress packet (each
// report reads the clock once); the completion never waits.
TEST_F(ServerFixtureLibraryTest, ProgressIsThrottledAndTheCompletionIsNot)
{
    // The clock moves only when it is read, by stepMs each time, so the number of reports and the
    // time between them are exact and do not depend on the machine.
    qint64 nowMs = 0;
    qint64 stepMs = 0;
    int reads = -1; // the construction's read
    makeLibrary({PackA, PackB, PackC}, [&] {
        ++reads;
        return nowMs += stepMs;
    });
    // Deletes one pack with the given step and returns the running packets sent and the clock
    // reads. Since each report reads the clock once, the reads tell how many reports there were.
    // The filter text ends in phase 0 and a space, so the completion is not counted.
    const auto deleteAndCount = [&](const FixturePack &pack, qint64 step) {
        stepMs = step;
        reads = 0;
        FixtureLibDeletePacksPacket remove;
        remove.mode = ServerFixtureLibrary::DeleteFirstPack;
        remove.deleteIds = {pack.id};
        client->send(remove);
        const QStringList packets = untilFinal();
        EXPECT_EQ(packets.last(), QStringLiteral("progress 2 2 0/0"));
        return std::make_pair(int(packets.filter(QStringLiteral("progress 2 0 ")).size()), reads);
    };
    const auto [frozen, frozenReads] = deleteAndCount(PackA, 0);
    // Shows that there were reports to hold back; without any, the zero below would prove nothing.
    EXPECT_GT(frozenReads, 1);
    EXPECT_EQ(frozen, 0);
    const auto [everyOne, everyOneReads] = deleteAndCount(PackB, 101);
    EXPECT_EQ(everyOne, everyOneReads);
    // Exactly 100 ms is not more: every second report goes out.
    const auto [everySecond, everySecondReads] = deleteAndCount(PackC, 100);
    // With steps of 100 ms a report 100 ms after the last packet is held back and the one at 200
    // ms goes out. An odd last report stays unsent, hence the division that rounds down: 5 reads
    // give 2 packets.
    EXPECT_EQ(everySecond, everySecondReads / 2);
}

// The time runs from the construction at 1000, so 1100 is exactly 100 ms and fails while 1101
// passes. From then on 1101 is the reference: 1201 fails and 1202 passes. A refused report does
// not move the reference, or 1101 would fail as only 1 ms after 1100.
TEST(ProgressThrottleTest, PassesOnlyAfterMoreThanTheInterval)
{
    qint64 nowMs = 1000;
    ProgressThrottle throttle(100, [&] { return nowMs; });
    const std::vector<std::pair<qint64, bool>> reports{{1000, false}, {1100, false}, {1101, true}, {1150, false},
                                                       {1201, false}, {1202, true},  {5000, true}};
    for (const auto &[atMs, passes] : reports) {
        nowMs = atMs;
        EXPECT_EQ(throttle.pass(), passes) << atMs;
    }
}

} // namespace
} // namespace server_fixture_library_test
