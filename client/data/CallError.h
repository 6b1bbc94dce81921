#pragma once
// The outcome of one call to the server: 0 is success, positive codes are the
// server's ErrorCode, negative ones are found on this side of the wire.
#include <QString>

struct TCallError {
    enum : int {
        Unreachable = -1,   // nothing answers at the address
        Timeout = -2,       // the call outlived its deadline
        Transport = -3,     // any other gRPC failure
        NotConnected = -4,  // no UserConn, or it holds no session
        BadArgument = -5,   // refused before sending
        Cancelled = -6,     // stopped on this side while it ran
    };

    int code = 0;
    QString text;

    bool ok() const { return code == 0; }
};
