// The frame store array at the largest store of any platform (12 frames, each with a 320 x 180
// thumbnail with alpha, composed over the checkerboard): building and showing it from the frame
// list, and refreshing it after one frame changes (goal: both within one 16 ms frame).

#include "widgets/presets/FrameStoreArrayWidget.h"

#include "platform_definitions/VarroPlatformDefinition.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<QStandardItemModel> fullFrameStore()
{
    const int frames = int(VarroPlatformDefinition().maximumStoredFrames());
    auto model = std::make_unique<QStandardItemModel>();
    for (int frame = 0; frame < frames; ++frame) {
        QPixmap thumbnail(320, 180);
        thumbnail.fill(Qt::transparent);
        QPainter painter(&thumbnail);
        painter.fillRect(QRect(40, 20, 240, 140), QColor(200, 40 + 10 * frame, 90, 160));
        painter.end();
        auto *item = new QStandardItem(QIcon(thumbnail), QStringLiteral("Frame %1").arg(frame + 1));
        item->setData(quint32(frame + 1), FrameStoreArrayWidget::FrameIdRole);
        item->setData(true, FrameStoreArrayWidget::HasAlphaRole);
        item->setData(frame + 1, FrameStoreArrayWidget::UserNumberRole);
        model->appendRow(item);
    }
    return model;
}

// A window holding the array over the frame list, shown and painted.
struct FrameStoreWindow
{
    explicit FrameStoreWindow(QAbstractItemModel *model) : array(new FrameStoreArrayWidget(0, true, &window))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(array);
        array->setModel(model);
        window.resize(800, 600);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(array->grab());
    }

    QWidget window;
    FrameStoreArrayWidget *array;
};

void frameStoreArrayBuildAndShow(benchmark::State &state)
{
    const auto model = fullFrameStore();
    for (auto _ : state)
        FrameStoreWindow shown(model.get());
}
BENCHMARK(frameStoreArrayBuildAndShow)->Unit(benchmark::kMillisecond)->UseRealTime();

void frameStoreArrayOneFrameChanged(benchmark::State &state)
{
    const auto model = fullFrameStore();
    FrameStoreWindow shown(model.get());
    int round = 0;
    for (auto _ : state) {
        model->item(5)->setText(QStringLiteral("Renamed %1").arg(++round));
        QApplication::processEvents();
        benchmark::DoNotOptimize(shown.array->grab());
    }
}
BENCHMARK(frameStoreArrayOneFrameChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
