// The change-type dialog over a library held in memory: which types it offers for a selection's
// class, which type it opens on and returns, its size against its parent, and the search and
// manufacturer rows that must not change the returned type.
#include "widgets/devices/ChangeFixtureTypesDialog.h"

#include "widgets/devices/FixtureTypesWidgetDelegate.h"
#include "widgets/tests/FixtureTypesLibrary.h"

#include "models/ChangeFixtureTypeProxyModel.h"
#include "vortan_widgets/SearchField.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace change_fixture_types_test {

using fixture_types_test::MemoryLibrary;
using fixture_types_test::PackRows;

// The third part of each key below is one of these numbers, and packs() files the type under the
// same number. Tile A and Tile B share 0x100 and differ only in their first part.
constexpr quint16 Nodes = 0x200, Bright = 0x100, Core = 0x300;
const FixTemplateKey RootKey{1, 1, Nodes};
const FixTemplateKey TileA{1, 1, Bright}, TileB{2, 1, Bright};
const FixTemplateKey StripC{1, 1, Core};

// Row order matters: the tests expect Tile A, Tile B, Strip C as listed here. Hub stands first but
// is a root node, so for fixtures the first type on offer is Tile A. The rows without a class
// count as fixtures.
std::vector<PackRows> packs()
{
    return {{QStringLiteral("Alpha"),
             {{Nodes, QStringLiteral("Aether Nodes")}, {Bright, QStringLiteral("Brightline")}},
             {{RootKey, QStringLiteral("Hub"), FixtureClass::RootNode},
              {TileA, QStringLiteral("Tile A")},
              {TileB, QStringLiteral("Tile B")}}},
            {QStringLiteral("Beta"), {{Core, QStringLiteral("Corelite")}}, {{StripC, QStringLiteral("Strip C")}}}};
}

SelectionSummary<FixtureClass> fixtures()
{
    return SelectionSummary<FixtureClass>::single(FixtureClass::Fixture);
}

// The type names the dialog lists, in order.
QStringList listed(const QAbstractItemModel &model)
{
    // Walks a two-level model: the top rows are manufacturers and are not added themselves, their
    // children are the types. The result is flat, so types of Alpha and Beta follow one another
    // without a break.
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex maker = model.index(row, 0);
        for (int child = 0; child < model.rowCount(maker); ++child)
            names << model.index(child, 0, maker).data().toString();
    }
    return names;
}

class ChangeFixtureTypesDialogTest : public ::testing::Test
{
protected:
    // Returns only once the window is exposed and the browser has settled, because the opening
    // selection may be restored from the event loop after show(). The caller owns the dialog,
    // which has to go before the fixture's library does.
    std::unique_ptr<ChangeFixtureTypesDialog>
    open(const FixTemplateKey &current, const SelectionSummary<FixtureClass> &classes, QWidget *parent = nullptr)
    {
        auto dialog = std::make_unique<ChangeFixtureTypesDialog>(current, classes, library.library(), parent,
                                                                 ChangeFixtureTypesDialog::Sources());
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        settle(*dialog);
        return dialog;
    }
    // Lets a pending restore of the browser run, bounded against a hang.
    static void settle(ChangeFixtureTypesDialog &dialog)
    {
        // The body runs once before the pending flag is looked at, so work already queued gets its
        // turn. After ten seconds the loop gives up without a failure of its own; the caller's
        // next expectation then shows the wrong state.
        QDeadlineTimer deadline(10000);
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while (dialog.delegate()->isRestorePending() && !deadline.hasExpired());
    }
    // The index belongs to the dialog's proxy model, so it can be given to the tree's selection
    // model as it is. A name that is not listed gives an invalid index.
    static QModelIndex typeIndex(ChangeFixtureTypesDialog &dialog, const QString &name)
    {
        const QAbstractItemModel &model = *dialog.proxyModel();
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex maker = model.index(row, 0);
            for (int child = 0; child < model.rowCount(maker); ++child) {
                if (model.index(child, 0, maker).data().toString() == name)
                    return model.index(child, 0, maker);
            }
        }
        return QModelIndex();
    }
    static QString selectedName(ChangeFixtureTypesDialog &dialog)
    {
        // The type cells selected (the opening selection takes the first column only).
        QStringList names;
        // Selecting whole rows yields one index per column, so the other columns are dropped
        // before counting. No selected type and several selected types both end as an empty
        // string.
        for (const QModelIndex &index : dialog.delegate()->treeView()->selectionModel()->selectedIndexes()) {
            if (index.column() == 0)
                names << index.data().toString();
        }
        return names.size() == 1 ? names.front() : QString();
    }

    MemoryLibrary library{packs()};
};

TEST_F(ChangeFixtureTypesDialogTest, OffersTheTypesOfTheSelectionsClassOnly)
{
    const auto dialog = open(TileA, fixtures());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Change Type"));
    EXPECT_EQ(dialog->findChild<QLabel *>()->text(), QStringLiteral("Select a new type"));
    EXPECT_EQ(listed(*dialog->proxyModel()), (QStringList{"Tile A", "Tile B", "Strip C"}));
    EXPECT_FALSE(dialog->delegate()->usedAction()->isChecked());

    struct Case
    {
        const char *name;
        SelectionSummary<FixtureClass> classes;
    };
    // Merging a second class leaves the summary without a single class, for which the dialog
    // offers no types, just as for an empty summary.
    SelectionSummary<FixtureClass> mixed = fixtures();
    mixed.merge(FixtureClass::RootNode);
    for (const Case &c : {Case{"mixed", mixed}, Case{"none", SelectionSummary<FixtureClass>()},
                          Case{"root nodes", SelectionSummary<FixtureClass>::single(FixtureClass::RootNode)}}) {
        SCOPED_TRACE(c.name);
        const auto empty = open(FixTemplateKey(), c.classes);
        EXPECT_TRUE(listed(*empty->proxyModel()).isEmpty());
        empty->accept();
        EXPECT_FALSE(empty->chosenKey().isComplete()) << "OK then returns the passed key";
    }
}

TEST_F(ChangeFixtureTypesDialogTest, OpensOnTheSharedTypeOrTheFirstFixtureType)
{
    {
        // Tile B is second in the list, so finding it selected cannot be mistaken for the fallback
        // to the first type.
        const auto dialog = open(TileB, fixtures());
        EXPECT_EQ(selectedName(*dialog), QStringLiteral("Tile B"));
        dialog->accept();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->chosenKey(), TileB);
    }
    {
        // Fixtures of different types: the first type of class "Fixture" in list order.
        const auto dialog = open(FixTemplateKey(), fixtures());
        // The key is already set before accept(), so the fallback counts as a choice as soon as
        // the dialog is open.
        EXPECT_EQ(dialog->chosenKey(), TileA);
        EXPECT_EQ(selectedName(*dialog), QStringLiteral("Tile A"));
    }
}

TEST_F(ChangeFixtureTypesDialogTest, ManufacturerRowsAndSearchesKeepTheOpeningType)
{
    const auto dialog = open(TileA, fixtures());
    QTreeView *tree = dialog->delegate()->treeView();
    // A manufacturer row leaves the chosen type as it was.
    tree->selectionModel()->select(dialog->proxyModel()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    // ClearAndSelect has dropped Tile A's cell and no type is selected now, so the key has to be
    // one the dialog kept.
    EXPECT_EQ(dialog->chosenKey(), TileA);
    // Picking B, then a search under which A is still listed: A is selected again, OK returns A.
    tree->selectionModel()->select(typeIndex(*dialog, QStringLiteral("Tile B")),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Checked before the search so that the return to Tile A below is seen as a real change.
    EXPECT_EQ(dialog->chosenKey(), TileB);
    // Both tiles match this text, so Tile A is selected again for being the opening type and not
    // for being the only one left.
    QTest::keyClicks(dialog->delegate()->searchField(), QStringLiteral("Tile"));
    settle(*dialog);
    EXPECT_EQ(selectedName(*dialog), QStringLiteral("Tile A"));
    dialog->accept();
    EXPECT_EQ(dialog->chosenKey(), TileA);
}

TEST_F(ChangeFixtureTypesDialogTest, ItIsAThirdOfItsParentAndCancelReturnsNoType)
{
    QWidget parent;
    struct Case
    {
        QSize parent, dialog;
    };
    // Width and height are divided by three and rounded to the nearest pixel on their own: 1000
    // gives 333, 500 gives 167 (166.67), 1001 gives 334 (333.67) and 502 gives 167 (167.33).
    for (const Case &c :
         {Case{{1920, 1080}, {640, 360}}, Case{{1000, 500}, {333, 167}}, Case{{1001, 502}, {334, 167}}}) {
        parent.resize(c.parent);
        const ChangeFixtureTypesDialog dialog(TileA, fixtures(), library.library(), &parent,
                                              ChangeFixtureTypesDialog::Sources());
        EXPECT_EQ(dialog.size(), c.dialog) << c.parent.width();
    }

    // Run as the fixture model runs it: Cancel gives no type whatever was selected.
    QTimer closer;
    int looks = 0;
    bool cancelled = false;
    // chooseFixtureType() does not return until its dialog closes, so the click on Cancel has to
    // come from a timer that fires inside the dialog's own event loop.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<ChangeFixtureTypesDialog *>(top); dialog && dialog->isVisible()) {
                QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel),
                                  Qt::LeftButton);
                cancelled = true;
            }
        }
        // A thousand looks at 10 ms each make about ten seconds. The test is for equality, and the
        // timer stops here, so the emergency exit is taken once.
        if (++looks == 1000) {
            // Whatever else runs modally ends too, so that the test cannot hang.
            if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                other->reject();
            closer.stop();
        }
    });
    // Has to start before the call below, which blocks.
    closer.start(10);
    const FixTemplateKey chosen = ChangeFixtureTypesDialog::chooseFixtureType(
        TileA, fixtures(), library.library(), nullptr, ChangeFixtureTypesDialog::Sources());
    closer.stop();
    // Shows that the Cancel button was really clicked; the emergency reject() alone could also
    // lead to an incomplete key. Tile A was passed in as the current type, so the incomplete key
    // means that it was not handed back.
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(chosen.isComplete());
}

} // namespace change_fixture_types_test
