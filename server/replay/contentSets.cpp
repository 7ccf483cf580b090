/*
 * Maps the identity computed from a content folder to that folder's path, so a recording can be
 * played with matching files. The constructor fills the map, and a missed lookup rebuilds it once
 * the last scan is old enough. One mutex guards both map and scan time, so lookups wait while a
 * scan loads sets from disk.
 */
#include "replay/contentSets.h"

#include "log.h"

#include <filesystem>
#include <system_error>

#include "engine/core/behaviour/registry.h"
#include "engine/core/content/scene_loader.h"
#include "game/common/round_recording.h"
#include "game/register.h"

namespace frogrank {
namespace {

std::string identityOf(const std::string& dir) {
    engine::Registry registry;
    game::registerAll(registry);
    engine::SceneLoader loader(dir, registry);
    return game::roundContent(loader);
}
}  // namespace

ContentSets::ContentSets(std::string own, std::string folder, std::chrono::milliseconds rescanEvery)
    : own_(std::move(own)), folder_(std::move(folder)), ownIdentity_(identityOf(own_)), rescanEvery_(rescanEvery) {
    std::lock_guard lock(mutex_);
    scanLocked();
}

// Built anew from what is on disk, so a name always points at files that give it.
void ContentSets::scanLocked() {
    lastScan_ = std::chrono::steady_clock::now();
    // The old map only tells which identities are new, so a rescan does not log known sets again.
    std::map<std::string, std::string> before = std::move(sets_);
    // Goes in first: emplace below keeps the existing entry, so a copy with the same identity
    // never replaces the build's own folder.
    sets_ = {{ownIdentity_, own_}};
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder_, ec), end;
    if (ec && !scanned_) logEvent("error", "content_sets_unreadable", {{"folder", folder_}, {"message", ec.message()}});
    for (; !ec && it != end; it.increment(ec)) {
        std::string dir = it->path().string();
        if (!std::filesystem::is_regular_file(it->path() / "scenes" / "index.json", ec)) continue;
        std::string identity = identityOf(dir);
        if (sets_.emplace(identity, dir).second && !before.count(identity))
            logEvent("info", "content_set_added", {{"content", identity}, {"folder", dir}});
    }
    scanned_ = true;
}

std::optional<std::string> ContentSets::find(const std::string& identity) {
    std::lock_guard lock(mutex_);
    auto it = sets_.find(identity);
    // With a 5 s interval, a miss 3 s after the last scan began returns nullopt without touching
    // the disk.
    if (it == sets_.end() && std::chrono::steady_clock::now() - lastScan_ >= rescanEvery_) {
        scanLocked();
        it = sets_.find(identity);
    }
    if (it == sets_.end()) return std::nullopt;
    return it->second;
}

std::map<std::string, std::string> ContentSets::held() {
    std::lock_guard lock(mutex_);
    return sets_;
}

}  // namespace frogrank
