/*
 * Turns one fixed table of on-screen display entries into rows of a button and a key label, and a
 * click into a controller call. A row's texts and code come from the same table index, which keeps
 * buttons, labels and commands aligned. setupUi() has to create the widgets before the constructor
 * body runs, because that body reads their height and maps each button to its entry's character. A
 * click then goes through the signal mapper to dispatch(), which picks a font size or a page from
 * the character. The key labels are plain text; no key sequence is registered here.
 */
#include "widgets/system_panels/PanelOsdShortcutsWidget.h"

#include "appengine/wall/PanelOsdController.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSignalMapper>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct ShortcutEntry
{
    const char *text;
    const char *toolTip;
    // "%1" is replaced by the translated modifier name in retranslate(): " %1+Alt+3" reads "
    // Ctrl+Alt+3" when there is no translation.
    const char *keyText;
    // Travels through the mapper as an integer: '3' is sent as 51, and dispatch() subtracts '0'
    // (48) to get page 3.
    char code;
};

// QT_TRANSLATE_NOOP marks a string for extraction and leaves it untranslated, so the context named
// here has to match the one in shortcutText(). The array size is EntryCount: a missing row would
// compile and leave null texts.
const ShortcutEntry ShortcutEntries[Ui::PanelOsdShortcutsWidget::EntryCount] = {
    {QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Disable OSD"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Disable On-Screen Display"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", " %1+Alt+0"), '0'},
    {QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Panel Information"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Panel Information Page"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", " %1+Alt+1"), '1'},
    {QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Module Information"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Module Information Page"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", " %1+Alt+2"), '2'},
    {QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Network Status"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Network Status Page"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", " %1+Alt+3"), '3'},
    {QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Video Status"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Video Status Page"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", " %1+Alt+4"), '4'},
    {QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Calibration Information"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Calibration Information Page"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", " %1+Alt+5"), '5'},
    {QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "I/O Status"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Input/Output Status Page"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", " %1+Alt+6"), '6'},
    {QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Temperature Plots"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Temperature Plots Page"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", " %1+Alt+7"), '7'},
    {QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Network Error Plots"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Network Error Plots Page"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", " %1+Alt+8"), '8'},
    {QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Use Small Fonts"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Use Small Fonts"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", " %1+Alt+-"), '-'},
    {QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Use Large Fonts"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", "Use Large Fonts"),
     QT_TRANSLATE_NOOP("PanelOsdShortcutsWidget", " %1+Alt+="), '='},
};

// Looks the text up at each call, so a caller gets the language installed at that moment, or the
// source text itself if there is no translation.
QString shortcutText(const char *text)
{
    return QCoreApplication::translate("PanelOsdShortcutsWidget", text);
}

} // namespace

void Ui::PanelOsdShortcutsWidget::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("PanelOsdShortcutsWidget"));
    form->resize(235, 251);
    form->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    form->setMaximumSize(310, 400);
    gridLayout = new QGridLayout(form);
    int left = 0, top = 0, right = 0, bottom = 0;
    // Reads the style's margins first so that just the left one is replaced by 6.
    gridLayout->getContentsMargins(&left, &top, &right, &bottom);
    gridLayout->setContentsMargins(6, top, right, bottom);
    verticalLayout = new QVBoxLayout;
    container = new QWidget(form);
    container->setObjectName(QStringLiteral("container"));
    container->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    container->setMaximumWidth(330);
    formLayout = new QFormLayout(container);
    formLayout->setHorizontalSpacing(8);
    formLayout->setVerticalSpacing(0);
    formLayout->setContentsMargins(0, 0, 0, 0);
    for (int entry = 0; entry < EntryCount; ++entry) {
        auto *button = new QToolButton(container);
        button->setObjectName(QStringLiteral("entryButton%1").arg(entry));
        button->setAutoRaise(true);
        // The same height as the key label below; with a vertical spacing of 0 the rows are then
        // 21 pixels apart.
        button->setFixedSize(140, 21);
        QFont font = button->font();
        font.setUnderline(false);
        button->setFont(font);
        auto *label = new QLabel(container);
        label->setObjectName(QStringLiteral("keyLabel%1").arg(entry));
        label->setFixedHeight(21);
        formLayout->addRow(button, label);
        buttons[size_t(entry)] = button;
        keyLabels[size_t(entry)] = label;
    }
    verticalLayout->addWidget(container);
    gridLayout->addLayout(verticalLayout, 0, 0);
}

// Leaves the key labels out, because their text needs the modifier filled in; retranslate() does
// that.
void Ui::PanelOsdShortcutsWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(shortcutText("On-Screen Display Shortcuts"));
    for (int entry = 0; entry < EntryCount; ++entry) {
        buttons[size_t(entry)]->setText(shortcutText(ShortcutEntries[entry].text));
        buttons[size_t(entry)]->setToolTip(shortcutText(ShortcutEntries[entry].toolTip));
    }
}

PanelOsdShortcutsWidget::PanelOsdShortcutsWidget(PanelOsdController *controller, QWidget *parent)
    : TranslatableWidget(parent), m_controller(controller), m_mapper(new QSignalMapper(this))
{
    // A transparent one-pixel-wide icon as high as a button: it only sets the buttons' layout.
    QPixmap spacer(1, buttons[0]->height());
    // A new pixmap has undefined content, so without the fill the icon could show stray pixels.
    spacer.fill(Qt::transparent);
    const QIcon icon(spacer);
    for (int entry = 0; entry < EntryCount; ++entry) {
        QToolButton *entryButton = buttons[size_t(entry)];
        entryButton->setIcon(icon);
        entryButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_mapper->setMapping(entryButton, int(ShortcutEntries[entry].code));
        // The empty qOverload picks map() without arguments, which finds the code by the sending
        // button; the checked flag of clicked() is dropped.
        connect(entryButton, &QToolButton::clicked, m_mapper, qOverload<>(&QSignalMapper::map));
    }
    connect(m_mapper, &QSignalMapper::mappedInt, this, &PanelOsdShortcutsWidget::dispatch);
    // Both calls are needed for a complete first display: this one sets title, button texts and
    // tool tips, the next one the key labels.
    retranslateUi(this);
    retranslate();
}

PanelOsdShortcutsWidget::~PanelOsdShortcutsWidget() = default;

void PanelOsdShortcutsWidget::retranslate()
{
    const QString modifier = shortcutText("Ctrl");
    for (int entry = 0; entry < EntryCount; ++entry)
        keyLabels[size_t(entry)]->setText(shortcutText(ShortcutEntries[entry].keyText).arg(modifier));
}

// Example: a click on "Video Status" arrives as 52, lies between '0' and '8' and sends page 4. A
// code outside the three branches does nothing.
void PanelOsdShortcutsWidget::dispatch(int code)
{
    if (!m_controller)
        return;
    if (code == '-') {
        m_controller->setLargeFonts(false);
    } else if (code == '=') {
        m_controller->setLargeFonts(true);
    } else if (code >= '0' && code <= '8') {
        m_controller->sendOsdCommand(PanelOsdController::PageCommand, quint8(code - '0'));
    }
}
