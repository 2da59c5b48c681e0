/*
 * Offers the interface languages in a combo box tied to the language preference. Items live in a
 * standard model, seen through a proxy that controls whether their text shows. A user's choice is
 * written to the preference, and a change of the preference moves the selection without emitting
 * the picker's signals. Painting is custom so that a flat picker can drop its frame while idle.
 */
#include "widgets/language/LanguagePicker.h"

#include "widgets/language/LanguageProxyModel.h"

#include "appengine/settings/ZentavoPreferences.h"
#include "zentavo_objects/IconFiles.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

LanguagePicker::LanguagePicker(QWidget *parent)
    : QComboBox(parent), m_languages(new QStandardItemModel(this)), m_proxy(new LanguageProxyModel(this))
{
    const struct
    {
        QString name;
        QString icon;
        QString code;
    } languages[] = {
        {QStringLiteral("English"), QStringLiteral(":icons/en.png"), QStringLiteral("en-GB")},
        {QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87"), QStringLiteral(":icons/cn.png"), QStringLiteral("zh-CN")},
    };
    for (const auto &language : languages) {
        auto *item = new QStandardItem(iconFromFiles({language.icon}), language.name);
        // The code under UserRole links an item to the preference; the name is for display only.
        item->setData(language.code, Qt::UserRole);
        m_languages->appendRow(item);
    }
    m_proxy->setSourceModel(m_languages);
    // Must precede the first selectLanguage, which searches the combo box's current model.
    setModel(m_proxy);

    Preferences *preferences = ZentavoPreferences::instance();
    // Fires for each preference, hence the test of the id. With this as context, the connection
    // ends with the picker.
    connect(preferences, &Preferences::valueChanged, this, [this](uint id, const QVariant &value) {
        if (id == ZentavoPreferences::Language)
            selectLanguage(value);
    });
    selectLanguage(preferences->value(ZentavoPreferences::Language));
    // Qt emits activated for user choices only, not for setCurrentIndex, so following the
    // preference can't write it back.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
        ZentavoPreferences::instance()->setValue(ZentavoPreferences::Language, itemData(row, Qt::UserRole));
    });
}

LanguagePicker::~LanguagePicker() = default;

void LanguagePicker::selectLanguage(const QVariant &code)
{
    // Following the preference is not a choice of this picker.
    const QSignalBlocker blocker(this);
    // findData searches UserRole by default, matching how the codes were stored. An invalid value
    // or an unknown code gives -1, which leaves no language selected.
    setCurrentIndex(code.isValid() ? findData(code) : -1);
}

void LanguagePicker::setShowText(bool showText)
{
    m_proxy->setShowText(showText);
}

void LanguagePicker::setFlat(bool flat)
{
    if (flat == m_flat)
        return;
    m_flat = flat;
    update();
}

void LanguagePicker::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Focus or the mouse over a flat picker brings back the full combo box look.
    if (!m_flat || hasFocus() || underMouse()) {
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
    } else {
        // An idle flat picker: no frame and no arrow box.
        QStyleOptionButton button;
        // The qualified call copies only the part common to all style options, such as palette and
        // direction, because a combo box option is not a button option.
        button.QStyleOption::operator=(option);
        button.features = QStyleOptionButton::Flat;
        button.rect = option.rect;
        // Drops states such as hover and pressed, so the panel is drawn as idle.
        button.state &= QStyle::State_Enabled | QStyle::State_KeyboardFocusChange;
        painter.drawPrimitive(QStyle::PE_PanelButtonCommand, button);
    }
    // Drawn last in both cases, over the frame or panel, with the unmodified combo box option.
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
