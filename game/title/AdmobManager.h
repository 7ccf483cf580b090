#pragma once
// Shows the one banner of the run and keeps it across scene loads; later copies switch themselves off.
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

class AdmobManager : public engine::BehaviourOf<AdmobManager> {
public:
    static constexpr const char* kClassName = "AdmobManager";

    // Banner unit, then full-screen unit; the settings "adBannerId" and "adFullScreenId" win when present.
    std::vector<std::string> admobStr;
    // True once one instance has set up the service; kept for the whole run.
    static thread_local bool createState;

    void describe(engine::Fields& f) override;
    bool invoke(const std::string& operation, const std::vector<std::string>& args) override;

    void onCreate() override;

    void ShowADBanner();
    void HideADBanner();

private:
    std::string identifier(size_t index, const char* key) const;
};

}  // namespace game
