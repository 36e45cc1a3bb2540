#include "app/net/Network.h"

#include <SDL.h>
#include <SDL_net.h>

#include <atomic>
#include <string>

#include "engine/JLog.h"

namespace {
// Trivially destructible, so a worker still running while the process exits never sees them torn
// down.
std::atomic<bool> gAvailable{false};
std::atomic<int> gRunning{0};

int startSdlNet() { return SDLNet_Init(); }
}  // namespace

bool Network::init() { return init(&startSdlNet); }

bool Network::init(LibraryStart start) {
    if (start() != 0) {
        VOK::log().error("SDLNet_Init() failed, network unavailable", "Network::init()");
        gAvailable = false;
        return false;
    }
    gAvailable = true;
    return true;
}

bool Network::available() { return gAvailable; }

int Network::runningThreads() { return gRunning; }

void Network::threadEnded() { --gRunning; }

bool startNetworkThread(SDL_ThreadFunction function, void* data, const char* name) {
    if (!Network::available()) return false;
    // Raised before the thread exists, so two starters can never pass the limit together.
    int running = gRunning.load();
    do {
        if (running >= Network::kMaxThreads) return false;
    } while (!gRunning.compare_exchange_weak(running, running + 1));
    SDL_Thread* thread = SDL_CreateThread(function, name, data);
    if (thread == nullptr) {
        --gRunning;
        VOK::log().error(std::string("Unable to start a network thread: ") + SDL_GetError(),
                         "startNetworkThread()");
        return false;
    }
    // Never joined: SDL frees the thread's record when it ends.
    SDL_DetachThread(thread);
    return true;
}
