#pragma once
// The Developer page of the settings screen: a button that crashes the application (to try the
// crash-reporting path), one that hangs the interface thread (to try the watchdog), the metrics of
// the screen that shows the page and, while a project is open, one row per trunk that forces the
// trunk's distribution mode or sets it to autodetect (in the project's PanelNetworkState, in one
// edit transaction that bypasses the undo stack).
//
// The interface at the unit has no login: whoever stands at it may use this page once it is
// revealed. Its texts are set once when it is built. Main thread only.

#include "archive/ObjectChangeSignal.h"

#include <QWidget>

#include <memory>

class PlatformDefinition;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TrunkDistributionWidget;

namespace Ui {
// The form of the Developer page.
struct DeveloperWidget
{
    QGridLayout *gridLayout = nullptr;
    QHBoxLayout *crashTestLayout = nullptr;
    QPushButton *crashTestButton = nullptr;
    QHBoxLayout *watchdogTestLayout = nullptr;
    QPushButton *watchdogTestButton = nullptr;
    QWidget *screenMetricsContainer = nullptr;
    QGridLayout *screenMetricsLayout = nullptr;
    QFrame *line = nullptr;
    QLabel *label = nullptr;
    QHBoxLayout *refreshLayout = nullptr;
    QPushButton *refreshScreenMetricsButton = nullptr;
    QLabel *widthLabel = nullptr;
    QLabel *widthDisplay = nullptr;
    QLabel *heightLabel = nullptr;
    QLabel *heightDisplay = nullptr;
    QLabel *physicalDpiLabel = nullptr;
    QLabel *physicalDpiDisplay = nullptr;
    QLabel *physicalDpiXLabel = nullptr;
    QLabel *physicalDpiXDisplay = nullptr;
    QLabel *physicalDpiYLabel = nullptr;
    QLabel *physicalDpiYDisplay = nullptr;
    QLabel *logicalDpiLabel = nullptr;
    QLabel *logicalDpiDisplay = nullptr;
    QLabel *logicalDpiXLabel = nullptr;
    QLabel *logicalDpiXDisplay = nullptr;
    QLabel *physicalDpiYLabel_2 = nullptr;
    QLabel *logicalDpiYDisplay = nullptr;
    QLabel *devicePixelRatioLabel = nullptr;
    QLabel *devicePixelRatioDisplay = nullptr;
    QFrame *line_2 = nullptr;
    QWidget *trunkStateWidget = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class DeveloperWidget : public QWidget, public Ui::DeveloperWidget
{
public:
    explicit DeveloperWidget(QWidget *parent = nullptr);
    ~DeveloperWidget() override;

    // The definition of the platform configuration's hardware model (the page's library stands
    // below the configurations); an empty pointer is ignored and the previous one stays.
    void setPlatformConfiguration(std::shared_ptr<const PlatformDefinition> definition);
    // Builds the trunk rows for the model's trunk count from the committed state; nothing while no
    // definition has been set.
    void projectOpened();
    // Removes the trunk rows at once, so a project opened in the same pass gets its own.
    void projectClosed();
    // Refreshes the trunk rows when the object after the change is a PanelNetworkState.
    void handleObjectChange(const Archive::ObjectChangeSignal &change);
    // Stores a mode the user chose (0 Sorel, 1 Tarvo, 2 autodetect) in one edit transaction. A
    // refused transaction is shown in a warning box and the rows are read again from the
    // committed state, so they never show a mode that was not stored.
    void onTrunkModeChanged(int trunkIndex, int modeIndex);
    // Fills the nine displays from the screen of the page's window; all empty without one.
    void refreshScreenMetrics();

    TrunkDistributionWidget *trunkWidget() const { return m_trunkWidget; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The rows from the committed PanelNetworkState, when there is one.
    void readTrunkStates();

    TrunkDistributionWidget *m_trunkWidget = nullptr;
    std::shared_ptr<const PlatformDefinition> m_definition;
};
