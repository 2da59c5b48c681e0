#include "widgets/presets/FramePickerButton.h"

#include "widgets/presets/FrameStoreArrayWidget.h"
#include "widgets/presets/ThumbnailButtons.h"

#include "models/FrameStoreModel.h"
#include "models/IndexLookups.h"
#include "vortan_widgets/CheckerboardBrush.h"
#include "vortan_widgets/Popover.h"
#include "zentavo_objects/IconFiles.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariant>

namespace {

QIcon framePickerIconOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QIcon>())
        return value.value<QIcon>();
    return value.canConvert<QIcon>() ? value.value<QIcon>() : QIcon();
}

// The row of the frame in the list; invalid when the list holds no such frame.
QModelIndex framePickerIndexOf(const QAbstractItemModel *model, FrameId frame)
{
    if (const auto *lookup = dynamic_cast<const FrameIndexLookup *>(model))
        return lookup->indexOf(frame);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QVariant id = index.data(FrameStoreArrayWidget::FrameIdRole);
        if (id.isValid() && id.toUInt() == frame)
            return index;
    }
    return {};
}

} // namespace

FramePickerWidget::FramePickerWidget(QAbstractItemModel *model, int width, QWidget *parent)
    : TranslatableWidget(parent), m_title(new QLabel(this)), m_scrollArea(new QScrollArea(this))
{
    setObjectName(QStringLiteral("FramePickerWidget"));
    auto *layout = new QVBoxLayout(this);
    m_title->setProperty("label_style", 1);
    layout->addWidget(m_title);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setMinimumHeight(int(dpiScaled(200)));
    m_scrollArea->setFixedWidth(width);
    layout->addWidget(m_scrollArea);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setModel(model);
    if (!m_array)
        makeArray();
}

void FramePickerWidget::setModel(QAbstractItemModel *model)
{
    if (m_array && model == m_model)
        return;
    disconnect(m_destroyedConnection);
    m_model = model;
    if (model) {
        // The list goes with its platform configuration: show nothing from then on.
        m_destroyedConnection = connect(model, &QObject::destroyed, this, [this] {
            m_model = nullptr;
            makeArray();
        });
    }
    makeArray();
}

void FramePickerWidget::makeArray()
{
    // A fresh array: no button of the former list outlives the list it showed.
    m_array = new FrameStoreArrayWidget(1, true, nullptr);
    m_array->setModel(m_model);
    m_array->setSelectedFrame(m_selected);
    m_array->setEnabledFlag(m_flag);
    // A double click acts as a click: the toggle is not passed on.
    connect(m_array, &FrameStoreArrayWidget::frameSelected, this, &FramePickerWidget::frameSelected);
    // The former array may be on the call stack (a signal of its list): it goes later, unbound.
    if (QWidget *former = m_scrollArea->takeWidget()) {
        former->hide();
        former->disconnect(this);
        if (auto *formerArray = qobject_cast<FrameStoreArrayWidget *>(former))
            formerArray->setModel(nullptr);
        former->deleteLater();
    }
    m_scrollArea->setWidget(m_array);
    m_array->show();
}

void FramePickerWidget::setSelectedFrame(std::optional<FrameId> frame)
{
    m_selected = frame;
    m_array->setSelectedFrame(frame);
}

void FramePickerWidget::setArrayFlag(bool flag)
{
    m_flag = flag;
    m_array->setEnabledFlag(flag);
}

void FramePickerWidget::retranslate()
{
    m_title->setText(tr("Frame Store"));
}

FramePickerButton::FramePickerButton(QWidget *parent) : QToolButton(parent)
{
    // The signal's argument type by its name, for queued connections and signal spies.
    static const int frameIdType = qRegisterMetaType<FrameId>("FrameId");
    Q_UNUSED(frameIdType);
    setObjectName(QStringLiteral("framePickerButton"));
    setIconSize(thumbnailIconSize());
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(this, &QToolButton::pressed, this, &FramePickerButton::showPicker);
}

FramePickerButton::~FramePickerButton()
{
    // The picker is a child of this button: its popover must not outlive it.
    m_popover.close();
}

void FramePickerButton::setFrameStoreModel(FrameStoreModel *model)
{
    setFrameModel(dynamic_cast<QAbstractItemModel *>(model));
}

void FramePickerButton::setFrameModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (model) {
        if (auto *store = qobject_cast<ItemModels::FrameStoreModel *>(model)) {
            m_modelConnections.push_back(connect(store, &ItemModels::FrameStoreModel::somethingChanged, this,
                                                 &FramePickerButton::updateDisplay));
        } else {
            m_modelConnections = {
                connect(model, &QAbstractItemModel::modelReset, this, &FramePickerButton::updateDisplay),
                connect(model, &QAbstractItemModel::dataChanged, this, &FramePickerButton::updateDisplay),
                connect(model, &QAbstractItemModel::rowsInserted, this, &FramePickerButton::updateDisplay),
                connect(model, &QAbstractItemModel::rowsRemoved, this, &FramePickerButton::updateDisplay),
            };
        }
        m_modelConnections.push_back(connect(model, &QObject::destroyed, this, &FramePickerButton::updateDisplay));
    }
    if (m_picker)
        m_picker->setModel(model);
    updateDisplay();
}

void FramePickerButton::setFrame(std::optional<FrameId> frame)
{
    if (m_picker)
        m_picker->setSelectedFrame(frame);
    if (frame == m_frame)
        return;
    m_frame = frame;
    updateDisplay();
}

void FramePickerButton::setPickerFlag(bool flag)
{
    m_flag = flag;
    if (m_picker)
        m_picker->setArrayFlag(flag);
}

void FramePickerButton::pick(FrameId frame)
{
    if (!m_pickerBlocked)
        emit frameSelected(frame);
    m_popover.close();
}

void FramePickerButton::showPicker()
{
    if (!m_picker) {
        m_picker = new FramePickerWidget(m_model, int(dpiScaled(431)), this);
        m_picker->hide();
        m_picker->setSelectedFrame(m_frame);
        m_picker->setArrayFlag(m_flag);
        connect(m_picker, &FramePickerWidget::frameSelected, this, &FramePickerButton::pick);
    }
    QWidget *anchor = parentWidget() ? parentWidget() : this;
    const QRect anchorRect = parentWidget() ? geometry() : rect();
    m_popover = Popover::show(m_picker, anchor, anchorRect, Qt::BottomEdge, true);
}

void FramePickerButton::updateDisplay()
{
    const QModelIndex index = m_model && m_frame ? framePickerIndexOf(m_model, *m_frame) : QModelIndex();
    setText(index.data(Qt::DisplayRole).toString());
    QIcon icon = framePickerIconOf(index.data(Qt::DecorationRole));
    if (index.data(FrameStoreArrayWidget::HasAlphaRole).toBool()) {
        const QSize size = thumbnailIconSize();
        QPixmap composed(size);
        const QRect bounds(QPoint(0, 0), size);
        QPainter painter(&composed);
        const CheckerboardBrush checkerboard(10);
        painter.fillRect(bounds, checkerboard);
        icon.paint(&painter, bounds, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        painter.end();
        icon = QIcon(composed);
    }
    setIcon(icon);
}
