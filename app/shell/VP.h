// VP: the program object. initialize() maps the glyph layouts, creates the program console and the
// top-level consoles in their fixed order, fills the help overlay's table and installs the engine
// hooks (font set changed, quit requested). Destroying it clears the skin list, the one thing it owns.
// Ownership: one per process (instance()), created after the skins are loaded; the consoles it creates
// belong to the root console.
// Errors: none of its own; the consoles report through the log and the message line.
// Threading: main thread only.
#pragma once

class CCommands;
class CMessage;
class CProgram;

class VP {
public:
    VP();
    ~VP();
    VP(const VP&) = delete;
    VP& operator=(const VP&) = delete;

    // The program object, or nullptr while none exists.
    static VP* instance();

    // Needs the running engine and the loaded skins.
    bool initialize();

    CProgram* program() const { return program_; }
    CCommands* help() const { return help_; }
    CMessage* message() const { return message_; }
    CMessage* message2() const { return message2_; }

    // The quit hook: closes the help overlay; true when the quit is refused.
    bool quitRequested();

private:
    void mapGlyphs();

    CProgram* program_ = nullptr;
    CCommands* help_ = nullptr;
    CMessage* message_ = nullptr;
    CMessage* message2_ = nullptr;
};
