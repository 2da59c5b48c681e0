#pragma once
// What the preferences and About page tests share: the application's answer to the language
// preference (id 10), done here as the application object does it: load the translation of the
// chosen code (the test's own, built by lrelease) and install it, or remove it for English, so that
// every translatable widget gets a language change event in the next pass of the event loop; and
// texts printed as texts in failures.

#include "appengine/settings/ZentavoPreferences.h"

#include <QCoreApplication>
#include <QObject>
#include <QTranslator>

#include <gtest/gtest.h>

#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

class TestLanguageFollower : public QObject
{
public:
    TestLanguageFollower()
    {
        connect(ZentavoPreferences::instance(), &Preferences::valueChanged, this,
                [this](uint id, const QVariant &value) {
                    if (id == ZentavoPreferences::Language)
                        switchTo(value.toString());
                });
    }
    ~TestLanguageFollower() override { QCoreApplication::removeTranslator(&m_translator); }
    TestLanguageFollower(const TestLanguageFollower &) = delete;
    TestLanguageFollower &operator=(const TestLanguageFollower &) = delete;

    void switchTo(const QString &code)
    {
        QCoreApplication::removeTranslator(&m_translator);
        if (code == QLatin1String("en-GB"))
            return;
        const QString file = QStringLiteral(":/translations/settings_info_pages_%1.qm").arg(code);
        EXPECT_TRUE(m_translator.load(file)) << file.toStdString();
        QCoreApplication::installTranslator(&m_translator);
    }

private:
    QTranslator m_translator;
};
