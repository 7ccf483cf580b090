/*
 * Sends the insect across the pond at random moments. setPos restarts itself after each wait and
 * rolls for a flight, startFlight picks side, size and heights, and onUpdate glides to tarPos.
 * posSet is false during a flight, so a roll made then cannot restart it midway.
 */
#include "game/round/insect.h"

#include "engine/core/random.h"

namespace game {

namespace {
constexpr double kCheck = 0.8;     // seconds between chances to set off
constexpr int kSetOffChance = 60;  // in 100
constexpr float kArrive = 0.5f;
constexpr float kSmall = 0.6f;
}  // namespace

void insect::describe(engine::Fields& f) {
    f.field("insectTexture", insectTexture);
    f.field("tarPos", tarPos);
    f.field("defScale", defScale);
    f.field("move", move);
    f.field("posSet", posSet);
    f.field("x1", x1);
    f.field("x2", x2);
}

void insect::onStart() {
    // Taken before the first roll, because small flights are scaled from it and landing restores
    // it.
    defScale = object().localScale();
    run(setPos());
}

engine::Sequence insect::setPos() {
    if (random().range(0, 100) < kSetOffChance && posSet) startFlight();
    co_await seconds(kCheck);
    run(setPos());
}

void insect::startFlight() {
    if (random().range(0, 2) != 0) {
        x1 = 5;
        x2 = -6;
    } else {
        x1 = -6;
        x2 = 5;
    }
    // Size serves as both scale and picture index: 0 is full size with texture 0, 1 is 0.6 of it
    // with texture 1.
    int size = random().range(0, 2);
    object().setLocalScale(size == 0 ? defScale : defScale * kSmall);
    const auto& children = object().children();
    engine::MeshRenderer* look = children.empty() ? nullptr : children.front()->renderer();
    if (!look) missing("first child has no renderer");
    else if (size < static_cast<int>(insectTexture.size()))
        look->material().texture = insectTexture[static_cast<size_t>(size)];
    else missing("insectTexture has no entry " + std::to_string(size));
    float startY = static_cast<float>(random().range(-1, 8));
    object().setPosition({static_cast<float>(x1), startY, 0});
    tarPos = {static_cast<float>(x2), static_cast<float>(random().range(-1, 8)), 0};
    object().lookAt(tarPos, {0, 1, 0});
    move = true;
    posSet = false;
}

void insect::onUpdate() {
    if (!move) return;
    // Covers a fraction of the remaining way, so the flight slows down near the target and needs
    // the kArrive radius to end.
    engine::Vec3 p = engine::lerp(object().position(), tarPos, deltaTime() / 1.5f);
    object().setPosition(p);
    if (engine::distance(p, tarPos) < kArrive) {
        move = false;
        posSet = true;
        object().setLocalScale(defScale);
    }
}

}  // namespace game
