#pragma once
// Collects the errors an operation reports and shows them in one critical box when it is
// destroyed (none when nothing was reported). Each report is logged at the error priority and
// kept line by line; from 32 lines on the first 31 are kept with "..." after them, and later
// reports are neither logged nor kept. Lives for one operation on the main thread.

#include "vortan_core/MessageHandler.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class ErrorBoxMessageHandler : public MessageHandler
{
public:
    ErrorBoxMessageHandler(QWidget *parent, const QString &title);
    ~ErrorBoxMessageHandler() override;
    ErrorBoxMessageHandler(const ErrorBoxMessageHandler &) = delete;
    ErrorBoxMessageHandler &operator=(const ErrorBoxMessageHandler &) = delete;

    void report(const QString &text) override;
    const QStringList &lines() const { return m_lines; }

private:
    QPointer<QWidget> m_parent;
    QString m_title;
    QStringList m_lines;
};
