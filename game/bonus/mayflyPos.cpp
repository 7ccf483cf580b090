/*
 * Steers an object towards one of three random points: a self-restarting sequence switches the
 * target and redraws the points, while the per-frame update does the moving.
 */
#include "game/bonus/mayflyPos.h"

#include "engine/core/random.h"
#include "engine/core/scene/scene_object.h"

namespace game {

void mayflyPos::describe(engine::Fields& f) {
    f.field("speed", speed);
    f.field("pos", pos);
    f.field("nextPos", nextPos);
}

void mayflyPos::onStart() {
    if (pos.size() < 3) {
        missing("pos holds fewer than three points; using three");
        pos.resize(3);
    }
    posReset();
    object().setPosition(pos[random().range(0, 3)]);
    run(timeChange());
}

void mayflyPos::onUpdate() {
    // The target index and the points are also described fields, so both are checked before
    // indexing.
    if (nextPos < 0 || nextPos > 2 || pos.size() < 3) return;
    object().setPosition(engine::moveTowards(object().position(), pos[nextPos], deltaTime() * speed));
}

void mayflyPos::posReset() {
    // Each point is drawn x, then y, then z; the middle point comes last.
    auto draw = [this](float x0, float x1, float y0, float y1) {
        float x = random().range(x0, x1);
        float y = random().range(y0, y1);
        float z = random().range(5.0f, 6.5f);
        return engine::Vec3{x, y, z};
    };
    pos[0] = draw(-1.4f, -0.5f, -0.2f, 0.5f);
    pos[2] = draw(0.5f, 1.4f, -0.2f, 0.5f);
    pos[1] = draw(-1.0f, 1.0f, -1.0f, 1.0f);
}

engine::Sequence mayflyPos::timeChange() {
    // One interval serves all three switches: at 0.2 the target changes after 0.2, 0.4 and 0.6
    // seconds. The points are redrawn right after the last change, so the fly heads for the new
    // pos[2].
    float interval = random().range(0.1f, 0.3f);
    for (int c = 0; c < 3;) {
        co_await seconds(interval);
        nextPos = c;
        ++c;
    }
    posReset();
    run(timeChange());
}

}  // namespace game
