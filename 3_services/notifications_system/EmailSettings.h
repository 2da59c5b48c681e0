#pragma once
// One e-mail recipient of notifications: the SMTP server the mail goes through, the address and
// the conditions the recipient is sent. Its identity is the pair (server, address), compared
// exactly. A plain value; any thread.

#include "notifications_system/Condition.h"

#include <QString>

#include <map>
#include <regex>

struct EmailSettings
{
    QString smtpServer;
    QString address;
    std::map<Condition, bool> enabledConditions; // an absent condition counts as false

    // The flag of the condition, false when it has no entry.
    bool isEnabledForCondition(Condition condition) const;
    // Stores the flag, inserting the entry when it is absent.
    void setEnabledForCondition(Condition condition, bool enabled);
    // The same server and the same address (case matters); the condition flags are not compared.
    bool hasSameIdentity(const EmailSettings &other) const;

    // The identity and the same condition entries in the same order.
    bool operator==(const EmailSettings &other) const;
    bool operator!=(const EmailSettings &other) const { return !(*this == other); }
};

// The ECMAScript pattern of an address, compiled once: a local part of dot-separated runs of word
// characters, hyphens and plus signs (a single trailing dot allowed, as before), "@", then two or
// more dot-separated labels of word characters and hyphens.
const std::regex &emailAddressPattern();

// The address, trimmed and in UTF-8, matches the whole pattern: a blank, a control character, a
// non-ASCII letter, a leading dot or a missing or second "@" makes it ill formed.
bool isValidEmailAddress(const QString &address);
// The trimmed server is not empty and holds no control character (the mail client would put it
// into its dialogue), and the address is well formed. The stored texts are not trimmed.
bool isValidEmailAddress(const EmailSettings &entry);
// True when the text holds a control character such as a carriage return or a line feed.
bool holdsControlCharacter(const QString &text);
