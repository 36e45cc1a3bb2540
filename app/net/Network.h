// Network: the network layer's process-wide state and its thread starter. init() starts SDL_net once
// at start-up and records whether it worked; startNetworkThread() runs a function on a detached
// thread of SDL's while the network is available and fewer than kMaxThreads network threads run.
// Every network thread function ends with Network::threadEnded(), which lowers the count again.
// Nothing waits for a network thread: the program may end while one is still blocked.
// Errors: a failed library start is an ERROR and leaves the network unavailable, so every later
// thread start is refused; a refused start is silent.
// Threading: init() and startNetworkThread() on the main thread; the flag and the count are atomic,
// so the workers may read and lower them at any time.
#pragma once

#include <SDL_thread.h>

class Network {
public:
    static constexpr int kMaxThreads = 10;
    using LibraryStart = int (*)();  // 0 on success, as SDLNet_Init

    // Starts SDL_net; whether the network is available afterwards. The starter is replaceable so a
    // failing library can be shown.
    static bool init();
    static bool init(LibraryStart start);

    static bool available();
    static int runningThreads();
    // The last step of every network thread function.
    static void threadEnded();
};

// Starts function(data) on a new detached thread if the network is available and fewer than
// Network::kMaxThreads network threads run, and counts it. False when refused; data then stays with
// the caller.
bool startNetworkThread(SDL_ThreadFunction function, void* data, const char* name);
