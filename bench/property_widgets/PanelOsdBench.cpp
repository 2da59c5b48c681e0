// The on-screen display pad: a pointer move over the pad (the hit test and a repaint of its
// layered pictures with the display on and the pointer over an arrow), beside drawing the pad's
// one base picture into the same rectangle; and the hit test alone over every point of the pad.

#include "appengine/wall/PanelOsdController.h"
#include "property_widgets/PanelOsdControlWidget.h"
#include "zentavo_objects/IconFiles.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void osdPadPointerMove(benchmark::State &state)
{
    PanelOsdController controller(nullptr);
    controller.setOsdShown(true);
    PanelOsdControlWidget pad(controller);
    pad.show();
    QApplication::processEvents();
    QImage target(pad.size(), QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (auto _ : state) {
        const QPoint point(20 + n % 30, 10 + n % 40);
        ++n;
        QMouseEvent move(QEvent::MouseMove, point, pad.mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&pad, &move);
        pad.render(&target);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(osdPadPointerMove)->UseRealTime()->Unit(benchmark::kMicrosecond);

void osdOnePictureDrawn(benchmark::State &state)
{
    const QPixmap picture = filePixmap(QStringLiteral(":/images/osd/OSD_Off.png"));
    QImage target(picture.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawPixmap(QRect(QPoint(0, 0), picture.size()), picture);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(osdOnePictureDrawn)->UseRealTime()->Unit(benchmark::kMicrosecond);

void osdHitTest(benchmark::State &state)
{
    const QSize size(87, 69);
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(osdRegionAt(size, QPoint(n % 87, (n / 87) % 69)));
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(osdHitTest)->UseRealTime()->Unit(benchmark::kNanosecond);

} // namespace
