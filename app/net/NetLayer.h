// The network layer: SDL_net brought up once at start-up for the news check.
// Errors: a failed start is logged and leaves the network off; nothing else depends on it.
// Threading: main thread.
#pragma once

namespace net {
// Starts SDL_net; returns whether the network is usable.
bool startNetworkLayer();
bool networkAvailable();
}  // namespace net
