// The shared colour picker opened in a popover with its hexadecimal boxes, in the wheel view:
// one mouse move while dragging on the wheel (the engine's update, the sliders' levels and
// gradients, the nine spin boxes, the wheel and the swatch) beside a plain repaint of the wheel
// alone (goal: the move well under one 16 ms frame); and the wheel image rebuilt in the picker at
// a side of 400 pixels beside the same repaint from the cached image.
#include "vortan_widgets/ColourPickerWidget.h"
#include "vortan_widgets/ColourSlider.h"
#include "vortan_widgets/HSPicker.h"
#include "vortan_widgets/Popover.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

struct OpenPicker
{
    OpenPicker()
    {
        window.resize(1000, 800);
        window.show();
        QCoreApplication::processEvents();
        handle = ColourPickerWidget::showAt(
            QRgba64::fromRgba64(0xFFFF, 0, 0, 0xFFFF), &window, QRect(10, 10, 20, 20), Qt::BottomEdge,
            [](const QRgba64 &) {}, [](const QRgba64 &) {}, ColourPickerWidget::Flag::HexEntry, 8);
        picker = ColourPickerWidget::shared();
        picker->setView(ColourPickerWidget::View::ColourWheel);
        QCoreApplication::processEvents();
        wheel = picker->findChild<HSPicker *>("hsPicker");
        if (!handle.isOpen() || !wheel || !wheel->isVisible()) {
            std::fprintf(stderr, "the colour picker did not open in its wheel view\n");
            std::abort();
        }
        wheel->repaint();
        const QPointF centre(wheel->width() / 2, wheel->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(wheel, &press);
    }
    ~OpenPicker()
    {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(wheel, &release);
        Popover::closeAll();
        QCoreApplication::processEvents();
    }

    QWidget window;
    PopoverHandle handle;
    ColourPickerWidget *picker = nullptr;
    HSPicker *wheel = nullptr;
};

void BM_PickerWheelDragMove(benchmark::State &state)
{
    OpenPicker open;
    const double radius = open.wheel->radius() * 0.8;
    const QPointF centre(open.wheel->width() / 2, open.wheel->height() / 2);
    int step = 0;
    for (auto _ : state) {
        // Round the wheel at four fifths of its radius: every move changes hue and colour.
        const QPointF at = centre + QPointF(radius * std::sin(step * 0.1), -radius * std::cos(step * 0.1));
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(open.wheel, &move);
        QCoreApplication::processEvents();
        ++step;
    }
}
BENCHMARK(BM_PickerWheelDragMove)->Unit(benchmark::kMicrosecond);

void BM_PickerWheelRepaintAlone(benchmark::State &state)
{
    OpenPicker open;
    for (auto _ : state) {
        open.wheel->repaint();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PickerWheelRepaintAlone)->Unit(benchmark::kMicrosecond);

// The wheel's side alternates between 400 and 402 pixels, so every repaint builds the image anew.
void BM_PickerWheelRebuild400(benchmark::State &state)
{
    OpenPicker open;
    int side = 400;
    for (auto _ : state) {
        open.wheel->resize(side, side);
        open.wheel->repaint();
        side = side == 400 ? 402 : 400;
    }
    if (open.wheel->wheel().width() != (side == 400 ? 402 : 400))
        state.SkipWithError("the wheel was not rebuilt at its new side");
}
BENCHMARK(BM_PickerWheelRebuild400)->Unit(benchmark::kMicrosecond);

void BM_PickerWheelRepaint400Cached(benchmark::State &state)
{
    OpenPicker open;
    open.wheel->resize(400, 400);
    for (auto _ : state)
        open.wheel->repaint();
    if (open.wheel->wheel().width() != 400)
        state.SkipWithError("the wheel is not 400 pixels wide");
}
BENCHMARK(BM_PickerWheelRepaint400Cached)->Unit(benchmark::kMicrosecond);

} // namespace
