// Library names: the rules for the file names of images in the image library. Names come from the
// user (the file-name dialog, the command line), so every name is checked before it becomes a path:
// a name may not leave its folder and may not take the name that marks never-named images.
// Paths of the library are relative to the working folder and use "/" only.
// Errors: refusals are returned as the text to show; nothing is logged here.
// Threading: plain functions, no shared state.
#pragma once

#include <functional>
#include <optional>
#include <string>

inline constexpr const char* kImageExtension = "vl";
inline constexpr const char* kUnnamedImage = "unnamed";

// Why `name` cannot be an image's file name, or nothing when it can. Refused: the empty name, names
// holding a folder separator ("/" or "\") or a control character, names made only of dots, and
// "unnamed".
std::optional<std::string> imageNameRefusal(const std::string& name);

// The name a copy of the image `name` gets: the first of name + "2" or, when name ends in digits (or
// name + "2" is taken), the digit run counted up from its value, for which `taken` is false. Leading
// zeros of the run are not kept: a007 gives a8. Counting works on the digits themselves, so any length
// of run is safe.
std::string duplicateName(const std::string& name, const std::function<bool(const std::string&)>& taken);

// The library's order of names: letters compared as small letters, so "apple" comes before "Banana";
// names equal that way keep a fixed order by their bytes.
bool lessWithoutCase(const std::string& a, const std::string& b);

// True when path names something strictly inside the folder `root` (relative paths, "/" separated):
// it starts with root + "/" and none of its segments is "..". Files are only written or removed at
// paths that pass.
bool isInsideFolder(const std::string& path, const std::string& root);
