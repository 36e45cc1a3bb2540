#include "app/shell/Velmora.h"

#include "engine/JLog.h"

int velmoraMain(int /*argc*/, char** /*argv*/) {
    VOK::initJLog(JLog::VERBOSE, "Velmora v1.70");
    VOK::log().info("Initializing resources");
    return 0;
}
