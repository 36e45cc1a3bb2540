// LibraryImport: opens an image file from anywhere (the command line, a file dropped on the window).
// A ".vl" file listed in the library is opened where it is. Any other file (a ".vl" elsewhere, ANSI
// art ".ans", plain text ".txt", a PNG glyph sheet ".png") becomes a new ".vl" file at the top of the
// library folder, named after the source; a name that is taken gets a free variant ("art2"), so no
// file is ever replaced, and the source is only read. The new file is listed and opened.
// Borrows the library panel. Errors: an ERROR naming the file and the reason (context
// "LibraryImport::open()"), the reason on the message line as well, and nothing written or kept.
// Threading: main thread only.
#pragma once

#include <optional>
#include <string>

class CImages;

namespace LibraryImport {

// The library path of the opened image, or none after a refusal.
std::optional<std::string> open(CImages& images, const std::string& source);

}  // namespace LibraryImport
