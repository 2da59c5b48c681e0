/*
 * Shows a profile name that shrinks with the widget. The label keeps the full name apart from the
 * shortened text on screen, so profileName() returns what setProfileName() was given at any width.
 */
#include "widgets/calvio/CurrentProfileDisplay.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// A label that shows as much of its name as fits, elided on the right.
class ElidedProfileLabel : public QLabel
{
public:
    using QLabel::QLabel;

    void setName(const QString &name)
    {
        m_name = name;
        updateText();
    }
    QString name() const { return m_name; }
    // A minimum width of zero lets the layout make the label narrower than its text; otherwise the
    // current text would stop it from shrinking.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Elides again from the full name, so letters cut off earlier return when the label
        // widens.
        updateText();
    }

private:
    void updateText() { setText(fontMetrics().elidedText(m_name, Qt::ElideRight, width())); }

    QString m_name;
};

namespace Calvio::Widgets {

CurrentProfileDisplay::CurrentProfileDisplay(OperationDelegate *context, QWidget *parent)
    : QWidget(parent), m_context(context), m_label(new ElidedProfileLabel(this)), m_button(new QPushButton(this))
{
    m_label->setObjectName(QStringLiteral("profileName"));
    m_button->setObjectName(QStringLiteral("profileButton"));
    m_button->setText(QStringLiteral("..."));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_button);
}

void CurrentProfileDisplay::setProfileName(const QString &name)
{
    m_label->setName(name);
}

QString CurrentProfileDisplay::profileName() const
{
    return m_label->name();
}

} // namespace Calvio::Widgets
