/*
 * Passes a text to the connection once and compares counts, so a failed send (-1) and a short one
 * are logged alike.
 */
#include "app/net/Upload.h"

#include "app/net/TcpConnection.h"
#include "engine/JLog.h"

bool Upload::sendString(TcpConnection& connection, const std::string& text) {
    const long sent = connection.send(text.data(), text.size());
    if (sent == static_cast<long>(text.size())) return true;
    VOK::log().error(text.size() <= kMaxLoggedText ? "Bad write: " + text : std::string("Bad write"),
                     "Upload::sendString()");
    return false;
}
