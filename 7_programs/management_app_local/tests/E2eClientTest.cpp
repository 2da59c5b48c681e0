// A management client of its own, over loopback TCP, against the whole program on the simulated
// unit: admission of one client at a time, a second client's take-over request and its answers,
// the unit's reader staying in step with what a client sends, and the project library as a client
// uses it: create, save under a new name, close, open again, fetch the project file and delete, and
// fixtures added and moved through the client's replica of the project database.
#include "management_app_local/tests/E2eClientSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace e2e_client;

bool accepted(int result)
{
    return result == Accepted || result == AcceptedWithHardwareError;
}

// A project file as a client reads it: a header (magic, format version, project id) and behind it
// a gzip-compressed tar of the project's folders.
constexpr int ProjectHeaderSize = 4 + 2 + 16;

// The regular files of a project file's archive by their path; empty when it does not read whole.
std::map<std::string, QByteArray> projectEntries(const QByteArray &projectFile)
{
    std::map<std::string, QByteArray> entries;
    if (projectFile.size() <= ProjectHeaderSize)
        return entries;
    struct archive *reader = archive_read_new();
    archive_read_support_filter_gzip(reader);
    archive_read_support_format_tar(reader);
    bool whole = archive_read_open_memory(reader, projectFile.constData() + ProjectHeaderSize,
                                          size_t(projectFile.size() - ProjectHeaderSize)) == ARCHIVE_OK;
    struct archive_entry *entry = nullptr;
    int status = ARCHIVE_OK;
    while (whole && (status = archive_read_next_header(reader, &entry)) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        QByteArray data(int(archive_entry_size(entry)), Qt::Uninitialized);
        whole = archive_read_data(reader, data.data(), size_t(data.size())) == la_ssize_t(data.size());
        entries[archive_entry_pathname(entry)] = data;
    }
    whole = whole && status == ARCHIVE_EOF;
    archive_read_free(reader);
    return whole ? entries : std::map<std::string, QByteArray>();
}

// The entries that differ between two project archives, each with where they first differ.
std::vector<std::string> differingEntries(const std::map<std::string, QByteArray> &actual,
                                          const std::map<std::string, QByteArray> &expected)
{
    std::vector<std::string> differing;
    for (const auto &[path, data] : expected) {
        const auto found = actual.find(path);
        if (found == actual.end()) {
            differing.push_back(path + " missing");
            continue;
        }
        const QByteArray &other = found->second;
        int at = 0;
        while (at < data.size() && at < other.size() && data[at] == other[at])
            ++at;
        if (at != data.size() || at != other.size())
            differing.push_back(path + " from byte " + std::to_string(at) + " of " + std::to_string(data.size()) +
                                " (" + std::to_string(other.size()) + " sent)");
    }
    for (const auto &[path, data] : actual) {
        if (!expected.count(path))
            differing.push_back(path + " not saved");
    }
    return differing;
}

struct OpenedAnswer
{
    int result = -1;
    QString name;
};

OpenedAnswer nextProjectOpened(ManagementClient &client)
{
    OpenedAnswer answer;
    Frame frame;
    if (client.waitFor(ProjectOpened, frame)) {
        PayloadReader reader(frame.payload);
        answer.result = reader.read<quint8>();
        answer.name = reader.read<QString>();
    }
    return answer;
}

struct SavedAnswer
{
    int result = -1;
    QString name;
    QUuid database;
};

SavedAnswer saveAs(ManagementClient &client, const QString &name)
{
    SavedAnswer answer;
    Frame frame;
    if (client.send(SaveProjectAs, nameRequest(name)) && client.waitFor(ProjectSaved, frame)) {
        PayloadReader reader(frame.payload);
        answer.result = reader.read<quint8>();
        answer.name = reader.read<QString>();
        answer.database = reader.read<QUuid>();
    }
    return answer;
}

// One program serves every case of the suite; each case leaves the unit without a client.
class E2eClient : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_unit = std::make_unique<UnitProcess>();
        provideCopperPhyFirmware(*s_unit);
        s_started = s_unit->start();
    }

    static void TearDownTestSuite()
    {
        s_unit->kill(SIGTERM);
        s_unit->waitForExit();
        s_unit.reset();
    }

    void SetUp() override { ASSERT_TRUE(s_started) << "the program did not serve its port\n" << log(); }

    static std::string log() { return s_unit->output().toStdString(); }

    static std::unique_ptr<ManagementClient> client()
    {
        auto made = std::make_unique<ManagementClient>(s_unit->port());
        EXPECT_TRUE(made->isConnected());
        return made;
    }

    // The unit's project library, on its data partition.
    static QString library() { return QFileInfo(s_unit->root() + QStringLiteral("/mnt/projects")).canonicalFilePath(); }

    static std::unique_ptr<UnitProcess> s_unit;
    static bool s_started;
};

std::unique_ptr<UnitProcess> E2eClient::s_unit;
bool E2eClient::s_started = false;

TEST_F(E2eClient, AdmitsAClientAndAnswersItsProjectClose)
{
    auto first = client();
    ASSERT_TRUE(accepted(first->connect())) << log();
    // Closing a project that the client has closed on its side: the unit acknowledges it.
    ASSERT_TRUE(first->send(ProjectClosed));
    EXPECT_TRUE(first->receives(ProjectClosedAck, 15000)) << log();
    first->disconnect();

    // Once it has gone, the next client is admitted at once.
    auto next = client();
    EXPECT_TRUE(accepted(next->connectAfterOtherLeft())) << log();
    next->disconnect();
}

TEST_F(E2eClient, SecondClientWaitsForTheAnswerOfTheFirst)
{
    auto first = client();
    ASSERT_TRUE(accepted(first->connect())) << log();

    // The second is told to wait, and the first is asked (reason 0: another client connects).
    auto second = client();
    EXPECT_EQ(second->connect(), WaitForController);
    Frame request;
    ASSERT_TRUE(first->waitFor(RemoteTakeControlRequest, request)) << log();
    EXPECT_EQ(PayloadReader(request.payload).read<quint8>(), 0);

    // A third while the second waits is refused outright, and the first is not asked again.
    auto third = client();
    EXPECT_EQ(third->connect(), Refused);
    third->disconnect();

    // The first declines: the second hears so and is not admitted.
    ASSERT_TRUE(first->send(RemoteTakeControlResponse, takeControlResponse(true)));
    EXPECT_EQ(second->nextConnectResult(), TakeOverDeclined);

    // Asked again, the first lets it through and leaves; the second then connects.
    EXPECT_EQ(second->connect(), WaitForController);
    ASSERT_TRUE(first->waitFor(RemoteTakeControlRequest, request)) << log();
    ASSERT_TRUE(first->send(RemoteTakeControlResponse, takeControlResponse(false)));
    EXPECT_EQ(second->nextConnectResult(), TakeOverAllowed);
    first->disconnect();
    EXPECT_TRUE(accepted(second->connectAfterOtherLeft())) << log();
    second->disconnect();
}

TEST_F(E2eClient, WaitingClientHearsWhenTheFirstDisconnectsOrWithdraws)
{
    auto first = client();
    ASSERT_TRUE(accepted(first->connect())) << log();

    // The waiting client withdraws: the first hears of it, and a new request is served again.
    auto second = client();
    EXPECT_EQ(second->connect(), WaitForController);
    ASSERT_TRUE(first->receives(RemoteTakeControlRequest, 15000)) << log();
    ASSERT_TRUE(second->send(CancelRemoteTakeControl));
    EXPECT_TRUE(first->receives(CancelRemoteTakeControl, 15000)) << log();

    EXPECT_EQ(second->connect(), WaitForController);
    ASSERT_TRUE(first->receives(RemoteTakeControlRequest, 15000)) << log();
    // The first leaves without answering: the waiting client is let through.
    first->disconnect();
    EXPECT_EQ(second->nextConnectResult(), TakeOverAllowed);
    EXPECT_TRUE(accepted(second->connect())) << log();
    second->disconnect();
}

TEST_F(E2eClient, ReaderStaysInStepWithWhatAClientSends)
{
    struct Case
    {
        const char *name;
        QByteArray before;
    };
    const QByteArray unknownType = encodeFrame(192, QByteArray(10, '\x7F'));
    const Case cases[] = {
        {"a wrong magic before the frame", QByteArray::fromHex("23052512")},
        {"a frame of a type without class", unknownType},
        {"a frame of type 0", encodeFrame(0, QByteArray(10, '\x01'))},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        auto probe = client();
        ASSERT_TRUE(probe->sendRaw(entry.before + encodeFrame(ConnectRequest, connectRequest())));
        const int result = probe->nextConnectResult();
        // The previous probe may not have been seen leaving yet.
        EXPECT_TRUE(accepted(result) || (result == WaitForController && probe->nextConnectResult() == TakeOverAllowed))
            << log();
        probe->disconnect();
    }

    // A request split into single bytes comes out as from one write.
    auto slow = client();
    const QByteArray request = encodeFrame(ConnectRequest, connectRequest());
    for (char byte : request)
        ASSERT_TRUE(slow->sendRaw(QByteArray(1, byte)));
    const int slowResult = slow->nextConnectResult();
    EXPECT_TRUE(accepted(slowResult) ||
                (slowResult == WaitForController && slow->nextConnectResult() == TakeOverAllowed))
        << log();
    slow->disconnect();

    // A client that goes away in the middle of a frame leaves the unit serving the next one.
    {
        auto broken = client();
        ASSERT_TRUE(broken->sendRaw(request.left(10)));
    }
    auto after = client();
    EXPECT_TRUE(accepted(after->connectAfterOtherLeft())) << log();
    after->disconnect();
    EXPECT_TRUE(s_unit->isRunning()) << log();
}

TEST_F(E2eClient, CreatesSavesAsReopensAndFetchesAProject)
{
    auto client = this->client();
    ASSERT_TRUE(accepted(client->connectAfterOtherLeft())) << log();

    // A new project: the unit answers once it has loaded, with the project's file name.
    ASSERT_TRUE(client->send(NewProject, newProjectRequest(QStringLiteral("e2e-new.zvb"))));
    OpenedAnswer created = nextProjectOpened(*client);
    ASSERT_EQ(created.result, ProjectIsOpen) << log();
    EXPECT_EQ(created.name, QStringLiteral("e2e-new.zvb"));

    // Saved under a new name: the file is in the library; a second save as under that name is
    // refused and leaves the file alone.
    const SavedAnswer saved = saveAs(*client, QStringLiteral("e2e-saved.zvb"));
    ASSERT_EQ(saved.result, Saved) << log();
    EXPECT_EQ(saved.name, QStringLiteral("e2e-saved.zvb"));
    EXPECT_FALSE(saved.database.isNull());
    const QString savedPath = QDir(library()).filePath(QStringLiteral("e2e-saved.zvb"));
    const QByteArray savedFile = contentOf(savedPath);
    ASSERT_FALSE(savedFile.isEmpty()) << "no project file at " << savedPath.toStdString();
    const std::map<std::string, QByteArray> savedEntries = projectEntries(savedFile);
    ASSERT_FALSE(savedEntries.empty()) << "the saved project file does not read as a project";

    const SavedAnswer again = saveAs(*client, QStringLiteral("e2e-saved.zvb"));
    EXPECT_EQ(again.result, NameExists) << log();
    EXPECT_TRUE(again.database.isNull());
    EXPECT_EQ(contentOf(savedPath), savedFile);

    // Closed, then opened again by its name; asked again, the open project is not reloaded.
    ASSERT_TRUE(client->send(ProjectClosed));
    ASSERT_TRUE(client->receives(ProjectClosedAck, 15000)) << log();
    ASSERT_TRUE(client->send(OpenProject, nameRequest(QStringLiteral("e2e-saved.zvb"))));
    OpenedAnswer opened = nextProjectOpened(*client);
    ASSERT_EQ(opened.result, ProjectIsOpen) << log();
    EXPECT_EQ(opened.name, QStringLiteral("e2e-saved.zvb"));
    ASSERT_TRUE(client->send(OpenProject, nameRequest(QStringLiteral("e2e-saved.zvb"))));
    opened = nextProjectOpened(*client);
    EXPECT_EQ(opened.result, ProjectIsOpen) << log();
    EXPECT_EQ(opened.name, QStringLiteral("e2e-saved.zvb"));

    // The open project's file, from the unit's copy of it: the project that was saved.
    ASSERT_TRUE(client->send(ProjectRequest, nameRequest(QString())));
    ReceivedFile current;
    ASSERT_TRUE(client->receiveFile(current)) << log();
    EXPECT_EQ(current.type, 0);
    EXPECT_EQ(current.data.left(ProjectHeaderSize), savedFile.left(ProjectHeaderSize));
    EXPECT_EQ(differingEntries(projectEntries(current.data), savedEntries), std::vector<std::string>());

    // A library file by its name comes as it stands on disk.
    ASSERT_TRUE(client->send(ProjectRequest, nameRequest(QStringLiteral("e2e-saved.zvb"))));
    ReceivedFile named;
    ASSERT_TRUE(client->receiveFile(named)) << log();
    EXPECT_EQ(named.type, 0);
    EXPECT_EQ(named.name, QStringLiteral("e2e-saved.zvb"));
    EXPECT_EQ(named.data, savedFile);

    ASSERT_TRUE(client->send(ProjectClosed));
    EXPECT_TRUE(client->receives(ProjectClosedAck, 15000)) << log();
    client->disconnect();
}

TEST_F(E2eClient, RefusesProjectNamesOutsideTheLibrary)
{
    // A file beside the library that a name with a path could reach.
    const QString outside = QFileInfo(library()).absolutePath() + QStringLiteral("/outside.zvb");
    const QByteArray outsideContent("not for clients");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(outsideContent);
    }
    auto client = this->client();
    ASSERT_TRUE(accepted(client->connectAfterOtherLeft())) << log();
    ASSERT_TRUE(client->send(NewProject, newProjectRequest(QStringLiteral("e2e-base.zvb"))));
    ASSERT_EQ(nextProjectOpened(*client).result, ProjectIsOpen) << log();

    const QString names[] = {QStringLiteral("../outside.zvb"), outside, QStringLiteral("sub/e2e.zvb"),
                             QStringLiteral(".."), QString()};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(client->send(NewProject, newProjectRequest(name)));
        OpenedAnswer answer = nextProjectOpened(*client);
        EXPECT_EQ(answer.result, CreateFailed) << log();
        EXPECT_TRUE(answer.name.isEmpty());

        ASSERT_TRUE(client->send(OpenProject, nameRequest(name)));
        answer = nextProjectOpened(*client);
        EXPECT_EQ(answer.result, OpenFailed) << log();
        EXPECT_TRUE(answer.name.isEmpty());

        const SavedAnswer saved = saveAs(*client, name);
        EXPECT_EQ(saved.result, SaveFailed) << log();
        EXPECT_TRUE(saved.database.isNull());

        // A refused file request sends nothing: the next file is the one asked for after it.
        ASSERT_TRUE(client->send(ProjectRequest, nameRequest(name.isEmpty() ? QStringLiteral("..") : name)));
        ASSERT_TRUE(client->send(ProjectRequest, nameRequest(QStringLiteral("e2e-base.zvb"))));
        ReceivedFile file;
        ASSERT_TRUE(client->receiveFile(file)) << log();
        EXPECT_EQ(file.name, QStringLiteral("e2e-base.zvb"));
    }
    EXPECT_EQ(contentOf(outside), outsideContent);
    EXPECT_FALSE(QFileInfo::exists(QDir(library()).filePath(QStringLiteral("sub"))));
    // The refusals left the open project open: its copy is still served.
    ASSERT_TRUE(client->send(ProjectRequest, nameRequest(QString())));
    ReceivedFile current;
    ASSERT_TRUE(client->receiveFile(current)) << log();
    EXPECT_FALSE(projectEntries(current.data).empty());

    ASSERT_TRUE(client->send(ProjectClosed));
    EXPECT_TRUE(client->receives(ProjectClosedAck, 15000)) << log();
    client->disconnect();
}

TEST_F(E2eClient, DeletesLibraryProjectsAndNothingOutsideTheLibrary)
{
    const QString outside = QFileInfo(library()).absolutePath() + QStringLiteral("/outside-delete.zvb");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not for clients");
    }
    auto client = this->client();
    ASSERT_TRUE(accepted(client->connectAfterOtherLeft())) << log();
    ASSERT_TRUE(client->send(NewProject, newProjectRequest(QStringLiteral("e2e-kept.zvb"))));
    ASSERT_EQ(nextProjectOpened(*client).result, ProjectIsOpen) << log();
    ASSERT_EQ(saveAs(*client, QStringLiteral("e2e-doomed.zvb")).result, Saved) << log();
    const QString doomed = QDir(library()).filePath(QStringLiteral("e2e-doomed.zvb"));
    ASSERT_TRUE(QFileInfo::exists(doomed));

    // Requests are served in order: the first file that comes is the one asked for last, so the
    // deleted file was not sent.
    ASSERT_TRUE(client->send(
        DeleteProjects,
        deleteProjectsRequest({QStringLiteral("../outside-delete.zvb"), outside, QStringLiteral("e2e-doomed.zvb")})));
    ASSERT_TRUE(client->send(ProjectRequest, nameRequest(QStringLiteral("e2e-doomed.zvb"))));
    ASSERT_TRUE(client->send(ProjectRequest, nameRequest(QStringLiteral("e2e-kept.zvb"))));
    ReceivedFile file;
    ASSERT_TRUE(client->receiveFile(file)) << log();
    EXPECT_EQ(file.name, QStringLiteral("e2e-kept.zvb"));
    EXPECT_FALSE(QFileInfo::exists(doomed));
    EXPECT_TRUE(QFileInfo::exists(outside));

    // The open project's file went, the project stays open and is served from its copy.
    ASSERT_TRUE(client->send(ProjectRequest, nameRequest(QString())));
    ASSERT_TRUE(client->receiveFile(file)) << log();
    EXPECT_FALSE(projectEntries(file.data).empty());

    ASSERT_TRUE(client->send(ProjectClosed));
    EXPECT_TRUE(client->receives(ProjectClosedAck, 15000)) << log();
    client->disconnect();
}

TEST_F(E2eClient, FixturesAddedAndMovedThroughTheReplicaSurviveSaveCloseAndReopen)
{
    using namespace replication;
    auto client = this->client();
    ASSERT_TRUE(accepted(client->connectAfterOtherLeft())) << log();
    ASSERT_TRUE(client->send(NewProject, newProjectRequest(QStringLiteral("e2e-fixtures.zvb"))));
    ASSERT_EQ(nextProjectOpened(*client).result, ProjectIsOpen) << log();
    // The id of the project database that the replica names in every message.
    const SavedAnswer saved = saveAs(*client, QStringLiteral("e2e-fixtures-saved.zvb"));
    ASSERT_EQ(saved.result, Saved) << log();
    const QUuid database = saved.database;

    // The client's replica adds a fixture as its edits do (the id first, then the commit), and
    // then moves it.
    const quint32 fixture = key(FixtureArray, 0);
    const QByteArray placed = fixtureElement(0, 120.0, 40.0);
    const QByteArray moved = fixtureElement(0, 320.0, 200.0);
    ASSERT_TRUE(client->sendReplication(message(database, IdAllocated, (PayloadWriter() << fixture).bytes())));
    ASSERT_TRUE(client->sendReplication(message(database, Commit, commitOf(fixture, Added, 1, placed))));
    ASSERT_TRUE(client->sendReplication(message(database, Commit, commitOf(fixture, Modified, 2, moved))));

    // Once a synchronisation is answered, the edits are in the unit's database.
    ASSERT_TRUE(synchronised(*client, database, 1)) << log();

    // Closing saves; opened again, the project holds the fixture where it was moved to.
    ASSERT_TRUE(client->send(ProjectClosed));
    ASSERT_TRUE(client->receives(ProjectClosedAck, 15000)) << log();
    ASSERT_TRUE(client->send(OpenProject, nameRequest(QStringLiteral("e2e-fixtures-saved.zvb"))));
    ASSERT_EQ(nextProjectOpened(*client).result, ProjectIsOpen) << log();
    ASSERT_TRUE(client->send(ProjectRequest, nameRequest(QString())));
    ReceivedFile current;
    ASSERT_TRUE(client->receiveFile(current)) << log();
    const std::map<std::string, QByteArray> entries = projectEntries(current.data);
    const auto fixtures = entries.find("archive.zvb/fixture.zvb");
    ASSERT_NE(fixtures, entries.end());
    EXPECT_TRUE(fixtures->second.contains(moved)) << fixtures->second.toHex().toStdString();
    EXPECT_FALSE(fixtures->second.contains(placed));

    ASSERT_TRUE(client->send(ProjectClosed));
    EXPECT_TRUE(client->receives(ProjectClosedAck, 15000)) << log();
    client->disconnect();
}

TEST_F(E2eClient, ReplicaMessagesThatDoNotFitAreDroppedAndReplicationGoesOn)
{
    using namespace replication;
    auto client = this->client();
    ASSERT_TRUE(accepted(client->connectAfterOtherLeft())) << log();
    ASSERT_TRUE(client->send(NewProject, newProjectRequest(QStringLiteral("e2e-replica.zvb"))));
    ASSERT_EQ(nextProjectOpened(*client).result, ProjectIsOpen) << log();
    const SavedAnswer saved = saveAs(*client, QStringLiteral("e2e-replica-saved.zvb"));
    ASSERT_EQ(saved.result, Saved) << log();

    const quint32 fixture = key(FixtureArray, 3);
    const QByteArray element = fixtureElement(0, 10.0, 10.0);
    // The same object under type code 9999, which no class has.
    QByteArray unknownType = element;
    unknownType[0] = char(0x27);
    unknownType[1] = char(0x0F);
    const QByteArray commit = message(saved.database, Commit, commitOf(fixture, Added, 1, element));
    struct Case
    {
        const char *name;
        QByteArray message;
    };
    const Case cases[] = {
        {"an object of a type without class",
         message(saved.database, Commit, commitOf(fixture, Added, 1, unknownType))},
        {"a commit cut short", commit.left(commit.size() - 9)},
        {"an addition out of sequence", message(saved.database, Commit, commitOf(fixture, Added, 7, element))},
        {"a change of an object that is not there",
         message(saved.database, Commit, commitOf(fixture, Modified, 2, element))},
        {"a database the unit does not know",
         message(QUuid::createUuid(), Commit, commitOf(fixture, Added, 1, element))},
        {"a kind without meaning", message(saved.database, Kind(77), QByteArray(12, '\x01'))},
        {"only part of the database id", commit.left(9)},
    };
    quint32 request = 10;
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        ASSERT_TRUE(client->sendReplication(entry.message));
        // The unit answers the next request: the message did not stop its replication.
        ASSERT_TRUE(synchronised(*client, saved.database, ++request)) << log();
    }

    // None of them took the fixture's slot: a proper addition there is taken, and saved.
    ASSERT_TRUE(client->sendReplication(message(saved.database, IdAllocated, (PayloadWriter() << fixture).bytes())));
    ASSERT_TRUE(client->sendReplication(commit));
    ASSERT_TRUE(synchronised(*client, saved.database, ++request)) << log();
    ASSERT_TRUE(client->send(ProjectClosed));
    ASSERT_TRUE(client->receives(ProjectClosedAck, 15000)) << log();
    const QByteArray file = contentOf(QDir(library()).filePath(QStringLiteral("e2e-replica-saved.zvb")));
    const std::map<std::string, QByteArray> entries = projectEntries(file);
    const auto fixtures = entries.find("archive.zvb/fixture.zvb");
    ASSERT_NE(fixtures, entries.end());
    EXPECT_TRUE(fixtures->second.contains(element)) << fixtures->second.toHex().toStdString();
    EXPECT_TRUE(s_unit->isRunning());
    client->disconnect();
}

} // namespace
