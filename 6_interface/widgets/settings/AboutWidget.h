#pragma once
// The "About" settings page: one read-only rich-text view with the product and device name, the
// software version with its source revision and build time, the software firm's logo and
// copyright line, the end user licence agreement (":/eula.txt") and the licences of the other
// software used (":/source_licenses.txt"). The text is assembled at the first show and again at
// the first show after each language change, always from the template. A text resource that does
// not open leaves its placeholder ("$EULA", "$LICENSE") in the page. Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class QTextBrowser;

class AboutWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit AboutWidget(QWidget *parent = nullptr);

    void retranslate() override;

    // The device name shown after "Corvane" for a product type; "R&D Processor" for an unknown one.
    static QString deviceName(int productType);
    // The compiler's build date ("Mmm d yyyy", single blanks) and time ("hh:mm:ss") of this page.
    static QString buildDateText();
    static QString buildTimeText();
    // A text resource's bytes as the page shows them in a preformatted block: each CR LF pair an
    // explicit line break, decoded as UTF-8 up to the first NUL byte.
    static QString preformattedText(QByteArray bytes);

    QTextBrowser *browser() const { return m_browser; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildPage();

    QTextBrowser *m_browser = nullptr;
    // The page was assembled since the last language change.
    bool m_built = false;
    QString m_html;
};
