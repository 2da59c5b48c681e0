// The capacity list, the genlock frame rates and the video input models over a project database.
#include "models/CanvasCapacityModel.h"
#include "models/GenlockFrameRateModels.h"
#include "models/VideoInputModels.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/EditTransaction.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using ItemModels::CanvasCapacityModel;
using ItemModels::GenlockFrameRateModel;
using ItemModels::GenlockFrameRateProxyModel;
using ItemModels::VideoInputModel;
using ItemModels::VideoInputProxyModel;
using ItemModels::VideoInputSelectionModel;

// Reads the display text of column 0 for the top-level rows, in the order the model shows them.
std::vector<QString> texts(const QAbstractItemModel &model)
{
    std::vector<QString> shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.push_back(model.index(row, 0).data().toString());
    return shown;
}

// Capacity list.

TEST(CanvasCapacityModelTest, PresetsAndTheCustomRow)
{
    const CaskoPlatformDefinition casko;
    const VarroPlatformDefinition varro;
    struct Case
    {
        const char *name;
        const PlatformDefinition &definition;
        bool custom;
    };
    // The two platforms differ in whether a custom row follows the presets, so the expected row
    // count is the number of presets plus zero or one.
    const Case cases[] = {{"Casko: presets only", casko, false}, {"Varro: custom row", varro, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CanvasCapacityModel model(&c.definition);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const std::vector<CanvasCapacityPreset> presets = c.definition.canvasCapacityPresets();
        ASSERT_EQ(model.rowCount(), int(presets.size()) + (c.custom ? 1 : 0));
        EXPECT_EQ(model.columnCount(), 1);
        for (size_t row = 0; row < presets.size(); ++row) {
            const QModelIndex index = model.index(int(row), 0);
            EXPECT_EQ(index.data().toString(), canvasCapacityPresetText(presets[row]));
            EXPECT_EQ(index.data(CanvasCapacityModel::CapacityRole).value<CanvasCapacity>(), presets[row].capacity);
            // The list is flat: a preset row has no children.
            EXPECT_EQ(model.rowCount(index), 0);
            // A preset without a name is shown by its size, so its text has to start with the
            // width in pixels.
            if (presets[row].name.isEmpty()) {
                EXPECT_TRUE(
                    index.data().toString().startsWith(QString::number(presets[row].capacity.resolution.width())));
            }
        }
        // This is the row just past the presets. It is the custom row where the platform has one
        // and an invalid index where it does not.
        const QModelIndex last = model.index(int(presets.size()), 0);
        if (c.custom) {
            EXPECT_EQ(last.data().toString(), QStringLiteral("Custom/Ultra Low Latency..."));
            // The custom row has no capacity to offer. The invalid value lets a caller tell it
            // from a preset and keeps it from being applied as one.
            EXPECT_FALSE(last.data(CanvasCapacityModel::CapacityRole).isValid());
        } else {
            EXPECT_FALSE(last.isValid());
        }
        // Rows outside the list have no index, so nothing reads past it.
        EXPECT_FALSE(model.index(model.rowCount(), 0).isValid());
        EXPECT_FALSE(model.index(-1, 0).isValid());
        EXPECT_FALSE(model.index(0, 1).isValid());
    }
}

TEST(CanvasCapacityModelTest, CustomRowWithoutUltraLowLatency)
{
    VarroPlatformDefinition varro;
    // The feature is cleared before the model is built; the custom row remains, with the shorter
    // text.
    varro.features &= ~PlatformFeature::UltraLowLatency;
    CanvasCapacityModel model(&varro);
    EXPECT_EQ(model.index(model.rowCount() - 1, 0).data().toString(), QStringLiteral("Custom..."));
}

// Genlock frame rates.

class GenlockFrameRateModelTest : public ::testing::Test
{
protected:
    GenlockFrameRateModelTest()
    {
        // The canvas object has to exist before setCanvasRate() or projectOpened() can read it.
        project.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        proxy.setSourceModel(&model);
    }

    // Commits the canvas rate and forwards the change as the configuration does.
    void setCanvasRate(const FrameRate &rate)
    {
        // Fetched before the edit, so the signal carries the canvas as it was and as it is now.
        Archive::ConstObjectPtr before = Archive::getObject(canvasPropertiesRef);
        {
            Archive::EditTransaction transaction;
            Archive::editObject(canvasPropertiesRef).as<CanvasProperties>()->capacity.frameRate = rate;
            transaction.commit();
        }
        const Archive::ObjectChangeSignal change(project.id(), canvasPropertiesRef.arrayId,
                                                 canvasPropertiesRef.objectId, Archive::getObject(canvasPropertiesRef),
                                                 before);
        // The model goes first, so a custom row for an unlisted rate is already there when the
        // proxy moves its maximum.
        model.canvasPropertiesChanged(change);
        proxy.canvasPropertiesChanged(change);
    }

    std::vector<QString> shown() const { return texts(proxy); }

    object_test::ProjectTestDatabase project;
    GenlockFrameRateModel model;
    QAbstractItemModelTester modelTester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    GenlockFrameRateProxyModel proxy;
    QAbstractItemModelTester proxyTester{&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

TEST_F(GenlockFrameRateModelTest, ListsTheStandardRates)
{
    ASSERT_EQ(model.rowCount(), StandardFrameRateCount);
    for (int row = 0; row < StandardFrameRateCount; ++row) {
        const QModelIndex index = model.index(row, 0);
        EXPECT_EQ(index.data(GenlockFrameRateModel::FrameRateRole).value<FrameRate>(), standardFrameRates[size_t(row)]);
        EXPECT_EQ(index.data().toString(), standardFrameRates[size_t(row)].toString());
    }
    // Looking up a name that is not registered gives the unknown type, so equality shows that the
    // type can be found by its plain name.
    EXPECT_EQ(QMetaType::type("FrameRate"), qMetaTypeId<FrameRate>());
}

TEST_F(GenlockFrameRateModelTest, TheMaximumFollowsTheCanvas)
{
    struct Case
    {
        const char *name;
        FrameRate canvas;
        FrameRate maximum;
        QString fastestShown;
    };
    // The maximum is the canvas rate but never less than 60 Hz: 24 with the fractional flag is
    // 23.976 Hz and still allows 60, while 240 raises the limit to 240.
    const Case cases[] = {
        {"60 Hz", {60, false}, {60, false}, QStringLiteral("60Hz")},
        {"23.976 Hz keeps 60 Hz", {24, true}, {60, false}, QStringLiteral("60Hz")},
        {"119.88 Hz", {120, true}, {120, true}, FrameRate(120, true).toString()},
        {"240 Hz", {240, false}, {240, false}, QStringLiteral("240Hz")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setCanvasRate(c.canvas);
        EXPECT_EQ(proxy.maximum(), c.maximum);
        const std::vector<QString> rows = shown();
        ASSERT_FALSE(rows.empty());
        // The fastest rate is the last row. For 119.88 Hz a plain 120 Hz row would already lie
        // above the maximum.
        EXPECT_EQ(rows.back(), c.fastestShown);
        for (int row = 0; row < proxy.rowCount(); ++row) {
            const auto rate = proxy.index(row, 0).data(GenlockFrameRateModel::FrameRateRole).value<FrameRate>();
            EXPECT_LE(rate.actualRate(), c.maximum.actualRate());
        }
    }
    setCanvasRate({60, false});
    // The limit is inclusive, so at 60 Hz both 59.94 and 60 are offered.
    const std::vector<QString> rows = shown();
    EXPECT_NE(std::find(rows.begin(), rows.end(), FrameRate(60, true).toString()), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), QStringLiteral("60Hz")), rows.end());
    // 119.88 Hz uses the fractional factor exactly.
    EXPECT_EQ(FrameRate(120, true).actualRate(), 120 * 0.999000999000999);
}

TEST_F(GenlockFrameRateModelTest, OneCustomRowForARateOutsideTheList)
{
    setCanvasRate({110, false});
    ASSERT_EQ(model.rowCount(), StandardFrameRateCount + 1);
    EXPECT_TRUE(model.hasCustomRow());
    // The custom row follows the standard rates, so its row number equals their count.
    EXPECT_EQ(model.index(StandardFrameRateCount, 0).data().toString(), FrameRate(110, false).toString());

    setCanvasRate({112, false});
    // A second unlisted rate replaces the custom row instead of adding one: the count stays at one
    // above the standard list.
    ASSERT_EQ(model.rowCount(), StandardFrameRateCount + 1);
    const QModelIndex custom = model.index(StandardFrameRateCount, 0);
    EXPECT_EQ(custom.data().toString(), FrameRate(112, false).toString());
    EXPECT_EQ(custom.data(GenlockFrameRateModel::FrameRateRole).value<FrameRate>(), FrameRate(112, false));
    // The canvas rate itself is offered.
    EXPECT_EQ(shown().back(), FrameRate(112, false).toString());

    // 100 Hz is a standard rate, so the custom row is no longer needed and goes.
    setCanvasRate({100, false});
    EXPECT_EQ(model.rowCount(), StandardFrameRateCount);
    EXPECT_FALSE(model.hasCustomRow());

    setCanvasRate({110, false});
    model.removeCustomRow();
    EXPECT_EQ(model.rowCount(), StandardFrameRateCount);
    // Removing a row that is not there has no effect, so callers need not ask hasCustomRow()
    // first.
    model.removeCustomRow();
    EXPECT_EQ(model.rowCount(), StandardFrameRateCount);
}

TEST_F(GenlockFrameRateModelTest, ProjectOpenReadsTheCanvasAndOtherObjectsAreIgnored)
{
    {
        Archive::EditTransaction transaction;
        Archive::editObject(canvasPropertiesRef).as<CanvasProperties>()->capacity.frameRate = FrameRate(144, false);
        transaction.commit();
    }
    // The commit above is not forwarded as a change. The expected 144 Hz therefore has to be read
    // from the database by projectOpened().
    model.projectOpened();
    proxy.projectOpened();
    EXPECT_EQ(proxy.maximum(), FrameRate(144, false));
    EXPECT_FALSE(model.hasCustomRow());

    // The signal names object 1 and carries empty pointers for both states, so the receivers have
    // to reject it by its identity and leave the maximum alone.
    const Archive::ObjectChangeSignal other(project.id(), MISC_ARRAY_ID, 1, Archive::ConstObjectPtr(),
                                            Archive::ConstObjectPtr());
    model.canvasPropertiesChanged(other);
    proxy.canvasPropertiesChanged(other);
    EXPECT_EQ(proxy.maximum(), FrameRate(144, false));
    model.projectClosed();
    EXPECT_EQ(model.rowCount(), StandardFrameRateCount);
}

TEST_F(GenlockFrameRateModelTest, RowsWithoutARateCountAsSixtyHertz)
{
    // A plain item model serves as source, which shows that the proxy relies on the rate role and
    // not on the model's class. The first row has no rate and passes as 60 Hz; the 240 Hz row lies
    // above the maximum.
    QStandardItemModel source;
    source.appendRow(new QStandardItem(QStringLiteral("no rate")));
    auto *fast = new QStandardItem(QStringLiteral("fast"));
    fast->setData(QVariant::fromValue(FrameRate(240, false)), GenlockFrameRateModel::FrameRateRole);
    source.appendRow(fast);
    GenlockFrameRateProxyModel filter;
    filter.setSourceModel(&source);
    EXPECT_EQ(texts(filter), std::vector<QString>{QStringLiteral("no rate")});
}

// Video inputs.

class VideoInputModelTest : public ::testing::Test
{
protected:
    VideoInputModelTest()
    {
        auto tracker = std::make_unique<VideoInputUsageTracker>();
        const VideoInputKey keys[] = {sdi(0), sdi(1)};
        for (Archive::ObjectId id = 0; id < 2; ++id) {
            auto state = std::make_unique<VideoInputState>();
            state->key = keys[id];
            // The tracker and the state object get the same id and key. Object id n is the SDI
            // input with index n, and because of the None row it is shown in model row n + 1.
            tracker->addInput(id, keys[id]);
            project.add(VIDEO_INPUT_ARRAY_ID, std::move(state), id);
        }
        project.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), videoInputUsageTrackerRef.objectId);
        auto preset = std::make_unique<Preset>();
        // The preset starts on the first SDI input, so model row 1 is the current one until
        // setPresetInput() changes it.
        preset->videoInput = sdi(0);
        project.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
    }

    static VideoInputKey sdi(quint8 index) { return VideoInputKey{VideoInputKey::Sdi, index}; }

    void setPresetInput(const VideoInputKey &key)
    {
        {
            Archive::EditTransaction transaction;
            Archive::editObject(editPresetRef).as<Preset>()->videoInput = key;
            transaction.commit();
        }
        // The signal has no old object, so the model cannot learn from it whether the input really
        // changed and has to compare with what it knew. The proxy is not told separately.
        model.currentPresetChanged(Archive::ObjectChangeSignal(
            project.id(), PRESET_ARRAY_ID, 0, Archive::getObject(editPresetRef), Archive::ConstObjectPtr()));
    }

    object_test::ProjectTestDatabase project;
    VarroPlatformDefinition varro;
    CaskoPlatformDefinition casko;
    VideoInputModel model;
    QAbstractItemModelTester modelTester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    VideoInputProxyModel proxy{&model};
    QAbstractItemModelTester proxyTester{&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

TEST_F(VideoInputModelTest, RowsAfterRefreshAndClear)
{
    // The inputs are already in the database, but the model stays empty until refresh() is called
    // with a platform definition.
    EXPECT_EQ(model.rowCount(), 0);
    model.refresh(varro);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(texts(model),
              (std::vector<QString>{QStringLiteral("None"), QStringLiteral("SDI"), QStringLiteral("SDI")}));
    EXPECT_EQ(model.index(0, 0).data(ArchiveObjectModel::ObjectIdRole).toUInt(), VideoInputModel::NoneId);
    EXPECT_EQ(model.index(0, 0).data(VideoInputModel::KeyRole).value<VideoInputKey>(), VideoInputKey());
    EXPECT_FALSE(model.index(0, 0).data(VideoInputModel::CurrentRole).toBool());
    EXPECT_EQ(model.index(2, 0).data(ArchiveObjectModel::ObjectIdRole).toUInt(), 1u);
    EXPECT_EQ(model.index(2, 0).data(VideoInputModel::KeyRole).value<VideoInputKey>(), sdi(1));
    EXPECT_TRUE(model.index(1, 0).data(VideoInputModel::CurrentRole).toBool());
    EXPECT_FALSE(model.index(2, 0).data(VideoInputModel::CurrentRole).toBool());
    // One row past the end gives an invalid index, and reading from it gives an invalid value.
    EXPECT_FALSE(model.index(3, 0).data().isValid());

    // The proxy hides the None row until setShowNone() asks for it.
    EXPECT_EQ(proxy.rowCount(), 2);
    proxy.setShowNone(true);
    EXPECT_EQ(proxy.rowCount(), 3);

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(proxy.rowCount(), 0);
}

TEST_F(VideoInputModelTest, NamingModeZeroNamesTheSdiLetter)
{
    // The same two inputs are both plain "SDI" on the other platform; here a letter tells them
    // apart.
    model.refresh(casko);
    EXPECT_EQ(texts(model),
              (std::vector<QString>{QStringLiteral("None"), QStringLiteral("SDI A"), QStringLiteral("SDI B")}));
}

TEST_F(VideoInputModelTest, IndexForKey)
{
    model.refresh(varro);
    const VideoInputKey unknown{VideoInputKey::Hdmi, 0};
    EXPECT_EQ(proxy.indexForKey(sdi(1)).data(ArchiveObjectModel::ObjectIdRole).toUInt(), 1u);
    // With the None row hidden there is no row to fall back on, so an unknown key has no index.
    // Once None is shown, the same key leads to row 0.
    EXPECT_FALSE(proxy.indexForKey(unknown).isValid());
    proxy.setShowNone(true);
    EXPECT_EQ(proxy.indexForKey(unknown).row(), 0);
    EXPECT_EQ(model.rowForKey(sdi(0)), 1);
}

TEST_F(VideoInputModelTest, CurrentInputChangesAreAnnouncedOnce)
{
    model.refresh(varro);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    setPresetInput(sdi(1));
    ASSERT_EQ(changed.count(), 1);
    // One signal covers rows 0 to 2, which takes in the row that was current and the one that
    // becomes it. It names the current role alone, so views need not read the texts again.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 2);
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), QVector<int>{VideoInputModel::CurrentRole});
    EXPECT_TRUE(model.index(2, 0).data(VideoInputModel::CurrentRole).toBool());

    // Another field of the preset, or another object, changes nothing.
    setPresetInput(sdi(1));
    // The ids are the same as in setPresetInput(), but the object is the usage tracker, so it is
    // the object itself that sets this call apart. The count of one covers both calls.
    model.currentPresetChanged(Archive::ObjectChangeSignal(
        project.id(), PRESET_ARRAY_ID, 0, Archive::getObject(videoInputUsageTrackerRef), Archive::ConstObjectPtr()));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(VideoInputModelTest, NamesAreRefreshedForViews)
{
    model.refresh(varro);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.refreshNames();
    // Names may change without the rows changing, so one signal for the display role is enough and
    // the model is not reset.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), QVector<int>{Qt::DisplayRole});
}

TEST_F(VideoInputModelTest, SelectionSkipsTheNoneRow)
{
    ZentavoSelectionManager *manager = ZentavoSelectionManager::createInstance(nullptr, nullptr);
    {
        // The block ends the selection model's life before destroyInstance() removes the manager
        // it works with.
        model.refresh(varro);
        proxy.setShowNone(true);
        VideoInputSelectionModel selection(&proxy);
        QObject::connect(manager, &SelectionManager::selectionChanged,
                         [&](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             selection.selectionChanged(deselected, selected);
                         });
        // The None row stands for no input, so selecting it leaves the application's selection
        // empty instead of adding an id for it.
        selection.select(proxy.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        EXPECT_FALSE(manager->isSelected(ZentavoSelectionManager::VideoInputs, 0));
        EXPECT_FALSE(manager->isSelected(ZentavoSelectionManager::VideoInputs, 1));

        QItemSelection all(proxy.index(0, 0), proxy.index(2, 0));
        selection.select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        EXPECT_TRUE(manager->isSelected(ZentavoSelectionManager::VideoInputs, 0));
        EXPECT_TRUE(manager->isSelected(ZentavoSelectionManager::VideoInputs, 1));

        // Now the other direction: the manager changes, and its signal brings the selection model
        // up to date. With None shown, the row for input 1 is row 2.
        manager->clearSelection(ZentavoSelectionManager::VideoInputs);
        manager->selectVideoInput(1, SelectionManager::Select);
        EXPECT_TRUE(selection.isRowSelected(proxy.indexForKey(sdi(1)).row(), QModelIndex()));
    }
    ZentavoSelectionManager::destroyInstance();
}

TEST_F(VideoInputModelTest, RowsLeaveTheApplicationSelectionBeforeTheyGo)
{
    ZentavoSelectionManager *manager = ZentavoSelectionManager::createInstance(nullptr, nullptr);
    {
        // This platform's names are needed because the filter below works on text, and two rows
        // both called "SDI" could not be separated.
        model.refresh(casko);
        QSortFilterProxyModel byName;
        byName.setSourceModel(&model);
        VideoInputSelectionModel selection(&byName);
        // Asking for the row count also makes the proxy build its rows. Without them a new filter
        // would have nothing to remove.
        ASSERT_EQ(byName.rowCount(), 3);
        manager->selectVideoInput(0, SelectionManager::Select);
        manager->selectVideoInput(1, SelectionManager::Select);
        // The filter removes the None row and "SDI B". Input 1 has to leave the manager's
        // selection with its row, while input 0, whose row stays, keeps its place.
        byName.setFilterFixedString(QStringLiteral("SDI A"));
        EXPECT_TRUE(manager->isSelected(ZentavoSelectionManager::VideoInputs, 0));
        EXPECT_FALSE(manager->isSelected(ZentavoSelectionManager::VideoInputs, 1));
    }
    ZentavoSelectionManager::destroyInstance();
}

} // namespace
