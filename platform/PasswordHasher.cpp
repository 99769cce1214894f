/*
 * Derives PBKDF2-SHA256 keys of a requested length from a password and a salt, and makes random
 * salts from the system's random source.
 */
#include "platform/PasswordHasher.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <vector>

namespace quelvin {

std::string PasswordHasher::DeriveKey(std::string_view password, std::string_view salt, int iterations,
                                      std::size_t length) {
    QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, QByteArray(password.data(), static_cast<qsizetype>(password.size())),
        QByteArray(salt.data(), static_cast<qsizetype>(salt.size())), iterations,
        static_cast<quint64>(length));
    std::string out(key.constData(), static_cast<std::size_t>(key.size()));
    // The key bytes are copied out first, then the QByteArray's own buffer is overwritten with
    // zeros before it is freed.
    key.fill('\0');
    return out;
}

std::string PasswordHasher::RandomSalt(std::size_t count) {
    // Whole 32-bit words are drawn and the first count bytes are kept: count 10 draws 3 words (12
    // bytes), and count 0 draws none and gives an empty string.
    std::vector<quint32> words((count + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    std::string out(reinterpret_cast<const char*>(words.data()), count);
    return out;
}

}  // namespace quelvin
