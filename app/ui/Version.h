// Version: the product name, version text and credit line shown in the window caption, the log
// header, the left panel and the help overlay. The number is the build's (VELMORA_VERSION, from the
// project declaration), so the programs, the package and the metadata never disagree.
#pragma once

inline constexpr const char* kProductName = "Velmora";
inline constexpr const char* kVersionNumber = VELMORA_VERSION;
inline constexpr const char* kVersionText = "v" VELMORA_VERSION;
// Fits the 18-cell left panel.
inline constexpr const char* kCreditsText = "Cell art editor";
