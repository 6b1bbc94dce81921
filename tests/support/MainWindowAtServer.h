#pragma once
// Points a main window, as the start-up would from its settings, at the test server.
#include "TestServer.h"
#include "app/Main.h"

#include <QString>

// `folder` stands for the desk's own folder; the connection is configured, not yet made.
void PointDeskAt(TfrmMain& mainWindow, const quorvel::testing::TestServer& server, const QString& folder);
