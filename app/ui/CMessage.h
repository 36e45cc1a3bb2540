// CMessage: a message line over the canvas view that shows one short feedback text for a while.
// Two exist: the main line on the canvas's top row, through which every part of the program reports
// ("Saved " + path, "Skin: Dark"), and a second one on its bottom row whose texts stay 5 s.
// Owned by the root console. Coordinates: base cells; it is as wide as the canvas view and one row
// high, two while its text is wider than the line.
// Timing: the main loop's simulated clock; a text hides itself once the clock reaches the time it
// was shown plus messageDuration (Velmora.cfg), read through the pointer the owner hands over, so a
// change of the setting applies to the next text. With messageDuration 0 nothing is shown.
// Errors: none. Threading: main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Console.h"

class CMessage : public Console {
public:
    enum class Placement { Top, Bottom };
    static constexpr std::uint32_t kBottomDuration = 5000;  // ms
    static constexpr unsigned kDefaultDuration = 3000;      // ms, the main line's without a setting

    // Sits on the top or bottom row of the canvas view at (canvasX, canvasY) of canvasWidth by
    // canvasHeight cells; the top line becomes the main message line. duration points at the main
    // line's messageDuration setting; without it the main line keeps kDefaultDuration.
    CMessage(XConsole* owner, int canvasX, int canvasY, int canvasWidth, int canvasHeight,
             Placement placement, const unsigned* duration = nullptr);
    ~CMessage() override;

    // The main message line, or nullptr before it exists.
    static CMessage* instance();
    // Shows text on the main line, if there is one.
    static void post(const std::string& text);

    // The canvas view moved or changed size: the line follows it, keeping its text.
    void followCanvas(int canvasX, int canvasY, int canvasWidth, int canvasHeight);
    void show(const std::string& text);
    // Shows text until hide() (the first screen's hint, which stays until the user's first action).
    void showUntilHidden(const std::string& text);
    void hide();
    const std::string& text() const { return text_; }
    std::uint32_t hideTime() const { return hideTime_; }  // 0 while nothing is pending

    bool input(const XCommand& command) override;
    void update() override;
    void draw() override;

private:
    void place();

    Placement placement_;
    const unsigned* duration_;
    int canvasX_;
    int canvasY_;
    int canvasHeight_;
    std::string text_;
    std::uint32_t hideTime_ = 0;
};
