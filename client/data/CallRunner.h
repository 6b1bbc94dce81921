#pragma once
// Runs a blocking call without freezing the GUI: on the application's main
// thread the call moves to a worker, and a call that takes longer than a blink
// waits in a local event loop that keeps windows painting (user input is held
// back); elsewhere it simply runs.
#include <functional>

void RunBlocking(const std::function<void()>& call);
