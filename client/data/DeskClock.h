#pragma once
// The desk's "now" and "today", read from the process's one clock.
#include "common/Clock.h"

#include <QDateTime>

namespace DeskClock {

inline QDateTime Now() { return QDateTime::fromMSecsSinceEpoch(quorvel::now().time_since_epoch().count()); }
inline QDate Today() { return Now().date(); }

}  // namespace DeskClock
