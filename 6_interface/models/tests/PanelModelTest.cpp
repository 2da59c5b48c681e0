// The panel table and its filter over an in-memory project: rows that follow the panel array
// (re-binding, rebooting rows kept and dropped on the injected clock, duplicate addresses), the
// column texts and roles, the change handlers and the sort and association filter.

#include "models/PanelModel.h"
#include "models/PanelFilterModel.h"
#include "models/PanelSelectionModel.h"

#include "models/tests/PanelProjectTesting.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "topology/PanelTopology.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimerEvent>

#include <gtest/gtest.h>

namespace {

using ItemModels::PanelFilterModel;
using ItemModels::PanelModel;
using models_testing::PanelProject;

// Each test gets its own project, table, filter and clock. Members are destroyed in reverse order
// of declaration, so the testers go first, then the filter, then the model, and the project whose
// archive they read goes last. Keep that order when adding members.
class PanelModelTest : public ::testing::Test
{
protected:
    PanelModelTest()
    {
        auto casko = std::make_shared<CaskoPlatformDefinition>();
        definition = casko;
        ItemModels::PanelModelSources sources;
        sources.definition = definition;
        // The source is a callback, so a test can take the output model away later by clearing
        // withOutput; the model is not built again for that.
        sources.outputModel = [this] { return withOutput ? &output : nullptr; };
        model = std::make_unique<PanelModel>(sources, &topology);
        // Time comes from nowMs alone. Tests step it by hand, so the two-minute limit is checked
        // to the millisecond without waiting.
        model->setClock([this] { return nowMs; });
        filter = std::make_unique<PanelFilterModel>(model.get());
        filter->sort(0);
        // Both testers are attached while the table is still empty, so they also watch the first
        // insertion and every later row change.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        filterTester = std::make_unique<QAbstractItemModelTester>(
            filter.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void apply(const std::vector<Panel> &panels, const std::vector<quint32> &removed = {})
    {
        // The commit runs as the argument and is finished before the handler is entered, so the
        // model finds the new panels in the archive when it reads them.
        model->onPanelArrayChange(project.commit(panels, removed));
    }

    // "address=status" per row, in row order.
    std::string rows() const
    {
        std::string text;
        for (int row = 0; row < model->rowCount(); ++row)
            text += (row ? " " : "") + cell(row, PanelModel::AddressColumn) + '=' + cell(row, PanelModel::StatusColumn);
        return text;
    }
    // An invalid QVariant also turns into an empty string here. Where a test must tell "no value"
    // from "empty text" it reads the index itself and checks isValid().
    std::string cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model->index(row, column).data(role).toString().toStdString();
    }
    // Delivers the refresh timer's event directly and returns when the model has handled it. It
    // does not move the clock, so nowMs must be set before the call.
    void tick()
    {
        QTimerEvent event(model->refreshTimerId());
        QCoreApplication::sendEvent(model.get(), &event);
    }

    PanelProject project;
    std::shared_ptr<const PlatformDefinition> definition;
    PanelTopology topology;
    models_testing::FakeOutputModel output;
    bool withOutput = true;
    // Milliseconds. The tests only add to it, and the differences matter, not the starting value.
    quint64 nowMs = 1000;
    std::unique_ptr<PanelModel> model;
    std::unique_ptr<PanelFilterModel> filter;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QAbstractItemModelTester> filterTester;
};

TEST_F(PanelModelTest, RowsFollowThePanelArray)
{
    // This change arrives before load(). The two rows expected below show that the early change
    // and the load together do not produce a panel twice.
    apply({PanelProject::panel(1), PanelProject::panel(2)});
    model->load();
    EXPECT_EQ(model->columnCount(), 22);
    // The table is flat: a valid index used as parent has neither rows nor columns.
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);
    EXPECT_EQ(model->columnCount(model->index(0, 0)), 0);
    EXPECT_EQ(rows(), "00:1a:2b:00:00:01=Unassociated 00:1a:2b:00:00:02=Unassociated");
    EXPECT_EQ(cell(0, PanelModel::SerialColumn), "SN1");
    EXPECT_EQ(cell(0, PanelModel::TypeColumn), "Tile");

    apply({PanelProject::panel(3)});
    // New panels are appended, so the third one gets row 2 behind rows 0 and 1.
    EXPECT_EQ(model->rowOfPanel(3), 2);
    // Removed without transfer progress: the row goes at once.
    apply({}, {2});
    EXPECT_EQ(rows(), "00:1a:2b:00:00:01=Unassociated 00:1a:2b:00:00:03=Unassociated");
    EXPECT_EQ(model->rowOfPanel(2), -1);
    // Panel 3 moved up from row 2 to row 1 when panel 2 went, so the lookup from id to row has to
    // be renumbered after a removal.
    EXPECT_EQ(model->rowOfPanel(3), 1);

    // clear() empties the table but not the project, so the next load() brings back the two panels
    // still in the archive.
    model->clear();
    EXPECT_EQ(model->rowCount(), 0);
    model->load();
    EXPECT_EQ(rows(), "00:1a:2b:00:00:01=Unassociated 00:1a:2b:00:00:03=Unassociated");
}

TEST_F(PanelModelTest, RebootingPanelIsKeptAndReboundOrDroppedAfterTwoMinutes)
{
    apply({PanelProject::panel(1), PanelProject::panel(2)});
    model->load();
    // Both panels need a transfer code before they are removed. Without one the row would go at
    // once, as in the test above.
    model->onPanelProgressChanged(project.progress({{1, 100}, {2, 40}}));
    // 100 % is still a transfer code; the reboot is pending behind it.
    EXPECT_EQ(rows(), "00:1a:2b:00:00:01=Burning Firmware 00:1a:2b:00:00:02=Erasing Firmware");
    EXPECT_TRUE(model->row(0).rowFlags & PanelModel::RebootPending);

    apply({}, {1, 2});
    EXPECT_EQ(rows(), "00:1a:2b:00:00:01=Rebooting 00:1a:2b:00:00:02=Rebooting");
    // 0xFFFFFFFF is the value the progress column gives when there is no bar to draw. The export
    // text names the state instead.
    EXPECT_EQ(model->index(0, PanelModel::ProgressColumn).data().toUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(cell(0, PanelModel::ProgressColumn, PanelModel::ExportTextRole), "Rebooting");
    // The row keeps its address while the panel is away, but the serial number is empty and there
    // is no sort order value.
    EXPECT_EQ(cell(0, PanelModel::SerialColumn), "");
    EXPECT_FALSE(model->index(0, 0).data(PanelModel::SortOrderRole).isValid());

    // The first comes back under a new id within the two minutes: same row, new id.
    Panel back = PanelProject::panel(1);
    // Only the id changes; the address stays 00:1a:2b:00:00:01. The row can therefore be found
    // again by address alone, and the commit reports id 7 as added.
    back.setId(7);
    nowMs += 60000;
    apply({back});
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->rowOfPanel(7), 0);
    EXPECT_EQ(rows(), "00:1a:2b:00:00:01=Unassociated 00:1a:2b:00:00:02=Rebooting");

    // Both panels went at 1000 and the clock now reads 121000, a difference of exactly 120000 ms,
    // which still keeps the row.
    nowMs += 60000; // 120 s since it went away: not more than
    tick();
    EXPECT_EQ(model->rowCount(), 2);
    // At 121001 the difference is 120001 ms and the second row is dropped. The first row stays
    // because its panel came back.
    nowMs += 1;
    tick();
    EXPECT_EQ(rows(), "00:1a:2b:00:00:01=Unassociated");
}

TEST_F(PanelModelTest, OnePanelPerNodeAddress)
{
    model->load();
    Panel twin = PanelProject::panel(1);
    // The twin keeps the address of panel 1 and gets a free id, so the archive holds two objects
    // where the table may show one row.
    twin.setId(5);
    // Two panels of one address in one change: only one row is announced and made.
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    apply({PanelProject::panel(1), twin, PanelProject::panel(2)});
    ASSERT_EQ(inserted.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last row, so last - first + 1 is the
    // announced count: three panels, two addresses, two rows. Announcing three and making two
    // would leave the filter out of step.
    EXPECT_EQ(inserted.at(0).at(2).toInt() - inserted.at(0).at(1).toInt() + 1, 2);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(filter->rowCount(), 2);
}

TEST_F(PanelModelTest, StatusFollowsProgressCodes)
{
    apply({PanelProject::panel(1)});
    model->load();
    // Below 0x100 the code is a percentage, with the status changing between 49 and 50. In the
    // larger codes the low seven bits are the progress: 0x1F05 gives 5 and 0x137F gives 127.
    // 0x13FF has bit 7 set, so the bar value is 0xFFFFFFFF, printed as 4294967295.
    const struct
    {
        quint16 code;
        const char *status;
        const char *progress;
    } cases[] = {
        {49, "Erasing Firmware", "49"},
        {50, "Burning Firmware", "50"},
        {0x1F05, "Sending Pixel Data", "5"},
        {0x137F, "Sending Layout", "127"},
        {0x2005, "Sending Colour Correction", "5"},
        // Bit 7 set (a failed step) and codes of no known kind fall through to the later rules.
        {0x13FF, "Unassociated", "4294967295"},
        {0x2900, "Unassociated", "0"},
    };
    // The codes run one after another over the same row, so each expected text must also hold
    // after the code before it, with nothing left over from that one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        model->onPanelProgressChanged(project.progress({{1, c.code}}));
        EXPECT_EQ(cell(0, PanelModel::StatusColumn), c.status);
        EXPECT_EQ(cell(0, PanelModel::ProgressColumn), c.progress);
    }
    // 0xD0xx: stored and signalled, no bar and no flags.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Taken before the 0xD005 change so that the flags can be compared with what the last case
    // left, not with a fixed value.
    const quint32 flags = model->row(0).rowFlags;
    model->onPanelProgressChanged(project.progress({{1, 0xD005}}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->index(0, PanelModel::ProgressColumn).data().toUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(model->row(0).progress, 0xD005);
    EXPECT_EQ(model->row(0).rowFlags, flags);
    // The same code again changes nothing.
    changed.clear();
    model->onPanelProgressChanged(project.progress({{1, 0xD005}}));
    // The project did commit a new progress object, but its code equals the one stored in the row,
    // so no cell is signalled.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PanelModelTest, ProgressFlagsAndBar)
{
    apply({PanelProject::panel(1), PanelProject::panel(2), PanelProject::panel(3)});
    model->load();
    // 0x80 | 20 is a percentage with bit 7 set: it shows no bar and the status becomes Reboot
    // Pending. The plain 100 and 30 keep their bars.
    model->onPanelProgressChanged(project.progress({{1, 100}, {2, 0x80 | 20}, {3, 30}}));
    EXPECT_EQ(cell(0, PanelModel::ProgressColumn), "100");
    EXPECT_EQ(cell(0, PanelModel::ProgressColumn, PanelModel::ExportTextRole), "100%");
    EXPECT_EQ(model->index(1, PanelModel::ProgressColumn).data().toUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(cell(1, PanelModel::StatusColumn), "Reboot Pending");
    EXPECT_EQ(cell(2, PanelModel::StatusColumn), "Erasing Firmware");
    // Idle after progress: reboot pending.
    model->onPanelProgressChanged(project.progress({{1, 100}, {2, 0x80 | 20}}));
    // Panel 3 was left out of the second call, so its code fell from 30 back to idle, and that
    // step sets the pending reboot.
    EXPECT_EQ(cell(2, PanelModel::StatusColumn), "Reboot Pending");
    // A panel id beyond the codes held is skipped, not read.
    Archive::ObjectChangeSignal shortProgress = project.progress({});
    auto trimmed = std::make_shared<PanelProgress>();
    // Two entries cover ids 0 and 1 only, so panels 2 and 3 lie beyond the end. The object is put
    // straight into the signal and never enters the archive.
    trimmed->values.resize(2);
    shortProgress.newObject = Archive::ConstObjectPtr(std::shared_ptr<const Archive::ObjectBase>(trimmed));
    // With the old object gone as well, the handler has nothing to compare the short one with, and
    // row 2 must still keep its status.
    shortProgress.oldObject.reset();
    model->onPanelProgressChanged(shortProgress);
    EXPECT_EQ(cell(2, PanelModel::StatusColumn), "Reboot Pending");
}

TEST_F(PanelModelTest, ProgressSignalsTheStatusOnlyWhenItMoves)
{
    apply({PanelProject::panel(1), PanelProject::panel(2)});
    model->load();
    // The filter sorts by the very column that the progress codes change, so a missing or too
    // narrow dataChanged would show as a wrong order.
    filter->sort(PanelModel::StatusColumn);
    model->onPanelProgressChanged(project.progress({{1, 60}, {2, 30}}));
    const auto statusOrder = [this] {
        return filter->index(0, PanelModel::StatusColumn).data().toString().toStdString() + ", " +
            filter->index(1, PanelModel::StatusColumn).data().toString().toStdString();
    };
    EXPECT_EQ(statusOrder(), "Burning Firmware, Erasing Firmware");
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Reads the first and last column from the top left and bottom right index of one dataChanged
    // signal.
    const auto columns = [&changed](int signal) {
        const auto &arguments = changed.at(signal);
        return std::make_pair(arguments.at(0).toModelIndex().column(), arguments.at(1).toModelIndex().column());
    };
    // Same status: the progress cell alone.
    model->onPanelProgressChanged(project.progress({{1, 61}, {2, 30}}));
    // An assertion and not an expectation, because columns(0) would read past the end of the spy
    // if nothing had been signalled.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(columns(0), std::make_pair(int(PanelModel::ProgressColumn), int(PanelModel::ProgressColumn)));
    EXPECT_EQ(cell(0, PanelModel::ProgressColumn), "61");
    // Status moved: progress to status, and the filter re-sorts.
    changed.clear();
    model->onPanelProgressChanged(project.progress({{1, 61}, {2, 0x1005}}));
    // Panel 1 repeats code 61 and is not signalled. Panel 2 goes from 30 to 0x1005, which changes
    // both bar and status, and one signal spans the two columns.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(columns(0), std::make_pair(int(PanelModel::ProgressColumn), int(PanelModel::StatusColumn)));
    EXPECT_EQ(statusOrder(), "Burning Firmware, Sending Layout");
    changed.clear();
    model->onPanelProgressChanged(project.progress({{1, 0x1006}, {2, 0x1005}}));
    EXPECT_EQ(statusOrder(), "Sending Layout, Sending Layout");
    // Both texts are now equal, and the panel with the lower address is expected first.
    EXPECT_EQ(filter->index(0, PanelModel::AddressColumn).data().toString(), "00:1a:2b:00:00:01");
}

TEST_F(PanelModelTest, AddressTexts)
{
    const struct
    {
        quint32 id;
        quint16 slot;
        const char *text;
    } cases[] = {{0x5e, 0, "00:1a:2b:00:00:5e"}, {0x5e, 65, "00:1a:2b:00:00:5e,65"}, {1, 1, "00:1a:2b:00:00:01,1"}};
    std::vector<Panel> panels;
    // Two cases share the number 0x5e, so the ids are given out here as 10, 11 and 12. With the id
    // that panel() sets, the second commit entry would replace the first.
    quint32 id = 10;
    for (const auto &c : cases) {
        Panel made = PanelProject::panel(c.id, 0, models_testing::tileKey, c.slot);
        made.setId(id++);
        panels.push_back(made);
    }
    apply(panels);
    model->load();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(cell(row, PanelModel::AddressColumn), cases[row].text);
}

TEST_F(PanelModelTest, TemperatureVoltageOrientationAndIcons)
{
    // Until the first recomputation the range is the default one.
    EXPECT_EQ(model->temperatureRange(), std::make_pair(0.0, 70.0));
    Panel tile = PanelProject::panel(1);
    tile.parameters[PID(401, 0)] = {1, QByteArray::fromHex("019f")}; // 41.5 °C in tenths
    // 0x005a is 90, shown as 90° in the orientation column. The values are stored high byte first.
    tile.parameters[PID(400, 0)] = {1, QByteArray::fromHex("005a")};
    tile.parameters[PID(0xAA42, 0)] = {1, QByteArray::fromHex("00002f44")}; // 12.100 V
    tile.parameters[PID(0xAA42, 1)] = {1, QByteArray::fromHex("00002ee0")}; // 12.000 V
    tile.flags = 0x001 | 0x200;
    // No template exists for this key, so the type text falls back to "Unknown" and the key, and
    // the temperature is an invalid value, not zero.
    Panel unknown = PanelProject::panel(2, 0, FixTemplateKey(9, 9, 9));
    apply({tile, unknown});
    model->load();
    EXPECT_EQ(model->index(0, PanelModel::TemperatureColumn).data().toString(), QStringLiteral("41.5\u00b0C"));
    // The display role gives the text with its unit, the edit role the bare number.
    EXPECT_DOUBLE_EQ(model->index(0, PanelModel::TemperatureColumn).data(Qt::EditRole).toDouble(), 41.5);
    EXPECT_EQ(cell(0, PanelModel::VoltageColumn), "12.1V, 12.0V");
    EXPECT_EQ(model->index(0, PanelModel::OrientationColumn).data().toString(), QStringLiteral("90\u00b0"));
    EXPECT_EQ(cell(1, PanelModel::TypeColumn), "Unknown " + FixTemplateKey(9, 9, 9).toString().toStdString());
    EXPECT_FALSE(model->index(1, PanelModel::TemperatureColumn).data().isValid());

    // Older firmware: icon and warning red; newer configuration: icon without warning.
    EXPECT_TRUE(model->index(0, PanelModel::FirmwareColumn).data(Qt::DecorationRole).canConvert<QIcon>());
    EXPECT_EQ(model->index(0, PanelModel::FirmwareColumn).data(Qt::ForegroundRole).value<QColor>(),
              QColor(225, 29, 37));
    EXPECT_FALSE(model->index(0, PanelModel::ConfigColumn).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(model->index(1, PanelModel::FirmwareColumn).data(Qt::DecorationRole).value<QColor>(),
              QColor(Qt::transparent));

    apply({PanelProject::panel(3)});
    // Only the tile has a temperature, so it is both the lowest and the highest. Panels without a
    // reading must not pull the range down to 0.
    EXPECT_DOUBLE_EQ(model->temperatureRange().first, 41.5);
    EXPECT_DOUBLE_EQ(model->temperatureRange().second, 41.5);
}

TEST_F(PanelModelTest, PortTextsAndPortStatus)
{
    // Port states: bit 0 present, bits 2-4 link, bit 7 faces the processor.
    const struct
    {
        bool redundant;
        bool farEnd;
        quint8 portA;
        quint8 portB;
        const char *port;
        const char *status1;
        const char *status2;
    } cases[] = {
        {false, false, 0x85, 0x05, "1", "In", "Out"},
        {false, true, 0x85, 0x00, "2", "In", "Not present"},
        {true, false, 0x85, 0x01, "1", "Primary, Active", "No link"},
        {true, true, 0x85, 0x05, "2", "Primary", "Backup, Active"},
    };
    model->onPanelNetworkStateChanged(project.networkState());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.port + std::string(c.farEnd ? " far end" : "") + (c.redundant ? " redundant" : ""));
        // Written straight into the map, so no valueChanged is sent. The apply and load below make
        // the model read it. The 0 is the output of the panel.
        output.values[PanelModel::RedundantLoopProperty | 0] = c.redundant;
        Panel made = PanelProject::panel(1);
        made.viaRedundantOutput = c.farEnd;
        made.portAState = c.portA;
        made.portBState = c.portB;
        apply({made});
        model->load();
        EXPECT_EQ(cell(0, PanelModel::PortColumn), c.port);
        EXPECT_EQ(cell(0, PanelModel::Port1StatusColumn), c.status1);
        EXPECT_EQ(cell(0, PanelModel::Port2StatusColumn), c.status2);
    }
    // Without the output model the port has no text.
    withOutput = false;
    model->load();
    EXPECT_EQ(cell(0, PanelModel::PortColumn), "");
}

TEST_F(PanelModelTest, SortByInterfaceAndFilterByAssociation)
{
    // A distribution unit on output 1 with a higher address than panel 1: sorted by output or
    // address alone it would not come first.
    Panel dorsk = PanelProject::panel(3, 1, dorskFixTemplateKey);
    apply({PanelProject::panel(1, 1), PanelProject::panel(2, 0), dorsk, PanelProject::panel(4, 1)});
    model->load();
    filter->sort(PanelModel::PortColumn);
    std::string order;
    for (int row = 0; row < filter->rowCount(); ++row)
        order += filter->index(row, 0).data(PanelModel::PanelIdRole).toString().toStdString();
    // Distribution unit first, then by output, then by address.
    EXPECT_EQ(order, "3214");
    EXPECT_EQ(model->index(model->rowOfPanel(3), PanelModel::StatusColumn).data().toString(),
              QStringLiteral("Disconnected"));

    // Only the fixture ids are handed over, so the model has to get from fixture 40 to the row of
    // panel 4 by itself.
    model->onAssociationsChanged(project.associate(40, PanelProject::panel(4, 1)).fixturesAdded, {});
    filter->setAssociationFilter(1);
    ASSERT_EQ(filter->rowCount(), 1);
    EXPECT_EQ(filter->index(0, 0).data(PanelModel::PanelIdRole).toUInt(), 4u);
    EXPECT_EQ(filter->index(0, PanelModel::StatusColumn).data().toString(), QStringLiteral("Associated"));
    // Filter value 1 keeps the associated rows and 2 the others, so the one and three rows
    // together make up all four panels.
    filter->setAssociationFilter(2);
    EXPECT_EQ(filter->rowCount(), 3);
    // The project still holds fixture 40. The row is released because of the id passed as removed,
    // and all four panels then pass filter 2.
    model->onAssociationsChanged({}, {40});
    EXPECT_EQ(filter->rowCount(), 4);
}

TEST_F(PanelModelTest, OutputPropertyChangesOnAnEmptyTableSignalNothing)
{
    model->load();
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // setValue emits valueChanged, but without rows there is no valid cell range to report.
    output.setValue(PanelModel::RedundantLoopsProperty, 1);
    output.setValue(PanelModel::LoopStateProperty, 1);
    EXPECT_EQ(changed.count(), 0);
    apply({PanelProject::panel(1)});
    output.setValue(PanelModel::RedundantLoopsProperty, 3);
    // The spy counts from its creation, so this is the total after the added panel and the
    // property change.
    EXPECT_EQ(changed.count(), 2);
    // A property the table does not show: the total stays where it was.
    output.setValue(12, 3);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(PanelModelTest, HeaderAndLookups)
{
    apply({PanelProject::panel(1), PanelProject::panel(2, 0, models_testing::tileKey, 3)});
    model->load();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Port"));
    EXPECT_EQ(model->headerData(21, Qt::Horizontal).toString(), QStringLiteral("Factory Firmware"));
    // Columns run from 0 to 21, so 22 is the first section without a header.
    EXPECT_FALSE(model->headerData(22, Qt::Horizontal).isValid());
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(model->indexOfPanel(2, 3).row(), 1);
    EXPECT_FALSE(model->indexOfPanel(9, 0).isValid());
    // The address is built as in PanelProject::panel: the 48-bit number above, the slot in the low
    // 16 bits.
    const quint64 node2 = (quint64(0x001a2b000002) << 16) | 3;
    EXPECT_EQ(model->indexOfNodeAddress(node2, 0).row(), 1);
    std::vector<quint32> table(4, 0);
    model->subDeviceTypeKeys(quint64(0x001a2b000002) << 16, table);
    // The panel in slot 3 fills entry 2, so a slot goes to the entry one below it. Key {1, 2,
    // 0x0123} packs to 0x01230201, and entries without a panel keep their zero.
    EXPECT_EQ(table[2], 0x01230201u);
    EXPECT_EQ(table[0], 0u);
}

TEST_F(PanelModelTest, SelectionIsSharedWithTheApplication)
{
    ZentavoSelectionManager *manager = ZentavoSelectionManager::createInstance(nullptr, &topology);
    {
        // The inner scope ends the selection model before the manager is destroyed below.
        ItemModels::PanelSelectionModel selectionModel(filter.get());
        QObject::connect(manager, &SelectionManager::selectionChanged,
                         [&](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             selectionModel.selectionChanged(deselected, selected);
                         });
        apply({PanelProject::panel(1), PanelProject::panel(2), PanelProject::panel(3)});
        model->load();
        // The selection model works on the filter's indexes, so the index of the table has to be
        // mapped first.
        const QModelIndex second = filter->mapFromSource(model->indexOfPanel(2, 0));
        selectionModel.select(second, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        EXPECT_TRUE(manager->isSelected(ZentavoSelectionManager::Panels, 2));
        // Panel 2 sits in row 1, so selecting a row number in place of the panel id would show up
        // here.
        EXPECT_FALSE(manager->isSelected(ZentavoSelectionManager::Panels, 1));

        // From the application to the view.
        manager->selectPanel(3, SelectionManager::Select);
        EXPECT_TRUE(
            selectionModel.isRowSelected(filter->mapFromSource(model->indexOfPanel(3, 0)).row(), QModelIndex()));

        // A selected row that goes leaves the application selection first.
        apply({}, {2});
        EXPECT_FALSE(manager->isSelected(ZentavoSelectionManager::Panels, 2));
        // Panel 3 moves up a row when panel 2 goes, and its selection has to stay with the id.
        EXPECT_TRUE(manager->isSelected(ZentavoSelectionManager::Panels, 3));
    }
    ZentavoSelectionManager::destroyInstance();
}

} // namespace
