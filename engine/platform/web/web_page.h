#pragma once
// The page around the game: touches on the canvas as pointer presses, the back key from Escape or the
// browser's back navigation, the WebGL context, the canvas sized to the screen at the device pixel
// ratio (at most 2), and whether the tab is hidden or the "turn your phone upright" cover shows (the
// game then pauses its clock and its sound). Does not draw.
#include "engine/core/input.h"

namespace engine {

class WebPage {
public:
    // Hooks the canvas "#canvas" and the page's events; input receives the pointer events.
    explicit WebPage(Input& input);
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // A WebGL 1 context on the canvas, made current; false when the browser has none.
    static bool createContext();
    // Canvas size in drawing pixels; resizes the canvas to fill the page.
    void fitCanvas(int& widthPx, int& heightPx);
    // The tab is hidden or the page covers the game (a phone held sideways).
    bool hidden() const;
    // True once per back navigation or Escape since the last call.
    bool takeBack();
    // Tells the page loading is over (hides the loading bar) and the first frame is drawn.
    void ready();
    // The first scene's pictures have arrived (they decode while the game starts).
    bool firstPicturesIn() const;
    // The scene's pictures and texture pages are in the game's files; asking starts them on their way.
    bool scenePicturesIn(int scene) const;
    // The scene's first frame is drawn, so its pages are on the GPU: the page lets their files go and
    // lays out the next scene's.
    void sceneShown(int scene);
    // True once when pictures of the scene arrived after its first frame: its pages are to be read again.
    bool takePicturesChanged(int scene);
    // Suspends or resumes the browser's audio output.
    void setAudioRunning(bool running);

    Input& input() { return input_; }
    int heightPx() const { return height_; }
    // Drawing pixels per CSS pixel: the device's, capped at kMaxPixelRatio (unless the page shows
    // the pictures as drawn, for comparison).
    double pixelRatio() const;
    // A 3x phone drawn at 2x looks the same to the eye and costs half the pixels.
    static constexpr double kMaxPixelRatio = 2.0;

private:
    Input& input_;
    int width_ = 1, height_ = 1;
};

}  // namespace engine
