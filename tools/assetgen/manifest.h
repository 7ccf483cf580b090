#pragma once
// The list of every picture and sound the game loads, and how to make each one.
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "synth.h"

namespace assets {

struct Picture {
    std::string name;
    int width, height;
    bool repeat;  // wraps when sampled past its edge; power-of-two sized
    std::function<void(art::Canvas&)> draw;
};

// Sprite sheets wrap so the animator can step past the first row, but their frames do not tile.
inline bool isSpriteSheet(const Picture& p) { return p.name.ends_with("_sheet"); }
// Pictures laid edge to edge, which must join without a seam.
inline bool tilesSeamlessly(const Picture& p) { return p.repeat && !isSpriteSheet(p); }

struct SoundClip {
    std::string name;
    float seconds;
    int rate;
    std::function<void(sfx::Sound&)> make;
};

const std::vector<Picture>& pictures();
const std::vector<SoundClip>& sounds();

art::Canvas render(const Picture& p);
sfx::Sound render(const SoundClip& s);

std::string pictureFile(const Picture& p);
std::string soundFile(const SoundClip& s);
// The JSON the game reads to find its pictures and sounds.
std::string manifestJson();
// Writes every picture and sound, and the manifest, into `dir`; on failure names the file in `error`.
// With the content folder, also each scene's texture pages (atlas.json and its page files).
bool writeAll(const std::string& dir, std::string* error, const std::string& contentDir = "");

}  // namespace assets
