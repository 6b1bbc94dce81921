#pragma once
// "{CardId}" and "{Name}" in a message stand for each member's card number and name.
#include <QString>

bool HasSmsPlaceholders(const QString& message);

QString PersonalSms(const QString& message, const QString& cardId, const QString& name);
