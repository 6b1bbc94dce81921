#pragma once
// What the desk takes for a balance in the gateway library's Remoney reply: a plain
// decimal amount ("12.30"). Anything else (a library's "-CODE/why", an empty reply)
// is the reason no balance could be read.
#include <QString>

bool IsSmsBalance(const QString& reply);
