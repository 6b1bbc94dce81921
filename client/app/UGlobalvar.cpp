/*
 * Loads the desk settings from the ini file into the process-wide variables. Each line names its
 * section, its key and the value used when the key is missing, and each read parses the file anew.
 * Nothing is checked for range here, so the variables hold whatever number the file gives.
 */
#include "app/UGlobalvar.h"

#include "app/ProfileFile.h"

namespace UGlobalvar {

void ReadSysSetIni(const ProfileFile& ini) {
    if (!ini.exists()) return;
    // A missing key gives "false"; "True" with a capital also reads as false, because the
    // comparison respects case.
    OperatorAccountEditable = ini.readString("System", "Operator Account Editable", "false", 32) == "true";
    // Placeholders until the SMS account is saved from the system parameters.
    SmsSerialNumber = ini.readString("Sms", "SmsSerialNumber", "bufkisgda", 32);
    SmsPassword = ini.readString("Sms", "SmsPassword", "changeme", 32);
    // Booleans compare exactly: PrintTicket and the voice switches are on unless
    // "false", PlaySound is on only when "true".
    PrintTicket = ini.readString("Sys", "PrintTicket", "false", 32) != "false";
    ticketprinter = ini.readInteger("Print", "ticketprinter", 0);
    PlaySound = ini.readString("Sys", "PlaySound", "true", 32) == "true";
    VoiceWay = ini.readInteger("Sys", "VoiceWay", 0);
    // The limit of 128 keeps at most 127 characters of the template.
    VoiceTemplate = ini.readString("Sys", "VoiceTemplate", QStringLiteral("尊敬的{Name}您好，签到成功"), 128);
    Number = ini.readInteger("Sys", "Number", 50);
    birthdayvoince = ini.readString("Sys", "birthdayvoince", "false", 32) != "false";
    nosignvoince = ini.readString("Sys", "nosignvoince", "false", 32) != "false";
    lockdays = ini.readInteger("Sys", "lockdays", 30);
    // "sys" and "Sys" name the same section, as the lookup ignores case. The defaults from here on
    // apply to missing keys only: "camerawidth=abc" gives 0, not 640.
    cameratop = ini.readInteger("sys", "cameratop", 200);
    cameraleft = ini.readInteger("sys", "cameraleft", 200);
    camerawidth = ini.readInteger("sys", "camerawidth", 640);
    cameraheight = ini.readInteger("sys", "cameraheight", 480);
    photonum = ini.readInteger("sys", "photonum", 10);
    photowidth = ini.readInteger("sys", "photowidth", 120);
    photoheight = ini.readInteger("sys", "photoheight", 120);
    phototop = ini.readInteger("sys", "phototop", 100);
    photoleft = ini.readInteger("sys", "photoleft", 600);
    photospace = ini.readInteger("sys", "photospace", 50);
    photoarrangeway = ini.readInteger("sys", "photoarrangeway", 1);
    signway = ini.readInteger("sys", "signway", 0);
}

}  // namespace UGlobalvar
