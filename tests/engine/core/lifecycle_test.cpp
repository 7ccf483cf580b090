/*
 * Checks when the engine calls an object's hooks, what lookups by name return, and how
 * destruction, scene loads, sounds and taps behave. Each test puts scene builders into t.scenes,
 * boots the engine, advances it frame by frame and then compares the results. Recorder behaviours
 * write their hook calls, with the frame number, into one shared journal, so the order of lines
 * there is the order of calls.
 */
#include <gtest/gtest.h>

#include "core/test_engine.h"

namespace {

// Recorder reaches the journal through this pointer, which the fixture's SetUp aims at its own
// journal before a test body runs. A Recorder used outside that fixture would write through a null
// or stale pointer.
test::Journal* journal = nullptr;

class Recorder : public engine::BehaviourOf<Recorder> {
public:
    static constexpr const char* kClassName = "Recorder";
    void onCreate() override { note("create"); }
    void onStart() override { note("start"); }
    // Only the first update is noted, so the expected lines do not grow with the number of frames
    // a test runs.
    void onUpdate() override {
        if (!updatedOnce_) note("update");
        updatedOnce_ = true;
    }
    void onPress() override { note("press"); }
    void onRelease() override { note("release"); }

private:
    // An entry reads name:hook@frame, such as "a:start@1". Frame 0 is the boot, before a step has
    // been taken.
    void note(const char* hook) { journal->add(object().name() + ":" + hook + "@" + std::to_string(engine().frame())); }
    bool updatedOnce_ = false;
};

struct Lifecycle : ::testing::Test {
    test::TestEngine t;
    test::Journal j;
    void SetUp() override { journal = &j; }
    engine::SceneObject& add(engine::World& w, const std::string& name, engine::SceneObject* parent = nullptr) {
        auto& o = w.create(name, parent);
        o.addBehaviour(std::make_unique<Recorder>());
        return o;
    }
};

TEST_F(Lifecycle, everyCreationRunsBeforeAnyStartAndStartBeforeTheFirstFrame) {
    t.scenes[0] = [&](engine::World& w) {
        add(w, "a");
        add(w, "b");
    };
    t.boot();
    t.frames(1);
    // Both creations fall in frame 0, during the boot. Frame 1 then runs both starts before either
    // update, so an object may rely in its first update on the other having started.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:create@0", "b:create@0", "a:start@1", "b:start@1", "a:update@1",
                                                 "b:update@1"}));
}

TEST_F(Lifecycle, inactiveObjectStartsAtItsFirstActivationOnly) {
    engine::SceneObject* late = nullptr;
    t.scenes[0] = [&](engine::World& w) {
        late = &add(w, "late");
        // The builder switches the object off after its Recorder was added, yet no creation is
        // journalled. Creation hooks therefore wait until the builder is done and pass over
        // inactive objects.
        late->setActive(false);
    };
    t.boot();
    t.frames(3);
    EXPECT_TRUE(j.lines.empty());
    late->setActive(true);  // mid-frame from outside: creation now, start on the next frame
    EXPECT_EQ(j.lines, (std::vector<std::string>{"late:create@3"}));
    t.frames(1);
    // Off and on again must not repeat creation or start. The flag in Recorder also hides later
    // updates, so the journal ends at the one from frame 4.
    late->setActive(false);
    late->setActive(true);
    t.frames(1);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"late:create@3", "late:start@4", "late:update@4"}));
}

TEST_F(Lifecycle, destroyTakesEffectAtTheEndOfTheFrame) {
    t.scenes[0] = [&](engine::World& w) { add(w, "gone"); };
    t.boot();
    t.frames(1);
    engine::SceneObject* o = t.world().findActive("gone");
    ASSERT_NE(o, nullptr);
    t.world().destroy(*o);
    EXPECT_EQ(t.world().findActive("gone"), o);  // still there for the rest of this frame
    t.engine->step(1.0 / 60);
    EXPECT_EQ(t.world().findActive("gone"), nullptr);
}

TEST_F(Lifecycle, findSeesOnlyActiveObjectsAndNeverAClone) {
    t.scenes[0] = [&](engine::World& w) {
        auto& parent = w.create("parent");
        w.create("child", &parent);
        // Only the parent is switched off. The child is hidden from the lookup because an object
        // counts as active only when its ancestors are too.
        parent.setActive(false);
        w.create("leaf");
    };
    t.boot();
    EXPECT_EQ(t.world().findActive("child"), nullptr);
    auto& copy = t.world().clone(*t.world().findActive("leaf"), {1, 2, 3}, {});
    EXPECT_EQ(copy.name(), "leaf(Clone)");
    EXPECT_EQ(copy.clonedFrom(), "leaf");
    // Objects stand in creation order: parent 0, child 1, leaf 2. The clone does not answer to
    // "leaf", as its name carries the suffix.
    EXPECT_EQ(t.world().findActive("leaf"), t.world().objects()[2].get());
    // Lookup goes by the current name, so a renamed clone is found like another object, while
    // clonedFrom still tells its origin.
    copy.setName("leaf7");
    EXPECT_EQ(t.world().findActive("leaf7"), &copy);
    EXPECT_EQ(copy.position(), (engine::Vec3{1, 2, 3}));
}

TEST_F(Lifecycle, persistentObjectsSurviveASceneLoadAndOthersDoNot) {
    t.scenes[0] = [&](engine::World& w) {
        auto& banner = w.create("banner");
        w.keepAcrossLoads(banner);
        w.create("title");
    };
    t.scenes[1] = [&](engine::World& w) { w.create("round"); };
    t.boot();
    t.engine->loadScene(1);
    t.frames(1);
    EXPECT_NE(t.world().findActive("banner"), nullptr);
    EXPECT_EQ(t.world().findActive("title"), nullptr);
    EXPECT_NE(t.world().findActive("round"), nullptr);
    EXPECT_EQ(t.engine->sceneIndex(), 1);
}

TEST_F(Lifecycle, aLoopingSoundStopsWithItsSourceAndAShortOnePlaysOut) {
    struct StopLog : engine::Audio {
        std::vector<unsigned long long> stopped;
        void play(const std::string&, float, bool, unsigned long long) override {}
        void stop(unsigned long long source) override { stopped.push_back(source); }
        void setMasterVolume(float) override {}
    } audio;
    t.audio = &audio;
    auto source = [](engine::World& w, const char* name, bool loop) -> engine::SceneObject& {
        auto& o = w.create(name);
        o.addAudio() = engine::AudioSource{"clip", 1, loop, true};
        return o;
    };
    t.scenes[0] = [&](engine::World& w) {
        source(w, "music", true);
        source(w, "click", false);
        source(w, "jingle", true);
    };
    t.scenes[1] = [&](engine::World& w) { source(w, "roundMusic", true); };
    t.boot();
    t.frames(1);
    // The ids are read now because the objects can no longer be found once they are destroyed or
    // unloaded.
    const uint64_t music = t.world().findActive("music")->id(), jingle = t.world().findActive("jingle")->id();
    t.world().destroy(*t.world().findActive("music"));
    t.world().destroy(*t.world().findActive("click"));
    t.frames(1);
    // The click does not loop, so its destruction sends no stop; only the music's id arrives.
    EXPECT_EQ(audio.stopped, (std::vector<unsigned long long>{music}));
    t.engine->loadScene(1);
    t.frames(1);
    EXPECT_EQ(audio.stopped, (std::vector<unsigned long long>{music, jingle})) << "a scene load ends the old music";
}

TEST_F(Lifecycle, releaseGoesToTheObjectThePressBeganOn) {
    t.scenes[0] = [&](engine::World& w) {
        auto& cam = w.create("cam");
        cam.addCamera().size = 5;
        cam.setPosition({0, 0, -10});
        auto& button = add(w, "button");
        // With size 5 the 100 pixel screen shows 10 units, so this 2 unit button covers pixels 40
        // to 60. The press at 50 hits it, and the release at 2 is far outside.
        button.addCollider().size = {2, 2, 0.1f};
    };
    t.boot();
    t.engine->setScreen({100, 100});
    t.frames(1);
    // Input given between frames is delivered by the next step, hence press in frame 2 and release
    // in frame 3.
    t.engine->input().pointerDown({50, 50});
    t.frames(1);
    t.engine->input().pointerMove({2, 2});
    t.engine->input().pointerUp({2, 2});
    t.frames(1);
    EXPECT_EQ(j.lines.back(), "button:release@3");
    EXPECT_EQ(j.lines[j.lines.size() - 2], "button:press@2");
}

// Cameras draw by depth, equal depths in the order they were made; a tap asks the one drawn on top first,
// and only for the layers it shows: a layer outside 0..31 no camera shows or taps.
TEST_F(Lifecycle, tapsAskTheCameraDrawnOnTopAndOnlyForTheLayersItShows) {
    struct Case {
        int overLayer;
        const char* picked;
    };
    // On layer 3 the front camera picks "over". On layer 0 only the back camera shows it, and it
    // is nearer than "under". Layers 40 and -1 match no mask, even the full one, so the tap goes
    // through to "under".
    for (auto c : std::initializer_list<Case>{{3, "over"}, {0, "over"}, {40, "under"}, {-1, "under"}}) {
        SCOPED_TRACE(c.overLayer);
        t.scenes[0] = [&](engine::World& w) {
            for (auto [name, depth, mask] :
                 {std::tuple{"back", 0.0f, ~0u}, std::tuple{"front", 1.0f, 1u << 3}, std::tuple{"beside", 1.0f, 0u}}) {
                auto& cam = w.create(name);
                cam.addCamera() = {5, {0, 0, 1, 1}, depth, true, {0, 0, 0, 1}, mask, true};
                cam.setPosition({0, 0, -10});
            }
            add(w, "under").addCollider().size = {2, 2, 0.1f};
            auto& over = add(w, "over");
            over.addCollider().size = {2, 2, 0.1f};
            over.setPosition({0, 0, -1});
            over.layer = c.overLayer;
        };
        // The same engine is booted again for each case, and the count of three cameras below
        // shows that those of the previous case are gone.
        t.boot();
        t.engine->setScreen({100, 100});
        t.frames(1);
        std::vector<const engine::SceneObject*> order;
        t.engine->world().camerasInDrawOrder(order);
        ASSERT_EQ(order.size(), 3u);
        EXPECT_EQ(order[0]->name() + order[1]->name() + order[2]->name(), "backfrontbeside");
        const engine::SceneObject* picked = t.engine->world().pick({50, 50});
        ASSERT_TRUE(picked);
        EXPECT_EQ(picked->name(), c.picked);
    }
}

}  // namespace
