#pragma once
/* libwinsms: the SMS gateway client the desk loads by name at run time.
 *
 * Every argument is 8-bit text in GBK, zero-terminated; a null pointer counts as
 * empty. The reply is GBK too and lives in a buffer of the calling thread until its
 * next call of either function: copy it before calling again.
 *
 * Sendsms: "000/Send:N/Consumption:A/Balance:B/Batch:ID" when the gateway accepted
 * the batch (N messages charged, A their cost in yuan), otherwise "CODE/why" with a
 * three-digit code other than "000" (docs/sms-gateway.md lists them).
 * Remoney: the balance in yuan ("12.30"), otherwise "-CODE/why".
 */
#ifdef __cplusplus
extern "C" {
#endif

__attribute__((visibility("default"))) const char* Sendsms(const char* account, const char* password,
                                                          const char* mobiles, const char* message,
                                                          const char* extra, const char* sendTime);

__attribute__((visibility("default"))) const char* Remoney(const char* account, const char* password);

#ifdef __cplusplus
}
#endif
