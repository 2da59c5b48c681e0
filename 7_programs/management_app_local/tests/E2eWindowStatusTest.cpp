// The output's status on the main window of the unit's program with a project open, as the
// operator reads it on the simulated unit with no video input: the output runs free at the
// configured frame rate, so the Network and Camera tiles show that rate in their usual colour and
// the message area of the menu bar carries no frame-rate error.
#include "management_app_local/tests/E2eWindowSupport.h"

#include "appengine/notifications/Notification.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/notifications/NotificationTicker.h"
#include "pipeline_strip/PipelineTileWidget.h"
#include "pipeline_tiles/PipelineTile.h"
#include "property_model_core/AbstractPropertyModel.h"
#include "property_models/OutputPropertyModel.h"
#include "vortan_widgets/ElidedLabel.h"
#include "widgets/notifications/NotificationWidget.h"
#include "widgets/style/ZentavoStyle.h"
#include "zentavo_objects/FrameRate.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace e2e_window_status_test {
namespace {

using namespace e2e_window;

const QString FrameRateError = QStringLiteral("Output frame rate is out of range.");

// The shown tile widget of the pipeline strip whose tile has that object name; null when none.
PipelineTileWidget *tileWidget(const QString &tileName)
{
    for (PipelineTileWidget *widget : window().findChildren<PipelineTileWidget *>()) {
        if (widget->isVisible() && widget->tile() && widget->tile()->objectName() == tileName) {
            return widget;
        }
    }
    return nullptr;
}

// The output rate a tile shows (the model's value it draws) and whether it draws it as a warning.
struct ShownRate
{
    double rate = 0;
    bool warning = true;
};

ShownRate shownRate(const PipelineTile &tile)
{
    return {tile.modelValue(OutputPropertyModel::OutputFrameRate).toDouble(),
            bool(tile.propertyFlags(OutputPropertyModel::OutputFrameRate) & AbstractPropertyModel::Warning)};
}

// The notifications waiting in or shown by the message areas on show, one "level: text" line
// each.
std::string shownNotifications()
{
    std::string lines;
    for (NotificationTickerWidget *row : window().findChildren<NotificationTickerWidget *>()) {
        if (!row->isVisible() || !row->ticker()) {
            continue;
        }
        for (const NotificationId &id : row->ticker()->queue()) {
            if (const auto notification = NotificationController::notification(id)) {
                const QString text = notification->text ? notification->text() : QString();
                lines += std::to_string(notification->level) + ": " + text.toStdString() + "\n";
            }
        }
        lines += "shown: " + row->textLabel()->text().toStdString() + "\n";
    }
    return lines;
}

// The pixels of the part of the image that are drawn in the style's error red (within the
// blending of text edges).
int errorRedPixels(const QImage &image, const QRect &part)
{
    const QColor red = ZentavoStyle::colours().errorRed;
    int count = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - red.red()) < 24 && std::abs(pixel.green() - red.green()) < 24 &&
                std::abs(pixel.blue() - red.blue()) < 24) {
                ++count;
            }
        }
    }
    return count;
}

TEST(E2eWindowStatus, TheOutputTilesAndTheMessageAreaShowTheRateTheOutputRunsAt)
{
    launched();
    createProject(QStringLiteral("Status"));
    PipelineTileWidget *network = tileWidget(QStringLiteral("networkTile"));
    PipelineTileWidget *camera = tileWidget(QStringLiteral("cameraTile"));
    ASSERT_NE(network, nullptr);
    ASSERT_NE(camera, nullptr);
    AbstractPropertyModel *output = network->tile()->model();
    ASSERT_NE(output, nullptr);

    // The engine reads the rate the output measures on its ticks; the tiles follow it.
    EXPECT_TRUE(pumpUntil([&] {
        const ShownRate shown = shownRate(*network->tile());
        return shown.rate > 0 && !shown.warning &&
            !NotificationController::contains(OutputModelRole::frameRateOutOfRangeNotificationId);
    })) << shownRate(*network->tile()).rate;

    const FrameRate configured = output->value(OutputPropertyModel::GenlockFrameRate).value<FrameRate>();
    const QVariant multiplier = output->value(OutputPropertyModel::FrameRateMultiplicationFactor);
    const double expected = configured.actualRate() * (multiplier.isValid() ? multiplier.toUInt() : 1);
    const double lowest = output->value(OutputPropertyModel::MinimumFrameRate).toDouble();
    const double highest = output->value(OutputPropertyModel::MaximumFrameRate).toDouble();
    for (PipelineTileWidget *widget : {network, camera}) {
        SCOPED_TRACE(widget->tile()->objectName().toStdString());
        const ShownRate shown = shownRate(*widget->tile());
        EXPECT_NEAR(shown.rate, expected, 0.001);
        EXPECT_TRUE(lowest <= shown.rate && shown.rate <= highest) << lowest << " to " << highest;
        EXPECT_FALSE(shown.warning);
    }

    const std::string notifications = shownNotifications();
    EXPECT_NE(notifications.find("shown: "), std::string::npos) << "no message area shows";
    EXPECT_EQ(notifications.find(FrameRateError.toStdString()), std::string::npos) << notifications;

    const QImage grab = grabStep(QStringLiteral("output-status"));
    for (PipelineTileWidget *widget : {network, camera}) {
        const QRect part(widget->mapTo(&window(), QPoint(0, 0)), widget->size());
        EXPECT_EQ(errorRedPixels(grab, part.intersected(grab.rect())), 0)
            << widget->tile()->objectName().toStdString() << " draws in red";
    }
    closeProject();
}

} // namespace
} // namespace e2e_window_status_test
