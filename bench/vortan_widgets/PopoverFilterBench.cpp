// The cost of passing every event through Popover::filterEvent in the application's notify, with
// no popover open and with three open, beside plain QApplication::notify on the same event mix
// (a user event, a mouse move and a key release to a widget of the window).
#include "vortan_widgets/Popover.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Puts a switch in the application's notify that decides whether an event meets the popover filter
// before normal delivery. main stores the application in a global before any benchmark runs,
// because sendMix flips the switch through it. Each benchmark only picks two flags; sendMix then
// builds a fresh window, sends its events through sendEvent, which ends in notify, and turns the
// switch off again.
class GatedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        // With the switch off the filter is not called at all. When it returns true, delivery
        // stops here and the receiver gets nothing.
        if (gated && Popover::filterEvent(receiver, event))
            return true;
        return QApplication::notify(receiver, event);
    }
    bool gated = false;
};

GatedApplication *application = nullptr;

struct Scene
{
    Scene()
    {
        window.resize(600, 400);
        target = new QWidget(&window);
        target->setGeometry(10, 300, 100, 50);
        window.show();
        // The anchors start at x = 10, 160 and 310 and are 100 wide, so they do not overlap.
        for (int i = 0; i < 3; ++i) {
            anchors.push_back(new QPushButton(&window));
            anchors.back()->setGeometry(10 + 150 * i, 10, 100, 24);
            contents.push_back(std::make_unique<QPushButton>());
            contents.back()->setFixedSize(80, 30);
        }
    }
    void openPopovers()
    {
        for (int i = 0; i < 3; ++i)
            Popover::show(contents[i].get(), anchors[i], anchors[i]->rect(), Qt::BottomEdge, true);
    }

    QWidget window;
    QWidget *target = nullptr;
    std::vector<QPushButton *> anchors;
    // Created without a parent, so owned here; the anchors and the target belong to the window.
    std::vector<std::unique_ptr<QPushButton>> contents;
};

void sendMix(benchmark::State &state, bool gated, bool popovers)
{
    Scene scene;
    if (popovers)
        scene.openPopovers();
    // Set after the popovers open, so events sent while setting up skip the filter.
    application->gated = gated;
    QEvent user(QEvent::User);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), scene.target->mapToGlobal(QPoint(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    for (auto _ : state) {
        QCoreApplication::sendEvent(scene.target, &user);
        QCoreApplication::sendEvent(scene.target, &move);
        QCoreApplication::sendEvent(scene.target, &release);
    }
    // Three events per iteration, so the rate is per event.
    state.SetItemsProcessed(state.iterations() * 3);
    application->gated = false;
    // Runs while the scene's anchors and contents still exist.
    Popover::closeAll();
}

void BM_PlainNotify(benchmark::State &state)
{
    sendMix(state, false, false);
}

void BM_PopoverFilterNoneOpen(benchmark::State &state)
{
    sendMix(state, true, false);
}

void BM_PopoverFilterThreeOpen(benchmark::State &state)
{
    sendMix(state, true, true);
}

BENCHMARK(BM_PlainNotify);
BENCHMARK(BM_PopoverFilterNoneOpen);
BENCHMARK(BM_PopoverFilterThreeOpen);

} // namespace

int main(int argc, char **argv)
{
    // Must precede the application's constructor, which loads the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GatedApplication app(argc, argv);
    application = &app;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
