// The PNG writer: surfaces of the multimedia library to PNG files through libpng.
// Rows go to libpng straight from the surface's memory when its byte order is the PNG's (R, G, B or
// R, G, B, A, or 8-bit palette); any other layout is copied once into a temporary 24-bit surface.
// Errors: -1 with the reason set as SDL's error text (SDL_GetError), nothing logged; 0 on success.
// A partly written file stays on disk. Threading: main thread, between frames.
#pragma once

#include <SDL.h>

#include <string>

// Compression level: 0 stores without filtering, 1-9 zlib levels (above 9 acts as 9), below 0 the
// compressor's default.
int writePng(SDL_Surface* surface, SDL_RWops* out, int compressionLevel);
// Opens path for binary writing, writes, closes; -1 if the file cannot be opened.
int savePng(SDL_Surface* surface, const std::string& path, int compressionLevel = -1);
