#pragma once
// What makes a downloaded update package trusted: its SHA-256 is the one the
// update-info file names, and the publisher's Ed25519 signature over that file's
// statement (product, version, hash) checks with the public key the desk was
// built with. Signing the version with the hash keeps a signed package from being
// offered as another version than it was published as.
#include "platform/FileVersion.h"

#include <QByteArray>
#include <QString>

namespace UpdateSignature {

// "<product> <version> <sha256 in lower-case hex>\n": the bytes the publisher signs.
QByteArray Statement(const QString& productName, const TFileVersion& version, const QByteArray& sha256Hex);

// The SHA-256 of bytes in lower-case hex.
QByteArray Sha256Hex(const QByteArray& bytes);

// True when signature is publicKeyPem's Ed25519 signature of message; false for
// any key, signature or message that does not check.
bool Verify(const QByteArray& publicKeyPem, const QByteArray& message, const QByteArray& signature);

// The publisher's key this desk was built with (PEM); empty when it was built without one.
QByteArray BuiltInPublicKey();

enum class PackageCheck { Trusted, WrongHash, WrongSignature };

// sha256Hex and signatureBase64 as the update-info file gives them.
PackageCheck CheckPackage(const QByteArray& package, const QString& productName, const TFileVersion& version,
                          const QString& sha256Hex, const QString& signatureBase64, const QByteArray& publicKeyPem);

}  // namespace UpdateSignature
