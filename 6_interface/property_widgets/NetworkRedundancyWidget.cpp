/*
 * Shows one check box and one status label for each redundant loop and turns ticks back into a bit
 * mask, where bit i belongs to row i. Model values arrive in updatePropertyValue, which sets the
 * row count, the ticks and the statuses. A user's tick goes through setLoopEnabled into
 * m_pendingLoops, which is then either written at once or held until applyEdits or revertEdits.
 * The rows must exist before a mask or state is shown, because both are spread by walking m_rows.
 */
#include "property_widgets/NetworkRedundancyWidget.h"

#include "platform_configurations/PlatformConfiguration.h"
#include "platform_definitions/PlatformDefinition.h"
#include "property_models/OutputPropertyModel.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

namespace {

const QColor networkRedundancyRed(0xE1, 0x1D, 0x25);
const QColor networkRedundancyGreen(0x00, 0xC0, 0x00);

// Tests one bit of a loop mask. With mask 5 (binary 101), bits 0 and 2 give true and bit 1 gives
// false. The range check comes first because shifting a 32-bit value by 32 or more is undefined.
bool networkRedundancyBit(quint32 mask, quint32 bit)
{
    return bit < 32 && ((mask >> bit) & 1u);
}

} // namespace

NetworkRedundancyWidget::NetworkRedundancyWidget(QWidget *parent)
    : TranslatableWidget(parent),
      m_layout(new QGridLayout(this)),
      m_applyAction(new QAction(this)),
      m_cancelAction(new QAction(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setColumnStretch(1, 1);
    m_applyAction->setIcon(iconFromFiles({":/icons/done_16x16.png", ":/icons/done_22x22.png"}));
    m_cancelAction->setIcon(iconFromFiles({":/icons/cancel_16x16.png", ":/icons/cancel_22x22.png"}));
    // Both actions start hidden; setLoopEnabled shows them once the pending mask differs from the
    // model's.
    m_applyAction->setVisible(false);
    m_cancelAction->setVisible(false);
    m_applyAction->setText(tr("Apply"));
    m_cancelAction->setText(tr("Cancel"));
    connect(m_applyAction, &QAction::triggered, this, &NetworkRedundancyWidget::applyEdits);
    connect(m_cancelAction, &QAction::triggered, this, &NetworkRedundancyWidget::revertEdits);
}

NetworkRedundancyWidget::~NetworkRedundancyWidget() = default;

// The row texts are built in setLoopCount, so a configuration given later shows up only when the
// loop count is next refreshed.
void NetworkRedundancyWidget::setPlatformConfiguration(std::shared_ptr<PlatformConfiguration> configuration)
{
    m_configuration = std::move(configuration);
}

void NetworkRedundancyWidget::retranslate()
{
    m_applyAction->setText(tr("Apply"));
    m_cancelAction->setText(tr("Cancel"));
    // Row texts and status texts are made while handling model values, so the values are read
    // again to rebuild them in the new language.
    rereadModel();
}

void NetworkRedundancyWidget::onModelChanged()
{
    rereadModel();
}

void NetworkRedundancyWidget::rereadModel()
{
    if (!model())
        return;
    // The order matters: updateLoopStatus reads the variant flag, and the mask can only tick rows
    // that the loop count has already created.
    for (const int property :
         {OutputPropertyModel::ConfigurationVariant, OutputPropertyModel::RedundantLoopCount,
          OutputPropertyModel::RedundantNetworkLoops, OutputPropertyModel::RedundantLoopStatesChanged}) {
        refreshPropertyValue(property);
    }
}

void NetworkRedundancyWidget::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case OutputPropertyModel::ConfigurationVariant:
        m_variantFlag = value.toBool();
        break;
    case OutputPropertyModel::RedundantLoopCount:
        setLoopCount(value.toUInt());
        break;
    case OutputPropertyModel::RedundantNetworkLoops:
        // A mask coming from the model replaces whatever was staged, so nothing is left to apply
        // or cancel.
        m_applyAction->setVisible(false);
        m_cancelAction->setVisible(false);
        m_pendingLoops = value.toUInt();
        for (quint32 i = 0; i < m_rows.size(); ++i) {
            // Without the block, setChecked would emit toggled and setLoopEnabled would take the
            // model's own value for a user edit, even writing it back under the variant flag. The
            // earlier block state is restored, not simply cleared.
            const bool wasBlocked = m_rows[i].box->blockSignals(true);
            m_rows[i].box->setChecked(networkRedundancyBit(m_pendingLoops, i));
            m_rows[i].box->blockSignals(wasBlocked);
        }
        updateLoopStatus(m_pendingLoops);
        break;
    case OutputPropertyModel::RedundantLoopStatesChanged:
        // Uses the model's mask rather than the pending one, so a staged tick does not change the
        // status text before it is applied.
        updateLoopStatus(modelValue(OutputPropertyModel::RedundantNetworkLoops).toUInt());
        break;
    default:
        break;
    }
}

void NetworkRedundancyWidget::hideEvent(QHideEvent *event)
{
    // Goes through the action so that hiding takes the same path as Cancel and ends in
    // revertEdits.
    m_cancelAction->trigger();
    TranslatableWidget::hideEvent(event);
}

void NetworkRedundancyWidget::setLoopCount(quint32 count)
{
    // The mask has 32 bits; a count above that would name loops no edit can reach.
    count = std::min<quint32>(count, 32);
    // Surplus widgets are deleted before resize drops the only pointers to them. Going from 4 rows
    // to 2 deletes rows 2 and 3, while rows 0 and 1 keep their widgets; growing back creates only
    // the new ones.
    for (std::size_t i = count; i < m_rows.size(); ++i) {
        delete m_rows[i].box;
        delete m_rows[i].status;
    }
    const std::size_t old = m_rows.size();
    m_rows.resize(count);
    for (std::size_t i = old; i < count; ++i) {
        auto *box = new QCheckBox(this);
        auto *status = new QLabel(this);
        m_layout->addWidget(box, int(i), 0);
        m_layout->addWidget(status, int(i), 1);
        // Captured by value. The index stays right for the life of the box because rows are added
        // and removed only at the end.
        const quint32 row = quint32(i);
        connect(box, &QCheckBox::toggled, this, [this, row](bool checked) { setLoopEnabled(row, checked); });
        m_rows[i] = {box, status};
    }
    const PlatformDefinition *definition = m_configuration ? m_configuration->definition().get() : nullptr;
    for (quint32 j = 0; j < m_rows.size(); ++j) {
        // Loop j joins the neighbouring outputs 2j and 2j + 1, so row 0 names 0 and 1, and row 3
        // names 6 and 7. Without a definition the text stays empty.
        const quint32 k = 2 * j;
        QString text;
        if (definition && definition->platformType() == PlatformType::Varro) {
            text = tr("Trunk %1 loops back to trunk %2").arg(definition->trunkName(k), definition->trunkName(k + 1));
        } else if (definition) {
            text = tr("Port %1 loops back to port %2").arg(definition->portName(k), definition->portName(k + 1));
        }
        m_rows[j].box->setText(text);
    }
}

// Puts the tick into the pending mask. With mask 1, ticking row 2 gives 1 | 4 = 5, and unticking
// it gives 1 again. The shift is defined because setLoopCount caps the rows at 32.
void NetworkRedundancyWidget::setLoopEnabled(quint32 row, bool enabled)
{
    if (!model())
        return;
    if (enabled) {
        m_pendingLoops |= 1u << row;
    } else {
        m_pendingLoops &= ~(1u << row);
    }
    if (m_variantFlag) {
        editModelValue(OutputPropertyModel::RedundantNetworkLoops, m_pendingLoops);
        return;
    }
    // Compared with the model rather than noted as "touched", so undoing a tick by hand hides the
    // actions again.
    const bool pending = m_pendingLoops != modelValue(OutputPropertyModel::RedundantNetworkLoops).toUInt();
    m_applyAction->setVisible(pending);
    m_cancelAction->setVisible(pending);
}

void NetworkRedundancyWidget::applyEdits()
{
    // The model may ask first in a nested event loop, in which this widget can be deleted.
    QPointer<NetworkRedundancyWidget> self(this);
    const bool applied = setModelValue(OutputPropertyModel::RedundantNetworkLoops, m_pendingLoops);
    // A refused write puts the ticks back to the model's mask. The guard is null if the widget was
    // deleted meanwhile, and revertEdits would then use destroyed members.
    if (!applied && self)
        revertEdits();
}

// Feeds the model's current mask through the same branch as a model change, which resets the
// pending mask, the boxes, the actions and the statuses together.
void NetworkRedundancyWidget::revertEdits()
{
    updatePropertyValue(OutputPropertyModel::RedundantNetworkLoops,
                        modelValue(OutputPropertyModel::RedundantNetworkLoops));
}

// Picks text and colour from the loop's state and whether its bit is set in the mask. The same
// state can read differently: state 0 is a green "Loop OK" with redundancy on, but a red "Loop
// detected" with it off.
void NetworkRedundancyWidget::updateLoopStatus(quint32 mask)
{
    const QPalette red = withWindowText(palette(), networkRedundancyRed);
    const QPalette green = withWindowText(palette(), networkRedundancyGreen);
    for (quint32 i = 0; i < m_rows.size(); ++i) {
        QLabel *label = m_rows[i].status;
        if (m_variantFlag) {
            label->clear();
            continue;
        }
        // Each loop's state has its own property id, counted up from the family's base: row 3
        // reads base + 3.
        const QVariant value = modelValue(OutputPropertyModel::RedundantLoopStateFamily + int(i));
        const bool enabled = networkRedundancyBit(mask, i);
        // Stays empty when the variant holds another type or nothing, and an empty state is shown
        // in red below, whether or not the loop is enabled.
        LoopCableRedundancyState state;
        if (value.userType() == qMetaTypeId<LoopCableRedundancyState>())
            state = value.value<LoopCableRedundancyState>();
        QString text;
        bool isGreen = false;
        if (!state) {
            text = enabled ? tr("Errors detected") : tr("Loop detected");
        } else {
            const quint8 status = quint8(*state);
            if (enabled) {
                if (status == 0) {
                    text = tr("Loop OK");
                    isGreen = true;
                } else if (status == 1) {
                    text = tr("Loop not detected");
                } else {
                    text = tr("Errors detected");
                }
            } else if (status == 0 || status == 2 || status == 3) {
                text = tr("Loop detected");
            } else {
                // With redundancy off, the remaining states, such as 1, need no message, so the
                // label is left blank.
                isGreen = true;
            }
        }
        label->setText(text);
        label->setPalette(isGreen ? green : red);
    }
}
