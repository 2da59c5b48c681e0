/*
 * Builds a column of settings rows, one per trunk, that pick a receiver mode and show the one in
 * effect. A press on a segment leaves its row as a signal carrying trunk and mode index, which the
 * widget passes on under its own signal; nothing is stored here. The way back is updateFromState,
 * which rewrites label and segment from the panel state. The layout sits on the parent, so title
 * and rows become the parent's children and have to be deleted explicitly, by the destructor or by
 * dismantle.
 */
#include "widgets/settings/TrunkDistributionWidget.h"

#include "vortan_widgets/SegmentedControl.h"
#include "zentavo_objects/PanelNetworkState.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int TrunkAutodetectIndex = 2;

// Looks the text up under the context of the row class, so translations are found there although
// this is a free function.
QString trunkControlText(const char *text)
{
    return QCoreApplication::translate("TrunkDistributionModeControl", text);
}

} // namespace

TrunkDistributionModeControl::TrunkDistributionModeControl(QWidget *parent, int trunkIndex)
    : QWidget(parent), m_trunkIndex(trunkIndex)
{
    setObjectName(QStringLiteral("trunkModeControl%1").arg(trunkIndex));
    auto *layout = new QHBoxLayout(this);

    // The letter counts up from A: index 0 gives "Trunk A", index 2 gives "Trunk C".
    m_nameLabel = new QLabel(trunkControlText("Trunk ") + QChar(QLatin1Char('A').unicode() + trunkIndex), this);
    m_nameLabel->setObjectName(QStringLiteral("trunkNameLabel"));
    layout->addWidget(m_nameLabel);

    m_modeControl = new SegmentedControl(this);
    m_modeControl->setObjectName(QStringLiteral("trunkModeSegments"));
    // Each segment's second argument equals its position, so position and mode index stay the same
    // number; keep both in step when adding a segment.
    m_modeControl->addItem(trunkControlText("Sorel (Forced)"), 0);
    m_modeControl->addItem(trunkControlText("Tarvo (Forced)"), 1);
    m_modeControl->addItem(trunkControlText("Autodetect"), TrunkAutodetectIndex);
    m_modeControl->setCurrentIndex(TrunkAutodetectIndex);
    layout->addWidget(m_modeControl);

    m_currentModeLabel = new QLabel(trunkControlText("Current Mode: "), this);
    m_currentModeLabel->setObjectName(QStringLiteral("currentModeLabel"));
    layout->addWidget(m_currentModeLabel);

    connect(m_modeControl, &SegmentedControl::clicked, this,
            [this](int index) { emit trunkModeChangedManually(m_trunkIndex, index); });
}

void TrunkDistributionModeControl::setModeIndex(int modeIndex)
{
    m_modeControl->setCurrentIndex(modeIndex);
}

void TrunkDistributionModeControl::updateFromState(const PanelNetworkState &state)
{
    const quint32 trunk = quint32(m_trunkIndex);
    const std::optional<quint32> mode = state.trunkDistributionMode(trunk);
    // With no stored mode the test fails and the name falls to the second one, as it does for mode
    // 1.
    const QString name = mode && *mode == 0 ? QCoreApplication::translate("QObject", "Sorel")
                                            : QCoreApplication::translate("QObject", "Tarvo");
    m_currentModeLabel->setText(trunkControlText("Current Mode: ") + name);
    // The autodetect flag is tested before the stored mode: with the flag set and mode 0 stored,
    // the segment shows Autodetect while the label reads Sorel.
    if (state.trunkAutodetect(trunk)) {
        setModeIndex(TrunkAutodetectIndex);
    } else if (mode) {
        setModeIndex(int(*mode));
    } else {
        setModeIndex(-1);
    }
}

TrunkDistributionWidget::TrunkDistributionWidget(int trunkCount, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("trunkDistributionWidget"));
    m_verticalLayout = new QVBoxLayout(parent);
    m_titleLabel = new QLabel(QCoreApplication::translate("TrunkDistributionWidget", "Trunk Distribution Modes"));
    m_titleLabel->setObjectName(QStringLiteral("trunkTitleLabel"));
    m_verticalLayout->addWidget(m_titleLabel);
    m_gridLayout = new QGridLayout;
    m_verticalLayout->addLayout(m_gridLayout);
    for (int trunk = 0; trunk < trunkCount; ++trunk)
        addTrunk(trunk);
    // Rows span columns 0 to 2, so an expanding spacer in column 3, one row below the last, takes
    // the surplus width. With two trunks it sits in row 2.
    m_gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum),
                          std::max(trunkCount, 0), 3);
}

TrunkDistributionWidget::~TrunkDistributionWidget()
{
    // The guarded pointers read null for whatever the parent has already deleted, and after
    // dismantle nothing is left here to delete.
    delete m_titleLabel.data();
    for (const QPointer<TrunkDistributionModeControl> &control : m_controls)
        delete control.data();
    // The grid is a child of the vertical layout, which deletes it.
    delete m_verticalLayout.data();
}

void TrunkDistributionWidget::addTrunk(int trunkIndex)
{
    auto *control = new TrunkDistributionModeControl(this, trunkIndex);
    // Adding the row to the grid reparents it to the widget that holds the layout. The grid must
    // still exist, so no rows can be added after dismantle.
    m_gridLayout->addWidget(control, trunkIndex, 0, 1, 3);
    m_controls.push_back(control);
    connect(control, &TrunkDistributionModeControl::trunkModeChangedManually, this,
            &TrunkDistributionWidget::trunkModeChanged);
}

void TrunkDistributionWidget::updateFromState(const PanelNetworkState &state)
{
    for (const QPointer<TrunkDistributionModeControl> &control : m_controls) {
        if (control)
            control->updateFromState(state);
    }
}

void TrunkDistributionWidget::dismantle()
{
    // A layout's own deletion leaves its widgets alone, so the rows are hidden and deleted later.
    delete m_verticalLayout.data();
    if (m_titleLabel) {
        m_titleLabel->hide();
        m_titleLabel->deleteLater();
        m_titleLabel = nullptr;
    }
    for (const QPointer<TrunkDistributionModeControl> &control : m_controls) {
        if (control) {
            control->hide();
            control->deleteLater();
        }
    }
    // Emptying the list, like nulling the title above, keeps the destructor from deleting at once
    // what is already due for deferred deletion.
    m_controls.clear();
    hide();
    deleteLater();
}
