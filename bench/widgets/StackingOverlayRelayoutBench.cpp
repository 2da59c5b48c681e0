// A stacking overlay over a panel section during a 100-step resize drag: each step resizes and
// moves the section four times (as a splitter drag does to the widgets it lays out), then the
// event loop runs one pass. Reported: the overlay's relayouts per pass (goal: exactly one) and the
// drag's time, beside an overlay that lays itself out again on every move and resize at once.

#include "property_widgets/StackingOverlayWidget.h"

#include <QApplication>
#include <QEvent>

#include <benchmark/benchmark.h>

namespace {

constexpr int Steps = 100;
constexpr int ChangesPerStep = 4;

class CountingOverlay : public StackingOverlayWidget
{
public:
    using StackingOverlayWidget::StackingOverlayWidget;
    QRect geometryHint() const override
    {
        ++relayouts;
        return StackingOverlayWidget::geometryHint();
    }
    mutable long relayouts = 0;
};

// The anchor: a relayout on every geometry event of the section, not once per pass.
class EagerOverlay : public CountingOverlay
{
public:
    using CountingOverlay::CountingOverlay;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool result = CountingOverlay::eventFilter(watched, event);
        if (watched == target() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            relayout();
        return result;
    }
};

struct Scene
{
    QWidget window;
    QWidget *section = new QWidget(&window);

    Scene()
    {
        window.resize(600, 800);
        section->setGeometry(0, 0, 300, 400);
        window.show();
        QApplication::processEvents();
    }
    void step(int n)
    {
        for (int change = 0; change < ChangesPerStep; ++change) {
            section->resize(300 + n % 50, 400 + change);
            section->move(change, n % 7);
        }
        QApplication::processEvents();
    }
};

template<class Overlay> void drag(benchmark::State &state)
{
    Scene scene;
    Overlay overlay(scene.section);
    QApplication::processEvents();
    long passes = 0;
    overlay.relayouts = 0;
    for (auto _ : state) {
        for (int n = 0; n < Steps; ++n)
            scene.step(n);
        passes += Steps;
    }
    state.counters["relayoutsPerPass"] = double(overlay.relayouts) / double(passes);
    state.SetItemsProcessed(passes);
}

void overlayResizeDrag(benchmark::State &state)
{
    drag<CountingOverlay>(state);
}
BENCHMARK(overlayResizeDrag)->Unit(benchmark::kMillisecond)->UseRealTime();

void overlayRelayoutOnEveryChange(benchmark::State &state)
{
    drag<EagerOverlay>(state);
}
BENCHMARK(overlayRelayoutOnEveryChange)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
