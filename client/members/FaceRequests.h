#pragma once
// The member editor's requests to the face service: register a member's face
// under the card number, and remove it again.
#include <QByteArray>
#include <QString>

class TfrmMain;

// Ok: the service answered "errormsg":"OK". Refused: a JSON answer saying
// anything else. Unreadable: no answer, an error status, a time-out, or not JSON.
enum class FaceAnswer { Ok, Refused, Unreadable };

// Registers picture (the bytes of an image file in its own format) as the face
// of person personId (a card number, trimmed here) in the desk database's group.
FaceAnswer PostNewPerson(TfrmMain& main, const QString& personId, const QByteArray& picture);

// Removes person personId (trimmed here) from the face service.
FaceAnswer PostDelPerson(TfrmMain& main, const QString& personId);
