#pragma once
// The "LIBRARY" panel of the tool column from which the user picks the fixture type that the
// fixture painter places: the fixture type browser (search field, tree of manufacturers and types)
// in the panel's content, its filters "Supported", "Used" and "Online" and a "Show" toggle in the
// title bar. The panel shows only while the interface is in the add-offline-fixture state; while
// an array is drawn it folds the library away (title bar and "Show" alone) unless "Show" is on, and
// the toggle's state lasts from one array drawing to the next. A type the user selects goes to the
// painter, and the painter's active type becomes the browser's current type, so the tree follows
// the painter also when the painter changes its type by itself.
//
// The tree's height is the splitter handle's below it and is kept under
// "Geometry/AddFixtureSplitter" in the versioned settings (inherited from older versions); a
// stored value that is not a non-negative integer counts as absent (dpiScaled 200), one above the
// screen's available height is cut to it. "Online" is offered unless the configuration is the
// variant one, "Supported" only on platforms with the feature bit 0x2000000; after an array
// drawing they follow the same rule again.
//
// The browser follows the proxy only between onProjectOpened and onProjectClosed. The proxy, the
// state machine and the painter outlive the panel and are not owned. Main thread only.

#include "property_widgets/AddFixturePropertyModel.h"
#include "property_widgets/PropertiesWidgetContainer.h"

#include <memory>

class AddFixtureProxyModel;
class FixturePainter;
class FixtureTypesWidgetDelegate;
class PlatformConfiguration;
class QAction;
class StateMachine;
class VortanSplitter;
struct FixTemplateKey;

class AddFixtureWidget : public PropertiesWidgetContainer
{
    Q_OBJECT

public:
    static const QString SplitterSettingsKey;
    // The feature bit of the platform definition that offers the "Supported" filter.
    static constexpr quint64 SupportedFilterFeature = 0x2000000;

    AddFixtureWidget(AddFixtureProxyModel &model, StateMachine &stateMachine, FixturePainter &painter,
                     QWidget *parent = nullptr);
    ~AddFixtureWidget() override;

    // Null when there is none.
    void setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration);
    void onProjectOpened();
    void onProjectClosed();
    void retranslate() override;

    FixtureTypesWidgetDelegate *delegate() const { return m_delegate; }
    QAction *showAction() const { return m_showAction; }
    VortanSplitter *splitter() const { return m_splitter; }

protected:
    void updatePropertyValue(int, const QVariant &) override { }

private:
    void createActions();
    void createLayout();
    void restoreSplitterSize();
    void onSplitterMoved(QWidget *widget, int size);
    void onDrawArrayEntered();
    void onDrawArrayExited();
    void setShowLibrary(bool on);
    void onFixtureTemplateChanged(const FixTemplateKey &key);
    // The search field, the tree and the filters, each filter as the platform allows it.
    void setLibraryVisible(bool visible);

    bool m_showLibraryWhileDrawing = false;
    FixturePainter *m_painter;
    AddFixturePropertyModel m_propertyModel;
    QAction *m_showAction = nullptr;
    VortanSplitter *m_splitter = nullptr;
    FixtureTypesWidgetDelegate *m_delegate = nullptr;
    bool m_drawingArray = false;
    bool m_onlineAllowed = true;
    bool m_supportedAllowed = false;
};
