// Hooks through which the end-to-end tests drive the whole program without a window or a client.
#include "management_app_local/LocalManagementApp.h"

#include "widgets/main_window/E2eWidgetMap.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/FixtureAssociationCommands.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/BaseFixture.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <cstdlib>
#include <list>
#include <set>

namespace {

// Panels turn up over time, so placement is repeated; each tick is a complete pass over the
// project.
constexpr int PanelPlacementIntervalMs = 250;
// A crash request waits about this long at the most before it is noticed, as long as the event
// loop is running.
constexpr int CrashFilePollIntervalMs = 100;
// Fixtures of the placed panels stand in rows on the canvas, this far apart (pixels), so that a
// show-sized wall stays within the canvas.
constexpr int PlacementColumns = 32;
// With 32 columns the last fixture of a row stands at x = 31 * 80 = 2480.
constexpr double PlacementSpacingX = 80.0;
constexpr double PlacementSpacingY = 40.0;

// The selection as its kind and ids: "groups 0", "fixtures 3 4"; "none" when nothing is chosen.
QString selectionText()
{
    // Without a selection manager the kind is NoKind, which is not in the table, so the loop never
    // reaches the null pointer and the text is "none".
    const ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    const qint32 kind = selection ? selection->currentKind() : ZentavoSelectionManager::NoKind;
    const std::pair<qint32, const char *> kinds[] = {{ZentavoSelectionManager::Fixtures, "fixtures"},
                                                     {ZentavoSelectionManager::Groups, "groups"},
                                                     {ZentavoSelectionManager::Presets, "presets"},
                                                     {ZentavoSelectionManager::Panels, "panels"}};
    for (const auto &[typeId, name] : kinds) {
        if (kind != typeId)
            continue;
        // Panels are chosen through their fixtures, which the canvas shows.
        const auto shown = typeId == ZentavoSelectionManager::Panels ? ZentavoSelectionManager::Fixtures : typeId;
        // The name goes in first and join adds the spaces; a kind with no ids gives the name
        // alone. For panels the name is "panels", but the numbers are fixture ids.
        QStringList ids{QString::fromLatin1(name)};
        for (const quint32 id : selection->selection(shown))
            ids << QString::number(id);
        return ids.join(QLatin1Char(' '));
    }
    return QStringLiteral("none");
}

} // namespace

void LocalManagementApp::applyEndToEndProjectHooks()
{
    // Nothing is edited unless the variable has a value. "backup" selects the backup role, and any
    // other text, misspelt or not, selects primary.
    const QString role = qEnvironmentVariable("CORVANE_E2E_FAILOVER_ROLE");
    if (role.isEmpty())
        return;
    try {
        Archive::EditTransaction transaction;
        auto *properties = Archive::editObject(failoverPropertiesRef).as<FailoverProperties>();
        if (!properties)
            return;
        properties->enabled = true;
        properties->role = role == QLatin1String("backup") ? FailoverRole::Backup : FailoverRole::Primary;
        properties->setMode(FailoverMode::OnPartnerFail, true);
        // Reached only after all three settings are made, so they enter the project together.
        transaction.commit();
        logMessage(LogPriorities::Info, "Failover enabled as %s", qPrintable(role));
    } catch (const Archive::archive_exception &error) {
        logMessage(LogPriorities::Warning, "Enabling failover failed: %s", error.what());
    }
}

void LocalManagementApp::logFailoverControl(std::optional<bool> wasActive, std::optional<bool> isActive)
{
    // An empty optional differs from any value, so the first known state is logged too: empty to
    // false logs standby, true to true logs nothing. A state that becomes unknown is not logged.
    if (isActive && wasActive != isActive)
        logMessage(LogPriorities::Notice,
                   *isActive ? "Failover: this unit is in control of the panels" : "Failover: this unit is on standby");
}

void LocalManagementApp::startEndToEndHooks()
{
    // Being set is enough, even to an empty value. The timer pointer, like the flag and the other
    // timer below, keeps a second call from starting the same hook twice.
    if (qEnvironmentVariableIsSet("CORVANE_E2E_PLACE_PANELS") && !m_panelPlacementTimer) {
        m_panelPlacementTimer = new QTimer(this);
        m_panelPlacementTimer->setInterval(PanelPlacementIntervalMs);
        connect(m_panelPlacementTimer, &QTimer::timeout, this, &LocalManagementApp::placeDiscoveredPanels);
        m_panelPlacementTimer->start();
    }
    if (!m_widgetMapStarted) {
        m_widgetMapStarted = true;
        // The function computes its values on each call, so they describe the program at that
        // moment and not at start-up.
        E2eWidgetMap::startFromEnvironment(this, [this] {
            int fixtures = 0;
            // Without a project the archive is left alone, and the count stays 0. Only committed
            // objects are counted, so an open edit does not show.
            if (currentProject()) {
                for (auto all = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); all.next();)
                    fixtures += all.object().as<Fixture>() ? 1 : 0;
            }
            return std::vector<std::pair<QString, QString>>{
                {QStringLiteral("project"), currentProject() ? projectPath() : QString()},
                {QStringLiteral("fixtures"), QString::number(fixtures)},
                {QStringLiteral("selection"), selectionText()}};
        });
    }
    const QString crashFile = qEnvironmentVariable("CORVANE_E2E_CRASH_FILE");
    if (!crashFile.isEmpty() && !m_crashFileTimer) {
        m_crashFileTimer = new QTimer(this);
        m_crashFileTimer->setInterval(CrashFilePollIntervalMs);
        // The path is copied into the lambda, because the local variable is gone by the time the
        // timer fires.
        connect(m_crashFileTimer, &QTimer::timeout, this, [this, crashFile] { crashWhenAsked(crashFile); });
        m_crashFileTimer->start();
    }
}

void LocalManagementApp::crashWhenAsked(const QString &path)
{
    if (!QFileInfo::exists(path))
        return;
    // The file goes before the crash; otherwise a restarted program would find it and crash again.
    if (!QFile::remove(path)) {
        logMessage(LogPriorities::Warning, "Cannot remove %s; no crash", qPrintable(path));
        // Stopped so that the warning does not come back every 100 ms. The pointer stays set, so
        // startEndToEndHooks does not start the polling again.
        m_crashFileTimer->stop();
        return;
    }
    logMessage(LogPriorities::Notice, "Crashing as %s asked", qPrintable(path));
    crashForEndToEndTest();
}

// Not inlined, so that the function keeps a stack frame of its own in the crash report.
__attribute__((noinline)) void LocalManagementApp::crashForEndToEndTest()
{
    // A volatile write through a null pointer that the compiler cannot see as null: a real SIGSEGV
    // in this frame, not a trap instruction nor a signal raised from the C library.
    volatile int *volatile target = nullptr;
    *target = 1;
    // Ends the process even if the write above did not fault.
    std::abort();
}

void LocalManagementApp::placeDiscoveredPanels()
{
    // A tick that meets an open transaction does nothing; the next one tries again 250 ms later.
    if (!currentProject() || Archive::inTransaction())
        return;
    try {
        // Collects the node addresses already taken, so that repeated passes do not place a panel
        // twice. Fixtures with address 0 are counted as placed but block no panel.
        std::set<quint64> bound;
        int placed = 0;
        for (auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); fixtures.next();) {
            if (const auto *fixture = fixtures.object().as<BaseFixture>()) {
                ++placed;
                if (fixture->nodeAddress != 0)
                    bound.insert(fixture->nodeAddress);
            }
        }
        Archive::ObjectId layerId = Archive::INVALID_OBJECT;
        // Takes the first committed layer. With none the id stays invalid, and the pass ends below
        // without placing anything.
        for (auto layers = Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID); layers.next();) {
            layerId = layers.id();
            break;
        }
        std::list<AssociateFixturesCommand::Input> fixtures;
        for (auto panels = Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID); panels.next();) {
            const auto *panel = panels.object().as<Panel>();
            if (!panel || bound.count(panel->nodeAddress.value) || (panel->flags & Panel::NoTemplateFlag))
                continue;
            // Slots continue after the existing fixtures and those queued in this pass. With 31
            // fixtures present, the first new one gets slot 31 at (2480, 0) and the second slot 32
            // at (0, 40).
            const int slot = placed + int(fixtures.size());
            const QPointF position(PlacementSpacingX * (slot % PlacementColumns),
                                   PlacementSpacingY * (slot / PlacementColumns));
            fixtures.push_back(AssociateFixturesCommand::NewFixture{panel->key, quint32(layerId), -1, position, 0.0,
                                                                    panel->nodeAddress.value});
        }
        if (fixtures.empty() || layerId == Archive::INVALID_OBJECT)
            return;
        const size_t count = fixtures.size();
        std::unique_ptr<ArchiveCommand> command = std::make_unique<AssociateFixturesCommand>(fixtures, false);
        // All panels of the pass go into one command. If it is refused they stay unbound, and the
        // next tick tries them again.
        if (executeCommand(command))
            logMessage(LogPriorities::Info, "Placed %zu discovered panels", count);
        else
            logMessage(LogPriorities::Warning, "Placing %zu discovered panels was refused", count);
    } catch (const Archive::archive_exception &error) {
        logMessage(LogPriorities::Warning, "Placing discovered panels failed: %s", error.what());
    }
}
