// One mouse move while dragging on the hue/saturation wheel of a shown picker: the engine's
// update, the repaint of nine sliders, the wheel and nine spin boxes, beside a plain repaint of
// the wheel alone (goal: the move well under one 16 ms frame); and the wheel image rebuilt at a
// side of 400 pixels beside a plain fill of the same pixels one by one.
#include "vortan_widgets/ColourPickerEngine.h"
#include "vortan_widgets/ColourSlider.h"
#include "vortan_widgets/ColourSpinBoxBases.h"
#include "vortan_widgets/HSPicker.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace ColourComponent;

struct Picker
{
    Picker()
    {
        auto *layout = new QVBoxLayout(&window);
        wheel = new HSPicker(&window);
        wheel->setFixedSize(400, 400);
        layout->addWidget(wheel);
        for (Component component : {Red, Green, Blue, Cyan, Magenta, Yellow, Hue, Saturation, Intensity}) {
            auto *slider = new ColourSlider(component, Qt::Horizontal, &window);
            layout->addWidget(slider);
            engine.addSlider(slider);
            auto *box = new DoubleColourSpinBoxBase(&window);
            box->setComponent(component);
            box->setRange(0, component == Hue ? 360 : 255);
            layout->addWidget(box);
            engine.addDoubleSpinBox(box);
        }
        engine.addHsPicker(wheel);
        window.show();
        QCoreApplication::processEvents();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(wheel, &press);
    }

    QWidget window;
    ColourPickerEngine engine{QRgba64::fromRgba64(0xFFFF, 0, 0, 0xFFFF)};
    HSPicker *wheel = nullptr;
};

void BM_WheelDragMove(benchmark::State &state)
{
    Picker picker;
    int step = 0;
    for (auto _ : state) {
        const QPointF at(200 + 150 * std::sin(step * 0.1), 200 - 150 * std::cos(step * 0.1));
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picker.wheel, &move);
        QCoreApplication::processEvents();
        ++step;
    }
}
BENCHMARK(BM_WheelDragMove)->Unit(benchmark::kMicrosecond);

void BM_WheelRepaintAlone(benchmark::State &state)
{
    Picker picker;
    for (auto _ : state) {
        picker.wheel->repaint();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_WheelRepaintAlone)->Unit(benchmark::kMicrosecond);

void BM_WheelImage400(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(HSPicker::wheelImage(400));
}
BENCHMARK(BM_WheelImage400)->Unit(benchmark::kMicrosecond);

void BM_PixelFill400(benchmark::State &state)
{
    for (auto _ : state) {
        QImage image(400, 400, QImage::Format_ARGB32);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x)
                image.setPixel(x, y, qRgba(x & 0xFF, y & 0xFF, 128, 255));
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PixelFill400)->Unit(benchmark::kMicrosecond);

} // namespace
