#pragma once
// One batch handed to the gateway; a batch it accepts is written to the SMS log as
// one row with the count the gateway charged. A refusal writes nothing.
#include <QString>

class ISmsGateway;
class TDBAccessor;

struct SmsAccount {
    QString serialNumber;
    QString password;
};

enum class SmsSent {
    Logged,        // accepted and written to the log
    Refused,       // the gateway did not accept it
    NotLogged,     // accepted, but the log row could not be written
    NoGateway,     // the library could not be used; nothing went out
};

struct SmsBatchOutcome {
    SmsSent result = SmsSent::Refused;
    QString error;  // why, for NotLogged and NoGateway
};

// atel: comma-separated numbers; asendtime: "yyyy-MM-dd HH:mm" or empty for at once.
SmsBatchOutcome sendsyssms(ISmsGateway& gateway, TDBAccessor& dba, const SmsAccount& account, const QString& atel,
                           const QString& asmsnr, const QString& asendtime);
