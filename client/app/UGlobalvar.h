#pragma once
// The process-wide settings: fixed product texts, one variable per desk key of
// "tovra.ini" (named after its key), the organisation's face-service values and
// the chosen camera. Set at start-up and by their writers only; windows read
// these, never the file.
#include <QString>

class ProfileFile;

namespace UGlobalvar {

inline const QString ProductTitle = QStringLiteral("Velmora会员积分签到管理软件");
inline const QString DeveloperName = QStringLiteral("Halvard信息科技有限公司");

// [System]
// The sign-on dialog's account can be typed; otherwise it always signs on "zq001".
inline bool OperatorAccountEditable = false;
// [Sms]
inline QString SmsSerialNumber;
inline QString SmsPassword;
// [Sys]
inline bool PrintTicket = false;
inline bool PlaySound = false;
inline int VoiceWay = 0;
inline QString VoiceTemplate;
inline int Number = 0;
inline bool birthdayvoince = false;
inline bool nosignvoince = false;
inline int lockdays = 0;
// [Print]
inline int ticketprinter = 0;
// [sys]
inline int cameratop = 0;
inline int cameraleft = 0;
inline int camerawidth = 0;
inline int cameraheight = 0;
inline int photonum = 0;
inline int photowidth = 0;
inline int photoheight = 0;
inline int phototop = 0;
inline int photoleft = 0;
inline int photospace = 0;
inline int photoarrangeway = 0;
inline int signway = 0;

// Face service, copied from the organisation record at start-up.
inline QString appid;
inline QString AppSecret;
inline QString youtuSecretKey;
inline QString YoutuQQ;
inline QString youtusignature;

// Position of the camera chosen in the photo window.
inline int CameraIndex = 0;

// Reads the desk sections into the variables above, in the file's key order.
// Without the file nothing is read and every variable keeps its zero value.
void ReadSysSetIni(const ProfileFile& ini);

}  // namespace UGlobalvar
