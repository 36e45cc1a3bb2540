// XResourceMgr: the resource manager. Builds the read-only virtual file system (PhysicsFS) from the
// command line and answers existence tests, folder listings and opening files as SDL streams and surfaces.
// Search path: at most one extra folder (the "-customFilePath:" folder or the per-user folder of
// "-nonportable"), then the base folder (the program's folder unless "-basedir:" names another), so a
// data file present in both is taken from the extra folder.
// Ownership: one instance per process, created by main() and reached through instance(); it owns the
// file-system state. Streams and surfaces it hands out belong to the caller. Listings append to the
// caller's lists.
// Errors: set-up failures and missing or undecodable resources are FATAL (the process ends); callers that
// can do without a file test exists() first. Listings of missing folders append nothing.
// Threading: main thread only (PhysicsFS state is process-global).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

class XResourceMgr {
public:
    // One folder of a tree listing.
    struct FolderNode {
        std::string path;                    // the starting folder, below it parent path + "/" + name
        std::vector<std::string> files;      // plain names, in listing order
        std::vector<FolderNode> subfolders;  // in listing order
    };

    // The file-system state: PhysicsFS holds the search path, this the base folder.
    class PhysFS {
    public:
        // Starts PhysicsFS and builds the search path from the arguments. Returns the error text, empty
        // on success; on failure PhysicsFS is shut down again.
        std::string init(int argc, const char* const* argv, const std::string& organisation,
                         const std::string& application);
        const std::string& baseDir() const { return baseDir_; }

    private:
        std::string mountPerUserFolder(int argc, const char* const* argv, const std::string& organisation,
                                       const std::string& application);

        std::string baseDir_;  // ends in "/" once init() succeeded
    };

    // Sets up the file system (FATAL on failure), logs "Loading colors" and builds the named colours.
    // The program passes empty organisation and application names.
    XResourceMgr(int argc, const char* const* argv, const std::string& organisation,
                 const std::string& application);
    // The program never destroys its instance; tests do, which shuts PhysicsFS down for the next one.
    ~XResourceMgr();
    XResourceMgr(const XResourceMgr&) = delete;
    XResourceMgr& operator=(const XResourceMgr&) = delete;

    // The process-wide instance, or nullptr before main() created it.
    static XResourceMgr* instance();

    // True when path names a file or a folder anywhere on the search path.
    bool exists(const std::string& path) const;
    bool isDirectory(const std::string& path) const;

    // Appends every entry of folder (merged over the search path, files and folders alike) that matches
    // extension; an empty extension matches everything.
    void list(const std::string& folder, const std::string& extension, std::vector<std::string>& names) const;
    // Appends one node for folder: its matching files and, recursively, every subfolder.
    void listTree(const std::string& folder, const std::string& extension,
                  std::vector<FolderNode>& nodes) const;
    // name ends with "." + extension and is longer than that; case-sensitive.
    static bool matchesExtension(const std::string& name, const std::string& extension);

    // A stream over the file that the caller (or the decoder it is passed to) closes. FATAL when missing.
    SDL_RWops* getRWopsFromFile(const std::string& path);
    // The decoded image; FATAL when missing or undecodable. The caller frees the surface.
    SDL_Surface* getSurfaceFromFile(const std::string& path);

    const std::string& baseDir() const { return fs_.baseDir(); }

private:
    void fillNode(FolderNode& node, const std::string& extension) const;

    PhysFS fs_;
};
