#include "vortan_widgets/SearchField.h"

#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

// Between the frame and the magnifier.
constexpr int MagnifierGap = 3;

} // namespace

SearchField::SearchField(QWidget *parent)
    : QLineEdit(parent), m_magnifier(hiDpiFilePath(QStringLiteral(":/icons/magnifying_glass.png")))
{
    // Drawn at its pixel size: the "@2x" file is already the dense screen's picture.
    m_magnifier.setDevicePixelRatio(1);
    m_clearAction = addAction(iconFromFiles({QStringLiteral(":/icons/clear.png")}), QLineEdit::TrailingPosition);
    m_clearAction->setObjectName(QStringLiteral("clearAction"));
    m_clearAction->setVisible(false);
    retranslate();
    setTextMargins(frameWidth() + m_magnifier.width() + MagnifierGap, 0, 0, 0);
    connect(m_clearAction, &QAction::triggered, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &SearchField::updateClearAction);
}

int SearchField::frameWidth() const
{
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
}

void SearchField::retranslate()
{
    m_clearAction->setToolTip(tr("Clear"));
    // The leading space keeps the placeholder clear of the magnifier.
    setPlaceholderText(tr(" Search"));
}

void SearchField::updateClearAction(const QString &text)
{
    m_clearAction->setVisible(!text.isEmpty() && !isReadOnly() && isEnabled());
}

QSize SearchField::minimumSizeHint() const
{
    const QSize base = QLineEdit::minimumSizeHint();
    const int frames = 2 * frameWidth();
    return QSize(std::max(base.width(), frames + m_magnifier.width()),
                 std::max(base.height(), frames + m_magnifier.height()));
}

void SearchField::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(frameWidth() + MagnifierGap, (height() - m_magnifier.height()) / 2, m_magnifier);
}

void SearchField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        clear();
        break;
    case Qt::Key_Up:
        emit upPressed();
        break;
    case Qt::Key_Down:
        emit downPressed();
        break;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

bool SearchField::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            event->accept();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            // An empty field leaves Escape to the dialog or shortcut around it.
            event->setAccepted(!text().isEmpty());
            return true;
        }
        // The application's undo stack acts, not the line edit's own.
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo))
            return false;
        break;
    }
    case QEvent::LanguageChange:
        retranslate();
        break;
    case QEvent::FocusIn:
        selectAll();
        break;
    default:
        break;
    }
    return QLineEdit::event(event);
}
