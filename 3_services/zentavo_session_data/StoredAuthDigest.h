#pragma once
// The management password as the unit keeps it at rest. Management clients authenticate with the
// MD5 digest of the password (a 16-byte value that is itself the credential), so the properties
// files never hold that digest: they hold a salted, slow hash of it, PBKDF2-HMAC-SHA-256 with a
// random 16-byte salt, in the stored form
//
//   "pbkdf2-sha256$" <iterations, decimal> "$" <salt, Base64> "$" <hash, Base64>
//
// (Latin-1 bytes). A client's digest is checked by hashing it with the stored salt and iterations
// and comparing in constant time. Files of older software hold the plain digest; it is read as
// such and hashed at once, so that the next save replaces it.
//
// A value type; any thread (hashing takes some tens of milliseconds).

#include <QByteArray>

class StoredAuthDigest
{
public:
    static constexpr int DefaultIterations = 100000;
    static constexpr int SaltBytes = 16;
    static constexpr int HashBytes = 32;
    // A stored form asking for more work than this is refused (it would stall every login).
    static constexpr int MaxIterations = 10000000;

    // No password.
    StoredAuthDigest() = default;

    // The hash of a digest with a new random salt; an empty digest gives no password.
    static StoredAuthDigest fromDigest(const QByteArray &digest, int iterations = DefaultIterations);
    // From the bytes a file holds: empty gives no password, the stored form above its hash, any
    // other bytes a plain digest of older software, hashed here (*wasPlain tells). A damaged
    // stored form (the prefix, but fields that do not parse) is kept as it is and matches nothing.
    static StoredAuthDigest fromStoredForm(const QByteArray &stored, bool *wasPlain = nullptr);

    bool isEmpty() const { return m_stored.isEmpty(); }
    // What the files hold; empty when there is no password.
    const QByteArray &storedForm() const { return m_stored; }
    int iterations() const { return m_iterations; }

    // Whether the digest is the one this was made from. Always false for no password or a
    // damaged stored form. The time taken does not depend on how much of the hash agrees.
    bool matches(const QByteArray &digest) const;

private:
    static QByteArray derive(const QByteArray &digest, const QByteArray &salt, int iterations);

    QByteArray m_stored;
    QByteArray m_salt;
    QByteArray m_hash; // empty for a damaged stored form
    int m_iterations = 0;
};
