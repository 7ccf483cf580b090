#pragma once
// The game content of every build whose recordings the server plays: the build's own content folder,
// and a folder holding one copy of `content/` per build still accepted (any folder name). Each set is
// known by the name recordings give it (a hash over its scene files and the game's rules version), so
// a recording is played with the content it was made with. A name not held is looked for again in the
// folder at most once every few seconds: a deploy adds the new set beside the old ones, no restart.
// A set's folder is never changed in place: a changed set is a new folder.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace frogrank {

class ContentSets {
public:
    // `own`: the content folder of this server's build (it also plays recordings that name no content).
    // `folder`: the folder of kept sets; empty: the build's own alone.
    ContentSets(std::string own, std::string folder, std::chrono::milliseconds rescanEvery = std::chrono::seconds(5));
    // The content folder a recording naming `identity` is played with, if one is held.
    std::optional<std::string> find(const std::string& identity);
    const std::string& own() const { return own_; }
    // The sets held now, by name (for the start log and tests).
    std::map<std::string, std::string> held();

private:
    void scanLocked();
    std::string own_, folder_, ownIdentity_;
    std::mutex mutex_;
    std::map<std::string, std::string> sets_;  // name -> folder
    std::chrono::milliseconds rescanEvery_;
    std::chrono::steady_clock::time_point lastScan_{};
    bool scanned_ = false;
};

}  // namespace frogrank
