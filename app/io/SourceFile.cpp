/*
 * Loads a complete file into a string under a size limit and then splits such a buffer into lines.
 * readSourceFile sets a result in each branch instead of returning, so they all reach the single
 * close at the end. nextLine keeps no state of its own: the caller holds pos, starts it at 0 and
 * calls until false.
 */
#include "app/io/SourceFile.h"

#include <physfs.h>

#include "engine/JLog.h"
#include "engine/PhysFScpp.h"

SourceRead readSourceFile(const std::string& path, std::uint64_t limit, std::string& bytes,
                          const std::string& context) {
    PHYSFS_File* file = PhysFScpp::openRead(path);
    if (file == nullptr) return SourceRead::Unopened;
    const PHYSFS_sint64 length = PHYSFS_fileLength(file);
    SourceRead result = SourceRead::Read;
    // Tested before the unsigned cast below, where -1 would become a huge number and be reported
    // as an oversized file.
    if (length < 0) {
        VOK::log().error("Unable to read " + path + " (" + PhysFScpp::lastError() + ")", context);
        result = SourceRead::Refused;
    } else if (static_cast<std::uint64_t>(length) > limit) {
        VOK::log().error("File too large to import: " + path + " (" + std::to_string(length) +
                             " bytes, at most " + std::to_string(limit) + ")",
                         context);
        result = SourceRead::Refused;
    } else {
        bytes.resize(static_cast<std::size_t>(length));
        // An empty file skips the read and counts as Read with empty bytes.
        const PHYSFS_sint64 got = length > 0 ? PHYSFS_readBytes(file, bytes.data(), bytes.size()) : 0;
        if (got != length) {
            VOK::log().error("Unable to read " + path + ": " + std::to_string(got < 0 ? 0 : got) + " of " +
                                 std::to_string(length) + " bytes (" + PhysFScpp::lastError() + ")",
                             context);
            // Drops the partly filled buffer so that a short read can't pass for content.
            bytes.clear();
            result = SourceRead::Refused;
        }
    }
    PHYSFS_close(file);
    return result;
}

// For "ab\r\n\ncd" the calls give "ab", "" and "cd", with pos at 4, 5 and 7. The line is a view
// into bytes, valid only while that buffer lives unchanged.
bool nextLine(std::string_view bytes, std::size_t& pos, std::string_view& line) {
    if (pos >= bytes.size()) return false;
    std::size_t end = bytes.find('\n', pos);
    const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end == std::string_view::npos) end = bytes.size();
    line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = next;
    return true;
}
