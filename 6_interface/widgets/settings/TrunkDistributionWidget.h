#pragma once
// The trunk rows of the Developer page: one TrunkDistributionModeControl per trunk of the hardware
// model, each choosing how the receiver type on its trunk is decided (forced Sorel, forced Tarvo
// or detected automatically) and showing the mode in effect.
//
// Mode indexes are shared by the segments, the signals and PanelNetworkState: 0 Sorel, 1 Tarvo,
// 2 Autodetect (never stored as a mode; it sets the trunk's autodetect flag instead).
//
// TrunkDistributionWidget installs its vertical layout (title and grid of rows) on its parent, not
// on itself, and owns those objects: destroying it, or dismantle, leaves the parent without a
// layout, ready for the next trunk widget. Main thread only.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class PanelNetworkState;
class QGridLayout;
class QLabel;
class QVBoxLayout;
class SegmentedControl;

class TrunkDistributionModeControl : public QWidget
{
    Q_OBJECT

public:
    TrunkDistributionModeControl(QWidget *parent, int trunkIndex);

    int trunkIndex() const { return m_trunkIndex; }
    // Selects the segment of the mode index without emitting trunkModeChangedManually.
    void setModeIndex(int modeIndex);
    // The label shows the stored mode's name ("Tarvo" when there is none); the segment follows
    // the autodetect flag, else the stored mode. A trunk the state has no entry for selects no
    // segment, since nothing is stored that a segment could show.
    void updateFromState(const PanelNetworkState &state);

signals:
    // Each press on a segment, also on the one already selected.
    void trunkModeChangedManually(int trunkIndex, int modeIndex);

private:
    QLabel *m_nameLabel = nullptr;
    SegmentedControl *m_modeControl = nullptr;
    QLabel *m_currentModeLabel = nullptr;
    int m_trunkIndex;
};

class TrunkDistributionWidget : public QWidget
{
    Q_OBJECT

public:
    // The parent receives the layout; it must have none.
    TrunkDistributionWidget(int trunkCount, QWidget *parent);
    ~TrunkDistributionWidget() override;

    void addTrunk(int trunkIndex);
    // Runs the row update on every row, in trunk order.
    void updateFromState(const PanelNetworkState &state);
    // Takes the layout off the parent at once and hides the rows, which are deleted later, so the
    // parent can take the next trunk widget's layout in the same pass of the event loop. Safe
    // while one of the rows is emitting.
    void dismantle();

    int trunkCount() const { return int(m_controls.size()); }

signals:
    void trunkModeChanged(int trunkIndex, int modeIndex);

private:
    // Guarded: the parent deletes its layout, and its children, when it goes first.
    std::vector<QPointer<TrunkDistributionModeControl>> m_controls;
    QPointer<QVBoxLayout> m_verticalLayout;
    QPointer<QGridLayout> m_gridLayout;
    QPointer<QLabel> m_titleLabel;
};
