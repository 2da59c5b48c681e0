/*
 * Edits an IPv4 address octet by octet inside a line edit. The stored octets and the shown text
 * are two copies of one value: key handling changes the text and then reads the current octet back
 * with storeCurrentOctet(), while setAddress(), paste() and the clamping set the octets and then
 * the text. m_current names the octet under work and must be right before the text is read back.
 * Typing is not held to the option rules digit by digit; they are applied when an octet or the
 * field is left.
 */
#include "vortan_widgets/input/IPAddressEdit.h"

#include "vortan_widgets/input/IPAddressText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>

namespace {

constexpr unsigned MulticastFirst = 224;
constexpr unsigned MulticastLast = 239;

// Judges the typed text rather than the key code, so keypad digits count too. Digits of other
// scripts do not pass.
bool isDigitKey(const QKeyEvent *event)
{
    const QString text = event->text();
    return text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
}

} // namespace

IPAddressEdit::IPAddressEdit(QWidget *parent) : IPAddressEdit(0, parent) { }

IPAddressEdit::IPAddressEdit(quint32 address, QWidget *parent) : QLineEdit(parent)
{
    setDragEnabled(false);
    setAcceptDrops(false);
    setAddress(address);
}

IPAddressEdit::~IPAddressEdit() = default;

void IPAddressEdit::setAddress(quint32 address)
{
    // Octet 0 takes the top byte: 0xC0A80001 gives 192, 168, 0 and 1.
    for (int i = 0; i < 4; ++i)
        m_octets[size_t(i)] = (address >> (24 - 8 * i)) & 0xFF;
    // Written before the clamping, because clampOctet() replaces just the octets that break a rule
    // and needs a text to replace them in.
    rewriteText();
    clampAll();
}

quint32 IPAddressEdit::address() const
{
    return quint32(m_octets[0] << 24 | m_octets[1] << 16 | m_octets[2] << 8 | m_octets[3]);
}

void IPAddressEdit::setOption(Option option, bool on)
{
    const int before = m_options;
    m_options = on ? (m_options | option) : (m_options & ~option);
    // Only this option changes how an unchanged address is shown. Turning any option off leaves
    // the octets that it had forced as they are.
    if ((before ^ m_options) & BlankWhenZero)
        rewriteText();
    clampAll();
    // Selected after the clamping, whose text replacement would drop the selection.
    if (option == LastTwoOctetsFixed && on && m_current > 1) {
        m_current = 0;
        selectOctet(0);
    }
}

int IPAddressEdit::lastEditableOctet() const
{
    return (m_options & LastTwoOctetsFixed) ? 1 : 3;
}

void IPAddressEdit::rewriteText()
{
    if ((m_options & BlankWhenZero) && address() == 0 && !hasFocus()) {
        clear();
        return;
    }
    setText(QStringLiteral("%1.%2.%3.%4").arg(m_octets[0]).arg(m_octets[1]).arg(m_octets[2]).arg(m_octets[3]));
    if (hasFocus()) {
        m_current = 0;
        selectOctet(0);
    }
}

void IPAddressEdit::selectOctet(int index)
{
    // The selection leaves the cursor behind the octet's last digit, where the "." key and
    // Backspace expect it.
    const IPAddressText::OctetSpan span = IPAddressText::octetSpan(text(), index);
    setSelection(span.start, span.end - span.start);
}

void IPAddressEdit::replaceOctetText(int index, unsigned value)
{
    // A blank field holds no octets to replace: it shows the whole address again.
    if (text().isEmpty()) {
        rewriteText();
        return;
    }
    const QString current = text();
    const IPAddressText::OctetSpan span = IPAddressText::octetSpan(current, index);
    setText(current.left(span.start) + QString::number(value) + current.mid(span.end));
}

// Corrects a stored octet against the options, then its text, without emitting addressEdited. The
// octet is stored first because a blank field is rewritten from the stored octets. With
// MulticastRange both 10 and 240 become 224.
void IPAddressEdit::clampOctet(int index)
{
    unsigned &octet = m_octets[size_t(index)];
    if (index == 0 && (m_options & MulticastRange) && (octet < MulticastFirst || octet > MulticastLast)) {
        octet = MulticastFirst;
        replaceOctetText(0, octet);
    } else if ((index == 2 || index == 3) && (m_options & LastTwoOctetsFixed) && octet != 255) {
        octet = 255;
        replaceOctetText(index, octet);
    }
}

void IPAddressEdit::clampAll()
{
    for (int i = 0; i < 4; ++i)
        clampOctet(i);
}

// Returns false at the last editable octet, which makes typeDigit() drop the digit. The octet
// being left is clamped while m_current still names it.
bool IPAddressEdit::nextOctet()
{
    if (m_current >= lastEditableOctet())
        return false;
    clampOctet(m_current);
    ++m_current;
    selectOctet(m_current);
    return true;
}

bool IPAddressEdit::previousOctet()
{
    if (m_current == 0)
        return false;
    clampOctet(m_current);
    --m_current;
    selectOctet(m_current);
    return true;
}

QMenu *IPAddressEdit::createContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ipAddressContextMenu"));
    QAction *copyAction = menu->addAction(tr("&Copy"), this, &QLineEdit::copy);
    copyAction->setObjectName(QStringLiteral("copyAction"));
    copyAction->setEnabled(hasSelectedText());
    QAction *pasteAction = menu->addAction(tr("&Paste"), this, &IPAddressEdit::paste);
    pasteAction->setObjectName(QStringLiteral("pasteAction"));
    pasteAction->setEnabled(!isReadOnly() && !QApplication::clipboard()->text(QClipboard::Clipboard).isEmpty());
    return menu;
}

void IPAddressEdit::paste()
{
    const QString pasted = QApplication::clipboard()->text(QClipboard::Clipboard);
    std::array<unsigned, 4> octets{};
    if (!IPAddressText::parsePastedAddress(pasted, &octets))
        return;
    m_octets = octets;
    setText(pasted);
    m_current = 0;
    selectOctet(0);
}

// An octet without a readable number, such as an empty one, counts as 0. Typing the value that is
// already stored emits nothing. The octet is stored before the signal, so a slot that calls
// address() gets the new value.
void IPAddressEdit::storeCurrentOctet()
{
    const IPAddressText::OctetSpan span = IPAddressText::octetSpan(text(), m_current);
    bool ok = false;
    unsigned value = text().mid(span.start, span.end - span.start).toUInt(&ok);
    if (!ok)
        value = 0;
    unsigned &octet = m_octets[size_t(m_current)];
    if (value == octet)
        return;
    octet = value;
    m_edited = true;
    emit addressEdited();
}

void IPAddressEdit::typeDigit(QKeyEvent *event)
{
    // The digit replaces the selected octet, so neither its length nor the 255 limit matters.
    if (hasSelectedText()) {
        QLineEdit::keyPressEvent(event);
        storeCurrentOctet();
        return;
    }
    const IPAddressText::OctetSpan span = IPAddressText::octetSpan(text(), m_current);
    const QString octet = text().mid(span.start, span.end - span.start);
    // The octet as it would read with the digit inserted where the cursor stands: a cursor in the
    // middle of "15" turns it into "195", before its start into "915".
    const int offset = qBound(0, cursorPosition() - span.start, octet.size());
    const QString candidate = octet.left(offset) + event->text() + octet.mid(offset);
    // After "25" a 6 would give 256, so the 6 goes to the next octet and replaces it, as
    // nextOctet() has selected it. A lone "0" takes no second digit: 0 then 5 gives 0 here and 5
    // in the next octet.
    if (octet == QLatin1String("0") || octet.size() >= 3 || candidate.toUInt() > 255) {
        if (!nextOctet())
            return;
        QLineEdit::keyPressEvent(event);
        storeCurrentOctet();
        return;
    }
    QLineEdit::keyPressEvent(event);
    storeCurrentOctet();
}

void IPAddressEdit::backspace(QKeyEvent *event)
{
    if (cursorPosition() == 0)
        return;
    if (selectedText() == QLatin1String("0")) {
        if (m_current == 0)
            return;
        --m_current;
        const bool multicast = m_current == 0 && (m_options & MulticastRange);
        replaceOctetText(m_current, multicast ? MulticastFirst : 0);
        selectOctet(m_current);
        storeCurrentOctet();
        return;
    }
    // Deleting the dot would join two octets.
    if (text().at(cursorPosition() - 1) == QLatin1Char('.'))
        return;
    QLineEdit::keyPressEvent(event);
    const int position = cursorPosition();
    if (position == 0 || text().at(position - 1) == QLatin1Char('.')) {
        const bool multicast = m_current == 0 && (m_options & MulticastRange);
        const QString filler = multicast ? QString::number(MulticastFirst) : QStringLiteral("0");
        setText(text().left(position) + filler + text().mid(position));
        selectOctet(m_current);
    }
    storeCurrentOctet();
}

void IPAddressEdit::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    switch (event->key()) {
    case Qt::Key_Left:
        previousOctet();
        return;
    case Qt::Key_Right:
        nextOctet();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return is not passed to QLineEdit, so its two signals are emitted here.
        emit returnPressed();
        emit editingFinished();
        return;
    case Qt::Key_Period:
        // Counts only with the cursor at the end of an octet; inside one, or after the last, the
        // key does nothing.
        if (cursorPosition() < text().size() && text().at(cursorPosition()) == QLatin1Char('.'))
            nextOctet();
        return;
    case Qt::Key_Backspace:
        backspace(event);
        return;
    default:
        break;
    }
    if (isDigitKey(event) && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        typeDigit(event);
}

void IPAddressEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button pastes the selection clipboard past the octet rules: only the left and
    // right buttons reach the line edit.
    if (event->button() != Qt::MiddleButton)
        QLineEdit::mouseReleaseEvent(event);
    m_current = IPAddressText::octetAtPosition(text(), cursorPosition(), lastEditableOctet());
    if (!text().isEmpty())
        selectOctet(m_current);
}

void IPAddressEdit::focusInEvent(QFocusEvent *event)
{
    // The base class can select the whole text on Tab focus, so octet 0 is selected after it.
    QLineEdit::focusInEvent(event);
    if ((m_options & BlankWhenZero) && address() == 0) {
        {
            const QSignalBlocker blocker(this);
            rewriteText();
        }
        m_current = 0;
        selectOctet(0);
    } else if (!m_edited) {
        m_current = 0;
        selectOctet(0);
    }
}

void IPAddressEdit::focusOutEvent(QFocusEvent *event)
{
    // Clamped before the base class runs, which can emit editingFinished: a half-typed multicast
    // octet of 2 is already 224 when a slot reads the address.
    clampOctet(m_current);
    QLineEdit::focusOutEvent(event);
    deselect();
    if ((m_options & BlankWhenZero) && address() == 0) {
        const QSignalBlocker blocker(this);
        clear();
    }
    m_edited = false;
}

void IPAddressEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->popup(event->globalPos());
    event->accept();
}

void IPAddressEdit::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
}

void IPAddressEdit::dragMoveEvent(QDragMoveEvent *event)
{
    event->ignore();
}

void IPAddressEdit::dropEvent(QDropEvent *event)
{
    event->ignore();
}

void IPAddressEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Composed text would bypass the octet rules; the unit's keyboards type digits as keys.
    event->ignore();
}
