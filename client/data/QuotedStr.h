#pragma once
// Every text value the desk splices into SQL goes through here (quotes doubled).
#include "common/SqlQuote.h"

#include <QString>

inline QString QuotedStr(const QString& value) {
    return QString::fromStdString(quorvel::quoteLiteral(value.toStdString()));
}
