#include "notifications_dispatch/EmailClient.h"

#include "vortan_core/Log.h"

#include <QDateTime>
#include <QMutexLocker>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr long SmtpPort = 25;

size_t readPayloadOf(char *buffer, size_t size, size_t count, void *client)
{
    return client ? static_cast<EmailClient *>(client)->readPayload(buffer, size, count) : 0;
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// A header field on one line: every control character becomes a blank.
QString headerField(QString text)
{
    for (QChar &c : text) {
        if (isControl(c))
            c = QLatin1Char(' ');
    }
    return text;
}

// Every line break (CR LF, a lone CR or a lone LF) as CR LF.
QString withCrLf(const QString &text)
{
    QString lines;
    lines.reserve(text.size() + text.size() / 32);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            lines += QLatin1String("\r\n");
        } else if (c == QLatin1Char('\n')) {
            lines += QLatin1String("\r\n");
        } else {
            lines += c;
        }
    }
    return lines;
}

} // namespace

EmailClient::EmailClient()
{
    curl_global_init(CURL_GLOBAL_ALL);
}

EmailClient::~EmailClient()
{
    curl_global_cleanup();
}

void EmailClient::setTimeouts(const Timeouts &timeouts)
{
    QMutexLocker lock(&m_mutex);
    m_timeouts = timeouts;
}

EmailClient::Timeouts EmailClient::timeouts() const
{
    QMutexLocker lock(&m_mutex);
    return m_timeouts;
}

bool EmailClient::isSafeForDialogue(const QString &text)
{
    return std::none_of(text.begin(), text.end(), isControl);
}

QString EmailClient::buildMessage(const EmailMessage &message)
{
    QStringList to;
    for (const QString &address : message.to)
        to << headerField(address);
    return QStringLiteral("Date: ") + QDateTime::currentDateTime().toString(Qt::RFC2822Date) +
        QStringLiteral("\r\nTo: ") + to.join(QStringLiteral(", ")) + QStringLiteral("\r\nFrom: ") +
        headerField(message.from) + QStringLiteral("\r\nMessage-ID: <") + headerField(message.messageId) +
        QStringLiteral(">\r\nSubject: ") + headerField(message.subject) + QStringLiteral("\r\n\r\n") +
        withCrLf(message.body) + QStringLiteral("\r\n");
}

bool EmailClient::send(const EmailMessage &message)
{
    QMutexLocker lock(&m_mutex);
    return sendPrivate(message) == CURLE_OK;
}

int EmailClient::sendPrivate(const EmailMessage &message)
{
    m_payload = buildMessage(message).toUtf8();
    m_readPosition = 0;

    // An address or server holding a line break would add a command to the dialogue.
    bool safe = isSafeForDialogue(message.url) && isSafeForDialogue(message.from);
    for (const QString &address : message.to)
        safe = safe && isSafeForDialogue(address);
    if (!safe) {
        logMessage(LogPriorities::Warning, "LibCurl failed to send email: %s\n",
                   "server or address holds control characters");
        return CURLE_URL_MALFORMAT;
    }

    CURL *curl = curl_easy_init();
    if (!curl)
        return CURLE_FAILED_INIT;
    const QByteArray url = message.url.toUtf8();
    const QByteArray from = message.from.toUtf8();
    curl_slist *recipients = nullptr;
    for (const QString &address : message.to)
        recipients = curl_slist_append(recipients, address.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PORT, SmtpPort);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readPayloadOf);
    curl_easy_setopt(curl, CURLOPT_READDATA, this);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    // Bounded, and without signals: the transfer runs on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_timeouts.connect.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(m_timeouts.total.count()));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     long(std::max<long long>(1, m_timeouts.total.count() / 1000)));

    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK)
        logMessage(LogPriorities::Warning, "LibCurl failed to send email: %s\n", curl_easy_strerror(result));
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return result;
}

size_t EmailClient::readPayload(char *buffer, size_t size, size_t count)
{
    if (size == 0 || count == 0 || size * count == 0)
        return 0;
    const uint64_t length = uint64_t(m_payload.size());
    if (length == 0 || m_readPosition >= length) {
        m_readPosition = 0;
        return 0;
    }
    const size_t n = size_t(std::min<uint64_t>(length - m_readPosition, uint64_t(size) * count));
    std::memcpy(buffer, m_payload.constData() + m_readPosition, n);
    m_readPosition += n;
    return n;
}
