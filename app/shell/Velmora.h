// The program's start-up sequence: command line, log, files, configuration and engine, in that order.
#pragma once

int velmoraMain(int argc, char** argv);
