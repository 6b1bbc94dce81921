#pragma once
// What a test may change for the whole process, taken when the guard is made and
// put back when it goes: the settings variables, the default locale, the desk
// services and the environment. main.cpp holds one around every test, so no test
// sees what an earlier one left behind.
#include "app/UGlobalvar.h"
#include "platform/DeskServices.h"

#include <QLocale>
#include <QProcessEnvironment>
#include <tuple>

namespace process_settings {

// Every variable of UGlobalvar that is not a constant.
inline auto Variables() {
    using namespace UGlobalvar;
    return std::tie(OperatorAccountEditable, SmsSerialNumber, SmsPassword, PrintTicket, PlaySound, VoiceWay, VoiceTemplate, Number,
                    birthdayvoince, nosignvoince, lockdays, ticketprinter, cameratop, cameraleft, camerawidth,
                    cameraheight, photonum, photowidth, photoheight, phototop, photoleft, photospace, photoarrangeway,
                    signway, appid, AppSecret, youtuSecretKey, YoutuQQ, youtusignature, CameraIndex);
}

template <class... T>
std::tuple<T...> Copy(const std::tuple<T&...>& variables) {
    return variables;
}

using Values = decltype(Copy(Variables()));

}  // namespace process_settings

class ProcessSettingsGuard {
public:
    ProcessSettingsGuard() = default;
    ~ProcessSettingsGuard() {
        process_settings::Variables() = settings_;
        QLocale::setDefault(locale_);
        CurrentDeskServices() = services_;
        RestoreEnvironment();
    }
    ProcessSettingsGuard(const ProcessSettingsGuard&) = delete;
    ProcessSettingsGuard& operator=(const ProcessSettingsGuard&) = delete;

private:
    void RestoreEnvironment() const {
        const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
        for (const QString& name : now.keys())
            if (!environment_.contains(name)) qunsetenv(name.toLocal8Bit().constData());
        for (const QString& name : environment_.keys())
            if (now.value(name) != environment_.value(name))
                qputenv(name.toLocal8Bit().constData(), environment_.value(name).toLocal8Bit());
    }

    process_settings::Values settings_ = process_settings::Copy(process_settings::Variables());
    QLocale locale_;
    DeskServices services_ = CurrentDeskServices();
    QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
};
