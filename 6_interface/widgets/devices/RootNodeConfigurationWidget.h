#pragma once
// "Configure Root Node": the root node's name and, port by port, the sub-devices along each port,
// within the port's device and pixel limits and with only types of one group on a port. The
// result is the 255 key slotKeys of the root node (port p's k-th device in slot p x (256 / ports) + k;
// empty slotKeys all ones), written into the caller's array on OK or Reset to defaults (which also
// empties every slot and closes with 100); Cancel leaves the array as it was. The dialog changes
// no project data. Run modally; main thread.

#include "widgets/base/TranslatableWidget.h"
#include "widgets/devices/RootNodeSubDeviceModels.h"
#include "widgets/dialogs/ZentavoDialog.h"
#include "widgets/project/WidgetArray.h"

#include "zentavo_objects/FixTemplateKey.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <map>
#include <vector>

class FixtureTemplate;
class QItemSelectionModel;
class QListView;
class QSignalMapper;

// One port: its caption and the list of its devices, outlined, and filled while it is the current
// port. A press on the port outside its list emits clicked; a double click selects all its rows.
class RootNodePortWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RootNodePortWidget(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    void setModel(RootNodeSubDevicesModel *model, QItemSelectionModel *selection);
    // Off clears the list's selection.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QListView *list() const { return m_list; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_caption;
    QListView *m_list;
    bool m_selected = false;
};

namespace Ui {
class RootNodeConfigurationWidget
{
public:
    QGridLayout *gridLayout = nullptr;
    QLabel *nameLabel = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLabel *label_2 = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QComboBox *typeEdit = nullptr;
    QLabel *label = nullptr;
    QSpinBox *countEdit = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *clearAllPortsButton = nullptr;
    QWidget *portWidgetFrame = nullptr;
    QVBoxLayout *portFrameLayout = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QToolButton *resetButton = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class RootNodeConfigurationWidget : public TranslatableWidget<ZentavoDialog, Ui::RootNodeConfigurationWidget>
{
    Q_OBJECT

public:
    // The slotKeys of one root node: port p's k-th device in slot p x (256 / ports) + k.
    using Slots = std::array<FixTemplateKey, 255>;
    enum Result { Rejected = 0, Accepted = 1, ResetToDefaults = 100 };

    explicit RootNodeConfigurationWidget(QWidget *parent = nullptr);
    ~RootNodeConfigurationWidget() override;

    // The ports, their limits and the supported types of the root node's template.
    void setRootNodeTemplate(const FixtureTemplate &rootNode);
    // The present name and the default display name; an empty default name (no single root node)
    // leaves the field empty and disabled.
    void setName(const QString &name, const QString &defaultName);
    // The caller's slotKeys, shown port by port; the result is written into the same array, which
    // must outlive the dialog's run.
    void setConfiguration(Slots &slotKeys);
    // The field's text, or the default name when the field is empty.
    QString name() const;

    int portCount() const { return m_portCount; }
    int currentPort() const { return m_currentPort; }
    RootNodePortWidget *portWidget(int port) const;
    RootNodeSubDevicesModel *portModel(int port) const;
    QItemSelectionModel *portSelection(int port) const;
    SupportedSubDevicesFilterModel *typeFilter() const { return m_filterModel; }

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Port
    {
        RootNodeSubDevicesModel *model = nullptr;
        QItemSelectionModel *selection = nullptr;
    };
    using PortRow = WidgetArray<RootNodePortWidget, QHBoxLayout, QWidget>;

    void onTypeChanged(int index);
    void selectPort(int index);
    void onPortSelectionChanged(int index);
    void addDevices();
    void deleteSelectedDevices();
    void clearAllPorts();
    void resetToDefaults();
    void storeConfiguration();
    void updateCountRange();
    void updateTypeFilter();
    int subDeviceGroup(const FixTemplateKey &key) const;
    int stride() const;
    static void deletePort(Port &port);

    SupportedSubDevicesModel *m_supportedModel;
    SupportedSubDevicesFilterModel *m_filterModel;
    PortRow *m_portRow;
    std::vector<Port> m_ports;
    QSignalMapper *m_clickMapper;
    QSignalMapper *m_selectionMapper;
    Slots *m_slots = nullptr;
    std::map<FixTemplateKey, qint32> m_subDevices;
    int m_portCount = 0;
    // -2 before the first selectPort, so that it always takes effect; -1 for no port.
    int m_currentPort = -2;
    // Of the type chosen in the type box; all ones for none.
    quint32 m_pixelsPerDevice = 0xFFFFFFFFu;
};
