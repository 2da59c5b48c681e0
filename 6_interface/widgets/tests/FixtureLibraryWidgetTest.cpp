// The fixture library view over a real library in a temporary folder: the source-pack combo's
// candidates, current entry and enable state for the selections that matter, choosing a pack and
// pack priority, the in-place editor of the "Firmware" cell, the collapsed manufacturers across
// library changes, and hiding the types a project does not use (with and without a project and a
// usage tracker). The filter model has a model tester attached throughout.

#include "widgets/settings/FixtureLibraryWidget.h"

#include "PackPanelsTesting.h"
#include "fixture_library/FixtureLibraryRoles.h"
#include "fixture_library/tests/LibraryFolders.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace pack_test;

namespace fixture_library_view_test {
namespace {

constexpr quint16 OtherMaker = 0x0ABC;
const FixTemplateKey K1 = makerKey(1), K2 = makerKey(2), K3 = makerKey(3), Sub = makerKey(4), K5 = makerKey(5);
// The single type of the second manufacturer, so the tree has two manufacturer rows and one can be
// collapsed or filtered apart from the other.
const FixTemplateKey Foreign(9, 1, OtherMaker);

// A {1, 2, 3, 5}, B {1, 2, 5, Sub}, C {2, 3, Sub, Foreign}, C the newest; Sub is a sub-device.
FixturePack viewPack(quint8 uuidByte, quint8 minor, const char *name, const std::vector<FixTemplateKey> &keys)
{
    // The helper builds a plain pack; the loop then marks the sub-device and, where a pack holds a
    // type of the second manufacturer, adds that manufacturer's name.
    FixturePack pack = libraryPack(uuidByte, minor, 0, QLatin1String(name), keys);
    for (auto &[key, entry] : pack.fixtures) {
        if (key == Sub)
            entry.fixtureClass = int(FixtureClass::Subdevice);
        if (key.manufacturerId == OtherMaker)
            pack.manufacturers.insert(ManufacturerNames::value_type(OtherMaker, QStringLiteral("Acme")));
    }
    return pack;
}

// With no preference set, a type comes from the highest version that holds it. A and B both hold
// K1, so it comes from B; K3 is in A and C and comes from C.
const FixturePack PackA = viewPack(0xA1, 1, "A", {K1, K2, K3, K5});
const FixturePack PackB = viewPack(0xB2, 2, "B", {K1, K2, K5, Sub});
const FixturePack PackC = viewPack(0xC3, 3, "C", {K2, K3, Sub, Foreign});

} // namespace

class FixtureLibraryWidgetTest : public ::testing::Test
{
protected:
    // The packs are installed before the library is loaded, so it finds them all in the folder.
    // The model tester is attached before the view is shown and stops the run at the first broken
    // model rule.
    void SetUp() override
    {
        for (const FixturePack &pack : {PackA, PackB, PackC})
            folders.install(pack);
        library = folders.loadedLibrary();
        view = std::make_unique<FixtureLibraryWidget>(library.get(), nullptr, nullptr);
        tester = std::make_unique<QAbstractItemModelTester>(view->filterModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        view->resize(745, 514);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), 10000));
    }
    // Taken down from the user to the used: the tester watches the view's filter model, and the
    // view works on the library.
    void TearDown() override
    {
        tester.reset();
        view.reset();
        library.reset();
    }

    // Handling one event may post another, so a single turn may not be enough for a library change
    // to reach the view. Tests call this after a change and before they look at the tree or the
    // combo.
    static void settle()
    {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }
    QTreeView *tree() const { return view->form().fixtureTree; }
    QComboBox *combo() const { return view->form().packsCombo; }
    // Searches the tree's own model, that is after filtering, and returns an invalid index for a
    // type that is not listed. Look the row up again after a library change, because a reset makes
    // earlier indexes useless.
    QModelIndex rowOf(const FixTemplateKey &key, int column = 0) const
    {
        const QAbstractItemModel *model = tree()->model();
        for (int maker = 0; maker < model->rowCount(); ++maker) {
            const QModelIndex parent = model->index(maker, 0);
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, column, parent);
                if (index.data(FixTemplateKeyRole).value<FixTemplateKey>() == key)
                    return index;
            }
        }
        return QModelIndex();
    }
    // A manufacturer row answers the same key role as a type row, but only the manufacturer part
    // of the key is compared here.
    QModelIndex makerRow(quint16 manufacturer) const
    {
        const QAbstractItemModel *model = tree()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(FixTemplateKeyRole).value<FixTemplateKey>().manufacturerId == manufacturer)
                return index;
        }
        return QModelIndex();
    }
    // Replaces the selection by whole rows. A type that is not listed fails the test, but the
    // assertion leaves only this helper, so the calling test goes on.
    void select(const std::vector<FixTemplateKey> &keys)
    {
        tree()->selectionModel()->clear();
        for (const FixTemplateKey &key : keys) {
            const QModelIndex index = rowOf(key);
            ASSERT_TRUE(index.isValid());
            tree()->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // The pack must be in the library, as the optional name is used without a check.
    QString name(const FixturePack &pack) const { return *library->packDisplayName(pack.id); }
    // The combo's entries after "Use pack priority", by pack name, and the current one ("-": none).
    QString comboText() const
    {
        QStringList entries;
        EXPECT_EQ(combo()->itemText(0), QStringLiteral("Use pack priority"));
        // Starts at 1 because entry 0 is the pack priority entry checked above.
        for (int entry = 1; entry < combo()->count(); ++entry)
            entries << folders.names.at(combo()->itemData(entry).value<FixturePack::Id>());
        const QVariant current = combo()->currentData();
        // For K1 alone the text is "B A / B on": the candidates in order, then the current pack,
        // then whether the combo can be used.
        return entries.join(QLatin1Char(' ')) + QStringLiteral(" / ") +
            (combo()->currentIndex() < 0 ? QStringLiteral("-") : folders.names.at(current.value<FixturePack::Id>())) +
            (combo()->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
    }
    // "<maker>[<type>, ...]" of the tree's type names, collapsed makers marked with "+".
    QString treeText() const
    {
        QStringList rows;
        const QAbstractItemModel *model = tree()->model();
        for (int maker = 0; maker < model->rowCount(); ++maker) {
            const QModelIndex parent = model->index(maker, 0);
            QStringList children;
            for (int row = 0; row < model->rowCount(parent); ++row)
                children << model->index(row, 0, parent).data().toString();
            // A collapsed second manufacturer would read "+Acme[C 9]". A tree without rows gives
            // an empty string.
            rows << (tree()->isExpanded(parent) ? QString() : QStringLiteral("+")) + parent.data().toString() +
                    QLatin1Char('[') + children.join(QStringLiteral(", ")) + QLatin1Char(']');
        }
        return rows.join(QStringLiteral("; "));
    }

    // First of the members, so the folder on disk outlives the library and the view that work on
    // it.
    LibraryFolders folders;
    std::unique_ptr<DiskFixtureLibrary> library;
    std::unique_ptr<FixtureLibraryWidget> view;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(FixtureLibraryWidgetTest, TheComboOffersThePacksThatHoldEverySelectedType)
{
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Fixture Library"));
    EXPECT_EQ(view->form().label->text(), QStringLiteral("Source pack"));
    EXPECT_TRUE(pack_panels_testing::drawnIn(*view, *tree()->viewport(), true, QStringLiteral("library-tree")));
    // Three rules meet in this table. Packs are offered if they hold all the selected types: K1 is
    // in A and B, K3 in A and C, so the pair leaves A. There is a current entry only if the types
    // share a source, and that pair comes from B and C, hence "-". The combo is enabled if there
    // are at least two packs to choose from and the selection is not just a sub-device.
    const struct
    {
        const char *name;
        std::vector<FixTemplateKey> keys;
        const char *combo;
    } cases[] = {
        // Highest firmware first; nothing selected: no current entry, disabled.
        {"nothing", {}, "C B A / - off"},
        {"one type of two packs", {K1}, "B A / B on"},
        {"one type of one pack", {Foreign}, "C / C off"},
        {"two types of the same packs and source", {K1, K5}, "B A / B on"},
        {"two types, one common pack", {K1, K3}, "A / - off"},
        {"only a sub-device", {Sub}, "C B / C off"},
        {"a sub-device and a type", {Sub, K2}, "C B / C on"},
    };
    for (const auto &c : cases) {
        select(c.keys);
        EXPECT_EQ(comboText(), QLatin1String(c.combo)) << c.name;
        EXPECT_EQ(view->selectedKeys(), std::set<FixTemplateKey>(c.keys.begin(), c.keys.end())) << c.name;
    }

    // Sources that differ: no current entry.
    ProgressReporter silent;
    // Moves K1 to pack A while K5 stays with B. Both packs still hold both types, so the combo
    // stays enabled but has no single source to show.
    library->setPackPreference({K1}, PackA.id, silent);
    settle();
    // Selected afresh, since the library change reset the tree.
    select({K1, K5});
    EXPECT_EQ(comboText(), QStringLiteral("B A / - on"));
}

TEST_F(FixtureLibraryWidgetTest, ChoosingAPackOrPackPriorityChangesTheSourceAndDropsTheSelection)
{
    select({K1, K5});
    ASSERT_EQ(comboText(), QStringLiteral("B A / B on"));
    const int entryA = combo()->findText(name(PackA));
    // Greater than 0 rules out both a missing name, which gives -1, and the pack priority entry at
    // 0.
    ASSERT_GT(entryA, 0);
    // Qt sends activated when the user picks an entry and not when code sets the index, so the
    // test emits it to stand for the user's choice.
    emit combo()->activated(entryA);
    settle();
    EXPECT_EQ(library->sourcePackOf(K1), PackA.id);
    EXPECT_EQ(library->sourcePackOf(K5), PackA.id);
    // Column 4 shows the name of the pack the type now comes from.
    EXPECT_EQ(rowOf(K1, 4).data().toString(), QStringLiteral("A"));
    EXPECT_EQ(comboText(), QStringLiteral("C B A / - off")) << "the reset dropped the selection";

    select({K1});
    // Entry 0 gives up the preference. Only K1 is selected, so it goes back to B, the highest
    // version holding it, while K5 keeps the pack chosen before.
    emit combo()->activated(0);
    settle();
    EXPECT_EQ(library->sourcePackOf(K1), PackB.id);
    EXPECT_EQ(library->sourcePackOf(K5), PackA.id);
    EXPECT_EQ(comboText(), QStringLiteral("C B A / - off"));
    EXPECT_TRUE(tree()->isExpanded(makerRow(TestMaker))) << "the expansion came back after the reset";
}

TEST_F(FixtureLibraryWidgetTest, TheFirmwareCellEditsTheSourceOfItsRowExceptForSubDevices)
{
    // Column 1 is the cell that can be edited, and for a sub-device the filter model withholds the
    // editable flag there. In column 0 it passes on the flags of the library's model unchanged, as
    // the third check shows.
    EXPECT_FALSE(view->filterModel()->flags(rowOf(Sub, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(view->filterModel()->flags(rowOf(K1, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(view->filterModel()->flags(rowOf(Sub, 0)) ==
                library->fixtureLibraryModel()->flags(view->filterModel()->mapToSource(rowOf(Sub, 0))));
    // Double-clicks a cell and returns the editor it opened, or null if there is none. The view
    // makes cell editors children of its viewport, so that is where to look.
    const auto doubleClick = [this](const QModelIndex &index) {
        const QRect cell = tree()->visualRect(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        return tree()->viewport()->findChild<QComboBox *>();
    };
    EXPECT_EQ(doubleClick(rowOf(Sub, 1)), nullptr);

    QComboBox *editor = doubleClick(rowOf(K1, 1));
    ASSERT_NE(editor, nullptr);
    QStringList entries;
    for (int entry = 0; entry < editor->count(); ++entry)
        entries << editor->itemText(entry);
    // The editor lists the packs that hold the type, highest first, and unlike the combo above the
    // tree it has no pack priority entry.
    EXPECT_EQ(entries, (QStringList{name(PackB), name(PackA)}));
    EXPECT_EQ(editor->currentIndex(), 0);
    editor->setCurrentIndex(1);
    // Setting the index changes only the editor; the Return key is what commits the choice to the
    // library.
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(library->sourcePackOf(K1), PackA.id);

    // Types are 30 pixels high, manufacturers 20.
    QStyleOptionViewItem option;
    EXPECT_EQ(tree()->itemDelegate()->sizeHint(option, rowOf(K1, 3)).height(), 30);
    EXPECT_EQ(tree()->itemDelegate()->sizeHint(option, makerRow(TestMaker)).height(), 20);
}

TEST_F(FixtureLibraryWidgetTest, ACollapsedManufacturerStaysCollapsedAcrossLibraryChanges)
{
    tree()->collapse(makerRow(OtherMaker));
    // The view keeps the manufacturer's id and not a row, which is why the state can outlast a
    // reset of the model.
    EXPECT_EQ(view->collapsedManufacturers(), std::set<quint16>{OtherMaker});
    const FixturePack later = viewPack(0xD4, 4, "D", {makerKey(7)});
    ProgressReporter silent;
    // Adding a pack with a new type makes the library change. That the type is found below shows
    // that the tree was really rebuilt before its expansion is judged.
    ASSERT_TRUE(library->addPack(folders.incoming(later, QStringLiteral("d.ldx")), later.id, false, silent, nullptr));
    settle();
    EXPECT_FALSE(tree()->isExpanded(makerRow(OtherMaker)));
    EXPECT_TRUE(tree()->isExpanded(makerRow(TestMaker)));
    EXPECT_TRUE(rowOf(makerKey(7)).isValid());
    tree()->expand(makerRow(OtherMaker));
    // Expanding by hand takes the manufacturer out of the set again, so it will not be collapsed
    // at the next change.
    EXPECT_TRUE(view->collapsedManufacturers().empty());
}

TEST_F(FixtureLibraryWidgetTest, HidingLeavesTheTypesAProjectUses)
{
    // The full tree, with its expansion marks, to compare with after each case has hidden and
    // shown the types.
    const QString all = treeText();
    // The last field is the tree expected while unused types are hidden. Without a project or a
    // tracker no type counts as used, so nothing is left and the text is empty.
    const struct
    {
        const char *name;
        bool database;
        bool tracker;
        const char *hidden;
    } cases[] = {
        {"a project using types 3 and the foreign one", true, true, "Acme[C 9]; Brightline[C 3]"},
        {"a project without a tracker", true, false, ""},
        {"no project", false, false, ""},
    };
    for (const auto &c : cases) {
        // Lives for one round of the loop, so the project is gone before the next case starts. The
        // tracker needs it, so a case with a tracker must also have a database.
        std::unique_ptr<object_test::ProjectTestDatabase> database;
        if (c.database)
            database = std::make_unique<object_test::ProjectTestDatabase>();
        if (c.tracker) {
            auto tracker = std::make_unique<FixtureUsageTracker>();
            // Indexing creates the entry, and these two are the types that stay listed. They are
            // filled in before the tracker is handed over to the database, after which the pointer
            // here is empty.
            tracker->templateUsage[K3].templateObjectId = 4;
            tracker->templateUsage[Foreign].templateObjectId = 5;
            database->add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), fixtureUsageTrackerRef.objectId);
        }
        view->setUnusedTypesHidden(true);
        EXPECT_TRUE(view->unusedTypesHidden());
        // The marks for collapsed manufacturers are taken out because this check is about which
        // types are listed.
        EXPECT_EQ(treeText().remove(QLatin1Char('+')), QLatin1String(c.hidden)) << c.name;
        // Hiding twice must act like hiding once: the single call with false that follows has to
        // bring back the whole tree, with its expansion as it was.
        view->setUnusedTypesHidden(true);
        view->setUnusedTypesHidden(false);
        EXPECT_EQ(treeText(), all) << c.name;
    }
}

} // namespace fixture_library_view_test
