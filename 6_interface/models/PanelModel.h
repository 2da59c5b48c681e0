#pragma once
// The table of every device found on the panel network (receiver cards, root nodes, subdevices,
// distribution units): one row per Panel of the panel array, 22 columns. The rows follow the
// panel array, the firmware-transfer progress, the network state, the distribution units' names,
// the fixture associations, the panels' error severities and the output model's redundancy
// properties. A panel that goes away after reporting transfer progress keeps its row, marked
// rebooting, until a panel with its node address returns (the row is bound to it) or 120 s have
// passed (checked every 5 s on the injected monotonic clock). Read-only.
//
// The platform configuration creates one and drives it through the steps of its role; the
// sources it reads (platform definition, output model, combined error model) come through
// PanelModelSources. Cached details are decoded at the first request after a change. Main
// thread only.
//
// In its own namespace because the configuration's role of the same name (ItemModelRoles.h) is
// the interface it implements.

#include "models/ItemModelRoles.h"

#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"
#include "os/util/ModelHelper.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/NodeAddress.h"
#include "zentavo_objects/SeverityLevel.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QIcon>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class AbstractPropertyModel;
class DorskConfiguration;
class Panel;
class PanelNetworkState;
class PanelTopology;
class PlatformConfiguration;
class PlatformDefinition;

namespace ErrorModels {
class CombinedPanelErrorModel;
}

// Where a row sits on the unit: trunk, then distribution units first, then output within the
// trunk, then position. Equality ignores the class.
struct PanelInterfaceSortOrder
{
    quint32 fixtureClass = 4;
    quint32 trunk = 0;
    quint32 position = 0;
    quint32 outputWithinTrunk = 0;

    bool operator==(const PanelInterfaceSortOrder &other) const
    {
        return trunk == other.trunk && position == other.position && outputWithinTrunk == other.outputWithinTrunk;
    }
    bool operator!=(const PanelInterfaceSortOrder &other) const { return !(*this == other); }
    bool operator<(const PanelInterfaceSortOrder &other) const;
};
Q_DECLARE_METATYPE(PanelInterfaceSortOrder)

namespace ItemModels {

// What the table reads besides the project. Each lookup may return null.
struct PanelModelSources
{
    std::shared_ptr<const PlatformDefinition> definition;
    std::function<AbstractPropertyModel *()> outputModel;
    std::function<ErrorModels::CombinedPanelErrorModel *()> errorModel;
};

class PanelModel : public QAbstractTableModel, public ModelHelper, public virtual ::PanelModel
{
public:
    enum Column {
        PortColumn = 0,
        AddressColumn = 1,
        TypeColumn = 2,
        SerialColumn = 3,
        NameColumn = 4,
        FirmwareColumn = 5,
        ConfigColumn = 6,
        ProgressColumn = 7,
        Port1StatusColumn = 8,
        Port2StatusColumn = 9,
        Port1SegmentColumn = 10,
        Port2SegmentColumn = 11,
        TemperatureColumn = 12,
        VoltageColumn = 13,
        OrientationColumn = 14,
        StatusColumn = 15,
        AuthorColumn = 16,
        TimestampColumn = 17,
        GoldenColumn = 18,
        DeviceIdColumn = 19,
        CardTypeColumn = 20,
        FactoryFirmwareColumn = 21,
        ColumnCount = 22,
    };
    enum Role {
        PanelIdRole = Qt::UserRole + 1,
        SortOrderRole,
        NodeAddressRole,
        TypeKeyRole,
        FixtureClassRole,
        FixtureIdRole,
        ExportTextRole,
    };
    static constexpr quint32 NoId = 0xFFFFFFFF;
    static constexpr quint16 NoProgress = 0xFFFF;
    // Row flags.
    static constexpr quint32 DetailsStale = 1;
    static constexpr quint32 ProgressReported = 2;
    static constexpr quint32 RebootPending = 4;
    static constexpr quint32 Rebooting = 8;
    static constexpr int RefreshIntervalMs = 5000;
    static constexpr quint64 KeepRebootingMs = 120000;
    // Output model properties: the redundant network loops, the per-output loop state, and the
    // cable redundancy of a loop at RedundantLoopProperty | loop.
    static constexpr int RedundantLoopsProperty = 47;
    static constexpr int LoopStateProperty = 49;
    static constexpr int RedundantLoopProperty = 0x4000;

    struct Row
    {
        quint32 panelId = NoId;
        quint32 fixtureId = NoId;
        quint64 nodeAddress = 0;
        QVariant nodeAddressValue;
        FixTemplateKey typeKey;
        quint32 fixtureClass = 0;
        SeverityLevel errorSeverity = SeverityLevel::None;
        quint32 panelFlags = 0;
        quint16 progress = NoProgress;
        quint32 rowFlags = DetailsStale;
        QString serialNumber;
        QString firmware;
        QString panelConfiguration;
        QVariant name;
        QVariant temperature;
        QStringList voltages;
        QVariant orientation;
        quint64 keptSinceMs = 0;
        QVariant author;
        QVariant timestamp;
        QVariant golden;
        quint32 cardType = 0;
        QString factoryFirmware;
        quint32 outputPort = 0;
        quint8 position = 0;
        PanelInterfaceSortOrder sortOrder;
        // The Panel as last seen, the old state of the next change; empty while rebooting.
        std::shared_ptr<const Panel> panel;
    };

    // The configuration's own form: its definition, its output model (id 22) and its combined
    // panel error model.
    PanelModel(PanelModelSources sources, PanelTopology *topology, QObject *parent = nullptr);
    ~PanelModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void load();
    void clear();
    void retranslate() override;

    // Ids of the panels added, changed and removed; the committed panels are read.
    void onPanelArrayChange(const PanelChanges &changes);
    void onPanelProgressChanged(const Archive::ObjectChangeSignal &change);
    void onPanelNetworkStateChanged(const Archive::ObjectChangeSignal &change);
    void onDorskConfigurationChanged(const Archive::ObjectChangeSignal &change);
    // Fixtures that gained a configured panel, fixtures that lost it.
    void onAssociationsChanged(const std::set<Archive::ObjectId> &gained, const std::set<Archive::ObjectId> &lost);
    void onErrorSeverityChanged(const std::map<Archive::ObjectId, SeverityLevel> &severities);
    void onOutputPropertyChanged(int property);

    // -1 when no row has the panel.
    int rowOfPanel(quint32 panelId) const;
    QModelIndex indexOfPanel(quint32 panelId, int column) const;
    QModelIndex indexOfNodeAddress(quint64 nodeAddress, int column) const;
    QString nameOfNodeAddress(quint64 nodeAddress) const;
    // Writes the type key of each row behind the address's MAC with sub slot s > 0 to entry s - 1
    // (entries past the table's end are left alone).
    void subDeviceTypeKeys(quint64 nodeAddress, std::vector<quint32> &table) const;
    // (minimum, maximum) °C; recomputed first when stale.
    std::pair<double, double> temperatureRange() const;

    // The row's status text (the status column).
    QString statusOf(int row) const;
    const Row &row(int row) const { return m_rows[size_t(row)]; }
    int refreshTimerId() const { return m_timerId; }
    // The monotonic clock in milliseconds; the system's by default.
    void setClock(std::function<quint64()> clock) { m_clock = std::move(clock); }

    // The configuration's steps.
    void projectOpened() override { load(); }
    void projectClosed() override { clear(); }
    void panelsChanged(const PanelChanges &changes) override { onPanelArrayChange(changes); }
    void panelProgressChanged(const Archive::ObjectChangeSignal &change) override { onPanelProgressChanged(change); }
    void panelNetworkStateChanged(const Archive::ObjectChangeSignal &change) override
    {
        onPanelNetworkStateChanged(change);
    }
    void dorskConfigurationChanged(const Archive::ObjectChangeSignal &change) override
    {
        onDorskConfigurationChanged(change);
    }
    void configuredFixtureChangesChanged(const ConfiguredFixtureChanges &changes) override;

protected:
    void timerEvent(QTimerEvent *event) override;
    void emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) override;

private:
    enum class StatusRule { Progress, RebootPending, Rebooting, Unsupported, Unassociated, Associated };

    bool insertPanelRow(const std::shared_ptr<const Panel> &panel);
    void bindRow(Row &row, const std::shared_ptr<const Panel> &panel);
    void updateSortOrder(Row &row) const;
    void updateTypeClass(Row &row) const;
    QVariant dorskName(const Row &row) const;
    bool parametersDiffer(const Panel &before, const Panel &after);
    void refreshDetails(const Row &row) const;
    void removeExpiredRows();
    void setPanelId(size_t row, quint32 panelId);
    void setFixtureId(size_t row, quint32 fixtureId);
    void reindex();
    SeverityLevel severityOf(quint32 panelId) const;

    QString statusText(const Row &row, StatusRule *rule) const;
    QString statusString(const char *text) const;
    QString portText(const Row &row) const;
    QString portStatusText(const Row &row, int port) const;
    bool redundantLoop(quint32 port) const;
    QVariant displayData(const Row &row, int column) const;

    const DorskConfiguration *dorskConfiguration() const;
    const PanelNetworkState *networkState() const;

    PanelModelSources m_sources;
    QPointer<PanelTopology> m_topology;
    mutable std::vector<Row> m_rows;
    std::map<quint64, size_t> m_byNodeAddress;
    std::map<quint32, std::set<size_t>> m_byPanelId;
    std::map<quint32, std::set<size_t>> m_byFixtureId;
    AbstractPropertyModel *m_outputModel = nullptr;
    QMetaObject::Connection m_outputConnection;
    Archive::ConstObjectPtr m_dorskConfiguration;
    Archive::ConstObjectPtr m_networkState;
    mutable double m_minimumTemperature = 0.0;
    mutable double m_maximumTemperature = 70.0;
    mutable std::atomic_bool m_temperatureStale{false};
    int m_timerId = 0;
    QIcon m_olderIcon;
    QIcon m_newerIcon;
    QFont m_font;
    QMetaObject::Connection m_severityConnection;
    std::function<quint64()> m_clock;
    // The translated status texts by their source text (the literals' addresses).
    mutable std::map<const char *, QString> m_statusTexts;
};

} // namespace ItemModels
