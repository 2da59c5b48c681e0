/*
 * Joins the fixture type browser to the fixture painter and lets two state machine states decide
 * what is seen. A selection reaches the painter through the callback given to the delegate, and
 * the painter's change signal sets the browser's current type. The drawing flag, the "Show" toggle
 * and the two platform flags are shared state: a handler updates its flag first and then has
 * setLibraryVisible apply the result.
 */
#include "property_widgets/AddFixtureWidget.h"

#include "property_widgets/StoredListHeight.h"
#include "widgets/devices/FixtureTypesWidgetDelegate.h"

#include "appengine/settings/VersionedSettings.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/FixturePainter.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "platform_definitions/PlatformDefinition.h"
#include "vortan_widgets/SearchField.h"
#include "vortan_widgets/VortanSplitter.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QState>
#include <QTreeView>
#include <QVBoxLayout>

const QString AddFixtureWidget::SplitterSettingsKey = QStringLiteral("Geometry/AddFixtureSplitter");

// The delegate must exist before createActions and createLayout, which take its actions, tree and
// search field; setLibraryVisible needs the splitter, and retranslate needs the "Show" action.
AddFixtureWidget::AddFixtureWidget(AddFixtureProxyModel &model, StateMachine &stateMachine, FixturePainter &painter,
                                   QWidget *parent)
    : PropertiesWidgetContainer(parent), m_painter(&painter)
{
    setObjectName(QStringLiteral("AddFixtureWidget"));
    setModel(&m_propertyModel);
    m_delegate = new FixtureTypesWidgetDelegate(
        model, [this](const FixTemplateKey &key) { m_painter->setLibrarySelection(key); });
    hide();

    // Children of parallel states are entered and left with them.
    auto *adding = new QState(stateMachine.addOfflineFixtureState());
    connect(adding, &QState::entered, this, &QWidget::show);
    connect(adding, &QState::exited, this, &QWidget::hide);
    auto *drawing = new QState(stateMachine.drawArrayState());
    connect(drawing, &QState::entered, this, &AddFixtureWidget::onDrawArrayEntered);
    connect(drawing, &QState::exited, this, &AddFixtureWidget::onDrawArrayExited);
    connect(&painter, &FixturePainter::fixtureTemplateChanged, this, &AddFixtureWidget::onFixtureTemplateChanged);

    createActions();
    createLayout();
    // As without a platform configuration until the main widget gives one.
    setLibraryVisible(true);
    retranslate();
}

// This body runs before QWidget's destructor deletes the child widgets, so the delegate goes while
// the panel's layout still stands.
AddFixtureWidget::~AddFixtureWidget()
{
    delete m_delegate;
}

void AddFixtureWidget::createActions()
{
    m_showAction = new QAction(this);
    m_showAction->setObjectName(QStringLiteral("showAction"));
    m_showAction->setVisible(false);
    m_showAction->setCheckable(true);
    connect(m_showAction, &QAction::toggled, this, &AddFixtureWidget::setShowLibrary);
    // The title bar puts them ahead of Pin in this order.
    addAction(m_delegate->supportedAction());
    addAction(m_delegate->usedAction());
    addAction(m_delegate->onlineAction());
    addAction(m_showAction);
}

void AddFixtureWidget::createLayout()
{
    setCloseVisible(false);
    m_splitter = new VortanSplitter;
    m_splitter->setObjectName(QStringLiteral("librarySplitter"));
    m_splitter->setOrientation(Qt::Vertical);
    m_splitter->addWidget(m_delegate->treeView());
    connect(m_splitter, &VortanSplitter::splitterMoved, this, &AddFixtureWidget::onSplitterMoved);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(m_delegate->searchField());
    layout->addWidget(m_splitter);
    setContentWidget(content);
    restoreSplitterSize();
}

void AddFixtureWidget::restoreSplitterSize()
{
    // A fixed height sets minimum and maximum together, so the layout cannot stretch or squeeze
    // the tree away from the stored size.
    m_delegate->treeView()->setFixedHeight(storedListHeight(SplitterSettingsKey, int(dpiScaled(200))));
}

void AddFixtureWidget::onSplitterMoved(QWidget *widget, int size)
{
    // Moves of other widgets in the splitter are not stored; the key is the one
    // restoreSplitterSize reads.
    if (widget == m_delegate->treeView())
        VersionedSettings::instance()->setValue(SplitterSettingsKey, size);
}

void AddFixtureWidget::setLibraryVisible(bool visible)
{
    // Folding hides everything, but unfolding brings back a platform-dependent filter only if its
    // flag allows it: with m_onlineAllowed false, "Used" returns and "Online" stays hidden.
    m_splitter->setVisible(visible);
    m_delegate->searchField()->setVisible(visible);
    m_delegate->usedAction()->setVisible(visible);
    m_delegate->onlineAction()->setVisible(visible && m_onlineAllowed);
    m_delegate->supportedAction()->setVisible(visible && m_supportedAllowed);
}

void AddFixtureWidget::onDrawArrayEntered()
{
    m_drawingArray = true;
    // The toggle keeps its state between drawings, so the library folds or stays according to the
    // last choice.
    setLibraryVisible(m_showLibraryWhileDrawing);
    m_showAction->setVisible(true);
}

void AddFixtureWidget::onDrawArrayExited()
{
    m_drawingArray = false;
    setLibraryVisible(true);
    m_showAction->setVisible(false);
}

void AddFixtureWidget::setShowLibrary(bool on)
{
    m_showLibraryWhileDrawing = on;
    // Outside an array drawing the library stays visible whatever the toggle says: off gives false
    // || true.
    setLibraryVisible(on || !m_drawingArray);
}

void AddFixtureWidget::onFixtureTemplateChanged(const FixTemplateKey &key)
{
    m_delegate->setCurrentFixtureTemplate(key);
}

void AddFixtureWidget::setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration)
{
    // Null gives the same flags as the member defaults: "Online" allowed, "Supported" not.
    m_onlineAllowed = !configuration || !configuration->variant();
    // Tests one bit among others: features 0x2000001 leaves 0x2000000, which is not zero, so the
    // filter is offered.
    m_supportedAllowed = configuration && configuration->definition() &&
        (configuration->definition()->features & SupportedFilterFeature) != 0;
    // Takes the drawing state into account, so a configuration that arrives during an array
    // drawing does not unfold a folded library.
    setLibraryVisible(!m_drawingArray || m_showLibraryWhileDrawing);
}

void AddFixtureWidget::onProjectOpened()
{
    m_delegate->connectModel();
}

void AddFixtureWidget::onProjectClosed()
{
    m_delegate->disconnectModel();
}

void AddFixtureWidget::retranslate()
{
    PropertiesWidgetContainer::retranslate();
    m_delegate->retranslate();
    m_showAction->setText(tr("Show"));
    // With an empty tool tip QAction falls back to its text, so the tip follows the new language.
    m_showAction->setToolTip(QString());
    m_showAction->setStatusTip(QString());
}
