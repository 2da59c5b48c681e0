/*
 * Connects the Mirel mode tool on the canvas with the rest of the application in both directions.
 * Calls from the application resolve the tool through tool() and do nothing when it is absent,
 * except the exit question, which then goes to the hooks. Calls from the tool arrive at the hooks
 * and go on to the engine's interface through engineSide(), to the application object, to the
 * panel parameter hooks or to a message box. Both objects keep only a reference to the
 * application, so it must outlive their installation.
 */
#include "main/CanvasMirelTool.h"

#include "main/ManagementApp.h"
#include "main/UserInterface.h"

#include "archive/Archive.h"
#include "engine_record/ZentavoAppEngine.h"
#include "mirel/MirelInterface.h"
#include "mirel/PanelParameterHooks.h"
#include "widgets/canvas/MirelModeTool.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/PID.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QMessageBox>

// The cast gives null both when the application has no tool and when the object is of another
// type, so callers need just one null test.
MirelModeTool *CanvasMirelTool::tool() const
{
    return qobject_cast<MirelModeTool *>(m_app.mirelModeTool());
}

bool CanvasMirelTool::confirmExit(const QString &question)
{
    if (MirelModeTool *mirel = tool())
        return mirel->confirmExit(question);
    // The translation context is spelled out as MirelModeTool because the title is looked up under
    // that class, not under this one.
    return MirelToolHooks::instance().askExit(QCoreApplication::translate("MirelModeTool", "Exit MIREL Mode"),
                                              question);
}

void CanvasMirelTool::removeEventFilter()
{
    if (MirelModeTool *mirel = tool())
        mirel->removeApplicationFilter();
}

void CanvasMirelTool::installEventFilter()
{
    MirelModeTool *mirel = tool();
    // Removal above is unconditional, but the filter goes back only while the mode is active;
    // otherwise an inactive tool would start filtering application events.
    if (mirel && mirel->isActive())
        mirel->installApplicationFilter();
}

void CanvasMirelTool::modeDataChanged(const MirelModeData *oldData, const MirelModeData *newData)
{
    if (MirelModeTool *mirel = tool())
        mirel->syncActionsWithModeData(oldData, newData);
}

MirelInterface *CanvasMirelHooks::engineSide() const
{
    return m_app.engine().mirelInterface.get();
}

void CanvasMirelHooks::requestMirelRedraw(const MirelRedrawRequest &request)
{
    if (MirelInterface *mirel = engineSide())
        mirel->redraw(request);
}

void CanvasMirelHooks::requestSeamAdjustment(qint32 value, qint32 type)
{
    // Noted before the engine lookup, so the application records the adjustment even when there is
    // no interface to apply it. The module, reset and adjustment reset requests keep the same
    // order.
    m_app.noteMirelAdjustment();
    if (MirelInterface *mirel = engineSide())
        mirel->applySeamAdjustment(value, quint16(type));
}

void CanvasMirelHooks::requestModuleAdjustment(qint32 value, qint32 type, qint32 red, qint32 green, qint32 blue)
{
    m_app.noteMirelAdjustment();
    if (MirelInterface *mirel = engineSide())
        mirel->applyModuleAdjustment(value, quint16(type), red, green, blue);
}

void CanvasMirelHooks::requestAdjustmentReset(qint32 type, qint32 red, qint32 green, qint32 blue)
{
    m_app.noteMirelAdjustment();
    if (MirelInterface *mirel = engineSide())
        mirel->resetAdjustment(type, red, green, blue);
}

void CanvasMirelHooks::requestMirelReset(bool seams)
{
    m_app.noteMirelAdjustment();
    if (MirelInterface *mirel = engineSide())
        mirel->reset(seams);
}

void CanvasMirelHooks::interruptMirel(bool enable)
{
    if (MirelInterface *mirel = engineSide())
        mirel->interrupt(enable);
}

void CanvasMirelHooks::setMirelVideoEnabled(bool on)
{
    m_app.setMirelVideoEnabled(on);
}

void CanvasMirelHooks::setFixtureParameters(const std::set<quint32> &fixtures, quint16 pid, const QByteArray &value)
{
    // Fixture indices become the node addresses of their panels here, and only here.
    std::set<quint64> nodes;
    // Ids without a fixture and fixtures with address 0 are skipped, and the set merges equal
    // addresses. Ids 3, 4 and 5 with addresses 16, 0 and 16 give the single node 16.
    for (const quint32 fixtureId : fixtures) {
        const auto *fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>();
        if (fixture && fixture->nodeAddress)
            nodes.insert(fixture->nodeAddress);
    }
    if (!nodes.empty())
        PanelParameterHooks::instance().writePanelParameter(nodes, PID(pid, 0), value, true);
}

bool CanvasMirelHooks::askExit(const QString &title, const QString &text)
{
    // Ok is also the default button here, whereas askReset names no default and accepts only an
    // explicit Yes.
    return UserInterface::instance().question(title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
        QMessageBox::Ok;
}

bool CanvasMirelHooks::askReset(const QString &title, const QString &text)
{
    return UserInterface::instance().question(title, text, QMessageBox::Yes | QMessageBox::Cancel,
                                              QMessageBox::NoButton) == QMessageBox::Yes;
}

void installCanvasMirelTool(ManagementApp &app)
{
    MirelToolInterface::install(std::make_unique<CanvasMirelTool>(app));
    MirelToolHooks::install(std::make_unique<CanvasMirelHooks>(app));
}

void uninstallCanvasMirelTool()
{
    // Uninstalls in the reverse order of installation. Both must be replaced before the
    // application object goes away, since they hold a reference to it.
    MirelToolHooks::install(nullptr);
    MirelToolInterface::install(nullptr);
}
