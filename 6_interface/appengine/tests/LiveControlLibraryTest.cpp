/*
 * Checks the list model of live control templates against real files in temporary folders.
 * Built-in and user folders are merged by template name, and a row's display text marks a user
 * template with a star while its name role stays plain. The first case covers loading, project
 * templates and a reset; the second covers importing files and the errors it reports. Both compare
 * the whole list as one line of text, so row order is checked too.
 */
#include "live_control_templates/LiveControlLibrary.h"

#include "vortan_core/MessageHandler.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates the missing parent folders first, since opening a file for writing does not. The fatal
// assertion needs a function returning void, and on failure it leaves only this helper, not the
// calling test.
void writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Builds a template with a single Freeze control, which is why the import case expects one
// parameter.
QByteArray templateNamed(const char *name)
{
    return QByteArray("<?xml version=\"1.0\"?>\n<?StreamVersion 60?>\n<Profile><name>") + name +
        "</name><LiveControls><LiveControl><Type>Freeze</Type></LiveControl></LiveControls></Profile>\n";
}

// The rows in the display role, then in the name role, as one text.
QString rows(const LiveControlLibrary &library)
{
    QStringList shown;
    for (int row = 0; row < library.rowCount(); ++row) {
        const QModelIndex index = library.index(row, 0);
        shown << index.data().toString() + QLatin1Char('/') + index.data(LiveControlLibrary::NameRole).toString();
    }
    return shown.join(QStringLiteral(", "));
}

} // namespace

// The library is process-wide and loads once: each case makes its own and ends it.
class LiveControlLibraryTest : public ::testing::Test
{
protected:
    // Ends the instance after the test body, when the local model tester is already gone. The next
    // case can then start from a null instance.
    void TearDown() override { LiveControlLibrary::destroy(); }
};

// Of the five built-in files only two give rows: b.XML is found two folders down despite its
// upper-case suffix, while the .bak file, the one without a name and the malformed one are left
// out.
TEST_F(LiveControlLibraryTest, LoadsBothFoldersRecursivelyAndKeepsRows)
{
    QTemporaryDir root;
    const QString builtIn = root.path() + QStringLiteral("/resources/live_controls");
    const QString user = root.path() + QStringLiteral("/storage/live_controls");
    writeFile(builtIn + QStringLiteral("/a.xml"), templateNamed("Alpha"));
    writeFile(builtIn + QStringLiteral("/nested/deeper/b.XML"), templateNamed("Beta"));
    writeFile(builtIn + QStringLiteral("/c.xml.bak"), templateNamed("Backup"));
    writeFile(builtIn + QStringLiteral("/d.xml"), "<Profile><LiveControls/></Profile>");
    writeFile(builtIn + QStringLiteral("/e.xml"), "<Profile><Name>Broken</Profile>");
    writeFile(user + QStringLiteral("/mine/a.xml"), templateNamed("Alpha"));

    EXPECT_EQ(LiveControlLibrary::instance(), nullptr);
    LiveControlLibrary::load(builtIn, user);
    LiveControlLibrary *library = LiveControlLibrary::instance();
    ASSERT_NE(library, nullptr);
    // In this mode model errors are only logged; the import case uses the fatal mode, which
    // aborts.
    QAbstractItemModelTester tester(library, QAbstractItemModelTester::FailureReportingMode::Warning);
    // The user's Alpha replaces the built-in one in its row, marked.
    EXPECT_EQ(rows(*library).toStdString(), "None/None, Alpha*/Alpha, Beta/Beta");

    // A second load does nothing.
    LiveControlLibrary::load(QString(), QString());
    // The empty paths would yield no templates, so the same pointer and the unchanged lookups
    // below show that the first load stands.
    EXPECT_EQ(LiveControlLibrary::instance(), library);

    // An empty name finds the "None" row, which is first.
    EXPECT_EQ(library->indexOf(QString()).row(), 0);
    EXPECT_EQ(library->indexOf(QStringLiteral("Beta")).row(), 2);
    EXPECT_FALSE(library->indexOf(QStringLiteral("beta")).isValid()) << "names compare case-sensitively";
    EXPECT_FALSE(library->indexOf(QStringLiteral("Backup")).isValid());
    EXPECT_FALSE(library->data(library->index(0, 0), Qt::ToolTipRole).isValid());

    // The project's template is listed once, after the others, without a mark; a listed name adds
    // nothing.
    LiveControlProfileTemplate project;
    project.name = QStringLiteral("Project Template");
    library->addTemplateName(project);
    library->addTemplateName(project);
    project.name = QStringLiteral("Alpha");
    library->addTemplateName(project);
    EXPECT_EQ(rows(*library).toStdString(), "None/None, Alpha*/Alpha, Beta/Beta, Project Template/Project Template");
    // Three entries against four rows: "None" is a row but not an entry, so entry 2 is the
    // template shown in row 3.
    ASSERT_EQ(library->entries().size(), 3u);
    EXPECT_EQ(library->entries()[2].origin, LiveControlLibrary::Origin::Project);

    // A reset after the storage was formatted: the user's folder is gone, so the built-in Alpha is
    // back, the project's template is forgotten, and the user folder exists again.
    ASSERT_TRUE(QDir(root.path() + QStringLiteral("/storage")).removeRecursively());
    int resets = 0;
    QObject::connect(library, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    library->reset();
    // The whole rebuild must reach views as a single model reset.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(rows(*library).toStdString(), "None/None, Alpha/Alpha, Beta/Beta");
    EXPECT_TRUE(QDir(user).exists());
}

namespace {

// Keeps reported texts in call order, so a case can compare both their wording and their number.
class CollectingHandler : public MessageHandler
{
public:
    void report(const QString &text) override { messages << text; }
    QStringList messages;
};

} // namespace

TEST_F(LiveControlLibraryTest, ImportReplacesInPlaceAndKeepsNoFileThatDoesNotRead)
{
    QTemporaryDir root;
    const QString builtIn = root.path() + QStringLiteral("/resources/live_controls");
    const QString user = root.path() + QStringLiteral("/storage/live_controls");
    const QString picked = root.path() + QStringLiteral("/picked");
    writeFile(builtIn + QStringLiteral("/a.xml"), templateNamed("Alpha"));
    writeFile(builtIn + QStringLiteral("/b.xml"), templateNamed("Beta"));
    writeFile(picked + QStringLiteral("/alpha.xml"), templateNamed("Alpha"));
    writeFile(picked + QStringLiteral("/bad.xml"),
              "<Profile><Name>Bad</Name><LiveControls><LiveControl><Type>Hue</Type></LiveControl>"
              "</LiveControls></Profile>");

    LiveControlLibrary::create(builtIn, user);
    LiveControlLibrary *library = LiveControlLibrary::instance();
    ASSERT_TRUE(LiveControlLibrary::exists());
    QAbstractItemModelTester tester(library, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(library->columnCount(), 1);
    // The "None" row is a valid index without a template behind it, so callers must expect null.
    EXPECT_EQ(library->templateAt(library->indexOf(QString())), nullptr);

    CollectingHandler handler;
    // The file is copied into the user folder under its own name, and its Alpha takes over the
    // built-in row 1 instead of adding a row.
    EXPECT_TRUE(library->importTemplates({picked + QStringLiteral("/alpha.xml")}, &handler));
    EXPECT_TRUE(handler.messages.isEmpty());
    EXPECT_EQ(rows(*library).toStdString(), "None/None, Alpha*/Alpha, Beta/Beta");
    const LiveControlProfileTemplate *alpha = library->templateAt(library->indexOf(QStringLiteral("Alpha")));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->parameters.size(), 1u);
    EXPECT_TRUE(library->userFileExists(QStringLiteral("alpha.xml")));
    EXPECT_EQ(library->userFilePath(QStringLiteral("alpha.xml")),
              QDir(user).absoluteFilePath(QStringLiteral("alpha.xml")));
    // A name that would climb out of the user folder gets an empty path.
    EXPECT_TRUE(library->userFilePath(QStringLiteral("../alpha.xml")).isEmpty());

    // A file that does not read and one that cannot be copied: each reported once, nothing left.
    const QString missing = picked + QStringLiteral("/missing.xml");
    // One failure does not stop the rest: bad.xml fails on its Hue control, and the missing file
    // is still tried and reported.
    EXPECT_FALSE(library->importTemplates({picked + QStringLiteral("/bad.xml"), missing}, &handler));
    EXPECT_EQ(handler.messages,
              (QStringList{QStringLiteral("Error parsing control profile definition bad.xml: Hue is not a valid "
                                          "Global property"),
                           QStringLiteral("Failed to import %1").arg(missing)}));
    // Hidden files are listed too, so a leftover copy with a leading dot would also show up.
    EXPECT_EQ(QDir(user).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("alpha.xml")});
    EXPECT_EQ(rows(*library).toStdString(), "None/None, Alpha*/Alpha, Beta/Beta");

    // The project's template goes when the project closes.
    LiveControlProfileTemplate project;
    project.name = QStringLiteral("Project");
    library->addProjectTemplate(project);
    // "None", Alpha, Beta and the project's template make four rows; removing project templates
    // leaves the user's Alpha in place.
    EXPECT_EQ(library->rowCount(), 4);
    library->removeProjectTemplates();
    EXPECT_EQ(rows(*library).toStdString(), "None/None, Alpha*/Alpha, Beta/Beta");
}
