// What the program's own start-up wires between the engine and the window, in the program's
// window: a new canvas scale and size reach the canvas (its scene takes them and its view keeps
// the same canvas pixels in its centre); the Mirel mode tool of the application is the canvas's;
// and the firmware reloads report on the firmware reload page.
#include "management_app_local/tests/E2eWindowSupport.h"

#include "appengine/progress/ZentavoProgressHandler.h"
#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "engine_record/ToolSet.h"
#include "vortan_core/ProgressReporter.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasTransformController.h"
#include "widgets/canvas/CanvasView.h"
#include "widgets/progress/FirmwareReloadWidget.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace e2e_window;

void editCanvas(const std::function<void(CanvasProperties &)> &edit)
{
    Archive::EditTransaction transaction;
    auto *canvas = Archive::editObject(canvasPropertiesRef).as<CanvasProperties>();
    ASSERT_NE(canvas, nullptr);
    edit(*canvas);
    transaction.commit();
}

bool onStack(QWidget *page)
{
    const std::list<QWidget *> &stack = window().pageStack();
    return std::find(stack.begin(), stack.end(), page) != stack.end();
}

// The canvas properties changed as a remote client or the canvas panel changes them: the scene's
// canvas follows the new pixel pitch and size at once, and the view, told of the new scale before
// the scene takes it, keeps the same canvas pixels in its centre.
TEST(E2eWindowWiring, ANewCanvasScaleAndSizeReachTheCanvasAndTheViewKeepsItsCentre)
{
    launched();
    ASSERT_FALSE(HasFatalFailure());
    createProject(QStringLiteral("Wiring canvas"));
    ASSERT_FALSE(HasFatalFailure());
    CanvasScene &scene = *app().engine().toolSet->canvasScene;
    auto *controller = window().findChild<CanvasTransformController *>();
    ASSERT_NE(controller, nullptr);
    const auto *canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    ASSERT_TRUE(canvas && !canvas->interpolated);
    const QSize size = canvas->capacity.resolution;
    controller->setCenter(QPointF(300, 200));
    ASSERT_TRUE(pumpUntil([&] { return controller->center() == QPointF(300, 200); }));

    editCanvas([](CanvasProperties &properties) {
        properties.interpolated = true;
        properties.pixelPitch = 2.5;
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(pumpUntil([&] { return scene.sceneRect().width() == 3 * size.width() * 2.5; }))
        << "the scene rect " << scene.sceneRect().width() << " for a canvas " << size.width() << " wide";
    EXPECT_TRUE(pumpUntil([&] { return controller->center() == QPointF(750, 500); }))
        << "the view's centre " << controller->center().x() << "," << controller->center().y();

    editCanvas([](CanvasProperties &properties) { properties.capacity.resolution = QSize(1920, 1080); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(pumpUntil([&] {
        return scene.sceneRect() == QRectF(-1920 * 2.5, -1080 * 2.5, 3 * 1920 * 2.5, 3 * 1080 * 2.5);
    })) << "the scene rect "
        << scene.sceneRect().width() << "x" << scene.sceneRect().height();
    closeProject();
}

// The application's Mirel mode tool is the one of the canvas scene while a project is open.
TEST(E2eWindowWiring, TheApplicationsMirelModeToolIsTheCanvasScenes)
{
    launched();
    ASSERT_FALSE(HasFatalFailure());
    createProject(QStringLiteral("Wiring Mirel"));
    ASSERT_FALSE(HasFatalFailure());
    QObject *tool = app().mirelModeTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool, app().engine().toolSet->canvasScene->mirelModeTool());
    closeProject();
}

// A firmware reload reports through the processor's progress handler: the firmware reload page
// covers the window from its second report in a later millisecond and goes with the last step;
// the progress page of other operations does not show.
TEST(E2eWindowWiring, AFirmwareReloadShowsTheFirmwareReloadPage)
{
    launched();
    ASSERT_FALSE(HasFatalFailure());
    ProgressReporter &progress = app().firmwareReloadProgress();
    ASSERT_EQ(&progress, &app().processorProgressHandler()->handler());
    ASSERT_EQ(progress.stageCount(), 0u) << "a stage of an earlier operation is still open";
    {
        ProgressReporter::ScopedStage stage(&progress, 3);
        progress.setText(QStringLiteral("Extracting firmware..."));
        // The page takes the reports of a later millisecond than the first.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 2) {
            QThread::usleep(200);
        }
        progress.advance();
        EXPECT_TRUE(pumpUntil([] { return onStack(window().firmwareReloadPage()); }))
            << "the firmware reload page does not show";
        EXPECT_FALSE(onStack(window().progressPage()));
        grabStep(QStringLiteral("firmware-reload"));
    }
    EXPECT_TRUE(pumpUntil([] { return !onStack(window().firmwareReloadPage()); })) << "the page stays after the end";
}

} // namespace
