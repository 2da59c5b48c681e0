#pragma once
// The browser of the panels discovered on the panel network: a breadcrumb row, a row of chips (one
// page per level: trunks, outputs of a trunk, strings of an output, devices of a string, ports of
// a device, the association of one string) and a progress line during association. Hovering an
// item for 250 ms identifies its devices on the wall, a click opens the next level, choosing a
// string (by click or typed code) starts its association; Escape or a crumb goes back, and going
// back from the first level finishes adding fixtures from the network. Every show starts at the
// top; the hide empties the crumbs and chips.
//
// The network is not owned and outlives the browser. Chip clicks and topology changes arrive
// queued, since the rebuild they cause deletes the chip that was clicked; the topology changes of
// one event-loop pass rebuild once. Main thread.

#include "widgets/base/TranslatableWidget.h"
#include "widgets/devices/DiscoveredPanelPageData.h"
#include "widgets/devices/DiscoveredPanelsChipWidget.h"
#include "widgets/devices/DiscoveredPanelsNetwork.h"

#include "vortan_widgets/BreadcrumbWidgetDelegate.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

class BreadcrumbWidget;
class QAction;
class QLabel;

// The crumbs of the browser: white text under the mouse (grey on the last of several), grey arrows.
class DiscoveredPanelsBreadcrumbDelegate : public BreadcrumbWidgetDelegate
{
public:
    void paintCrumb(QPainter *painter, const QRect &rect, const QString &text, const QIcon &icon, Position position,
                    QStyle::State state, QWidget *widget) override;
    void paintSeparator(QPainter *painter, const QRect &rect, QWidget *widget) override;
    QSize crumbSize(const QString &text, const QIcon &icon, QWidget *widget) override;
    QSize separatorSize(QWidget *widget) override;
};

// "aa:bb:cc:dd:ee:ff" of the MAC in the upper 48 bits, followed by ",slot" when the sub-device
// slot in the low 16 bits is not 0.
QString discoveredPanelsNodeAddressText(quint64 nodeAddress);

class DiscoveredPanelsWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_DECLARE_TR_FUNCTIONS(DiscoveredPanelsWidget)

public:
    DiscoveredPanelsWidget(DiscoveredPanelsNetwork &network, QWidget *parent = nullptr);
    ~DiscoveredPanelsWidget() override;

    void retranslate() override;

    DiscoveredPanelsNetwork &network() const { return m_network; }
    // "Highlight Strings", enabled on the strings and devices pages outside blind mode.
    QAction *highlightStringsAction() const { return m_highlightStrings; }

    // The page of the last crumb; none without crumbs.
    std::optional<DiscoveredPanelPageData> currentPage() const;
    int crumbCount() const;
    QString crumbText(int index) const;
    const DiscoveredPanelsChipWidgetArray &chips() const { return *m_chips; }
    BreadcrumbWidget *breadcrumb() const { return m_breadcrumb; }

    void navigateTo(const DiscoveredPanelPageData &page);
    void rebuildPage();
    // Pops crumbs down to index (the first with a negative index), undoing their highlighting.
    void popTo(int index);
    void back();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void pushBreadcrumb(const DiscoveredPanelPageData &page);
    void updateHighlightStringsAction();
    void endHover();

    void buildTrunksPage();
    void buildOutputsPage(const DiscoveredPanelPageData &page);
    void buildStringsPage(const DiscoveredPanelPageData &page);
    void buildRootNodesPage(const DiscoveredPanelPageData &page);
    void buildPortsPage(const DiscoveredPanelPageData &page);
    void buildAssociationPage(const DiscoveredPanelPageData &page);

    void onChipMouseIn(const QVariant &data);
    void onChipMouseOut(const QVariant &data);
    void onChipClicked(const QVariant &data);
    void onHoverTimeout();
    void onBreadcrumbClicked(int index);
    void onEscape();
    void onHighlightStrings();
    void onStringSelected(quint32 rootId);
    void onAssociationProgress(size_t currentInBlock, size_t blockSize, size_t blockIndex, size_t blockCount);
    void onAssociationEnded();
    void onTopologyChanged();

    DiscoveredPanelsNetwork &m_network;
    QAction *m_highlightStrings = nullptr;
    BreadcrumbWidget *m_breadcrumb = nullptr;
    DiscoveredPanelsBreadcrumbDelegate m_breadcrumbDelegate;
    DiscoveredPanelsChipWidgetArray *m_chips = nullptr;
    QLabel *m_progressLabel = nullptr;
    QTimer m_hoverTimer;
    QVariant m_hoveredPage;
    bool m_associationFailed = false;
    bool m_topologyChangePending = false;
};
