/*
 * Checks on which frame an awaited sequence resumes and what ends it early. Small behaviours start
 * a coroutine from onStart, note the frame numbers around each co_await, and the tests step the
 * engine at chosen rates and compare those numbers. Start comes in the first frame after the scene
 * is built, so expected frames are counted from there. Pointers to the behaviours are taken in the
 * scene builders and hold only while the owning object lives.
 */
#include <gtest/gtest.h>

#include "core/test_engine.h"

namespace {

// Starts a sequence on its first frame that counts its steps.
class Waiter : public engine::BehaviourOf<Waiter> {
public:
    static constexpr const char* kClassName = "Waiter";
    double wait = 0.5;
    // -1 means that point has not been reached; the engine's frame numbers start at 0.
    long long startedFrame = -1;
    long long resumedFrame = -1;
    int steps = 0;

    void onStart() override { run(waitOnce()); }
    engine::Sequence waitOnce() {
        startedFrame = engine().frame();
        co_await seconds(wait);
        resumedFrame = engine().frame();
        // The loop has no end of its own, so the sequence stops only when the engine drops it. The
        // wait inside is essential: without it the coroutine would never hand the frame back.
        for (;;) {
            ++steps;
            co_await nextFrame();
        }
    }
};

TEST(sequence, waitResumesOnTheFirstFrameAtLeastThatManySecondsLater) {
    struct Case {
        double fps;
        double seconds;
        int frames;
    };
    // The frame count is seconds times fps rounded up, and at least 1: 0.02 s at 60 fps is 1.2
    // frames, so 2, and a wait of 0 still takes one frame. Whole results such as 1.2 s, 72 frames,
    // must not slip to 73 through rounding in the summed clock.
    for (auto c : std::initializer_list<Case>{{60, 0, 1},
                                              {60, 0.01, 1},
                                              {60, 1.0 / 60, 1},
                                              {60, 0.02, 2},
                                              {60, 0.1, 6},
                                              {60, 0.5, 30},
                                              {60, 1.0, 60},
                                              {60, 1.2, 72},
                                              {30, 0.01, 1},
                                              {30, 0.05, 2},
                                              {30, 0.5, 15},
                                              {30, 1.0, 30}}) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, " << c.seconds << " s");
        test::TestEngine t;
        Waiter* w = nullptr;
        t.scenes[0] = [&](engine::World& world) {
            auto& o = world.create("waiter");
            w = static_cast<Waiter*>(&o.addBehaviour(std::make_unique<Waiter>()));
            // The wait is set in the builder, before onStart reads it in frame 1.
            w->wait = c.seconds;
        };
        t.boot();
        // The five spare frames let a late resume show up as a wrong frame number instead of -1.
        t.frames(c.frames + 5, c.fps);
        EXPECT_EQ(w->startedFrame, 1);
        EXPECT_EQ(w->resumedFrame, 1 + c.frames);
    }
}

TEST(sequence, waitOfSecondsFromAFloatFieldResumesOnTheFrameItsValueNames) {
    struct Case {
        float seconds;
        int frames60;
        int frames30;
    };
    // Widened to double, 0.8f is about 0.800000012, slightly more than 48 frames at 60 fps, and a
    // strict comparison would wait for the 49th. Others, such as 0.7f, fall slightly below. Both
    // kinds must land on the frame the decimal value names.
    for (auto c : std::initializer_list<Case>{{0.8f, 48, 24},
                                              {1.2f, 72, 36},
                                              {1.6f, 96, 48},
                                              {2.4f, 144, 72},
                                              {0.7f, 42, 21},
                                              {2.1f, 126, 63},
                                              {1.7f, 102, 51}}) {
        for (double fps : {60.0, 30.0}) {
            SCOPED_TRACE(testing::Message() << fps << " fps, " << c.seconds << "f s");
            test::TestEngine t;
            Waiter* w = nullptr;
            t.scenes[0] = [&](engine::World& world) {
                auto& o = world.create("waiter");
                w = static_cast<Waiter*>(&o.addBehaviour(std::make_unique<Waiter>()));
                w->wait = c.seconds;  // widened from float, as the game's fields are
            };
            t.boot();
            int frames = fps == 60 ? c.frames60 : c.frames30;
            t.frames(frames + 5, fps);
            EXPECT_EQ(w->resumedFrame, 1 + frames);
        }
    }
}

// Gives each test a sequence that is already running. With a wait of 0 it starts in frame 1 and
// resumes in frame 2, so after four frames it has made 3 steps. The owner sits under a parent so
// that a test can switch it off indirectly.
struct SequenceEnds : ::testing::Test {
    test::TestEngine t;
    engine::SceneObject* parent = nullptr;
    engine::SceneObject* owner = nullptr;
    Waiter* waiter = nullptr;
    void SetUp() override {
        t.scenes[0] = [&](engine::World& w) {
            parent = &w.create("parent");
            owner = &w.create("owner", parent);
            waiter = static_cast<Waiter*>(&owner->addBehaviour(std::make_unique<Waiter>()));
            waiter->wait = 0;
        };
        t.scenes[1] = [&](engine::World& w) { w.create("other"); };
        t.boot();
        t.frames(4);
    }
};

TEST_F(SequenceEnds, whenAParentIsDeactivatedAndReactivationDoesNotResumeIt) {
    int before = waiter->steps;
    parent->setActive(false);
    t.frames(3);
    parent->setActive(true);
    t.frames(3);
    EXPECT_EQ(waiter->steps, before);
    // The sequence is gone and not merely paused. Reactivation does not call onStart again either,
    // so nothing starts a new one.
    EXPECT_FALSE(waiter->hasSequences());
}

TEST_F(SequenceEnds, whenItsOwnerIsDestroyed) {
    t.world().destroy(*owner);
    t.frames(1);
    // From here on the waiter pointer is dead along with its owner, so only the lookup is checked.
    EXPECT_EQ(t.world().findActive("owner"), nullptr);
}

TEST_F(SequenceEnds, whenTheSceneUnloads) {
    // The count is read before the load, because the waiter goes away with its scene. The check at
    // the end shows that the sequence was running when that happened.
    int before = waiter->steps;
    t.engine->loadScene(1);
    t.frames(1);
    EXPECT_EQ(t.world().findActive("owner"), nullptr);
    EXPECT_GE(before, 2);
}

// The scene clock starts at each scene's build: a wait in a scene lands on the same frame however long
// the app ran before (in whole milliseconds, as a phone steps), and a wait of an object kept across the
// load keeps the time it had left.
TEST(sequence, waitsCountFromTheSceneBuildAndKeptObjectsKeepTheirRemainingTime) {
    test::TestEngine t;
    Waiter* inScene = nullptr;
    Waiter* kept = nullptr;
    t.scenes[0] = [&](engine::World& w) {
        auto& o = w.create("kept");
        kept = static_cast<Waiter*>(&o.addBehaviour(std::make_unique<Waiter>()));
        kept->wait = 2;
        w.keepAcrossLoads(o);
    };
    t.scenes[1] = [&](engine::World& w) {
        auto& o = w.create("waiter");
        inScene = static_cast<Waiter*>(&o.addBehaviour(std::make_unique<Waiter>()));
        inScene->wait = 2.4f;  // a float field: 2.4000000954
    };
    t.boot();
    // 1.3 s of odd steps, so the app's clock reads nothing round when the scene is built.
    for (int k = 0; k < 77; ++k) t.engine->step(k % 3 ? 0.017 : 0.016);
    t.engine->loadScene(1);
    // This step carries out the load, so the frame number read next is the one in which the scene
    // was built.
    t.engine->step(0.016);
    const long long built = t.engine->frame();
    for (int k = 0; k < 200; ++k) t.engine->step(k % 3 ? 0.017 : 0.016);
    // The first 78 steps bring 1.283 s after the start in frame 1, minus that frame's own 0.016,
    // so 1.267 s by frame 77 and 1.283 s by frame 78. Of the remaining 0.717 s, 43 more steps
    // cover 0.716 and 44 cover 0.733, which gives frame 78 + 44 = 122.
    EXPECT_EQ(kept->resumedFrame, 122);  // 2 s of steps after its start in frame 1, the load between
    ASSERT_NE(inScene, nullptr);
    EXPECT_EQ(inScene->startedFrame, built + 1);
    // A scene built at the app's start: the same frames from its build on.
    test::TestEngine fresh;
    Waiter* first = nullptr;
    fresh.scenes[1] = [&](engine::World& w) {
        auto& o = w.create("waiter");
        first = static_cast<Waiter*>(&o.addBehaviour(std::make_unique<Waiter>()));
        first->wait = 2.4f;
    };
    // Scene 1 is built during the boot in frame 0, so its frame numbers already count from the
    // build.
    fresh.boot(1);
    // The step pattern begins again at k = 0, as it did after the load above, so both scenes see
    // the same step lengths.
    for (int k = 0; k < 200; ++k) fresh.engine->step(k % 3 ? 0.017 : 0.016);
    // The 144 steps after the start add up to 2.400 s, a hair under the float's 2.4000000954. With
    // sums this close, rounding left over from a long running clock could shift the frame, which
    // is why the two runs are compared.
    EXPECT_EQ(inScene->resumedFrame - built, first->resumedFrame);
}

// A sequence that deactivates its own object runs to its next wait, then ends.
class SelfStopper : public engine::BehaviourOf<SelfStopper> {
public:
    static constexpr const char* kClassName = "SelfStopper";
    int after = 0;
    void onStart() override { run(go()); }
    engine::Sequence go() {
        co_await nextFrame();
        object().setActive(false);
        // This line still runs after the object is switched off, so deactivation must not destroy
        // the coroutine while it is executing.
        ++after;
        co_await nextFrame();
        ++after;
    }
};

TEST(sequence, deactivatingItsOwnObjectEndsItAtItsNextWait) {
    test::TestEngine t;
    SelfStopper* s = nullptr;
    engine::SceneObject* o = nullptr;
    t.scenes[0] = [&](engine::World& w) {
        o = &w.create("self");
        s = static_cast<SelfStopper*>(&o->addBehaviour(std::make_unique<SelfStopper>()));
    };
    t.boot();
    t.frames(3);
    // Switching the object on again must neither resume the old sequence nor run onStart anew;
    // either would raise the count above 1.
    o->setActive(true);
    t.frames(3);
    EXPECT_EQ(s->after, 1);
}

// A request awaited by a sequence resumes once the reply is in, never in the frame it was sent.
class Fetcher : public engine::BehaviourOf<Fetcher> {
public:
    static constexpr const char* kClassName = "Fetcher";
    engine::HttpReply reply;
    long long sentFrame = 0, doneFrame = 0;
    void onStart() override { run(fetch()); }
    engine::Sequence fetch() {
        sentFrame = engine().frame();
        std::vector<std::pair<std::string, std::string>> form;
        form.emplace_back("dataRead", "read");
        // The reply is stored before doneFrame is set, both in the frame in which the sequence
        // resumes.
        reply = co_await http().postForm("http://x/app/list", form);
        doneFrame = engine().frame();
    }
};

TEST(sequence, awaitedRequestResumesWhenItsReplyArrives) {
    struct Case {
        engine::ScriptedReply reply;
        bool ok;
        long long frames;
    };
    // The number after the body in each scripted reply is its delay in frames, and the expected
    // frames repeat it. A status of 500 is not ok even with a body, and a failed connection still
    // resumes the sequence instead of leaving it waiting.
    for (const auto& c : std::vector<Case>{{{"/app/list", 200, "1=a,001\n", 3, ""}, true, 3},
                                           {{"/app/list", 500, "good", 1, ""}, false, 1},
                                           {{"/app/list", 0, "", 2, "connection refused"}, false, 2}}) {
        test::TestEngine t;
        Fetcher* f = nullptr;
        // The reply is scripted before the boot because the request goes out as soon as the
        // behaviour starts, in frame 1. Six frames then leave room for the longest delay, which
        // ends in frame 4.
        t.http.addReply(c.reply);
        t.scenes[0] = [&](engine::World& w) {
            f = static_cast<Fetcher*>(&w.create("f").addBehaviour(std::make_unique<Fetcher>()));
        };
        t.boot();
        t.frames(6);
        EXPECT_EQ(f->reply.ok, c.ok);
        EXPECT_EQ(f->doneFrame - f->sentFrame, c.frames);
        // Each case has its own engine, so the first request sent is this case's; its single form
        // pair becomes name=value.
        EXPECT_EQ(t.http.sent()[0].pending->request.body, "dataRead=read");
    }
}

}  // namespace
