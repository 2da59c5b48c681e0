#pragma once
// The canvas's Mirel mode tool behind the application's Mirel tool seam, and the application's
// side of the tool's hooks: redraws, adjustments and resets go to the engine's MirelInterface,
// questions to the UserInterface, panel parameters to the panel parameter hooks. The tool is looked
// up on the canvas scene at each call, so either may come and go. Main thread only.

#include "main/MirelModeControl.h"

#include "widgets/canvas/MirelToolHooks.h"

class ManagementApp;
class MirelModeTool;

class CanvasMirelTool : public MirelToolInterface
{
public:
    explicit CanvasMirelTool(ManagementApp &app) : m_app(app) { }

    bool confirmExit(const QString &question) override;
    void removeEventFilter() override;
    void installEventFilter() override;
    void modeDataChanged(const MirelModeData *oldData, const MirelModeData *newData) override;

    // The canvas scene's tool; null without a scene.
    MirelModeTool *tool() const;

private:
    ManagementApp &m_app;
};

class CanvasMirelHooks : public MirelToolHooks
{
public:
    explicit CanvasMirelHooks(ManagementApp &app) : m_app(app) { }

    void requestMirelRedraw(const MirelRedrawRequest &request) override;
    void requestSeamAdjustment(qint32 value, qint32 type) override;
    void requestModuleAdjustment(qint32 value, qint32 type, qint32 red, qint32 green, qint32 blue) override;
    void requestAdjustmentReset(qint32 type, qint32 red, qint32 green, qint32 blue) override;
    void requestMirelReset(bool seams) override;
    void interruptMirel(bool enable) override;
    void setMirelVideoEnabled(bool on) override;
    void setFixtureParameters(const std::set<quint32> &fixtures, quint16 pid, const QByteArray &value) override;
    bool askExit(const QString &title, const QString &text) override;
    bool askReset(const QString &title, const QString &text) override;

private:
    MirelInterface *engineSide() const;

    ManagementApp &m_app;
};

// Installs both for the application; uninstall puts the headless stand-ins back.
void installCanvasMirelTool(ManagementApp &app);
void uninstallCanvasMirelTool();
