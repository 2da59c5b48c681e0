#include "crash_reporter/ReportWidget.h"

#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QTextEdit>

namespace {

// The parent owns the label, and the object name makes it possible to find it by name.
QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *created = new QLabel(text, parent);
    created->setObjectName(QLatin1String(name));
    return created;
}

} // namespace

ReportWidget::ReportWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportWidget"));
    resize(465, 372);
    setWindowTitle(tr("Form"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    QLabel *message = label(this, "label",
                            tr("An error has occurred and the application had to close.\nA crash report has been "
                               "created which you can save or send to Support."));
    message->setWordWrap(true);
    grid->addWidget(message, 0, 0, 1, 2);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 1, 0, 1, 2);

    const Qt::Alignment labelAlignment = Qt::AlignRight | Qt::AlignVCenter;
    QLabel *versionLabel = label(this, "versionLabel", tr("Software Version"));
    versionLabel->setAlignment(labelAlignment);
    grid->addWidget(versionLabel, 2, 0);
    m_versionDisplay = label(this, "versionDisplay", QStringLiteral("0.0.0"));
    grid->addWidget(m_versionDisplay, 2, 1);
    QLabel *dateTimeLabel = label(this, "dateTimeLabel", tr("Date and Time"));
    dateTimeLabel->setAlignment(labelAlignment);
    grid->addWidget(dateTimeLabel, 3, 0);
    m_dateTimeDisplay = label(this, "dateTimeDisplay", QStringLiteral("datetime"));
    grid->addWidget(m_dateTimeDisplay, 3, 1);
    m_versionDisplay->setProperty("label_style", 2);
    m_dateTimeDisplay->setProperty("label_style", 2);

    grid->addWidget(
        label(this, "commentsLabel", tr("Please enter any additional information about how the error occured")), 4, 0,
        1, 2);
    m_commentsEdit = new QTextEdit(this);
    m_commentsEdit->setObjectName(QStringLiteral("commentsEdit"));
    grid->addWidget(m_commentsEdit, 5, 0, 1, 2);
    m_commentsEdit->setFocus();
    // From here on every key goes to the editor, whichever widget has the focus, until
    // releaseKeyboard() is called on it. Code that opens a dialog with text entry has to do that
    // first, as CrashReporterSession::doSave() does.
    m_commentsEdit->grabKeyboard();
}

void ReportWidget::setVersion(const QString &version, const QString &revision)
{
    // Both places are filled in one pass, and a translation may change their order: "2.1" and "77"
    // give "2.1 (Revision 77)".
    m_versionDisplay->setText(tr("%1 (Revision %2)").arg(version, revision));
}

void ReportWidget::setCrashTime(const QDateTime &time)
{
    // For display only: the text changes with the system's locale, unlike the fixed formats of the
    // XML report.
    m_dateTimeDisplay->setText(QLocale::system().toString(time, QLocale::LongFormat));
}
