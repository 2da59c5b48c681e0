// Project import and export on real files with the dialogs scripted, and the project a remote
// client sends.
#include "management_app_local/tests/LoopbackClients.h"

#include "processor_comms/ProjectPackets.h"
#include "testing/LogCapture.h"
#include "zentavo_session_data/ProjectLibrary.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const std::string Succeeded = "Import operation succeeded";
const std::string Partial = "Import operation partially successful (at least one project failed to import)";
const std::string Failed = "Import operation failed";

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// The marker text instead of an empty result keeps an unreadable file from matching the contents
// the cases expect.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Looks through the rows the library model shows, while library().exists asks by name; the cases
// check both, since a file could be there without being listed.
bool listed(const QString &name)
{
    ProjectLibrary *library = ProjectLibrary::instance();
    for (int row = 0; row < library->rowCount(); ++row)
        if (library->data(library->index(row, 0)).toString() == name)
            return true;
    return false;
}

// The app, the library and headless() are shared by the cases, so SetUp clears the recorded
// dialogs and the cases use file names of their own. Dialog answers are scripted first, then the
// app call runs, then log, boxes and files are checked.
class ProjectTransfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        ASSERT_TRUE(ProjectLibrary::instance());
        ASSERT_TRUE(sources.isValid());
        headless().clear();
    }

    ProjectLibrary &library() { return *ProjectLibrary::instance(); }

    // A project in the library with the contents.
    void putInLibrary(const QString &name, const QByteArray &contents)
    {
        ASSERT_TRUE(writeFile(library().filePath(name), contents));
        library().addFile(library().filePath(name));
    }

    // Which summary line the import logged; empty for none.
    std::string summary() const
    {
        // The text must be followed by a newline at once. An empty result is an expected outcome
        // too: an import cancelled at the overwrite question logs none of the three.
        for (const std::string &line : {Succeeded, Partial, Failed})
            if (log.contains(line + "\n"))
                return line;
        return {};
    }

    std::vector<QString> criticalBoxes() const
    {
        std::vector<QString> texts;
        for (const auto &box : headless().boxes())
            if (box.kind == UserInterface::BoxKind::Critical)
                texts.push_back(box.title + ": " + box.text);
        return texts;
    }

    QTemporaryDir sources;
    testing_support::LogCapture log;
};

TEST_F(ProjectTransfer, ACancelledImportDialogStillReportsSuccess)
{
    // No file names are scripted, which is how the headless dialog gets cancelled here.
    app().importProject();
    EXPECT_TRUE(log.contains("Commencing Import operation"));
    EXPECT_EQ(summary(), Succeeded);
    EXPECT_EQ(headless().events().front(), "open files Select projects to import");
}

TEST_F(ProjectTransfer, ImportsFollowTheOverwriteAnswersAndReportTheirOutcome)
{
    // Each selected file: its name, whether the library holds it already ("old"), and what the
    // source is: a file with "new", no file at all, or a folder (a copy that fails).
    enum Source { NewFile, Missing, Folder };
    struct File
    {
        const char *name;
        bool inLibrary;
        Source source;
        const char *after; // library contents afterwards; null: not in the library
    };
    const struct
    {
        const char *label;
        std::vector<File> files;
        // One answer for each selected file the library already holds, in the order of selection;
        // a new name needs none. In the cancel row only c2 asks: c1 has been imported by then, c2
        // keeps its old contents, c3 isn't imported, and no summary line is logged.
        std::vector<int> choices; // 0 overwrite, 1 skip, 2 cancel
        std::string summary;
        // Each failing file gets its own box and the rest still go on. With one success beside a
        // failure the summary is Partial, with failures alone it is Failed. Skipped files aren't
        // failures, so skipping both still reports success.
        std::vector<QString> boxes;
    } cases[] = {
        {"two new", {{"a1.zvb", false, NewFile, "new"}, {"a2.zvb", false, NewFile, "new"}}, {}, Succeeded, {}},
        {"skip all", {{"b1.zvb", true, NewFile, "old"}, {"b2.zvb", true, NewFile, "old"}}, {1, 1}, Succeeded, {}},
        {"cancel on the second of three",
         {{"c1.zvb", false, NewFile, "new"}, {"c2.zvb", true, NewFile, "old"}, {"c3.zvb", false, NewFile, nullptr}},
         {2},
         "",
         {}},
        {"partial",
         {{"d1.zvb", false, NewFile, "new"}, {"d2.zvb", false, Missing, nullptr}},
         {},
         Partial,
         {"Import Project: Failed to import the project d2.zvb"}},
        {"total",
         {{"e1.zvb", false, Missing, nullptr}, {"e2.zvb", true, Folder, "old"}},
         {0},
         Failed,
         {"Import Project: Failed to import the project e1.zvb",
          "Import Project: Failed to import the project e2.zvb"}},
        {"overwrite", {{"f1.zvb", true, NewFile, "new"}}, {0}, Succeeded, {}},
        {"overwrite with a failing copy keeps the old project",
         {{"g1.zvb", true, Folder, "old"}},
         {0},
         Failed,
         {"Import Project: Failed to import the project g1.zvb"}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        QStringList paths;
        for (const File &file : row.files) {
            const QString name = QString::fromLatin1(file.name);
            const QString path = sources.filePath(name);
            if (file.source == NewFile) {
                ASSERT_TRUE(writeFile(path, "new"));
            } else if (file.source == Folder) {
                // A folder under the project's name exists but can't be copied as a file, so the
                // copy fails after the overwrite was agreed to. For Missing nothing is created.
                ASSERT_TRUE(QDir().mkpath(path));
            }
            if (file.inLibrary)
                putInLibrary(name, "old");
            paths << path;
        }
        // Clearing comes after the files are prepared and before the answers are scripted, so the
        // checks see this row's boxes and log lines alone.
        headless().clear();
        log.clear();
        headless().scriptFileNames(paths);
        for (int choice : row.choices)
            headless().scriptOverwriteChoice(choice);

        app().importProject();

        EXPECT_EQ(summary(), row.summary);
        EXPECT_EQ(criticalBoxes(), row.boxes);
        for (const File &file : row.files) {
            SCOPED_TRACE(file.name);
            const QString name = QString::fromLatin1(file.name);
            ASSERT_EQ(library().exists(name), file.after != nullptr);
            if (file.after) {
                EXPECT_EQ(readFile(library().filePath(name)), QByteArray(file.after));
                EXPECT_TRUE(listed(name));
            }
        }
        // No temporary copy is left beside the projects.
        const QStringList left = QDir(QFileInfo(library().filePath(QStringLiteral("x"))).absolutePath())
                                     .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        // This covers the whole library folder, hidden files too, so a half-made copy that a
        // failed or cancelled row left under another ending shows here.
        for (const QString &entry : left)
            EXPECT_TRUE(entry.endsWith(QLatin1String(".zvb"))) << entry.toStdString();
    }
}

TEST_F(ProjectTransfer, ExportCopiesTheLibraryProjectAndNamesItWhenItFails)
{
    putInLibrary(QStringLiteral("show.zvb"), "the show");

    // Cancelled: nothing logged.
    app().exportProject(QStringLiteral("show.zvb"));
    EXPECT_FALSE(log.contains("Export operation"));
    EXPECT_EQ(headless().events().back(), "save dialog Choose a location to export the project to show.zvb");

    const QString destination = sources.filePath(QStringLiteral("copy.zvb"));
    headless().scriptFileChoice({destination, 0});
    app().exportProject(QStringLiteral("show.zvb"));
    EXPECT_TRUE(log.contains("Commencing Export operation"));
    EXPECT_TRUE(log.contains("Export operation succeeded"));
    EXPECT_EQ(readFile(destination), QByteArray("the show"));
    EXPECT_TRUE(criticalBoxes().empty());

    // The folder named missing was never created, so the copy can't be written. The earlier
    // exports raised no box, so the list below holds just this one.
    headless().scriptFileChoice({sources.filePath(QStringLiteral("missing/copy.zvb")), 0});
    app().exportProject(QStringLiteral("show.zvb"));
    EXPECT_TRUE(log.contains("Export operation failed"));
    EXPECT_EQ(criticalBoxes(), std::vector<QString>{"Export Project: Failed to export the project show.zvb"});
}

TEST_F(ProjectTransfer, ARemoteProjectIsCommittedListedAndAnswered)
{
    LoopbackClients loopback;
    LoopbackClients::Client &peer = loopback.connect(true);
    const struct
    {
        const char *name;
        bool complete;
        int result;
    } cases[] = {{"sent.zvb", true, ProjectImportedPacket::Imported},
                 {"broken.zvb", false, ProjectImportedPacket::ImportFailed}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        // A QSaveFile writes to a temporary file and puts it under its name only on commit. The
        // case hands it over open and uncommitted, so handleIncomingProject has to finish it; the
        // shared pointer lets it keep the file beyond the call.
        auto file = std::make_shared<QSaveFile>(library().filePath(name));
        ASSERT_TRUE(file->open(QIODevice::WriteOnly));
        file->write("sent");
        // After cancelWriting a commit fails and leaves no file under the name, so this stands for
        // a transfer that broke off.
        if (!row.complete)
            file->cancelWriting();
        app().handleIncomingProject(file);

        // Other packets may come before the answer and are skipped. The loop ends on the answer or
        // on null when none came in time, so the assertion must stand before the cast, which
        // relies on the type checked here.
        std::unique_ptr<ProcessorCommsPacket> packet;
        do
            packet = peer.client->receive(30000);
        while (packet && packet->type() != ProjectImportedPacket::PacketType);
        ASSERT_TRUE(packet);
        const auto &answer = static_cast<const ProjectImportedPacket &>(*packet);
        EXPECT_EQ(answer.fileName, name);
        EXPECT_EQ(answer.result, row.result);
        // File and list must agree with the answer: sent.zvb is there and listed, broken.zvb is
        // neither.
        EXPECT_EQ(library().exists(name), row.complete);
        EXPECT_EQ(listed(name), row.complete);
    }
}

} // namespace
