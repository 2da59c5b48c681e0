#pragma once
// The report form of the crash page: the message, the software version and revision, the crash
// time and the comments editor, which takes the focus and grabs the keyboard when the form is
// built. Main thread.

#include <QWidget>

class QDateTime;
class QLabel;
class QTextEdit;

class ReportWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ReportWidget(QWidget *parent = nullptr);

    // "%1 (Revision %2)".
    void setVersion(const QString &version, const QString &revision);
    // In the system locale's long date and time format.
    void setCrashTime(const QDateTime &time);

    QLabel *versionDisplay() const { return m_versionDisplay; }
    QLabel *dateTimeDisplay() const { return m_dateTimeDisplay; }
    QTextEdit *commentsEdit() const { return m_commentsEdit; }

private:
    QLabel *m_versionDisplay;
    QLabel *m_dateTimeDisplay;
    QTextEdit *m_commentsEdit;
};
