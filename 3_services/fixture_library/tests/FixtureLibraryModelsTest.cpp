// The fixture library's item models: the tree of every source, the library view and the pack
// content models over it, the list of winning templates and the pack headers with their drops.
// Each model under test has a QAbstractItemModelTester attached; row state is compared as text.

#include "fixture_library/FixtureLibraryModels.h"
#include "fixture_library/FixtureLibraryRoles.h"
#include "fixture_library/internals/FixturePackHeader.h"
#include "fixture_library/internals/ManufacturersCache.h"
#include "fixture_library/tests/LibraryFolders.h"

#include "vortan_core/ProgressReporter.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QCoreApplication>
#include <QDataStream>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pack_test;

namespace {

const FixTemplateKey ModelKey1 = makerKey(1), ModelKey2 = makerKey(2), ModelKey3 = makerKey(3);
constexpr quint16 OtherMakerId = 0x0ABC;
const FixTemplateKey OtherMakerKey(1, 1, OtherMakerId);

using ModelTester = QAbstractItemModelTester;

std::unique_ptr<ModelTester> testerOf(QAbstractItemModel *model)
{
    return std::make_unique<ModelTester>(model, ModelTester::FailureReportingMode::Fatal);
}

// Three packs that share keys: A {1, 2}, B {1, 3}, C {2, 3 and another maker's panel}; the newest
// (C) ranks first.
struct ThreePacks
{
    ThreePacks()
    {
        FixturePack::FixtureEntry other = c.fixtures[ModelKey2];
        other.key = OtherMakerKey;
        other.name = QStringLiteral("Acme panel");
        c.fixtures[OtherMakerKey] = other;
        c.files.insert(definitionFile(OtherMakerKey));
        c.manufacturers.insert(ManufacturerNames::value_type(OtherMakerId, QStringLiteral("Acme")));
        for (const FixturePack &pack : {a, b, c})
            folders.install(pack);
        library = folders.loadedLibrary();
    }

    QAbstractItemModel &tree() { return *library->fixtureLibraryModel()->sourceModel(); }

    FixturePack a = libraryPack(1, 1, 0, "A", {ModelKey1, ModelKey2});
    FixturePack b = libraryPack(2, 2, 0, "B", {ModelKey1, ModelKey3});
    FixturePack c = libraryPack(3, 3, 0, "C", {ModelKey2, ModelKey3});
    LibraryFolders folders;
    std::unique_ptr<DiskFixtureLibrary> library;
};

// "<row>[<child>, ...]; ..." of one column's display texts.
QString treeText(const QAbstractItemModel &model, int column = 0)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex parent = model.index(row, 0);
        QStringList children;
        for (int child = 0; child < model.rowCount(parent); ++child)
            children << model.index(child, column, parent).data().toString();
        rows << parent.data().toString() + QLatin1Char('[') + children.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return rows.join(QStringLiteral("; "));
}

QString listText(const QAbstractItemModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row, 0).data().toString();
    return rows.join(QStringLiteral(", "));
}

} // namespace

TEST(FixtureLibraryModelsTest, EveryModelOverThreePacksThatShareKeys)
{
    ThreePacks packs;
    DiskFixtureLibrary &library = *packs.library;
    ASSERT_EQ(packs.folders.orderText(library), QStringLiteral("C B A"));
    QAbstractItemModel *content = library.packContentModel(packs.b.id);
    ASSERT_NE(content, nullptr);
    std::vector<std::unique_ptr<ModelTester>> testers;
    for (QAbstractItemModel *model : {&packs.tree(), static_cast<QAbstractItemModel *>(library.fixtureLibraryModel()),
                                      content, static_cast<QAbstractItemModel *>(library.fixtureListModel()),
                                      static_cast<QAbstractItemModel *>(library.packHeadersModel())})
        testers.push_back(testerOf(model));

    // The tree in the manufacturers' order, sources by key, then pack position.
    EXPECT_EQ(treeText(packs.tree()), QStringLiteral("Brightline[B 1, A 1, C 2, A 2, C 3, B 3]; Acme[Acme panel]"));
    EXPECT_EQ(treeText(packs.tree(), 4), QStringLiteral("Brightline[B, A, C, A, C, B]; Acme[C]"));
    // The library view: each key once from its winner, sorted by name.
    EXPECT_EQ(treeText(*library.fixtureLibraryModel()), QStringLiteral("Acme[Acme panel]; Brightline[B 1, C 2, C 3]"));
    EXPECT_EQ(treeText(*content), QStringLiteral("Brightline[B 1, B 3]"));
    EXPECT_EQ(content->columnCount(content->index(0, 0)), 3);
    EXPECT_EQ(content->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Status"));
    EXPECT_EQ(listText(*library.fixtureListModel()),
              QStringLiteral("Acme Acme panel, Brightline B 1, Brightline C 2, Brightline C 3"));
    EXPECT_EQ(listText(*library.packHeadersModel()), QStringLiteral("C, B, A"));

    // A new order, then a dropped pack, both watched by the testers.
    ProgressReporter silent;
    ASSERT_TRUE(library.setPackOrder({packs.a.id, packs.b.id, packs.c.id}, silent, nullptr));
    EXPECT_EQ(treeText(*library.fixtureLibraryModel()), QStringLiteral("Acme[Acme panel]; Brightline[A 1, A 2, B 3]"));
    EXPECT_EQ(listText(*library.packHeadersModel()), QStringLiteral("A, B, C"));
    ASSERT_TRUE(library.deletePack(packs.a.id, silent, nullptr));
    EXPECT_EQ(treeText(*library.fixtureLibraryModel()), QStringLiteral("Acme[Acme panel]; Brightline[B 1, B 3, C 2]"));
    EXPECT_EQ(listText(*library.fixtureListModel()),
              QStringLiteral("Acme Acme panel, Brightline B 1, Brightline B 3, Brightline C 2"));
    EXPECT_EQ(library.packContentModel(packs.a.id), nullptr);
}

TEST(FixtureLibraryModelsTest, IndexesOfAFixture)
{
    ThreePacks packs;
    auto &tree = static_cast<AllFixPacksModel &>(packs.tree());
    const QModelIndexList sources = tree.indexesOfFixture(ModelKey1, 2);
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0].column(), 2);
    EXPECT_EQ(sources[0].sibling(sources[0].row(), 4).data().toString(), QStringLiteral("B"));
    EXPECT_EQ(sources[1].sibling(sources[1].row(), 4).data().toString(), QStringLiteral("A"));

    // Manufacturer-level keys give the manufacturer row, even with sources.
    for (const FixTemplateKey &key : {FixTemplateKey(0xFF, 3, TestMaker), FixTemplateKey(1, 0xFF, TestMaker)}) {
        const QModelIndexList rows = tree.indexesOfFixture(key, 0);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_FALSE(rows[0].parent().isValid());
        EXPECT_EQ(rows[0].data().toString(), QStringLiteral("Brightline"));
    }
    EXPECT_TRUE(tree.indexesOfFixture(FixTemplateKey(1, 1, 0x7777), 0).isEmpty());

    // The library view selects the winner's row; a content model its own pack's.
    const QModelIndex winner = indexOfFixture(*packs.library->fixtureLibraryModel(), ModelKey1, 0);
    ASSERT_TRUE(winner.isValid());
    EXPECT_EQ(winner.data().toString(), QStringLiteral("B 1"));
    auto *contentA = static_cast<QSortFilterProxyModel *>(packs.library->packContentModel(packs.a.id));
    EXPECT_EQ(indexOfFixture(*contentA, ModelKey1, 0).data().toString(), QStringLiteral("A 1"));
    EXPECT_FALSE(indexOfFixture(*contentA, ModelKey3, 0).isValid());
    EXPECT_EQ(indexOfFixture(*packs.library->fixtureLibraryModel(), FixTemplateKey(0xFF, 0xFF, OtherMakerId), 0)
                  .data()
                  .toString(),
              QStringLiteral("Acme"));

    // An empty library.
    LibraryFolders empty;
    auto none = empty.loadedLibrary();
    EXPECT_EQ(none->fixtureLibraryModel()->sourceModel()->rowCount(), 0);
    EXPECT_EQ(none->fixtureLibraryModel()->rowCount(), 0);
    EXPECT_EQ(none->fixtureListModel()->rowCount(), 0);
    EXPECT_FALSE(indexOfFixture(*none->fixtureLibraryModel(), ModelKey1, 0).isValid());
}

TEST(FixtureLibraryModelsTest, OneResetOfEachModelAtEachEndOfAChange)
{
    ThreePacks packs;
    DiskFixtureLibrary &library = *packs.library;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QAbstractItemModel *model :
         {&packs.tree(), static_cast<QAbstractItemModel *>(library.fixtureLibraryModel()),
          library.packContentModel(packs.c.id), static_cast<QAbstractItemModel *>(library.fixtureListModel()),
          static_cast<QAbstractItemModel *>(library.packHeadersModel())})
        spies.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::modelReset));
    ProgressReporter silent;
    ASSERT_TRUE(library.setPackOrder({packs.a.id, packs.c.id, packs.b.id}, silent, nullptr));
    for (std::size_t i = 0; i < spies.size(); ++i)
        EXPECT_EQ(spies[i]->count(), 2) << "model " << i;
}

TEST(FixtureLibraryModelsTest, ContentModelStaysEmptyUntilTheNextReset)
{
    ThreePacks packs;
    FixtureLibraryData data;
    ManusContainer manufacturers;
    FixTemplateCache templates;
    FixtureLibraryModels models(*packs.library);
    AllFixPacksModel &tree = models.allFixPacksModel();
    models.resetModels();
    // Over the library's own stores: a model made now shows nothing until the next reset.
    models.addPackContentModel(packs.b.id);
    FixturePackContentModel *content = models.packContentModel(packs.b.id);
    ASSERT_NE(content, nullptr);
    auto tester = testerOf(content);
    EXPECT_EQ(content->rowCount(), 0);
    models.addPackContentModel(packs.b.id);
    EXPECT_EQ(models.packContentModel(packs.b.id), content);
    models.resetModels();
    EXPECT_EQ(treeText(*content), QStringLiteral("Brightline[B 1, B 3]"));
    EXPECT_EQ(tree.rowCount(), 2);
    tester.reset();
    models.removePackContentModel(packs.b.id);
    models.removePackContentModel(packs.b.id);
    EXPECT_EQ(models.packContentModel(packs.b.id), nullptr);
}

TEST(FixtureLibraryModelsTest, ATemplatePrunedDuringAChangeGivesInvalidData)
{
    ThreePacks packs;
    DiskFixtureLibrary &library = *packs.library;
    FixtureListModel &list = *library.fixtureListModel();
    auto tester = testerOf(&list);
    ASSERT_EQ(list.index(1, 0).data().toString(), QStringLiteral("Brightline B 1"));
    ProgressReporter silent;
    {
        FixtureLibrary::ChangeScope scope(library, silent, false);
        library.pruneFixTemplateCache(packs.b.id);
        // Between the resets the row stays, but its template is gone.
        ASSERT_EQ(list.rowCount(), 4);
        EXPECT_FALSE(list.index(1, 0).data().isValid());
        EXPECT_FALSE(list.index(1, 0).data(FixTemplateKeyRole).isValid());
        EXPECT_EQ(list.index(2, 0).data().toString(), QStringLiteral("Brightline C 2"));
    }
}

namespace {

// The stores of a hand-made library, for the display tables.
struct Stores
{
    FixtureLibraryData data;
    ManusContainer manufacturers;
    FixTemplateCache templates;
    ManufacturersCache names;

    Stores()
    {
        manufacturers.setPackPositions([this](const FixturePack::Id &id) {
            const std::optional<quint32> index = data.indexOfPack(id);
            return index ? *index : ManusContainer::NotInOrder;
        });
    }
    // A pack of one key whose entry has the class; its header is added on top of the order.
    FixturePack add(quint8 uuidByte, SoftwareVersion version, qint32 releaseType, const FixTemplateKey &key,
                    qint32 fixtureClass, const QString &name)
    {
        FixturePack pack = libraryPack(uuidByte, 1, 0, name, {key});
        pack.id = FixturePack::Id(pack.id.sourceUuid, version, 0);
        pack.type = releaseType;
        pack.fixtures[key].fixtureClass = fixtureClass;
        data.addPack(pack.id, FixturePackHeader(pack, FixturePack::PlainBundle));
        manufacturers.addFixture(pack, pack.fixtures[key], names);
        return pack;
    }
    void win(const FixTemplateKey &key, const FixturePack &pack, quint32 width, quint32 height, double rate)
    {
        FixTemplateCache::Entry entry;
        entry.winningPackId = pack.id;
        entry.fixtureTemplate = std::make_unique<FixtureTemplate>(panelTemplate(key, pack.name));
        entry.fixtureTemplate->setDimensions(width, height, 1.0, 1.0);
        entry.fixtureTemplate->maxFrameRate = rate;
        entry.loaded = true;
        templates.insert(key, entry);
    }
};

QString rowText(const QAbstractItemModel &model, const QModelIndex &parent, int row)
{
    QStringList cells;
    for (int column = 0; column < model.columnCount(parent); ++column)
        cells << model.index(row, column, parent).data().toString();
    const QVariant brush = model.index(row, 0, parent).data(Qt::ForegroundRole);
    return cells.join(QLatin1Char('|')) + (brush.isValid() ? QStringLiteral(" grey") : QString());
}

} // namespace

TEST(FixtureLibraryModelsTest, DisplayAndForegroundOfTheTree)
{
    Stores stores;
    const FixturePack golden = stores.add(1, SoftwareVersion(3, 1, 2), FixturePack::Golden, ModelKey1, 0, "Golden");
    const FixturePack testing =
        stores.add(2, SoftwareVersion(0, 0, 0, 0x43), FixturePack::Testing, ModelKey1, 0, "Testing");
    const FixturePack other = stores.add(3, SoftwareVersion(2, 0, 0, 0x82), 2, ModelKey2, 2, "Other");
    stores.win(ModelKey1, golden, 64, 32, 60.0);
    stores.win(ModelKey2, other, 0, 32, 0.0);
    AllFixPacksModel tree(stores.templates, stores.manufacturers, stores.data);
    auto tester = testerOf(&tree);

    const QModelIndex maker = tree.index(0, 0);
    EXPECT_EQ(tree.rowCount(maker), 3);
    QStringList rows;
    for (int row = 0; row < tree.rowCount(maker); ++row)
        rows << rowText(tree, maker, row);
    // The pack order is Other, Testing, Golden (each added on top); the loser of the shared key is
    // grey and shows the winner's template; Other's template has a zero pixel count and no rate.
    EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(),
              "Testing 1|Missing|Testing|N/A|Testing|64x32|60.00Hz grey\n"
              "Golden 1|3.1.2|Golden|2.0 r7|Golden|64x32|60.00Hz\n"
              "Other 2|N/A|N/A|2.0 r7+|Other||");
    EXPECT_EQ(tree.index(0, 1).data(), QVariant());
    EXPECT_EQ(maker.data(FixTemplateKeyRole).value<FixTemplateKey>(), FixTemplateKey(0xFF, 0xFF, TestMaker));
    const QModelIndex source = tree.index(1, 3, maker);
    EXPECT_EQ(source.data(FixturePackIdRole).value<FixturePack::Id>(), golden.id);
    EXPECT_EQ(source.data(FixtureClassRole).value<FixtureClass>(), FixtureClass::Fixture);
    EXPECT_EQ(tree.index(0, 0, maker).data(Qt::ForegroundRole).value<QBrush>(), QBrush(Qt::gray, Qt::SolidPattern));
    EXPECT_FALSE(source.data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(tree.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Maximum Frame Rate"));
    EXPECT_FALSE(tree.headerData(7, Qt::Horizontal).isValid());

    // Column 1 is editable, and an edit stores nothing.
    EXPECT_TRUE(tree.flags(tree.index(1, 1, maker)) & Qt::ItemIsEditable);
    EXPECT_FALSE(tree.flags(tree.index(1, 2, maker)) & Qt::ItemIsEditable);
    EXPECT_FALSE(tree.setData(tree.index(1, 1, maker), QStringLiteral("9.9")));
    EXPECT_EQ(tree.index(1, 1, maker).data().toString(), QStringLiteral("3.1.2"));

    // A header that has gone gives invalid data.
    stores.data.removePack(golden.id);
    EXPECT_FALSE(tree.index(1, 0, maker).data().isValid());
}

namespace {

// Five packs A to E in this order, each with a header of its own.
struct FivePacks
{
    FivePacks()
    {
        for (int i = 4; i >= 0; --i) {
            FixturePack pack =
                libraryPack(quint8(i + 1), quint8(i), quint8(i == 4 ? 26 : i * 25 / 3), QString(QChar('A' + i)), {});
            pack.type = i % 2 ? FixturePack::Testing : FixturePack::Golden;
            pack.author = QStringLiteral("author ") + pack.name;
            pack.organisation = QStringLiteral("org ") + pack.name;
            ids.insert(ids.begin(), pack.id);
            data.addPack(pack.id, FixturePackHeader(pack, FixturePack::PlainBundle));
        }
    }
    QString names(const FixturePackIdVec &order) const
    {
        QString text;
        for (const FixturePack::Id &id : order)
            text += data.findPack(id)->name;
        return text;
    }

    FixtureLibraryData data;
    FixturePackIdVec ids;
};

QByteArray payload(std::vector<qint32> words)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (qint32 word : words)
        stream << word;
    return bytes;
}

} // namespace

TEST(FixturePackHeadersModelTest, ColumnsOfThePackHeaders)
{
    FivePacks packs;
    FixturePackHeadersModel model(packs.data);
    auto tester = testerOf(&model);
    ASSERT_EQ(model.rowCount(), 5);
    QStringList rows;
    for (int row = 0; row < 5; ++row) {
        QStringList cells;
        for (int column : {0, 1, 2, 3, 4})
            cells << model.index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(),
              "A|3.0|A|Golden|org A\nB|3.1|I|Testing|author B\nC|3.2|Q|Golden|org C\nD|3.3|Z|Testing|author D\n"
              "E|3.4|#|Golden|org E");
    EXPECT_EQ(model.index(0, 5).data().toString(), QStringLiteral("2024-05-06T07:08:09Z"));
    EXPECT_EQ(model.index(0, 6).data().toString(), QStringLiteral("made by the tests"));
    EXPECT_EQ(model.index(2, 0).data(PackHeaderIdRole).value<FixturePack::Id>(), packs.ids[2]);
    EXPECT_FALSE(model.index(2, 0).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.index(0, 7).isValid());
    EXPECT_FALSE(model.index(5, 0).isValid());
    EXPECT_EQ(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Pack Comment"));
    EXPECT_EQ(model.flags(model.index(1, 0)), Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsDropEnabled);
    EXPECT_EQ(model.mimeTypes(), QStringList{QStringLiteral("application/pack_header.list")});
}

TEST(FixturePackHeadersModelTest, DropsOfBAndDAndOfAAlone)
{
    FivePacks packs;
    FixturePackHeadersModel model(packs.data);
    struct Drop
    {
        std::vector<int> rows;
        int at;
        const char *order;
        const char *dropped;
    };
    const Drop drops[] = {
        {{1, 3}, -1, "BDACE", "B"}, {{1, 3}, 0, "BDACE", "B"}, {{1, 3}, 1, "ACEBD", "B"},
        {{1, 3}, 2, "ABDCE", "B"},  {{1, 3}, 3, "ACEBD", "B"}, {{1, 3}, 4, "ACBDE", "B"},
        {{1, 3}, 5, "ACEBD", "B"},  {{0}, -1, "BCDEA", "A"},   {{3, 1}, 0, "BDACE", "B"},
    };
    for (const Drop &drop : drops) {
        SCOPED_TRACE(drop.at);
        QModelIndexList dragged;
        for (int row : drop.rows)
            dragged << model.index(row, 0) << model.index(row, 2);
        std::unique_ptr<QMimeData> mime(model.mimeData(dragged));
        QSignalSpy spy(&model, &FixturePackHeadersModel::reorderPacksRequest);
        ASSERT_TRUE(model.canDropMimeData(mime.get(), Qt::MoveAction, drop.at, 0, QModelIndex()));
        EXPECT_TRUE(model.dropMimeData(mime.get(), Qt::MoveAction, drop.at, 0, QModelIndex()));
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(packs.names(spy[0][0].value<FixturePackIdVec>()), QString::fromLatin1(drop.order));
        EXPECT_EQ(packs.data.findPack(spy[0][1].value<FixturePack::Id>())->name, QString::fromLatin1(drop.dropped));
        // The model never changes the order itself.
        EXPECT_EQ(packs.names(packs.data.packOrder()), QStringLiteral("ABCDE"));
    }
}

TEST(FixturePackHeadersModelTest, PayloadBytesAndBadPayloads)
{
    FivePacks packs;
    FixturePackHeadersModel model(packs.data);
    std::unique_ptr<QMimeData> mime(model.mimeData({model.index(3, 0), model.index(1, 1), model.index(1, 0)}));
    // Big-endian count, then the rows ascending.
    EXPECT_EQ(mime->data("application/pack_header.list").toHex().toStdString(), "000000020000000100000003");
    std::unique_ptr<QMimeData> none(model.mimeData({model.index(3, 1)}));
    EXPECT_TRUE(none->hasFormat("application/pack_header.list"));
    EXPECT_TRUE(none->data("application/pack_header.list").isEmpty());

    const QByteArray bad[] = {
        QByteArray(), payload({2, 1}), payload({-1, 1}),      payload({0x7FFFFFFF, 1, 2}),
        payload({0}), payload({1, 9}), QByteArray("\0\0", 2),
    };
    QSignalSpy spy(&model, &FixturePackHeadersModel::reorderPacksRequest);
    for (const QByteArray &bytes : bad) {
        QMimeData data;
        data.setData("application/pack_header.list", bytes);
        EXPECT_TRUE(model.dropMimeData(&data, Qt::MoveAction, 0, 0, QModelIndex())) << bytes.toHex().toStdString();
    }
    EXPECT_EQ(spy.count(), 0);
    QMimeData text;
    text.setText("B");
    EXPECT_FALSE(model.canDropMimeData(&text, Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_FALSE(model.dropMimeData(&text, Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_TRUE(model.canDropMimeData(&text, Qt::IgnoreAction, 0, 0, QModelIndex()));
    EXPECT_TRUE(model.dropMimeData(&text, Qt::IgnoreAction, 0, 0, QModelIndex()));
    EXPECT_EQ(spy.count(), 0);
}

TEST(FixturePackHeadersModelTest, QueuedRequestReordersTheLibrary)
{
    ThreePacks packs;
    DiskFixtureLibrary &library = *packs.library;
    FixturePackHeadersModel &model = *library.packHeadersModel();
    auto tester = testerOf(&model);
    ProgressReporter silent;
    QObject::connect(
        &model, &FixturePackHeadersModel::reorderPacksRequest, &library,
        [&library, &silent](const FixturePackIdVec &order, const FixturePack::Id &) {
            library.setPackOrder(order, silent, nullptr);
        },
        Qt::QueuedConnection);
    std::unique_ptr<QMimeData> mime(model.mimeData({model.index(0, 0)}));
    ASSERT_TRUE(model.dropMimeData(mime.get(), Qt::MoveAction, 3, 0, QModelIndex()));
    EXPECT_EQ(packs.folders.orderText(library), QStringLiteral("C B A"));
    QCoreApplication::processEvents();
    EXPECT_EQ(packs.folders.orderText(library), QStringLiteral("B A C"));
    EXPECT_EQ(listText(model), QStringLiteral("B, A, C"));
}
