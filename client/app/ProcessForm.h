#pragma once
// The busy window: borderless, 300×30, centred on the screen, always on top,
// with one panel carrying the busy text. Shown and painted at once.
#include <QString>
#include <QWidget>
#include <memory>

std::unique_ptr<QWidget> ShowProcessForm(const QString& busyText);
