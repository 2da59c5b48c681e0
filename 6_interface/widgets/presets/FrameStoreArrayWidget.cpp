#include "widgets/presets/FrameStoreArrayWidget.h"

#include "widgets/presets/ThumbnailButtons.h"

#include "vortan_core/Geometry.h"
#include "vortan_widgets/CheckerboardBrush.h"
#include "zentavo_objects/IconFiles.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

#include <algorithm>
#include <climits>

namespace {

QIcon frameArrayIconOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QIcon>())
        return value.value<QIcon>();
    return value.canConvert<QIcon>() ? value.value<QIcon>() : QIcon();
}

} // namespace

FrameButton::FrameButton(QWidget *parent) : CornerIndicatorButton(parent)
{
    const int margin = int(dpiScaled(4));
    setContentsMargins(margin, margin, margin, margin);
    setMaximumWidth(margin + int(dpiScaled(100)) + margin);
}

FrameStoreArrayWidget::FrameStoreArrayWidget(int hideIndicators, bool checkerboard, QWidget *parent)
    : FrameStoreArrayBase(parent), m_hideIndicators(hideIndicators), m_checkerboard(checkerboard)
{
    // The signals' argument type by its name, for queued connections and signal spies.
    static const int frameIdType = qRegisterMetaType<FrameId>("FrameId");
    Q_UNUSED(frameIdType);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    // Unlike the template's default the array stays visible without buttons. Without a parent,
    // showing it would open a window of its own; a later parent shows it with itself.
    alwaysVisible = true;
    if (parentWidget())
        setVisible(true);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
}

void FrameStoreArrayWidget::setModel(QAbstractItemModel *model)
{
    if (model == m_model)
        return;
    for (const QMetaObject::Connection &connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (!model)
        return;
    m_modelConnections = {
        connect(model, &QAbstractItemModel::modelReset, this, &FrameStoreArrayWidget::rebuild),
        connect(model, &QAbstractItemModel::dataChanged, this, &FrameStoreArrayWidget::onDataChanged),
        connect(model, &QAbstractItemModel::rowsInserted, this, &FrameStoreArrayWidget::onRowsInserted),
        connect(model, &QAbstractItemModel::rowsRemoved, this, &FrameStoreArrayWidget::onRowsRemoved),
    };
    rebuild();
}

void FrameStoreArrayWidget::rebuild()
{
    if (!m_model) {
        resize(0);
        return;
    }
    const int rows = std::max(m_model->rowCount(), 0);
    resize(unsigned(rows));
    for (int row = 0; row < rows; ++row)
        updateButton(row);
}

void FrameStoreArrayWidget::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    for (int row = std::max(topLeft.row(), 0); row <= bottomRight.row(); ++row)
        updateButton(row);
}

void FrameStoreArrayWidget::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    insertWidgets(first, last);
    for (int row = std::max(first, 0); row <= last; ++row)
        updateButton(row);
}

void FrameStoreArrayWidget::onRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (!parent.isValid())
        removeWidgets(first, last);
}

void FrameStoreArrayWidget::updateButton(int row)
{
    if (row < 0)
        return;
    FrameButton *button = widget(unsigned(row));
    if (!button)
        return;
    const QModelIndex index = m_model ? m_model->index(row, 0) : QModelIndex();
    button->setText(index.data(Qt::DisplayRole).toString());
    // A frame without a user number carries the largest int; it shows no number.
    const QVariant userNumber = index.data(UserNumberRole);
    button->setCornerText(userNumber.toInt() == INT_MAX ? QString() : userNumber.toString());
    const QIcon thumbnail = frameArrayIconOf(index.data(Qt::DecorationRole));
    if (index.data(HasAlphaRole).toBool()) {
        const QSize size = thumbnailIconSize();
        QPixmap composed(size);
        composed.fill(Qt::transparent);
        const QRect bounds(QPoint(0, 0), size);
        QRectF fitted(QPointF(0, 0), QSizeF(thumbnail.actualSize(size, QIcon::Normal, QIcon::Off)));
        applyScaleMode(QRectF(bounds), Vortan::ScaleMode::FitInside, fitted);
        QPainter painter(&composed);
        if (m_checkerboard) {
            const CheckerboardBrush checkerboard(10);
            painter.fillRect(fitted, checkerboard);
        } else {
            painter.fillRect(fitted, Qt::black);
        }
        thumbnail.paint(&painter, bounds, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        painter.end();
        button->setIcon(QIcon(composed));
    } else {
        button->setIcon(thumbnail);
    }
    button->setEnabled(index.isValid() && index.flags().testFlag(Qt::ItemIsEnabled));
    button->setFrameId(index.data(FrameIdRole).toUInt());
    // A row that comes to show the selected frame takes the selected look.
    if (m_selected && m_selected->id == button->frameId()) {
        m_selected->button = button;
        button->setAutoRaise(false);
    } else {
        button->setAutoRaise(true);
    }
}

template<typename Apply>
void FrameStoreArrayWidget::moveMark(std::optional<Mark> &mark, std::optional<FrameId> frame, Apply apply)
{
    if (mark) {
        if (frame && *frame == mark->id)
            return;
        const QSignalBlocker blocker(mark->button);
        apply(mark->button, false);
    }
    if (!frame) {
        mark.reset();
        return;
    }
    FrameButton *button = findButton(*frame);
    if (!button) {
        mark.reset();
        return;
    }
    mark = Mark{*frame, button};
    apply(button, true);
}

void FrameStoreArrayWidget::setSelectedFrame(std::optional<FrameId> frame)
{
    moveMark(m_selected, frame, [](FrameButton *button, bool on) {
        button->setAutoRaise(!on);
        button->setChecked(on);
    });
}

void FrameStoreArrayWidget::setActiveFrame(std::optional<FrameId> frame)
{
    moveMark(m_active, frame, [](FrameButton *button, bool on) { button->setLit(on); });
}

std::optional<FrameId> FrameStoreArrayWidget::selectedFrame() const
{
    return m_selected ? std::optional<FrameId>(m_selected->id) : std::nullopt;
}

std::optional<FrameId> FrameStoreArrayWidget::activeFrame() const
{
    return m_active ? std::optional<FrameId>(m_active->id) : std::nullopt;
}

void FrameStoreArrayWidget::setEnabledFlag(bool enabled)
{
    if (enabled == m_enabledFlag)
        return;
    m_enabledFlag = enabled;
}

FrameButton *FrameStoreArrayWidget::findButton(FrameId frame) const
{
    return findWidget([frame](const FrameButton &button) { return button.frameId() == frame; });
}

void FrameStoreArrayWidget::widgetAdded(FrameButton *button)
{
    button->setIndicatorHidden(m_hideIndicators);
    setUpThumbnailButton(button);
    connect(button, &CornerIndicatorButton::singleClicked, this,
            [this, button] { emit frameSelected(button->frameId()); });
    connect(button, &CornerIndicatorButton::doubleClicked, this,
            [this, button] { emit frameToggled(button->frameId()); });
}

void FrameStoreArrayWidget::widgetAboutToBeRemoved(FrameButton *button)
{
    if (m_selected && m_selected->button == button)
        m_selected.reset();
    if (m_active && m_active->button == button)
        m_active.reset();
}
