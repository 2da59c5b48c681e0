/*
 * Turns a client's digest into a salted PBKDF2 hash, writes and parses its text form, and checks
 * later digests against it. Both factories end in the same state: the text, plus salt, iterations
 * and hash when these are usable. An empty hash beside a non-empty text marks a password that
 * exists but that nothing matches, and matches() relies on that.
 */
#include "zentavo_session_data/StoredAuthDigest.h"

#include "vortan_core/Log.h"

#include <QList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const char StoredDigestPrefix[] = "pbkdf2-sha256$";

} // namespace

QByteArray StoredAuthDigest::derive(const QByteArray &digest, const QByteArray &salt, int iterations)
{
    QByteArray hash(HashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(digest.constData(), digest.size(), reinterpret_cast<const unsigned char *>(salt.constData()),
                          salt.size(), iterations, EVP_sha256(), hash.size(),
                          reinterpret_cast<unsigned char *>(hash.data())) != 1) {
        logMessage(LogPriorities::Critical, "StoredAuthDigest: PBKDF2 failed");
        return QByteArray();
    }
    return hash;
}

StoredAuthDigest StoredAuthDigest::fromDigest(const QByteArray &digest, int iterations)
{
    StoredAuthDigest stored;
    if (digest.isEmpty())
        return stored;
    QByteArray salt(SaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), salt.size()) != 1) {
        // Without randomness there is no safe salt; a password that matches nothing is the safe
        // failure (the unit stays protected, the password must be set again).
        logMessage(LogPriorities::Critical, "StoredAuthDigest: no random salt available");
        // The bare prefix keeps isEmpty() false, and read back from a file it yields one field
        // instead of three, so it still matches nothing after a restart.
        stored.m_stored = StoredDigestPrefix;
        return stored;
    }
    stored.m_iterations = iterations;
    stored.m_salt = salt;
    // If the derivation fails, the hash is empty and the text ends in "$"; matches() refuses it
    // now, and the length check in fromStoredForm() refuses it when reloaded.
    stored.m_hash = derive(digest, salt, iterations);
    stored.m_stored =
        StoredDigestPrefix + QByteArray::number(iterations) + '$' + salt.toBase64() + '$' + stored.m_hash.toBase64();
    return stored;
}

StoredAuthDigest StoredAuthDigest::fromStoredForm(const QByteArray &stored, bool *wasPlain)
{
    if (wasPlain)
        *wasPlain = false;
    if (stored.isEmpty())
        return StoredAuthDigest();
    if (!stored.startsWith(StoredDigestPrefix)) {
        if (wasPlain)
            *wasPlain = true;
        return fromDigest(stored);
    }
    StoredAuthDigest result;
    result.m_stored = stored;
    // sizeof counts the terminating NUL, so 15 - 1 = 14 skips just the prefix. Base64 has no "$",
    // so a sound form always splits into three fields.
    const QList<QByteArray> fields = stored.mid(int(sizeof StoredDigestPrefix) - 1).split('$');
    if (fields.size() != 3)
        return result;
    bool ok = false;
    const int iterations = fields[0].toInt(&ok);
    const auto salt = QByteArray::fromBase64Encoding(fields[1], QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(fields[2], QByteArray::AbortOnBase64DecodingErrors);
    if (!ok || iterations < 1 || iterations > MaxIterations || !salt || salt.decoded.isEmpty() || !hash ||
        hash.decoded.size() != HashBytes)
        return result;
    result.m_iterations = iterations;
    result.m_salt = salt.decoded;
    result.m_hash = hash.decoded;
    return result;
}

bool StoredAuthDigest::matches(const QByteArray &digest) const
{
    // derive() returns an empty array on failure, which would compare equal to an empty stored
    // hash; this test rules that out.
    if (m_hash.isEmpty())
        return false;
    const QByteArray candidate = derive(digest, m_salt, m_iterations);
    // The sizes must be compared first, because a failed derivation leaves fewer bytes than
    // CRYPTO_memcmp would read.
    return candidate.size() == m_hash.size() &&
        CRYPTO_memcmp(candidate.constData(), m_hash.constData(), size_t(m_hash.size())) == 0;
}
