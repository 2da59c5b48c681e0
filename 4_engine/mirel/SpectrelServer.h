#pragma once
// The calibration server: collects the gamut every panel reports in PID {1210, 0} ("Spectrel
// Achievable Colour"), keeps the distinct gamuts of each panel type in its FixtureTemplateState
// and the common gamut of all of them, fitted towards the BT.2020 primaries, in SpectrelState;
// and drives the panels' zebra indications {1205, 0} (out of gamut) and {1206, 0} (overbright)
// from SpectrelState's two highlight flags, off while the interface is in Mirel mode.
//
// Panel reports come in bursts: the templates they touch are collected and recomputed together
// by a single-shot 1000 ms timer, in one transaction. Panels of the default template key take no
// part. Parameter writes go to the application object's invokable
// setPanelParameters(ParameterWriteList, bool checkValid) as queued calls, checkValid false.
//
// Main thread only (the change notifications, the timer and the Mirel state).

#include "mirel/PanelGamutTable.h"

#include "zentavo_objects/Panel.h"
#include "zentavo_objects/ParameterWriteList.h"

#include "archive/ArrayChange.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <map>
#include <optional>
#include <set>
#include <vector>

class SpectrelState;

class SpectrelServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int RefreshIntervalMs = 1000;

    explicit SpectrelServer(QObject *parent = nullptr);

    // The receiver of setPanelParameters (not owned). Without one the writes go to the installed
    // UnitApplicationHooks, also as a queued call; with neither they are dropped.
    void setApplication(QObject *application) { m_application = application; }

    // A valid value holds at least 21 bytes and its first byte, as a signed byte, is above 0:
    // then red, green, blue and white x, y as big-endian u16 / 65535 and the luminance as a
    // big-endian u32 / 256. None otherwise.
    static std::optional<SpectrelGamut> fromAchievableColour(const QByteArray &value);

    void onPanelsChanged(const Archive::ArrayChange<Panel> &change);
    // previous is null when the object was just added; nothing happens without current.
    void onStateChanged(const SpectrelState *previous, const SpectrelState *current);
    // False while the Mirel mode state is entered: zeros go to every panel; true writes the flags.
    void setZebraEnabled(bool enabled);
    // At project set-up: zebra writes enabled again, nothing written.
    void markProjectLoaded() { m_zebraEnabled = true; }
    // At project close: the timer stops and the panels and dirty templates of the project are
    // forgotten, so the next project's panels are collected afresh.
    void stopRefreshTimer();

    const PanelGamutTable &panelGamuts() const { return m_panelGamuts; }
    const std::set<FixTemplateKey> &dirtyTemplates() const { return m_dirtyTemplates; }
    const QTimer &refreshTimer() const { return m_refreshTimer; }
    bool zebraEnabled() const { return m_zebraEnabled; }

public slots:
    void refreshDirtyGamuts();

private slots:
    void deliverToHooks(const ParameterWriteList &writes);

private:
    enum ZebraMode { Off = 0, On = 1, Unchanged = 2 };

    bool refreshEdit();
    void updateCommonGamut();
    void writeZebraParameters(int outOfGamut, int overbright);
    void applyStateChange(const SpectrelState *previous, const SpectrelState *current);
    void send(const ParameterWriteList &list);

    QPointer<QObject> m_application;
    std::set<FixTemplateKey> m_dirtyTemplates;
    QTimer m_refreshTimer;
    bool m_zebraEnabled = true;
    PanelGamutTable m_panelGamuts;
};
