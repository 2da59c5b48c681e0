#pragma once
// The scrollable column of property panels beside the canvas. It follows the engine's
// PropertyWidgetList: on `changed` it shows, hides and moves its panels so that the column reads
// as the list (turning the old list into the new one with as few moves as a longest-common-
// subsequence diff allows); on `activated` it scrolls to the panel and flashes it. The user may
// drag panels to other places; they stay there until the list moves them. The column scrolls by
// itself while a button is held near its edge; the mouse wheel never scrolls it.
//
// One panel per editor id for which the platform configuration has a property model, made by the
// panel factory installed for the id (setEditorFactory; the fixture and group panels of ids 1 and
// 2 and the failover panel of id 25 are installed from the start, other panel classes install
// theirs, an id without a factory has no panel). Panels are made once per configuration, kept hidden and out of
// the layout until the list names them, and deleted with the configuration; the column owns them.
// The column's width is that of the widest panel of the platform, shown or not.
//
// The list is not owned and must outlive the column or be destroyed after it. Main thread only.

#include "appengine/selection/PropertyId.h"
#include "appengine/selection/PropertyWidgetList.h"
#include "vortan_widgets/AutoScrollController.h"

#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <map>
#include <memory>

class DragBoxLayout;
class PlatformConfiguration;
class PropertiesWidgetContainer;

class PropertyEditorsWidget : public QScrollArea
{
    Q_OBJECT

public:
    // Makes the panel of an editor id for the configuration, without a parent; null for none.
    using EditorFactory =
        std::function<PropertiesWidgetContainer *(const std::shared_ptr<PlatformConfiguration> &, PropertyId)>;

    explicit PropertyEditorsWidget(PropertyWidgetList *list, QWidget *parent = nullptr);
    ~PropertyEditorsWidget() override;

    // Replaces every panel by those of the configuration (none for a null one), then clears the
    // list.
    void setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration);
    // Unchecks the pin of every panel, shown or not.
    void uncheckAllPins();

    QSize sizeHint() const override;
    // Widest panel + the vertical scroll bar + 2 x dpiScaled(4), by 100; cached until a rebuild.
    QSize minimumSizeHint() const override;

    // The panel of an id of the current configuration (shown or not); null for none.
    QWidget *editor(PropertyId id) const;

    // The installed factory's panel; null without a factory or when it makes none.
    static QWidget *createEditor(const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId id);
    // Id 17 (test pattern) stands for 17 and 18 (fallback frame); every other id for itself.
    static PropertyWidgetIdList relatedEditorIds(PropertyId id);
    // Installs the panel class of an editor id; an empty factory removes it. Takes effect at the
    // next setPlatformConfiguration.
    static void setEditorFactory(PropertyId id, EditorFactory factory);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void listChanged(const PropertyWidgetIdList &oldIds, const PropertyWidgetIdList &newIds);
    void listActivated(PropertyId id);
    void panelCloseRequested();
    void panelPinToggled(bool pinned);

private:
    void updateEditor(const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId id);
    void deleteEditors();
    // The panel taken out of the layout and hidden; false when it was not in the layout.
    bool removePanel(QWidget *panel);
    // Shown at the layout index of the first `position` ids of newIds that have a panel.
    void insertPanel(QWidget *panel, const PropertyWidgetIdList &newIds, int position);
    // The id of a panel in `editors`; 0 for none.
    PropertyId idOf(const QObject *panel) const;

    AutoScrollController m_autoScroll;
    QWidget *m_content;
    DragBoxLayout *m_layout;
    std::map<PropertyId, QWidget *> m_editors;
    QPointer<PropertyWidgetList> m_list;
    mutable QSize m_cachedMinimumSize{-1, -1};
};
