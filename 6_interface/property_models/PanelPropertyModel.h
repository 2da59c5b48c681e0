#pragma once
// The devices the user selected on the panel network, as panels or through the fixtures placed on
// them (properties 0 to 14): the panel's id, template key, node address, serial number, firmware
// and panel configuration versions (flags: Indicator1 older, Indicator2 newer than the library's),
// the root node's name, the distribution units' settings and the on-screen-display facts. A fact
// summarised over several items is a three-state: all false, all true, or mixed (read as invalid).
// One pass over the selection builds every property; only what changed is announced.
//
// Edits: the root node name (property 6) is written to the selected root nodes as parameter 1050;
// the distribution-unit settings (7 to 11) run their undoable commands, screen-brightness edits
// paced by a gated editor into one command per 250 ms. A brightness burst is written to the units
// selected when it started. Values of the wrong type are refused.
//
// Actions: reset, beacon and reload firmware (its own; beacon and reload also in the canvas menus,
// registered under their context-menu entries) and the shared root-node configure, copy and paste,
// provenance and reload-incorrect-firmware actions of the action registry (null until the online
// panels page registers them). The device requests go through PanelOperations.h; the root-node
// dialog and the reset confirmation through the dialog and message-box seams.
//
// Classification (PanelDeviceRules.h) keeps the project's panels in four sets of 2048 bits (the
// panel directory's capacity; ids from outside it are ignored with a log line) behind three
// notifications: legacy controller cards, unsupported devices, incorrect firmware.
//
// Main thread only. Nothing here is owned but the actions and the editor.

#include "property_models/PanelConfigVersion.h"
#include "property_models/PanelDeviceRules.h"
#include "property_models/PropertyModelRoles.h"

#include "appengine/notifications/Notification.h"
#include "os/threads/WaitClock.h"
#include "os/util/Bitvector.h"
#include "zentavo_objects/DorskPosition.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/NodeAddress.h"

#include "archive/ObjectHandle.h"
#include "vortan_core/SoftwareVersion.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class DorskConfiguration;
class FixtureTemplate;
class Panel;
class PanelTopology;
class PlatformDefinition;
class QAction;
class ZentavoSelectionManager;

class PanelPropertyModel : public PanelModelRole
{
    Q_OBJECT

public:
    enum Property {
        PanelObjectId = 0,
        PanelTemplateKey = 1,
        PanelNodeAddress = 2,
        PanelSerialNumber = 3,
        PanelFirmwareVersion = 4,
        PanelConfigurationVersion = 5,
        RootNodeName = 6,
        DorskName = 7,
        DorskScreenBrightness = 8,
        DorskShowIdTimeout = 9,
        DorskBlackoutTimeout = 10,
        DorskLinkLedBlackout = 11,
        PanelPresent = 12,
        PanelOsdActive = 13,
        PanelOsdSupported = 14,
    };
    enum ActionNumber {
        ResetAction = 0,
        BeaconAction = 1,
        ReloadFirmwareAction = 2,
        ConfigureRootNodeAction = 3,
        CopyRootNodeConfigurationAction = 4,
        PasteRootNodeConfigurationAction = 5,
    };
    enum class DorskField : int { ScreenBrightness = 0 };

    static constexpr quint32 NoPanel = 0xFFFFFFFF;
    static constexpr quint32 NoNumber = 0xFFFFFFFF;
    static constexpr quint64 MixedNodeAddress = 0xFFFFFFFFFFFFFFFFull;
    static constexpr size_t PanelBits = 2048;
    static constexpr int BrightnessCommitDelayMs = 250;

    // The model's own beacon and reload-firmware actions while a model exists (null otherwise).
    static QAction *beaconAction;
    static QAction *reloadFirmwareAction;
    static const NotificationId legacyCardNotificationId;
    static const NotificationId unsupportedPanelNotificationId;
    static const NotificationId wrongFirmwareNotificationId;

    // What the model reads besides the project; none is owned. Without a selection manager the
    // application's is used; without a topology no fixture reaches a panel; without the flag of
    // the parameter table no selection counts as configured.
    struct Sources
    {
        std::shared_ptr<const PlatformDefinition> definition;
        PanelTopology *topology = nullptr;
        ZentavoSelectionManager *selection = nullptr;
        std::function<bool()> selectionHasConfiguredFixtures;
        WaitClock *clock = nullptr;
    };

    PanelPropertyModel(Sources sources, QObject *parent);
    ~PanelPropertyModel() override;

    QString title() const override;
    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    Flags flags(int property) const override;
    QAction *action(int number) override;
    void retranslate() override;
    // The project's fixtures changed: the summary, then the actions.
    void refresh() override;

    // The configuration's steps.
    void projectOpened() override { attach(); }
    void projectClosed() override { detach(); }
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override;
    void fixturesChanged(const Archive::ArrayChangeSignal &) override { refresh(); }
    void panelsChanged(const PanelChanges &changes) override { onPanelArrayChange(changes); }
    void dorskConfigurationChanged(const Archive::ObjectChangeSignal &change) override;

    void attach();
    void detach();
    void onPanelArrayChange(const PanelChanges &changes);

    // The action slots.
    void resetDevices();
    void setBeacon(bool on);
    void reloadFirmware();
    void reloadIncorrectFirmware();
    void getProvenance();
    void configureRootNode();
    void copyRootNodeConfiguration();
    void pasteRootNodeConfiguration();

    bool setRootNodeName(const QString &name);
    // Template name, a space and the serial number; "Unknown 0x<maker>,<family>,<product>" for an
    // unknown template; empty when the node has no panel.
    QString defaultRootNodeName(quint64 nodeAddress) const;
    void sendRootNodeConfiguration(const std::set<quint64> &nodes, const RootNodeConfiguration &configuration);

    // The state behind the notifications and the actions, for tests.
    const Bitvector &legacyCardPanels() const { return m_legacyCardPanels; }
    const Bitvector &unsupportedPanels() const { return m_unsupportedPanels; }
    const Bitvector &incorrectFirmwarePanels() const { return m_incorrectFirmwarePanels; }
    const Bitvector &firmwareReloadPanels() const { return m_firmwareReloadPanels; }
    const std::set<quint64> &selectedRootNodes() const { return m_selectedRootNodes; }
    const std::set<DorskPosition> &selectedDorskPositions() const { return m_selectedDorskPositions; }
    const RootNodeConfiguration *copiedRootNodeConfiguration() const { return m_copiedConfiguration.get(); }

private:
    class BrightnessEditor;
    // Every summarised value, as updateValues builds it and the cache keeps it.
    struct Summary
    {
        quint32 panelObjectId = NoPanel;
        std::optional<FixTemplateKey> templateKey = FixTemplateKey();
        quint64 nodeAddress = 0;
        QString serialNumber;
        SoftwareVersion firmwareVersion;
        PanelConfigVersion configVersion;
        int allDorsk = 0;
        QString rootNodeName;
        QString dorskName;
        quint32 dorskBrightness = NoNumber;
        quint32 dorskShowIdTimeout = NoNumber;
        quint32 dorskBlackoutTimeout = NoNumber;
        int dorskLinkLedBlackout = 0;
        int panelPresent = 0;
        int allRootNodes = 0;
        int allSubFixtures = 0;
        int firmwareFlagged = 0;
        int firmwareOlder = 0;
        int firmwareNewer = 0;
        int configFlagged = 0;
        int configOlder = 0;
        int configNewer = 0;
        int osdActive = 0;
        int osdSupported = 0;
    };
    struct Pass;

    ZentavoSelectionManager *selection() const;
    void createActions();
    void clear();
    void updateValues();
    void accumulate(Pass &pass, quint32 kind, quint32 id);
    void store(const Summary &next);
    void updateActions();
    void commitBrightness(unsigned int brightness, const std::set<DorskPosition> &positions);
    DorskPosition dorskPosition(const Panel &panel) const;
    RootNodeConfiguration rootNodeConfigurationOf(quint64 rootNode) const;
    QString rootNodeNameOf(quint64 rootNode) const;
    // The committed panel at the node address (empty without one or without a topology).
    Archive::ConstObjectPtr panelAtNode(quint64 nodeAddress) const;
    std::shared_ptr<const FixtureTemplate> currentTemplate() const;

    void classify(quint32 panelId);
    void clearClasses(quint32 panelId);
    // Each with the count of its set.
    void updateUnsupportedPanelCardNotification(quint64 count);
    void updateUnsupportedPanelNotification(quint64 count);
    void updateWrongFirmwareNotification(quint64 count);
    Bitvector firmwareSet() const;
    void connectSharedActions();
    void disconnectSharedActions();

    Sources m_sources;
    std::unique_ptr<BrightnessEditor> m_editor;
    Summary m_cache;
    int m_beaconOn = 0;
    std::set<quint64> m_selectedRootNodes;
    std::set<DorskPosition> m_selectedDorskPositions;
    qint32 m_copiedTemplateKey = -1;
    std::shared_ptr<RootNodeConfiguration> m_copiedConfiguration;
    Bitvector m_legacyCardPanels{PanelBits};
    Bitvector m_unsupportedPanels{PanelBits};
    Bitvector m_incorrectFirmwarePanels{PanelBits};
    Bitvector m_firmwareReloadPanels{PanelBits};
    QAction *m_resetAction = nullptr;
    QAction *m_beaconAction = nullptr;
    QAction *m_reloadFirmwareAction = nullptr;
    std::vector<QMetaObject::Connection> m_sharedConnections;
};
