// The panel table's progress bars as a view draws them: a table over the filter with rows at 0,
// 37 and 100 % and a failed transfer, grabbed; the filled part of each bar follows its
// percentage, the failed row has no bar, and the warning colour is the style's red.

#include "models/PanelDelegate.h"
#include "models/PanelFilterModel.h"
#include "models/PanelModel.h"

#include "models/tests/PanelProjectTesting.h"

#include "platform_definitions/CaskoPlatformDefinition.h"
#include "testing/Grabs.h"
#include "topology/PanelTopology.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using ItemModels::PanelModel;
using models_testing::PanelProject;

// Pixels of the line that have the highlight colour of the bar's chunk (within a tolerance for
// the style's shading).
int filledPixels(const QImage &image, const QRect &cell, const QColor &chunk)
{
    int filled = 0;
    const int y = cell.center().y() - cell.height() / 4;
    for (int x = cell.left(); x <= cell.right(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (std::abs(pixel.red() - chunk.red()) + std::abs(pixel.green() - chunk.green()) +
                std::abs(pixel.blue() - chunk.blue()) <
            90)
            ++filled;
    }
    return filled;
}

TEST(PanelDelegateTest, ProgressBarsFollowThePercentage)
{
    PanelProject project;
    PanelTopology topology;
    ItemModels::PanelModelSources sources;
    sources.definition = std::make_shared<CaskoPlatformDefinition>();
    PanelModel model(sources, &topology);
    ItemModels::PanelFilterModel filter(&model);
    std::vector<Panel> panels;
    for (quint32 id = 1; id <= 4; ++id)
        panels.push_back(PanelProject::panel(id));
    project.commit(panels);
    model.load();
    model.onPanelProgressChanged(project.progress({{1, 0}, {2, 37}, {3, 100}, {4, 0x80 | 12}}));

    QTableView view;
    view.setObjectName(QStringLiteral("panelTable"));
    view.setModel(&filter);
    ItemModels::PanelDelegate delegate;
    view.setItemDelegate(&delegate);
    filter.sort(PanelModel::AddressColumn);
    for (int column = 0; column < PanelModel::ColumnCount; ++column)
        view.setColumnHidden(column, column != PanelModel::ProgressColumn);
    view.setColumnWidth(PanelModel::ProgressColumn, 208);
    view.verticalHeader()->setDefaultSectionSize(30);
    view.resize(320, 200);
    view.show();
    QApplication::processEvents();

    const QImage grab = Grabs::image(view.viewport()->grab());
    const qreal scale = grab.width() / qreal(view.viewport()->width());
    const auto cellOf = [&](int row) {
        const QRect rect = view.visualRect(filter.index(row, PanelModel::ProgressColumn)).adjusted(4, 4, -4, -4);
        return QRect((rect.topLeft() * scale), rect.size() * scale);
    };
    const QColor chunk = QApplication::palette().color(QPalette::Highlight);
    const int full = filledPixels(grab, cellOf(2), chunk);
    const int none = filledPixels(grab, cellOf(0), chunk);
    const int part = filledPixels(grab, cellOf(1), chunk);
    const int failed = filledPixels(grab, cellOf(3), chunk);
    if (full < cellOf(2).width() * 8 / 10 || none > 2 || std::abs(part - full * 37 / 100) > full / 20 || failed != 0)
        ADD_FAILURE() << "bars of 0, 37, 100 % and failed: " << none << ", " << part << ", " << full << ", " << failed
                      << " pixels; see " << Grabs::keep(grab, QStringLiteral("PanelDelegateTest")).toStdString();

    // The warning colour of an older firmware.
    Panel older = PanelProject::panel(5);
    older.flags = 0x001;
    model.onPanelArrayChange(project.commit({older}));
    const QModelIndex firmware = model.index(model.rowOfPanel(5), PanelModel::FirmwareColumn);
    EXPECT_EQ(firmware.data(Qt::ForegroundRole).value<QColor>().rgb(), qRgb(225, 29, 37));
}

} // namespace
