#pragma once
// A translator for tests of translated texts: while installed it turns every text into
// "<context>|<text>", so a test sees which texts are translated, in which context, and that a
// translation is made at the time of the call.

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

namespace translation_test {

class MarkingTranslator : public QTranslator
{
public:
    explicit MarkingTranslator(QString prefix = QString()) : m_prefix(std::move(prefix))
    {
        QCoreApplication::installTranslator(this);
    }
    ~MarkingTranslator() override { QCoreApplication::removeTranslator(this); }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return m_prefix + QString::fromUtf8(context) + QLatin1Char('|') + QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }

private:
    QString m_prefix;
};

// The text as the marking translator gives it.
inline QString marked(const char *context, const QString &text, const QString &prefix = QString())
{
    return prefix + QString::fromUtf8(context) + QLatin1Char('|') + text;
}

} // namespace translation_test
