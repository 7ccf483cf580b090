/*
 * Keeps a running count, raised through the "eatAdd" operation, and writes it to the object's
 * label.
 */
#include "game/bonus/eatNum.h"

#include "engine/core/format/number_format.h"
#include "engine/core/scene/scene_object.h"

namespace game {

void eatNum::describe(engine::Fields& f) { f.field("number", number); }

bool eatNum::invoke(const std::string& operation, const std::vector<std::string>& args) {
    if (operation != "eatAdd") return false;
    // A missing or unreadable argument counts as 1, "3" adds 3, and a number too big for 32 bits
    // is clamped.
    auto num = args.empty() ? std::nullopt : engine::parseInteger(args[0]);
    eatAdd(num ? engine::clampToInt32(*num) : 1);
    return true;
}

void eatNum::onStart() { number = 0; }

void eatNum::eatAdd(int num) {
    number += num;
    if (object().label()) object().label()->text = "Eat : " + std::to_string(number);
    else missing("no text label");
}

}  // namespace game
