#pragma once
// The side-column panel of the selected receiver panels, over property model 5 of the platform
// configuration (the panel property model): node address with the offline marker, serial number,
// firmware and panel configuration versions with their "Older"/"Newer" markers, the root-node
// name and its configure/copy/paste buttons, the on-screen display pad, the distribution unit
// section, and two tables in a splitter: the parameters of the selection (persistent editors on
// the editable rows after every reset of the parameter model) and the errors of the one panel
// concerned. The tables' heights are kept under "Geometry/ParameterSplitter" and
// "Geometry/PanelErrorSplitter".
//
// Texts from receiver cards (serial number, root-node name) are shown as plain text. The root-node
// name is sent only when the user changed what the panel last showed, and is at most 252 bytes of
// UTF-8 (what the cards store). Main thread only.

#include "property_widgets/PropertiesWidgetContainer.h"

#include "zentavo_objects/FixTemplateKey.h"

#include <QPixmap>

#include <memory>

class DorskPropertiesWidget;
class PanelOsdControlWidget;
class PanelOsdController;
class PlatformConfiguration;
class QAbstractItemModel;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;
class VortanSplitter;

namespace Calvio {
class OperationDelegate;
}

namespace ErrorModels {
class CombinedPanelErrorFilterModel;
}

namespace Ui {
// The form of the panel properties panel. The pad needs the display controller before setupUi.
struct PanelPropertiesWidget
{
    PanelOsdController *osdController = nullptr;

    QGridLayout *topLayout = nullptr;
    QWidget *widget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *macAddressLabel = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *nodeAddressDisplay = nullptr;
    QLabel *offlineLabel = nullptr;
    QLabel *serialNumberLabel = nullptr;
    QLabel *serialNumberDisplay = nullptr;
    QLabel *firmwareLabel = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *firmwareDisplay = nullptr;
    QLabel *wrongFirmwareIconLabel = nullptr;
    QLabel *wrongFirmwareLabel = nullptr;
    QLabel *panelConfigLabel = nullptr;
    QHBoxLayout *horizontalLayout_panelConfig = nullptr;
    QLabel *panelConfigDisplay = nullptr;
    QLabel *wrongPanelConfigIconLabel = nullptr;
    QLabel *wrongPanelConfigLabel = nullptr;
    PanelOsdControlWidget *panelOsdControlWidget = nullptr;
    QWidget *rootNodeContainer = nullptr;
    QGridLayout *rootNodeLayout = nullptr;
    QFrame *line = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *rootNodeLabel = nullptr;
    QToolButton *configureRootNodeButton = nullptr;
    QToolButton *copyRootNodeConfigurationButton = nullptr;
    QToolButton *pasteRootNodeConfigurationButton = nullptr;
    QLabel *rootNodeNameLabel = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLineEdit *rootNodeNameEdit = nullptr;
    QLabel *rootNodeNameDisplay = nullptr;
    ::DorskPropertiesWidget *dorskPropertiesWidget = nullptr;
    VortanSplitter *splitter = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

// What the application lends the panel properties panel; none is owned. Without a display
// controller the panel makes one of its own over no selection (its commands then reach no panel).
struct PanelPropertiesServices
{
    PanelOsdController *osdController = nullptr;
    // The panel-profile provider of the parameter table's profile editors.
    Calvio::OperationDelegate *profileProvider = nullptr;
};

class PanelPropertiesWidget : public PropertiesWidgetContainer, private Ui::PanelPropertiesWidget
{
    Q_OBJECT

public:
    using Services = PanelPropertiesServices;

    // The longest root-node name the cards store, in UTF-8 bytes.
    static constexpr int MaximumRootNodeNameBytes = 252;
    // The distribution unit's template key (manufacturer 812, family and product 255).
    static constexpr FixTemplateKey distributionUnitKey{0xFF, 0xFF, 0x032C};

    PanelPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration, QWidget *parent = nullptr,
                          Services services = Services());
    ~PanelPropertiesWidget() override;

    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void retranslate() override;
    void refreshProperties() override;

    // Not owned; null allowed. Editors open after the model's next reset.
    void setParameterModel(QAbstractItemModel *model);
    void openParameterEditors();
    // Stores the height of one of the two tables; nothing for another widget.
    void saveSplitterSize(QWidget *widget, int size);
    void restoreSplitterSizes();
    // Sends the edited root-node name when it differs from the one shown last.
    void commitRootNodeName();
    // Property 1 as a key, or fallback when it is invalid or does not convert.
    FixTemplateKey templateKey(FixTemplateKey fallback = FixTemplateKey()) const;

    QTableView *parameterTable() const { return m_parameterTable; }
    QTableView *errorTable() const { return m_errorTable; }
    ErrorModels::CombinedPanelErrorFilterModel *errorFilter() const { return m_errorFilter; }
    QPixmap olderPixmap() const { return m_olderPixmap; }
    QPixmap newerPixmap() const { return m_newerPixmap; }

private:
    void fitParameterNameColumn();
    enum Property {
        PanelObjectId = 0,
        TemplateKey = 1,
        NodeAddressProperty = 2,
        SerialNumber = 3,
        FirmwareVersion = 4,
        ConfigVersion = 5,
        RootNodeName = 6,
        Online = 12,
        OsdSupported = 14,
    };

    void updateParameterTableVisibility(const FixTemplateKey &key, const QVariant &online);
    void showMarker(QLabel *icon, QLabel *text, AbstractPropertyModel::Flags flags);

    std::unique_ptr<PanelOsdController> m_ownOsdController;
    QPixmap m_olderPixmap;
    QPixmap m_newerPixmap;
    QTableView *m_parameterTable = nullptr;
    QTableView *m_errorTable = nullptr;
    QAbstractItemModel *m_parameterModel = nullptr;
    QMetaObject::Connection m_resetConnection;
    ErrorModels::CombinedPanelErrorFilterModel *m_errorFilter = nullptr;
    QString m_lastShownRootNodeName;
};
