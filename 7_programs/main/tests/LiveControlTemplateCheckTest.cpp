/*
 * Checks when the application adds a project's live control template to the template list, with a
 * small list model in place of the real library. The fixture starts from an empty database and a
 * list of one built-in and one stored entry. A case commits a profile under some name, then calls
 * ensureLiveControlTemplateListed(), which reaches the list through its static instance pointer.
 * The outcome is read back from the list as one string.
 */
#include "main/tests/LaunchedApp.h"

#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace live_control_check_test {

// The least template library: row 0 "None", then one row per name with its origin (0 built in,
// 1 user, 2 project), added between the row-insertion signals.
class TemplateList : public QAbstractListModel
{
public:
    static TemplateList *instance() { return s_instance; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_entries.size()) + 1;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The row may equal the number of entries because row 0 is "None": with two entries, row 2
        // reads entry 1.
        if (role != Qt::DisplayRole || index.row() < 0 || index.row() > int(m_entries.size()))
            return QVariant();
        return index.row() == 0 ? QStringLiteral("None") : m_entries[size_t(index.row() - 1)].first.name;
    }
    QModelIndex indexOf(const QString &name) const
    {
        // An empty name finds the "None" row, so a profile whose template has no name counts as
        // listed already and adds nothing.
        if (name.isEmpty())
            return index(0);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].first.name == name)
                return index(int(i) + 1);
        }
        return QModelIndex();
    }
    // The application's check adds through this call, while the fixture uses add() with origins 0
    // and 1. An entry with origin 2 therefore came from the check.
    void addTemplateName(const LiveControlProfileTemplate &profileTemplate) { add(profileTemplate, 2); }
    void add(const LiveControlProfileTemplate &profileTemplate, int origin)
    {
        if (indexOf(profileTemplate.name).isValid())
            return;
        // The new row's number is the count before the insertion: two entries make three rows, so
        // the third entry becomes row 3.
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        m_entries.emplace_back(profileTemplate, origin);
        endInsertRows();
    }
    // "name:origin:parameters" per entry.
    std::string rows() const
    {
        std::string text;
        for (const auto &[entry, origin] : m_entries)
            text += (text.empty() ? "" : " ") + entry.name.toStdString() + ":" + std::to_string(origin) + ":" +
                std::to_string(entry.parameters.size());
        return text;
    }

    static TemplateList *s_instance;

private:
    std::vector<std::pair<LiveControlProfileTemplate, int>> m_entries;
};

TemplateList *TemplateList::s_instance = nullptr;

LiveControlProfileTemplate templateNamed(const QString &name, int parameters)
{
    LiveControlProfileTemplate profileTemplate;
    profileTemplate.name = name;
    for (int i = 0; i < parameters; ++i)
        profileTemplate.addParameter(LiveControlDef());
    return profileTemplate;
}

class LiveControlTemplateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LaunchedApp::launched();
        Archive::clearDatabase();
        TemplateList::s_instance = &library;
        library.add(templateNamed(QStringLiteral("Built in"), 3), 0);
        library.add(templateNamed(QStringLiteral("Stored"), 2), 1);
    }
    void TearDown() override
    {
        // The list is a member of the fixture and ends with the case, so the static pointer must
        // not outlive it.
        TemplateList::s_instance = nullptr;
        Archive::clearDatabase();
    }

    // A null name leaves the database without a profile, which differs from a profile with an
    // empty name. The template gets 4 parameters, so an entry replaced by it would show:
    // "Stored:1:2" would not keep its 2.
    void setProfile(const QString *name)
    {
        Archive::clearDatabase();
        if (!name)
            return;
        Archive::EditTransaction transaction;
        Archive::ObjectId id = liveControlProfileRef.objectId;
        Archive::addObject(MISC_ARRAY_ID, id,
                           Archive::ObjectPtr(std::make_unique<LiveControlProfile>(templateNamed(*name, 4))));
        transaction.commit();
    }

    TemplateList library;
    // Declared after the library, so it is built on a finished model and destroyed before it. In
    // Warning mode it logs a broken model rule without failing the case.
    QAbstractItemModelTester tester{&library, QAbstractItemModelTester::FailureReportingMode::Warning};
};

TEST_F(LiveControlTemplateCheckTest, OnlyAnUnknownProjectTemplateIsAdded)
{
    const QString empty;
    const QString builtIn = QStringLiteral("Built in");
    const QString stored = QStringLiteral("Stored");
    const QString own = QStringLiteral("Rig profile");
    const struct
    {
        const char *what;
        const QString *name;
        const char *rows;
    } cases[] = {
        {"no profile", nullptr, "Built in:0:3 Stored:1:2"},
        {"an empty template name", &empty, "Built in:0:3 Stored:1:2"},
        {"a built-in template", &builtIn, "Built in:0:3 Stored:1:2"},
        {"a stored template", &stored, "Built in:0:3 Stored:1:2"},
        {"the project's own template", &own, "Built in:0:3 Stored:1:2 Rig profile:2:4"},
    };
    // The rows share one library, so the project's own template has to come last: once added, it
    // stays in the list.
    for (const auto &row : cases) {
        setProfile(row.name);
        app().ensureLiveControlTemplateListed<TemplateList>();
        EXPECT_EQ(library.rows(), row.rows) << row.what;
    }
}

TEST_F(LiveControlTemplateCheckTest, OpeningTheSameProjectTwiceAddsTheEntryOnce)
{
    const QString own = QStringLiteral("Rig profile");
    setProfile(&own);
    // The spy starts after the fixture's two entries are in, so it counts only the insertions made
    // by the two checks.
    QSignalSpy inserted(&library, &QAbstractItemModel::rowsInserted);
    app().ensureLiveControlTemplateListed<TemplateList>();
    app().ensureLiveControlTemplateListed<TemplateList>();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(library.rows(), "Built in:0:3 Stored:1:2 Rig profile:2:4");
}

TEST_F(LiveControlTemplateCheckTest, NothingWithoutALibrary)
{
    const QString own = QStringLiteral("Rig profile");
    setProfile(&own);
    // The library object still exists, only the pointer to it is gone, so its unchanged rows can
    // be read afterwards.
    TemplateList::s_instance = nullptr;
    app().ensureLiveControlTemplateListed<TemplateList>();
    EXPECT_EQ(library.rows(), "Built in:0:3 Stored:1:2");
}

} // namespace live_control_check_test
