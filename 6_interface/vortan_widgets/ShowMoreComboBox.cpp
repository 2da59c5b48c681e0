#include "vortan_widgets/ShowMoreComboBox.h"

#include "vortan_widgets/ShrinkWrappedListView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QVBoxLayout>

ShowMoreComboBoxPopup::ShowMoreComboBoxPopup(ShowMoreComboBox *combo)
    : QFrame(combo, Qt::Popup),
      m_combo(combo),
      m_view(new ShrinkWrappedListView(this)),
      m_layout(new QVBoxLayout(this)),
      m_moreButton(new QToolButton(this))
{
    m_view->setFrameStyle(0);
    m_view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, moves without a button never reach the filter and the item under the
    // pointer would not follow it.
    m_view->setMouseTracking(true);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_moreButton->setText(tr("More..."));
    m_moreButton->setAutoRaise(true);
    connect(m_moreButton, &QToolButton::clicked, this, &ShowMoreComboBoxPopup::expand);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    setFrameStyle(combo->style()->styleHint(QStyle::SH_ComboBox_PopupFrameStyle, &option, combo));
    setLineWidth(1);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_view, 1);
    m_layout->addWidget(m_moreButton, 0, Qt::AlignHCenter);
}

void ShowMoreComboBoxPopup::setFilterModel(ShowMoreComboBoxFilterModel *model)
{
    m_filterModel = model;
    m_view->setModel(model);
}

void ShowMoreComboBoxPopup::scrollToSource(const QModelIndex &sourceIndex, QAbstractItemView::ScrollHint hint)
{
    if (!m_filterModel)
        return;
    const QModelIndex row = m_filterModel->mapFromSource(sourceIndex);
    if (!row.isValid())
        return;
    m_view->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    m_view->scrollTo(row, hint);
}

void ShowMoreComboBoxPopup::positionPopup()
{
    m_layout->activate();
    const QSize hint = m_layout->sizeHint();
    const QMargins own = contentsMargins();
    const QMargins view = m_view->contentsMargins();
    QRect rect(m_combo->mapToGlobal(QPoint(0, m_combo->height())),
               QSize(hint.width(), hint.height() + own.top() + own.bottom() + view.top() + view.bottom()));
    if (const QScreen *screen = m_combo->screen()) {
        const QRect available = screen->availableGeometry();
        if (rect.right() > available.right())
            rect.moveRight(available.right());
        if (rect.bottom() > available.bottom())
            rect.setBottom(available.bottom());
    }
    setGeometry(rect);
}

void ShowMoreComboBoxPopup::expand()
{
    m_moreButton->hide();
    if (!m_filterModel)
        return;
    m_filterModel->setShowAll(true);
    positionPopup();
}

void ShowMoreComboBoxPopup::choose(const QModelIndex &sourceIndex)
{
    // Hiding re-filters the list to the short one, so the item is taken before.
    const QPersistentModelIndex chosen(sourceIndex);
    m_combo->hidePopup();
    emit itemSelected(chosen);
}

bool ShowMoreComboBoxPopup::eventFilter(QObject *watched, QEvent *event)
{
    const bool onViewport = watched == m_view->viewport();
    // Keys reach the view, which has the focus, rather than its viewport.
    const bool key = event->type() == QEvent::ShortcutOverride && (onViewport || watched == m_view);
    if (!onViewport && !key)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        if (isVisible()) {
            const QModelIndex index = m_view->indexAt(static_cast<QMouseEvent *>(event)->pos());
            if (index.isValid())
                m_view->setCurrentIndex(index);
        }
        return false;
    case QEvent::MouseButtonRelease: {
        if (m_filterModel) {
            const QModelIndex source = m_filterModel->mapToSource(m_view->currentIndex());
            const Qt::ItemFlags wanted = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (source.isValid() && (source.model()->flags(source) & wanted) == wanted)
                choose(source);
        }
        return true;
    }
    case QEvent::ShortcutOverride: {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        switch (keyEvent->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const QModelIndex current = m_view->currentIndex();
            if (current.isValid() && (current.flags() & Qt::ItemIsEnabled) && m_filterModel)
                choose(m_filterModel->mapToSource(current));
            return true;
        }
        case Qt::Key_Down:
            if (!(keyEvent->modifiers() & Qt::AltModifier))
                return false;
            m_combo->hidePopup();
            return true;
        case Qt::Key_F4:
            m_combo->hidePopup();
            return true;
        default:
            if (keyEvent->matches(QKeySequence::Cancel)) {
                m_combo->hidePopup();
                return true;
            }
            return false;
        }
    }
    default:
        return false;
    }
}

void ShowMoreComboBoxPopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    m_moreButton->show();
    if (m_filterModel)
        m_filterModel->setShowAll(false);
}

ShowMoreComboBox::ShowMoreComboBox(QWidget *parent)
    : QComboBox(parent), m_filterModel(new ShowMoreComboBoxFilterModel(this))
{ }

ShowMoreComboBox::~ShowMoreComboBox() = default;

void ShowMoreComboBox::setShortListFilter(ShowMoreComboBoxFilterModel::Predicate predicate)
{
    m_filterModel->setPredicate(predicate);
}

ShowMoreComboBoxPopup *ShowMoreComboBox::createPopup()
{
    return new ShowMoreComboBoxPopup(this);
}

void ShowMoreComboBox::showPopup()
{
    if (count() == 0)
        return;
    if (!m_popup) {
        m_popup = createPopup();
        m_popup->setFilterModel(m_filterModel);
        connect(m_popup, &ShowMoreComboBoxPopup::itemSelected, this, &ShowMoreComboBox::onItemSelected);
    }
    m_filterModel->setSourceModel(model());
    m_filterModel->refilter();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const bool centred = style()->styleHint(QStyle::SH_ComboBox_Popup, &option, this) != 0;
    m_popup->scrollToSource(model()->index(currentIndex(), 0),
                            centred ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
    m_popup->positionPopup();
    m_popup->show();
}

void ShowMoreComboBox::hidePopup()
{
    if (m_popup)
        m_popup->hide();
    QComboBox::hidePopup();
}

void ShowMoreComboBox::onItemSelected(const QModelIndex &index)
{
    if (index.row() != currentIndex())
        setCurrentIndex(index.row());
    if (index.isValid())
        emit activated(index.row());
}
