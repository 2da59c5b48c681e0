#pragma once
// Sends one plain-text e-mail at a time to one SMTP server on port 25 with libcurl's easy
// interface: no MIME, no authentication, no TLS, no connection kept between messages. The client
// writes the message itself: Date, To, From, Message-ID and Subject header lines, an empty line,
// the body, each line ended by CR LF.
//
// Nothing from outside reaches the SMTP dialogue as a command or the message as a header: control
// characters in header fields become blanks, every line break of the body becomes CR LF, and a
// URL, sender or recipient holding a control character is refused before anything is sent.
// Transfers are bounded by a connect time-out (10 s) and a total time-out (60 s).
//
// send holds the client's mutex for the whole transfer and blocks the calling thread meanwhile:
// the e-mail handler calls it on its own worker thread.

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <cstdint>

struct EmailMessage
{
    QString url; // "smtp://" and the server
    QString from;
    QStringList to;
    QString subject;
    QString body;
    QString messageId; // written between angle brackets
};

class EmailClient
{
public:
    struct Timeouts
    {
        std::chrono::milliseconds connect{10000};
        std::chrono::milliseconds total{60000};
    };

    // Initialises libcurl's global state (counted: several clients may live side by side).
    EmailClient();
    ~EmailClient();
    EmailClient(const EmailClient &) = delete;
    EmailClient &operator=(const EmailClient &) = delete;

    // Applies to the sends that start afterwards.
    void setTimeouts(const Timeouts &timeouts);
    Timeouts timeouts() const;

    // True when libcurl reports success; a failure is logged ("LibCurl failed to send email: ...").
    bool send(const EmailMessage &message);

    // The message text as it goes on the wire (before libcurl's dot-stuffing).
    static QString buildMessage(const EmailMessage &message);
    // Whether the text may reach the SMTP dialogue: no control characters.
    static bool isSafeForDialogue(const QString &text);

    // libcurl's read callback over the current message.
    size_t readPayload(char *buffer, size_t size, size_t count);

private:
    // A libcurl result code.
    int sendPrivate(const EmailMessage &message);

    QByteArray m_payload;
    uint64_t m_readPosition = 0;
    mutable QMutex m_mutex;
    Timeouts m_timeouts;
};
