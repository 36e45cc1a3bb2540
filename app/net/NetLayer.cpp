/*
 * Starts SDL_net and keeps the outcome in one flag, which networkAvailable() reports. After a
 * success further starts return at once; after a failure the flag stays false, so another call
 * tries again.
 */
#include "app/net/NetLayer.h"

#include <string>

#include <SDL_net.h>

#include "engine/JLog.h"

namespace {
bool gNetUp = false;
}

namespace net {

bool startNetworkLayer() {
    if (gNetUp) return true;
    if (SDLNet_Init() != 0) {
        VOK::log().error(std::string("SDLNet_Init() failed: ") + SDLNet_GetError(), "startNetworkLayer()");
        return false;
    }
    gNetUp = true;
    return true;
}

bool networkAvailable() { return gNetUp; }

}  // namespace net
