/*
 * Runs the import of live control templates from the model's action down to the files in the
 * library folder. Scripted dialogs choose the files and answer the overwrite questions, and a
 * recording message box collects the errors, so no window waits for input. The library is backed
 * by a folder on disk: after a change there the tests call reset(), so that entries() shows what
 * the files hold. Dialogs and boxes are installed as pointers to fixture members, so TearDown
 * takes them out before the members are destroyed.
 */
#include "property_models/ConcatenatingMessageHandler.h"
#include "property_models/LiveControlProfilePropertyModel.h"

#include "property_models/tests/LiveControlTesting.h"

#include "appengine/dialogs/Dialogs.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "live_control_templates/LiveControlLibrary.h"
#include "testing/Files.h"
#include "testing/PrivateTmpfs.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <deque>

namespace live_control_import_test {
namespace {

using testing_support::folderEntries;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;
using Answer = Dialogs::OverwriteAnswer;

// A small valid profile. The name goes in without escaping, so it must not contain XML markup
// characters.
QByteArray templateNamed(const QString &name)
{
    return "<?xml version=\"1.0\"?>\n<Profile><Name>" + name.toUtf8() +
        "</Name><LiveControls><LiveControl><Type>Freeze</Type></LiveControl></LiveControls></Profile>\n";
}

// Chooses the scripted files and answers the confirmations in order, recording each.
class ImportDialogs : public Dialogs
{
public:
    QStringList getOpenLiveControlProfileFiles(const QString &caption, QWidget *) override
    {
        asked.push_back("open " + caption.toStdString());
        return files;
    }
    // Answers are used up from the front. When they run out the answer is Cancel, so a question
    // that the test did not foresee overwrites nothing.
    OverwriteAnswer confirmOverwrite(const QString &fileName, bool offerSkip, QWidget *) override
    {
        asked.push_back("confirm " + fileName.toStdString() + (offerSkip ? " with skip" : ""));
        if (answers.empty())
            return OverwriteAnswer::Cancel;
        const OverwriteAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    QStringList files;
    std::deque<OverwriteAnswer> answers;
    std::vector<std::string> asked;
};

class ImportBoxes : public MessageBoxes
{
public:
    QMessageBox::StandardButton show(Kind, QWidget *, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        shown.push_back(title.toStdString() + " | " + text.toStdString());
        return QMessageBox::Ok;
    }

    std::vector<std::string> shown;
};

class LiveControlTemplateImportTest : public ::testing::Test
{
protected:
    // The tests share one library folder, so it is emptied first and the library reset afterwards;
    // the other order could leave entries of deleted files in the library.
    void SetUp() override
    {
        library = &live_control_test::library();
        folder = live_control_test::libraryFolder();
        QDir(folder).removeRecursively();
        library->reset();
        Dialogs::install(&dialogs);
        MessageBoxes::install(&boxes);
    }
    void TearDown() override
    {
        Dialogs::install(nullptr);
        MessageBoxes::install(nullptr);
        QDir(folder).removeRecursively();
        library->reset();
    }

    // A source file outside the library.
    QString source(const QString &fileName, const QByteArray &contents)
    {
        const QString path = sources.path() + QLatin1Char('/') + fileName;
        EXPECT_TRUE(writeFileBytes(path, contents));
        return path;
    }
    void installed(const QString &fileName, const QString &name)
    {
        // Writes straight into the library folder, past the import, and resets the library so that
        // it picks the file up. A failed assertion ends this helper, not the whole test.
        ASSERT_TRUE(writeFileBytes(folder + QLatin1Char('/') + fileName, templateNamed(name)));
        library->reset();
    }
    QString names() const
    {
        QStringList listed;
        for (const auto &entry : library->entries())
            listed << entry.profileTemplate.name;
        return listed.join(QLatin1Char(','));
    }
    void runImport()
    {
        // The import needs neither a definition nor a load(). It is finished when trigger()
        // returns, so callers can check the folder at once.
        LiveControlProfilePropertyModel model(false, nullptr, nullptr);
        model.action(0)->trigger();
    }

    LiveControlLibrary *library = nullptr;
    QString folder;
    QTemporaryDir sources;
    ImportDialogs dialogs;
    ImportBoxes boxes;
};

TEST_F(LiveControlTemplateImportTest, NewOverwriteSkipAndCancel)
{
    struct Case
    {
        const char *name;
        std::vector<Answer> answers;
        // The names listed afterwards, and whether b.xml holds the new "B2".
        const char *listed;
        std::vector<std::string> asked;
    };
    // b.xml exists and c.xml is new, so only b.xml is asked about. Skip leaves B alone and goes on
    // to c.xml; Cancel drops the whole import, c.xml included.
    const Case cases[] = {
        {"overwrite", {Answer::Overwrite}, "A,B2,C", {"confirm b.xml with skip"}},
        {"skip", {Answer::Skip}, "A,B,C", {"confirm b.xml with skip"}},
        {"cancel", {Answer::Cancel}, "A,B", {"confirm b.xml with skip"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        installed(QStringLiteral("a.xml"), QStringLiteral("A"));
        installed(QStringLiteral("b.xml"), QStringLiteral("B"));
        dialogs.files = QStringList{source(QStringLiteral("b.xml"), templateNamed(QStringLiteral("B2"))),
                                    source(QStringLiteral("c.xml"), templateNamed(QStringLiteral("C")))};
        dialogs.answers.assign(c.answers.begin(), c.answers.end());
        dialogs.asked.clear();
        runImport();
        std::vector<std::string> expected = {"open Import live control profile"};
        expected.insert(expected.end(), c.asked.begin(), c.asked.end());
        EXPECT_EQ(dialogs.asked, expected);
        library->reset();
        EXPECT_EQ(names().toStdString(), c.listed);
        EXPECT_EQ(boxes.shown, std::vector<std::string>());
        for (const QString &entry : folderEntries(folder))
            EXPECT_FALSE(entry.startsWith(QLatin1Char('.'))) << "left behind: " << entry.toStdString();
    }

    // Cancel for the second of three existing files imports none of them.
    dialogs.files.clear();
    for (const char *fileName : {"a.xml", "b.xml", "c.xml"})
        dialogs.files << source(QString::fromLatin1(fileName), templateNamed(QStringLiteral("new")));
    // a.xml is answered with Overwrite and still keeps A, so the questions have to be asked before
    // the first file is replaced. A and B are in the folder from the cancel row.
    dialogs.answers = {Answer::Overwrite, Answer::Cancel};
    installed(QStringLiteral("c.xml"), QStringLiteral("C"));
    runImport();
    library->reset();
    EXPECT_EQ(names().toStdString(), "A,B,C");

    // No file chosen: nothing at all.
    dialogs.files.clear();
    dialogs.asked.clear();
    runImport();
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"open Import live control profile"});
}

TEST_F(LiveControlTemplateImportTest, FailuresKeepTheOldTemplateAndShowOneBox)
{
    installed(QStringLiteral("b.xml"), QStringLiteral("B"));
    // Three kinds of failure: b.xml is not well-formed, d.xml is well-formed but has no name, and
    // missing.xml does not exist. One bad file does not stop the others, so all three end up in
    // the one box. Only b.xml is in the library already, so one answer is enough.
    dialogs.files = QStringList{source(QStringLiteral("b.xml"), "<Profile><Name>Broken</Profile>"),
                                source(QStringLiteral("d.xml"), "<Profile><LiveControls/></Profile>"),
                                sources.path() + QStringLiteral("/missing.xml")};
    dialogs.answers = {Answer::Overwrite};
    runImport();
    ASSERT_EQ(boxes.shown.size(), 1u);
    const std::string shown = boxes.shown.front();
    EXPECT_EQ(shown.rfind("Import Control Profiles | Error parsing control profile definition b.xml: ", 0), 0u)
        << shown;
    // The line breaks at both ends show that this message has a line of its own between the other
    // two.
    EXPECT_NE(shown.find("\nError parsing control profile definition d.xml: Name is missing\n"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\nFailed to import " + sources.path().toStdString() + "/missing.xml"), std::string::npos)
        << shown;

    // The old template survives whole, and nothing of the failed copies stays.
    EXPECT_EQ(readFileBytes(folder + QStringLiteral("/b.xml")), templateNamed(QStringLiteral("B")));
    EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("b.xml")});
    library->reset();
    EXPECT_EQ(names().toStdString(), "B");
}

TEST_F(LiveControlTemplateImportTest, MessageHandlerKeepsTextsInOrder)
{
    ConcatenatingMessageHandler handler;
    // The reports go through the base class reference. join() gives the texts alone, without the
    // context, and puts the separator between them.
    MessageHandler &sink = handler;
    sink.report(QStringLiteral("one"));
    sink.reportWithContext(QStringLiteral("context"), QStringLiteral("two"));
    EXPECT_EQ(handler.join(QLatin1Char('|')).toStdString(), "one|two");
}

TEST_F(LiveControlTemplateImportTest, UnwritableFolderReportsAndKeepsTheOldTemplate)
{
    installed(QStringLiteral("b.xml"), QStringLiteral("B"));
    const QString replacement = source(QStringLiteral("b.xml"), templateNamed(QStringLiteral("B2")));
    const QString libraryFolder = folder;
    LiveControlLibrary *const shared = library;
    // An empty string means success; any other text tells which step went wrong.
    const auto body = [&](const QString &) -> std::string {
        // The child has a mount namespace of its own: the folder becomes read-only there only.
        const QByteArray path = QFile::encodeName(libraryFolder);
        // The folder is first bound onto itself to make it a mount point, then remounted
        // read-only. Linux ignores the read-only flag in the first bind call, so it takes two
        // calls. Unlike permission bits, a read-only mount also stops root.
        if (mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return "read-only bind mount failed";
        ConcatenatingMessageHandler handler;
        // Calls the library without the model, so no overwrite question comes up and the messages
        // go to the local handler.
        if (shared->importTemplates({replacement}, &handler))
            return "import into a read-only folder reported success";
        // The comparison is exact: the one file gives one message, which names the path of the
        // source and not that of the library file.
        if (handler.join(QLatin1Char('\n')) != QStringLiteral("Failed to import ") + replacement)
            return "messages: " + handler.join(QLatin1Char('\n')).toStdString();
        if (readFileBytes(libraryFolder + QStringLiteral("/b.xml")) != templateNamed(QStringLiteral("B")))
            return "the old template changed";
        return std::string();
    };
    RUN_ON_PRIVATE_TMPFS(1 << 20, body);
}

} // namespace
} // namespace live_control_import_test
