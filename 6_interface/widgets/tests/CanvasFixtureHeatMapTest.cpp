// The heat-map look of canvas fixture items over the real panel table: the fill comes from the
// temperature of the panel that the item's node address names, against the table's range.

#include "widgets/canvas/CanvasFixture.h"

#include "archive/EditTransaction.h"
#include "models/PanelModel.h"
#include "models/tests/PanelProjectTesting.h"

#include "platform_definitions/CaskoPlatformDefinition.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/Fixture.h"

#include "testing/Grabs.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using models_testing::PanelProject;

class CanvasFixtureHeatMap : public ::testing::Test
{
protected:
    CanvasFixtureHeatMap()
    {
        project.templates[models_testing::tileKey].setDimensions(40, 30, 40, 30);
        Archive::EditTransaction transaction;
        Archive::addObject(
            FIXTURE_TEMPLATE_ARRAY_ID, templateId,
            Archive::ObjectPtr(std::make_unique<FixtureTemplate>(project.templates[models_testing::tileKey])));
        transaction.commit();
        ItemModels::PanelModelSources sources;
        sources.definition = std::make_shared<CaskoPlatformDefinition>();
        model = std::make_unique<ItemModels::PanelModel>(sources, &topology);
        CanvasFixture::setPanelModel(model.get());
    }
    ~CanvasFixtureHeatMap() override { CanvasFixture::setPanelModel(nullptr); }

    // Panels 1 to n with the temperatures in tenths of a degree (none for a missing value).
    void panels(const std::vector<std::optional<qint16>> &tenths)
    {
        std::vector<Panel> made;
        for (size_t i = 0; i < tenths.size(); ++i) {
            Panel panel = PanelProject::panel(quint32(i + 1));
            if (tenths[i]) {
                const auto value = quint16(*tenths[i]);
                panel.parameters[PID(401, 0)] = {1,
                                                 QByteArray(1, char(value >> 8)) + QByteArray(1, char(value & 0xFF))};
            }
            made.push_back(panel);
        }
        model->onPanelArrayChange(project.commit(made));
        model->load();
    }

    // The fill at the centre of an online item of panel n's node address.
    QColor fillOf(quint32 panel, bool online = true)
    {
        Fixture fixture(templateId);
        fixture.setId(7);
        fixture.nodeAddress = PanelProject::panel(panel).nodeAddress.value;
        CanvasFixture item;
        item.updateFromFixture(fixture);
        item.setDisplayMode(5);
        if (online)
            item.setState(CanvasFixture::Online);
        QImage image(QSize(60, 50), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(10.5, 10.5);
        QStyleOptionGraphicsItem option;
        item.paint(&painter, &option, nullptr);
        painter.end();
        last = image;
        return image.pixelColor(30, 30);
    }

    PanelProject project;
    PanelTopology topology;
    std::unique_ptr<ItemModels::PanelModel> model;
    Archive::ObjectId templateId = Archive::INVALID_OBJECT;
    QImage last;
};

TEST_F(CanvasFixtureHeatMap, FillIsTheTemperatureColourOfTheItemsPanel)
{
    // The range 10..50 widens to 0..70.
    panels({100, 350, 500, std::nullopt});
    EXPECT_EQ(fillOf(2), QColor(CanvasFixture::heatColours()[127])) << Grabs::keep(last, "heat-35").toStdString();
    EXPECT_EQ(fillOf(1), QColor(CanvasFixture::heatColours()[36]));
    // Offline, without a temperature, or unknown to the table: the white and grey stripes.
    for (const auto &[panel, online] : {std::pair(2u, false), std::pair(4u, true), std::pair(9u, true)}) {
        const QColor fill = fillOf(panel, online);
        EXPECT_TRUE(fill == QColor(Qt::white) || fill == QColor(0xc0, 0xc0, 0xc0))
            << panel << " " << Grabs::keep(last, "heat-striped").toStdString();
    }
}

TEST_F(CanvasFixtureHeatMap, ColdPanelStaysAtTheColdEnd)
{
    // -20 °C is the lowest value: the bottom of the range, black, not white-hot.
    panels({-200, 500});
    EXPECT_EQ(fillOf(1), QColor(0, 0, 0)) << Grabs::keep(last, "heat-cold").toStdString();
    EXPECT_EQ(fillOf(2), QColor(CanvasFixture::heatColours()[198]));
    // The hottest panel is at the top of the range: white.
    panels({-200, 900});
    EXPECT_EQ(fillOf(2), QColor(255, 255, 255));
}

} // namespace
