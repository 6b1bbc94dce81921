/*
 * Decides whether a package is the one that was announced and signed. CheckPackage hashes the
 * bytes, compares the hash with the announced one, rebuilds the signed statement from product,
 * version and hash, and has Verify check the signature over it. Any failure inside OpenSSL ends as
 * a refusal.
 */
#include "platform/UpdateSignature.h"

#include "common/BuildSettings.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace UpdateSignature {

// Product, version and hash are joined by single spaces and closed by a line feed; changing one
// byte here makes existing signatures fail.
QByteArray Statement(const QString& productName, const TFileVersion& version, const QByteArray& sha256Hex) {
    return productName.toUtf8() + ' ' + version.toString().toUtf8() + ' ' + sha256Hex + '\n';
}

QByteArray Sha256Hex(const QByteArray& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest gives an empty array, which callers must tell from a hash.
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

bool Verify(const QByteArray& publicKeyPem, const QByteArray& message, const QByteArray& signature) {
    // The BIO reads the caller's bytes without copying them, so publicKeyPem must outlive it.
    const std::unique_ptr<BIO, decltype(&BIO_free)> pem(
        BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())), &BIO_free);
    if (!pem) return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PUBKEY(pem.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    // Only an Ed25519 key: another kind of key would verify by other rules.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return false;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 hashes internally, so the digest argument must stay null.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // OpenSSL answers 0 for a mismatch and may answer negative on errors, so only exactly 1
    // counts.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size())) == 1;
}

QByteArray BuiltInPublicKey() { return QByteArrayLiteral(QUORVEL_UPDATE_PUBLIC_KEY); }

PackageCheck CheckPackage(const QByteArray& package, const QString& productName, const TFileVersion& version,
                          const QString& sha256Hex, const QString& signatureBase64, const QByteArray& publicKeyPem) {
    const QByteArray actual = Sha256Hex(package);
    // The empty test keeps a failed digest from matching an empty announced hash.
    if (actual.isEmpty() || sha256Hex.trimmed().toLower().toLatin1() != actual) return PackageCheck::WrongHash;
    const auto signature =
        QByteArray::fromBase64Encoding(signatureBase64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The statement takes the computed lower-case hash, so an announced one in capitals still
    // checks.
    if (!signature || !Verify(publicKeyPem, Statement(productName, version, actual), *signature))
        return PackageCheck::WrongSignature;
    return PackageCheck::Trusted;
}

}  // namespace UpdateSignature
