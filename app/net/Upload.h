// Upload: writing request text to an open connection.
// Errors: a send that takes fewer bytes than the text has is an ERROR naming the text (when it is
// short enough to be worth reading); there is no retry, and the caller goes on with its next piece.
// Threading: the thread that owns the connection.
#pragma once

#include <string>

class TcpConnection;

class Upload {
public:
    static constexpr std::size_t kMaxLoggedText = 999;  // bytes of text quoted in the error

    // Sends all of text in one send; false when the connection took a different number of bytes.
    static bool sendString(TcpConnection& connection, const std::string& text);
};
