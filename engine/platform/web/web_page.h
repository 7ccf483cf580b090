#pragma once
// The page around the game: touches on the canvas as pointer presses, the back key from Escape or the
// browser's back navigation, the canvas sized to the screen at the device pixel ratio, and whether the
// tab is hidden (the game then pauses its clock and its sound). Does not draw.
#include "engine/core/input.h"

namespace engine {

class WebPage {
public:
    // Hooks the canvas "#canvas" and the page's events; input receives the pointer events.
    explicit WebPage(Input& input);
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // Canvas size in device pixels; resizes the canvas to fill the page.
    void fitCanvas(int& widthPx, int& heightPx);
    bool hidden() const;
    // True once per back navigation or Escape since the last call.
    bool takeBack();
    // Tells the page loading is over (hides the loading bar).
    void ready();
    // Suspends or resumes the browser's audio output.
    void setAudioRunning(bool running);

    Input& input() { return input_; }
    int heightPx() const { return height_; }
    double pixelRatio() const;

private:
    Input& input_;
    int width_ = 1, height_ = 1;
};

}  // namespace engine
