/*
 * Hands one batch to the gateway, has the reply parsed and turns the result into one of four
 * outcomes. The log row is inserted only after acceptance, since it needs the charged count.
 */
#include "reminders/SmsSender.h"

#include "data/DbAccessor.h"
#include "data/QuotedStr.h"
#include "platform/SmsGateway.h"
#include "reminders/SmsReply.h"

SmsBatchOutcome sendsyssms(ISmsGateway& gateway, TDBAccessor& dba, const SmsAccount& account, const QString& atel,
                           const QString& asmsnr, const QString& asendtime) {
    SmsBatchOutcome outcome;
    const std::optional<QString> reply =
        gateway.Sendsms(account.serialNumber, account.password, atel, asmsnr, asendtime, outcome.error);
    if (!reply) {
        outcome.result = SmsSent::NoGateway;
        return outcome;
    }
    const SmsReply parsed = ParseSmsReply(*reply);
    // The outcome still holds its initial value, Refused.
    if (!parsed.accepted) return outcome;
    const QString insert = "insert into SmsLog(CardId,Name,Mobile,Content,Num) values('会员群发','会员群发'," +
                           QuotedStr(atel) + "," + QuotedStr(asmsnr) + "," + QString::number(parsed.count) + ")";
    // The batch has already been accepted here, so a failed insert must stay distinct from a
    // refusal.
    if (dba.ExecuteBatchSql({insert})) {
        outcome.result = SmsSent::Logged;
    } else {
        outcome.result = SmsSent::NotLogged;
        outcome.error = dba.LastError().text;
    }
    return outcome;
}
