/*
 * Shows the product name, version, build date and licence texts as one HTML page in a read-only
 * text browser. The constructor sets up just the browser; showEvent has the page put together the
 * first time and again after a retranslate. buildPage fills a template in two rounds, first the %1
 * to %6 places with translated sentences, then the $ tokens that the template and those sentences
 * carry. It calls retranslate for the version tokens before it hands the HTML to the browser.
 * m_built tells showEvent whether the page still stands.
 */
#include "widgets/settings/AboutWidget.h"

#include "appengine/settings/ApplicationVersion.h"
#include "hardware/BoardServices.h"
#include "processor_status/ProcessorStatus.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/IconFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QPalette>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char AboutWidgetTemplate[] = "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"format.css\"/></head>"
                                   "<body><h3>Corvane $DEVICE</h3><div>%1</div><div>%2</div>"
                                   "<div><img src=\"$LOGO_PATH\"/></div><h3>%3</h3><pre>$EULA</pre>"
                                   "<h3>%4</h3><div>%5</div><div>%6</div><pre>$LICENSE</pre></body></html>";

// A translation has to keep the $ tokens and % places of its source text, since the callers fill
// them in afterwards. Without a translation the source text itself comes back.
QString aboutText(const char *source)
{
    return QCoreApplication::translate("AboutWidget", source);
}

// The bytes of a text resource, or nothing when it does not open.
bool aboutWidgetReadResource(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    // On failure bytes keeps what it held before, so the result must be checked; buildPage shares
    // one buffer between both texts.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

} // namespace

AboutWidget::AboutWidget(QWidget *parent) : TranslatableWidget(parent), m_browser(new QTextBrowser(this))
{
    // The licence texts are a resource file of their own in this static library.
    Q_INIT_RESOURCE(about_texts);
    m_browser->setObjectName(QStringLiteral("aboutBrowser"));
    m_browser->setReadOnly(true);
    m_browser->setFrameShape(QFrame::NoFrame);
    QPalette palette = m_browser->palette();
    // All three groups are set, or the colours could change when the window loses focus or the
    // widget is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Text, Qt::white);
    }
    m_browser->setPalette(palette);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser, 1);
}

QString AboutWidget::deviceName(int productType)
{
    switch (productType) {
    case 1:
        return QStringLiteral("Casko Processor");
    case 3:
        return QStringLiteral("Dunlo Processor");
    case 4:
        return QStringLiteral("Ferro Processor");
    case 7:
        return QStringLiteral("Varro Processor");
    case 9:
        return QStringLiteral("Orlen Processor");
    default:
        return QStringLiteral("R&D Processor");
    }
}

QString AboutWidget::buildDateText()
{
    // The compiler pads a day below 10 with a blank ("Dec  5 2026"); the page separates the parts
    // by single blanks.
    return QStringLiteral(__DATE__).simplified();
}

// The time at which this source file was compiled, not that of the last link; the same holds for
// the date.
QString AboutWidget::buildTimeText()
{
    return QStringLiteral(__TIME__);
}

// A bare line feed stays, because the text lands in a PRE element: "A\r\nB" becomes "A<br/>B",
// "A\nB" is unchanged. The result is read as HTML, so a tag in the resource acts as markup.
QString AboutWidget::preformattedText(QByteArray bytes)
{
    bytes.replace("\r\n", "<br/>");
    // Decoding from the data pointer stops at the first NUL byte.
    return QString::fromUtf8(bytes.constData());
}

void AboutWidget::showEvent(QShowEvent *event)
{
    if (!m_built) {
        buildPage();
        // Set after buildPage, not before: buildPage calls retranslate, which clears the flag, and
        // the page would then be rebuilt on the next show.
        m_built = true;
    }
    TranslatableWidget::showEvent(event);
}

// On a finished page the tokens are already gone and the replacements find nothing; clearing the
// flag is what brings in the new language, at the next show.
void AboutWidget::retranslate()
{
    // "$VERSION_STR" first: "$VERSION" is a prefix of it.
    m_html.replace(QLatin1String("$VERSION_STR"), aboutText("Version"));
    m_html.replace(QLatin1String("$VERSION"),
                   aboutText("%1 (Revision %2)")
                       .arg(applicationSoftwareVersion().toString(false), QString::fromLatin1(buildRevision())));
    m_built = false;
}

void AboutWidget::buildPage()
{
    // The name must match the link in the template, and the sheet must be there before setHtml,
    // which looks it up while parsing.
    m_browser->document()->addResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("format.css")),
                                       QStringLiteral("DIV { margin-bottom: 10px; } PRE { white-space: pre-wrap } "));

    const QString date = buildDateText();
    // "Dec 5 2026" gives "26" here and "2026" below.
    const QString shortYear = date.right(2);
    const QString fullYear = date.right(4);
    const QString firm = QString(manufacturerShortName);
    // The copyright line names the full year of the build.
    const QString copyright = aboutText("Copyright $COPYRIGHT %1 %2. All rights reserved.").arg(fullYear, firm);
    // One call with all six texts fills the places in a single pass, so a % sign inside an
    // inserted text is not taken for a place.
    m_html = QString::fromLatin1(AboutWidgetTemplate)
                 .arg(aboutText("$VERSION_STR $VERSION built on $DATE $TIME"),
                      aboutText("This software was developed by %1.").arg(firm),
                      aboutText("End User License Agreement"), aboutText("Other licenses"), copyright,
                      aboutText("Portions of the software are covered under the following licenses:"));

    m_html.replace(QLatin1String("$DEVICE"), deviceName(Hardware::productType()));
    m_html.replace(QLatin1String("$DATE"), date);
    m_html.replace(QLatin1String("$TIME"), buildTimeText());
    m_html.replace(QLatin1String("$YEAR"), shortYear);
    m_html.replace(QLatin1String("$COPYRIGHT"), QString(QChar(0x00A9)));
    m_html.replace(QLatin1String("$LOGO_PATH"), hiDpiFilePath(QStringLiteral(":/logos/mavrel_logo.png")));

    QByteArray bytes;
    if (aboutWidgetReadResource(QStringLiteral(":/eula.txt"), bytes)) {
        // The agreement gets the four-digit year before it joins the page; the page-wide $YEAR
        // replacement above has already run.
        bytes.replace("$YEAR", fullYear.toLatin1());
        m_html.replace(QLatin1String("$EULA"), preformattedText(bytes));
    }
    if (aboutWidgetReadResource(QStringLiteral(":/source_licenses.txt"), bytes))
        m_html.replace(QLatin1String("$LICENSE"), preformattedText(bytes));

    // Runs once the licence texts are in, so version tokens inside them are filled too.
    retranslate();
    m_browser->setHtml(m_html);
}
