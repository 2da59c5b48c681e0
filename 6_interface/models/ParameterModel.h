#pragma once
// The receiver-card parameters of the selected panels (or of the panels of the selected
// fixtures): one row per visible parameter of the panel type they all share, two columns ("Name",
// "Value"). A Value cell summarises the panels' last reported values: the common value, else a
// range "[a, b] unit" of numbers, else up to three texts and "...". Editable cells take the edit
// values of ParameterEditValues.h; an accepted edit is encoded and written to every selected node
// through the application's panel parameter hooks (nothing changes here until the panels report
// the new value). Checking "Fan Off" asks the user first, Cancel being the default answer.
//
// The selection is read from ZentavoSelectionManager::instance(); the platform configuration
// drives the model through its role's steps. Main thread only.
//
// In its own namespace because the configuration's role of the same name (ItemModelRoles.h) is
// the interface it implements.

#include "models/ItemModelRoles.h"
#include "models/ParameterEditValues.h"

#include "os/util/Bitvector.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/PID.h"
#include "zentavo_objects/Parameter.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class FixtureTemplate;
class Panel;

namespace ItemModels {

struct ParameterRow
{
    PID pid;
    QString name;
    Parameter::Type type = Parameter::Type::UnsignedInt;
    Parameter::Unit unit = Parameter::Unit::Dimensionless;
    // Decoded value per panel id taken into account, in ascending id; invalid for a panel that
    // reports none. A sorted vector: a reset fills 2048 of them per row.
    std::vector<std::pair<int, QVariant>> values;
    QVariant commonValue;
    QString unitText;
    QVariant minimum;
    QVariant maximum;
    bool editable = false;
    QString text;
};

class ParameterModel : public QAbstractTableModel, public virtual ::ParameterModel
{
public:
    enum Role { ParameterIdRole = Qt::UserRole + 1, ParameterInstanceRole };
    static constexpr size_t PanelCapacity = 2048;
    // Parameter writes carry an 8-bit index of the parameter: higher ids cannot be written.
    static constexpr quint16 WritableIdLimit = 256;
    static constexpr PID FanOffPid{14, 0};
    static constexpr PID TestPatternPid{7, 0};

    explicit ParameterModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void clear();
    void rebuild(bool force);
    void refresh() { rebuild(false); }
    void retranslate() override { rebuild(true); }
    void onSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected);
    void onConfiguredFixturesChange();
    // Ids of the panels added and changed are read as committed.
    void onPanelArrayChange(const PanelChanges &changes);
    void updateConfiguredSelection();

    const std::vector<ParameterRow> &rows() const { return m_rows; }
    const std::set<quint64> &targetNodes() const { return m_targetNodes; }
    bool editingAllowed() const { return m_editingAllowed; }
    // The current fixture selection holds a configured fixture or one linked to a panel.
    bool selectionHasConfiguredFixtures() const { return m_configuredSelection; }

    // The configuration's steps.
    void projectClosed() override { clear(); }
    void fixturesChanged(const Archive::ArrayChangeSignal &) override { refresh(); }
    void panelsChanged(const PanelChanges &changes) override { onPanelArrayChange(changes); }
    void configuredFixtureChangesChanged(const ConfiguredFixtureChanges &) override { onConfiguredFixturesChange(); }
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override
    {
        onSelectionChange(deselected, selected);
    }

private:
    bool templateKeyValid() const;
    QVariant panelValue(const Parameter &definition, const Panel &panel) const;
    // The panels' values of each row's parameter; the rows in the order of the definitions.
    void readValues(const std::vector<const Parameter *> &definitions,
                    const std::vector<std::shared_ptr<const Panel>> &panels);
    QString valueText(const ParameterRow &row, const QVariant &value, bool withUnit) const;
    void updateRowText(ParameterRow &row) const;
    QVariant editValue(const ParameterRow &row) const;

    std::vector<ParameterRow> m_rows;
    FixTemplateKey m_templateKey;
    Bitvector m_panelSelection;
    std::set<quint64> m_targetNodes;
    std::map<PID, NamedIdEditValue> m_namedIdTables;
    bool m_configuredSelection = false;
    bool m_editingAllowed = false;
};

} // namespace ItemModels
