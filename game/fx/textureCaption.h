#pragma once
#include <string>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace game {

// Writes the caption that belongs to the picture a panel shows now, so a panel whose picture the
// rules switch also says in words what it shows; a picture with no caption leaves the label empty.
class textureCaption : public engine::BehaviourOf<textureCaption> {
public:
    static constexpr const char* kClassName = "textureCaption";

    engine::ObjRef pictureObj;
    std::vector<std::string> textures;
    std::vector<std::string> captions;

    void describe(engine::Fields& f) override;
    void onUpdate() override;
};

}  // namespace game
