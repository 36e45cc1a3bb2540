/*
 * Program entry point: passes the arguments to velmoraMain() and returns its result as the exit
 * status.
 */
#include "app/shell/Velmora.h"

int main(int argc, char** argv) { return velmoraMain(argc, argv); }
