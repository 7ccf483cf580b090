#pragma once
// The list of the game's picture and sound files, read from the manifest the asset tool writes.
// Does not load the files themselves.
#include <string>
#include <vector>

namespace engine {

struct TextureEntry {
    std::string name;
    std::string path;  // full path
    int width = 0, height = 0;
    bool repeat = false;  // tiles; power-of-two sized
};

struct SoundEntry {
    std::string name;
    std::string path;
    float seconds = 0;
};

class AssetManifest {
public:
    // Reads <contentDir>/assets.json, else <assetDir>/assets.json; files are looked up in assetDir.
    static AssetManifest load(const std::string& assetDir, const std::string& contentDir);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& assetDir() const { return assetDir_; }
    const std::vector<TextureEntry>& textures() const { return textures_; }
    const std::vector<SoundEntry>& sounds() const { return sounds_; }
    // Null when the name is not listed.
    const TextureEntry* tryTexture(const std::string& name) const;

private:
    std::string assetDir_;
    std::string error_;
    std::vector<TextureEntry> textures_;
    std::vector<SoundEntry> sounds_;
};

}  // namespace engine
