// Version: the product name, version text and credit line shown in the window caption, the log
// header, the left panel and the help overlay.
#pragma once

inline constexpr const char* kProductName = "Velmora";
inline constexpr const char* kVersionText = "v1.70";
// Fits the 18-cell left panel.
inline constexpr const char* kCreditsText = "Cell art editor";
