// CanvasBindings: the program's command numbers for the commands the canvas handles itself.
// One place for the mapping, shared by the program object and the canvas tests.
// Errors: none. Threading: any thread (a plain value).
#pragma once

#include "app/ui/CCanvas.h"

CanvasCommandIds canvasCommandIds();
