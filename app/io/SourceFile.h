// SourceFile: reads a whole import source (ANSI art, text, PNG) from the virtual file system into memory,
// refusing a file above a size limit before any of it is read, so the importers parse plain bytes and a
// hostile file cannot make them allocate without bound.
// Errors: a file that cannot be opened is reported to the caller only (each importer has its own
// message for it); a file over the limit or a failed read is logged here as an ERROR naming the file and
// the size, with the caller's context.
// Threading: main thread only (the virtual file system's search path is process-global).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class SourceRead {
    Read,      // bytes holds the whole file
    Unopened,  // missing, a folder, or not readable; nothing logged
    Refused,   // too large, or the read failed; logged
};

SourceRead readSourceFile(const std::string& path, std::uint64_t limit, std::string& bytes,
                          const std::string& context);

// The line of bytes that starts at pos, as readLine reads it from a stream: without its "\n" and a
// trailing "\r"; a last line without a line end counts. pos moves past the line; false once pos is at
// the end.
bool nextLine(std::string_view bytes, std::size_t& pos, std::string_view& line);
