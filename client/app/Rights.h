#pragma once
// The rights string: one character per function, counted from 1. "0" denies,
// any other character grants, and a position past the end grants.
#include <QString>

class QWidget;

bool RightGranted(const QString& rights, int position);

// Tests the signed-on operator's rights; a denied function shows the common
// refusal and gives false.
bool CheckRight(QWidget* parent, int position);

void ShowRightsRefusal(QWidget* parent);
