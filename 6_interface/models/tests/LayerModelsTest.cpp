/*
 * Cases for the layer list from store to view. Rows run through a chain: LayerModel keeps one row
 * per layer, LayerSortModel orders them by descending stacking index, and LayerProxyModel adds the
 * current-layer marker, editing and drag and drop. Edits and drops at the proxy run undoable
 * commands that change the store, and the change returns through an ArrayTransponder to LayerModel
 * and up the chain again. Most cases therefore act on one end and compare the proxy's rows,
 * written by shown(), at the other.
 */
#include "models/LayerDelegate.h"
#include "models/LayerDragPayload.h"
#include "models/LayerModel.h"
#include "models/LayerProxyModel.h"
#include "models/LayerSortModel.h"

#include "commands/tests/CommandHarness.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArrayTransponder.h"

#include <QAbstractItemModelTester>
#include <QDataStream>
#include <QDropEvent>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace layer_models_test {

using command_test::commitEdit;

// The flags a layer row must have, used as a mask so that other flags such as selectable do not
// affect the comparison.
constexpr Qt::ItemFlags DragDropEditCheck =
    Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable;

// Changes a layer directly, outside the undo stack: the first command of a case is entry 0 even
// though SetUp() has already made three such edits.
void editLayer(Archive::ObjectId id, const std::function<void(Layer &)> &change)
{
    commitEdit([&] { change(*Archive::editObject(LAYER_ARRAY_ID, id).as<Layer>()); });
}

// The proxy's rows top to bottom as "name" plus "+" (visible) or "-" (hidden).
std::vector<std::string> shown(const QAbstractItemModel &model)
{
    std::vector<std::string> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        // A row without any check state is written with "?", so it cannot pass for a hidden layer.
        const QVariant check = index.data(Qt::CheckStateRole);
        rows.push_back(index.data().toString().toStdString() +
                       (check.isValid() ? (check.toInt() == Qt::Checked ? "+" : "-") : "?"));
    }
    return rows;
}

// The caller owns the result. The format can be replaced to label valid layer bytes with a type
// the proxy does not take.
QMimeData *payload(const QByteArray &bytes, const char *format = LayerDragPayload::MimeType)
{
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(format), bytes);
    return data;
}

// A string-list payload, as another program could write it.
QByteArray strings(const QStringList &texts)
{
    QByteArray bytes;
    // QDataStream writes a QString as a 32-bit byte count followed by UTF-16 text, so "7" takes 4
    // + 2 = 6 bytes. A payload of two bytes is too short to hold even the count.
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QString &text : texts)
        stream << text;
    return bytes;
}

class LayerModelsTest : public command_test::CommandHarnessTest
{
protected:
    // Builds three layers with indexes 0, 100 and 200, the middle one hidden. The gaps let a case
    // move a layer between two others by changing a single index.
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        bottom = smallProject().firstLayer;
        middle = smallProject().secondLayer;
        commitEdit([&] {
            auto layer = std::make_shared<Layer>();
            Archive::addObject(LAYER_ARRAY_ID, top, Archive::ObjectPtr(layer));
        });
        editLayer(bottom, [](Layer &layer) {
            layer.name = QStringLiteral("Bottom");
            layer.index = 0;
        });
        editLayer(middle, [](Layer &layer) {
            layer.name = QStringLiteral("Middle");
            layer.index = 100;
            layer.visible = false;
        });
        editLayer(top, [](Layer &layer) {
            layer.name = QStringLiteral("Top");
            layer.index = 200;
        });
        // Connected after the edits above, so the model gets the starting layers from reload() and
        // hears by signal only of what a case changes later.
        follower = std::make_unique<Archive::ArrayTransponder>(LAYER_ARRAY_ID);
        QObject::connect(follower.get(), &Archive::ArrayTransponder::arrayChanged, &layers,
                         &LayerModel::onLayerArrayChange);
        layers.reload();
    }
    void TearDown() override
    {
        // Stops the array signals before the project is torn down; the models themselves are
        // members and live on until the fixture is destroyed.
        follower.reset();
        CommandHarnessTest::TearDown();
    }

    // Takes ownership of the data and frees it after the call, so the proxy must not keep the
    // pointer. The result is whether the drop was accepted, which does not mean that a layer
    // moved.
    bool drop(QMimeData *data, int row, int column, const QModelIndex &parent, Qt::DropAction action = Qt::MoveAction)
    {
        std::unique_ptr<QMimeData> owned(data);
        return proxy.dropMimeData(data, action, row, column, parent);
    }

    Archive::ObjectId bottom = 0;
    Archive::ObjectId middle = 0;
    Archive::ObjectId top = Archive::INVALID_OBJECT;
    LayerModel layers;
    LayerSortModel sorted;
    LayerProxyModel proxy;
    // The testers follow their models in declaration order, so they attach after the models exist
    // and are destroyed before them.
    QAbstractItemModelTester layerTester{&layers, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester sortTester{&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester proxyTester{&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest};
    std::unique_ptr<Archive::ArrayTransponder> follower;

private:
    // The chain is built after the project so that the testers see every step.
    int chained = [this] {
        // This initialiser belongs to the last member, so it runs once the testers are attached.
        // Its purpose is the two calls: the stored value carries nothing. Rows come later, with
        // the reload() in SetUp().
        sorted.setSourceModel(&layers);
        proxy.setSourceModel(&sorted);
        return 0;
    }();
};

TEST_F(LayerModelsTest, StackingOrderTopFirstAndLifeCycle)
{
    EXPECT_EQ(shown(proxy), (std::vector<std::string>{"Top+", "Middle-", "Bottom+"}));
    // Source row 0 is Bottom while proxy row 0 is Top: LayerModel does not sort, the ordering
    // happens further up the chain.
    EXPECT_EQ(layers.index(0, 0).data(Qt::EditRole).toString(), QStringLiteral("Bottom"));
    EXPECT_EQ(layers.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));

    // A new top layer and a reorder arrive through the array's change signal.
    Archive::ObjectId added = Archive::INVALID_OBJECT;
    commitEdit([&] {
        auto layer = std::make_shared<Layer>();
        layer->name = QStringLiteral("Highest");
        layer->index = 300;
        Archive::addObject(LAYER_ARRAY_ID, added, Archive::ObjectPtr(layer));
    });
    // 150 lies between Middle at 100 and Top at 200, so Bottom rises by one place without any
    // other layer being written.
    editLayer(bottom, [](Layer &layer) { layer.index = 150; });
    EXPECT_EQ(shown(proxy), (std::vector<std::string>{"Highest+", "Top+", "Bottom+", "Middle-"}));
    commitEdit([&] { Archive::removeObject(LAYER_ARRAY_ID, Archive::getObject(LAYER_ARRAY_ID, added)); });
    EXPECT_EQ(shown(proxy), (std::vector<std::string>{"Top+", "Bottom+", "Middle-"}));

    // An empty name stays empty.
    editLayer(top, [](Layer &layer) { layer.name.clear(); });
    EXPECT_EQ(proxy.index(0, 0).data().toString(), QString());

    layers.clear();
    EXPECT_EQ(proxy.rowCount(), 0);
    // The chain has to take a full refill after being emptied, not just the first fill.
    layers.reload();
    EXPECT_EQ(proxy.rowCount(), 3);
}

TEST_F(LayerModelsTest, CurrentLayerMarkerSignalsTheWholeColumnOnce)
{
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    proxy.setCurrentLayer(middle);
    ASSERT_EQ(changed.size(), 1);
    // One range over rows 0 to 2 covers both the row that loses the marker and the row that gains
    // it, so neither has to be looked up.
    EXPECT_EQ(changed[0][0].toModelIndex(), proxy.index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), proxy.index(2, 0));
    EXPECT_EQ(shown(proxy), (std::vector<std::string>{"Top+", "Middle (Current)-", "Bottom+"}));
    // The edit text carries no marker.
    EXPECT_EQ(proxy.index(1, 0).data(Qt::EditRole).toString(), QStringLiteral("Middle"));

    // Setting the same layer again is no change and sends no signal.
    proxy.setCurrentLayer(middle);
    EXPECT_EQ(changed.size(), 1);
    proxy.setCurrentLayer(top);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(shown(proxy), (std::vector<std::string>{"Top (Current)+", "Middle-", "Bottom+"}));

    // An empty list signals no rows at all.
    layers.clear();
    // With no rows the last row would be -1, so there is no range to report. The id is stored all
    // the same and can refer to a layer that is not listed.
    proxy.setCurrentLayer(bottom);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(proxy.currentLayer(), bottom);
}

TEST_F(LayerModelsTest, VisibilityAndRenameGoThroughUndoableCommands)
{
    const QModelIndex middleRow = proxy.index(1, 0);
    // setData() does not touch the row itself: it runs a command on the store, and the new check
    // state comes back through the follower.
    EXPECT_TRUE(proxy.setData(middleRow, Qt::Checked, Qt::CheckStateRole));
    ASSERT_EQ(harness.stack().count(), 1);
    EXPECT_EQ(harness.stack().text(0), QStringLiteral("Set Layer Visibility"));
    EXPECT_EQ(shown(proxy), (std::vector<std::string>{"Top+", "Middle+", "Bottom+"}));

    // The executor refuses an unchanged value silently; the view is still told success.
    EXPECT_TRUE(proxy.setData(proxy.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(harness.stack().count(), 1);

    // An empty name typed in the view is refused before any command is recorded, although the
    // store itself can hold one.
    EXPECT_FALSE(proxy.setData(proxy.index(0, 0), QString(), Qt::EditRole));
    EXPECT_EQ(harness.stack().count(), 1);
    EXPECT_TRUE(proxy.setData(proxy.index(0, 0), QStringLiteral("Roof"), Qt::EditRole));
    ASSERT_EQ(harness.stack().count(), 2);
    EXPECT_EQ(harness.stack().text(1), QStringLiteral("Rename Layer"));
    EXPECT_EQ(shown(proxy), (std::vector<std::string>{"Roof+", "Middle+", "Bottom+"}));
    EXPECT_FALSE(proxy.setData(proxy.index(0, 0), QStringLiteral("x"), Qt::ToolTipRole));

    // Undone in reverse: first the rename, then the visibility, which brings back both starting
    // values.
    harness.stack().undo();
    harness.stack().undo();
    EXPECT_EQ(shown(proxy), (std::vector<std::string>{"Top+", "Middle-", "Bottom+"}));
}

TEST_F(LayerModelsTest, FlagsMimeTypesAndDragPayload)
{
    EXPECT_EQ(proxy.flags(proxy.index(0, 0)) & DragDropEditCheck, DragDropEditCheck);
    // The invalid index stands for the space between and below the rows. It must accept drops, or
    // reordering would work only by dropping onto another layer, but it is nothing to drag or
    // edit.
    const Qt::ItemFlags root = proxy.flags(QModelIndex());
    EXPECT_TRUE(root & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(root & (Qt::ItemIsDragEnabled | Qt::ItemIsEditable));
    EXPECT_EQ(proxy.mimeTypes(), QStringList{QStringLiteral("application/layer_mime_data.list")});
    EXPECT_EQ(proxy.supportedDropActions(), Qt::CopyAction | Qt::MoveAction);
    EXPECT_EQ(proxy.mimeData({}), nullptr);

    // Two selected layers drag the first one only.
    std::unique_ptr<QMimeData> data(proxy.mimeData({proxy.index(2, 0), proxy.index(0, 0)}));
    ASSERT_TRUE(data);
    // "First" means first in the given index list, not topmost: row 2 leads here, so the payload
    // holds Bottom's id as decimal text.
    EXPECT_EQ(data->data(QStringLiteral("application/layer_mime_data.list")), strings({QString::number(bottom)}));
    // Reading stops after the first string, so the "x" behind it does no harm and the result is 7.
    EXPECT_EQ(LayerDragPayload::read(strings({QStringLiteral("7"), QStringLiteral("x")})), 7u);
}

TEST_F(LayerModelsTest, DropsReorderLayersOrChangeNothing)
{
    struct Case
    {
        const char *name;
        // The dragged layer's name, or the raw payload when it is empty.
        const char *dragged;
        // Used as it stands when no layer name is given, for payloads that the proxy would not
        // write itself.
        QByteArray rawPayload;
        const char *format;
        // Together with parentRow this follows Qt's drop convention: with the root as parent, a
        // row is the gap above that row and -1 the empty space below; with a row as parent, -1
        // means onto that row.
        int row;
        int column;
        int parentRow; // -1: the root
        // The return value of dropMimeData(), kept apart from the resulting order: an unknown
        // layer id is accepted and still moves nothing.
        bool accepted;
        std::vector<std::string> after;
    };
    const std::vector<std::string> unchanged{"Top+", "Middle-", "Bottom+"};
    // Each case starts from Top, Middle, Bottom in rows 0 to 2. Dropping Bottom onto row 0 swaps
    // the two ends and leaves Middle alone, whereas dropping it at row 1 inserts it above Middle
    // and gives Top, Bottom, Middle. Row 3 equals the row count and has to act like -1, the space
    // below the list.
    const Case cases[] = {
        {"onto a row exchanges",
         "Bottom",
         {},
         LayerDragPayload::MimeType,
         -1,
         0,
         0,
         true,
         {"Bottom+", "Middle-", "Top+"}},
        {"between rows goes above the row",
         "Bottom",
         {},
         LayerDragPayload::MimeType,
         1,
         0,
         -1,
         true,
         {"Top+", "Bottom+", "Middle-"}},
        {"below the last row goes to the bottom",
         "Top",
         {},
         LayerDragPayload::MimeType,
         -1,
         0,
         -1,
         true,
         {"Middle-", "Bottom+", "Top+"}},
        {"row count is below the last row",
         "Top",
         {},
         LayerDragPayload::MimeType,
         3,
         0,
         -1,
         true,
         {"Middle-", "Bottom+", "Top+"}},
        {"column 1 is refused", "Bottom", {}, LayerDragPayload::MimeType, 1, 1, -1, false, unchanged},
        {"a foreign format is refused", "Bottom", {}, "text/plain", 1, 0, -1, false, unchanged},
        {"a non-number moves nothing", "", strings({QStringLiteral("layer")}), LayerDragPayload::MimeType, -1, 0, 0,
         false, unchanged},
        {"no string moves nothing", "", QByteArray("\x00\x00", 2), LayerDragPayload::MimeType, -1, 0, 0, false,
         unchanged},
        {"an unknown layer moves nothing", "", strings({QStringLiteral("999")}), LayerDragPayload::MimeType, -1, 0, 0,
         true, unchanged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.rawPayload;
        if (*c.dragged) {
            for (int row = 0; row < proxy.rowCount(); ++row)
                if (proxy.index(row, 0).data().toString() == QLatin1String(c.dragged)) {
                    // The bytes come from the proxy's own mimeData(), as in a real drag, and are
                    // then repacked under the case's format. The "text/plain" case thus carries a
                    // valid layer id and is refused for its format alone.
                    std::unique_ptr<QMimeData> dragged(proxy.mimeData({proxy.index(row, 0)}));
                    bytes = dragged->data(QString::fromLatin1(LayerDragPayload::MimeType));
                }
        }
        // index() is compared rather than count(), because an undone command stays counted until
        // the next push. After the first case is undone, count() is 1 but index() is back at 0.
        const int entries = harness.stack().index();
        const QModelIndex parent = c.parentRow < 0 ? QModelIndex() : proxy.index(c.parentRow, 0);
        EXPECT_EQ(drop(payload(bytes, c.format), c.row, c.column, parent), c.accepted);
        EXPECT_EQ(shown(proxy), c.after);
        if (c.after != unchanged) {
            // Fatal on failure, because the text lookup and the undo below need exactly one new
            // entry, and it sits at the old index.
            ASSERT_EQ(harness.stack().index(), entries + 1);
            EXPECT_EQ(harness.stack().text(entries), QStringLiteral("Change Layer Order"));
            // Puts the starting order back, on which the next case relies.
            harness.stack().undo();
            EXPECT_EQ(shown(proxy), unchanged);
        } else {
            // Neither a refused drop nor one that moves nothing may leave an empty step for the
            // user to undo.
            EXPECT_EQ(harness.stack().index(), entries);
        }
    }
    // An ignored drop is accepted and does nothing.
    EXPECT_TRUE(drop(payload(strings({QString::number(top)})), -1, 0, proxy.index(2, 0), Qt::IgnoreAction));
    EXPECT_EQ(shown(proxy), unchanged);
}

TEST_F(LayerModelsTest, RealDropOnAListView)
{
    QListView view;
    view.setModel(&proxy);
    view.setItemDelegate(new LayerDelegate(&view));
    view.setDragEnabled(true);
    // The events below are sent to the viewport, the widget on which an item view receives drags.
    view.viewport()->setAcceptDrops(true);
    view.setDropIndicatorShown(true);
    view.setDragDropMode(QAbstractItemView::DragDrop);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.resize(200, 200);
    view.show();
    // Row rectangles are needed next, so the view must be on screen and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Bottom dropped onto the middle of the top row exchanges the two.
    std::unique_ptr<QMimeData> data(proxy.mimeData({proxy.index(2, 0)}));
    // The centre of the row counts as a drop onto the item; a point near its edge could be taken
    // as a gap between rows.
    const QPoint onTop = view.visualRect(proxy.index(0, 0)).center();
    // The application routes a drop to the widget that accepted the drag's entry.
    QDragEnterEvent enter(onTop, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(onTop, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &move);
    QDropEvent event(onTop, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Fixes the action to a move, since the view hands the event's drop action on to
    // dropMimeData().
    event.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(view.viewport(), &event);
    // Same outcome as the "onto a row exchanges" case, this time with the row and parent worked
    // out by the view from the mouse position.
    EXPECT_EQ(shown(proxy), (std::vector<std::string>{"Bottom+", "Middle-", "Top+"}));

    // The delegate edits with a plain line edit.
    QStyleOptionViewItem option;
    // The editor is a child of the view but is declared after it, so it is deleted first and
    // leaves its parent, and is not deleted twice.
    std::unique_ptr<QWidget> editor(view.itemDelegate()->createEditor(&view, option, proxy.index(0, 0)));
    EXPECT_TRUE(qobject_cast<QLineEdit *>(editor.get()));
}

// Rows whose layer cannot be read sort below every layer, whichever way they are compared.
TEST_F(LayerModelsTest, UnreadableRowsSortAtTheBottom)
{
    QStandardItemModel source;
    // Ids 999 and 998 have no layer in the store. Mixing them with real ones lets the sort meet an
    // unreadable row on either side of a readable one.
    for (const uint id : {uint(999), uint(middle), uint(998), uint(top)}) {
        auto *item = new QStandardItem(QString::number(id));
        // A plain item model is enough as source: the sort model finds the layer through this role
        // and reads its index from the store. The id is also the text, so the checks can read it
        // back.
        item->setData(id, ArchiveObjectModel::ObjectIdRole);
        source.appendRow(item);
    }
    LayerSortModel order;
    order.setSourceModel(&source);
    // Top has index 200 and Middle 100, so Top comes first among the readable rows.
    EXPECT_EQ(order.index(0, 0).data().toUInt(), top);
    EXPECT_EQ(order.index(1, 0).data().toUInt(), middle);
    // Only the place below the layers is fixed; the two unreadable rows may come in either order,
    // hence the check for at least 998.
    EXPECT_GE(order.index(2, 0).data().toUInt(), 998u);
    EXPECT_GE(order.index(3, 0).data().toUInt(), 998u);
}

} // namespace layer_models_test
