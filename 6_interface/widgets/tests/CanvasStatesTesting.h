#pragma once
// Helpers of the canvas scene's tests: a widget that keeps the status tips it is sent, an
// upper-case translation of the canvas's texts, and the canvas scene with its child states under an
// interface state machine of its own over a project holding its canvas properties.

#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasScenePrivate.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/state/StateMachine.h"
#include "engine_record/ZentavoAppEngine.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QStatusTipEvent>
#include <QTranslator>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

struct CanvasTipView : QWidget
{
    using QWidget::QWidget;
    std::vector<QString> tips;
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::StatusTip)
            tips.push_back(static_cast<QStatusTipEvent *>(event)->tip());
        return QWidget::event(event);
    }
    QString lastTip() const { return tips.empty() ? QString() : tips.back(); }
};

// A translation of the canvas's texts into upper case.
struct CanvasUpperCaseTranslator : QTranslator
{
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return qstrcmp(context, "CanvasScenePrivate") == 0 ? QString::fromUtf8(sourceText).toUpper() : QString();
    }
};

template<class Scene = CanvasScene> struct CanvasStatesProject
{
    object_test::ProjectTestDatabase database{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
                                               {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64}}};
    UndoStack undoStack{std::optional<unsigned>(12)};
    StateMachine machine{&undoStack, nullptr};
    ZentavoAppEngine engine;
    std::unique_ptr<Scene> scene;
    QWidget window;
    CanvasTipView view{&window};

    CanvasStatesProject()
    {
        static LayerCache *cache = LayerCache::create();
        (void)cache;
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        scene = std::make_unique<Scene>(engine);
        record().buildModeStates(machine);
        record().setView(&view);
        machine.processPendingEvents();
    }
    ~CanvasStatesProject()
    {
        scene.reset();
        CanvasGeometryCache::destroyInstance();
    }
    CanvasStatesProject(const CanvasStatesProject &) = delete;
    CanvasStatesProject &operator=(const CanvasStatesProject &) = delete;

    CanvasScenePrivate &record() { return scene->record(); }
    void post(const std::vector<int> &types)
    {
        for (int type : types) {
            machine.post(type);
            machine.processPendingEvents();
        }
    }
};
