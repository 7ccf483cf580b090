/*
 * Checks how the scene loader treats wrong values in content files. Each case writes a small scene
 * into its own folder, boots an engine on it and runs five frames, all inside the constructor of
 * LoadedScene. The tests then look for the expected message in the log and compare the loaded
 * object with its defaults. One table covers wrong types across components, the other the limits
 * of a camera's layer mask.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/test_engine.h"
#include "engine/core/content/scene_loader.h"
#include "tests/support/temp_dir.h"

namespace {

// A behaviour with one editor value, to see that its default survives bad content.
class Holder : public engine::BehaviourOf<Holder> {
public:
    // The cases refer to this name under "class" and to "count" under "fields", so both must match
    // the JSON text.
    static constexpr const char* kClassName = "Holder";
    int count = 3;
    void describe(engine::Fields& f) override { f.field("count", count); }
};

// Writes a one-file scene into a fresh content folder and loads it as scene 0.
struct LoadedScene {
    // A folder of its own: ctest runs these side by side, and one would read the other's half-written file.
    frogtest::TempDir folder{"frog-bad-content"};
    test::TestEngine t;
    std::unique_ptr<engine::SceneLoader> loader;

    explicit LoadedScene(const std::string& objects) {
        std::filesystem::path dir = folder.path();
        std::filesystem::create_directories(dir / "scenes");
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before the loader reads them.
        std::ofstream(dir / "scenes/index.json") << R"({"scenes": ["bad.json"]})";
        // `objects` is pasted in as raw JSON, which lets a case pass something other than a list.
        // The wrong texture of "water" is in every scene, but only the case that uses this
        // material looks for its message.
        std::ofstream(dir / "scenes/bad.json")
            << R"({"materials": {"water": {"texture": 5}}, "objects": )" << objects << "}";
        // Registered before the scene is built, so that content can name the class.
        t.registry.add<Holder>();
        loader = std::make_unique<engine::SceneLoader>(dir.string(), t.registry);
        // The callback captures `this` and reads `loader`, so a LoadedScene must stay in place
        // while its engine can build scenes.
        t.engine = std::make_unique<engine::Engine>(
            t.registry, [this](engine::World& w, int index) { return loader->build(w, index); },
            engine::Services{&t.settings, &t.http, &t.keyboard, &t.ads, nullptr}, 1);
        t.engine->boot(0);
        t.frames(5);
    }
    // Joins the lines into one text, so a test can search for its message among others.
    std::string log() {
        std::string all;
        for (const auto& l : t.engine->log().takeNew()) all += l + "\n";
        return all;
    }
    // Dereferences the search result unchecked, so it may be used only for scenes that contain an
    // object named "thing".
    engine::SceneObject& thing() { return *t.world().findAny("thing"); }
};

TEST(sceneLoader, logsAWrongContentValueWithFileObjectAndKeyAndKeepsTheDefault) {
    using Check = std::function<void(LoadedScene&)>;
    // `keepsDefault` is left null where the scene has no object to look at.
    struct Case {
        const char* objects;
        const char* logged;
        Check keepsDefault;
    };
    // Each entry holds the objects, the message expected after "content: " and a check that the
    // default is still there. A list of the wrong length is dropped whole: position [1, 2] leaves
    // all three coordinates at zero. 1e20 is whole but far beyond an int, so it must be refused as
    // well. An object whose name is not a text is found as "object", and the sibling entries
    // beside a bad one still load.
    const std::vector<Case> cases = {
        {R"([{"name": "thing", "camera": {"size": "big"}}])", "bad.json: thing: camera: field size wants a number",
         [](LoadedScene& s) { EXPECT_EQ(s.thing().camera()->size, 5); }},
        {R"([{"name": "thing", "camera": {"depth": null}}])", "bad.json: thing: camera: field depth wants a number",
         [](LoadedScene& s) { EXPECT_EQ(s.thing().camera()->depth, 0); }},
        {R"([{"name": "thing", "camera": {"viewport": [0, "a", 1, 1]}}])",
         "bad.json: thing: camera: field viewport wants 4 numbers",
         [](LoadedScene& s) {
             EXPECT_EQ(s.thing().camera()->viewport, (engine::Rect{0, 0, 1, 1}));
         }},
        {R"([{"name": "thing", "label": {"size": "x"}}])", "bad.json: thing: label: field size wants a number",
         [](LoadedScene& s) { EXPECT_EQ(s.thing().label()->size, 0.5f); }},
        {R"([{"name": "thing", "audio": {"volume": "loud"}}])", "bad.json: thing: audio: field volume wants a number",
         [](LoadedScene& s) { EXPECT_EQ(s.thing().audio()->volume, 1.0f); }},
        {R"([{"name": "thing", "renderer": {"material": {"texture": 5}}}])",
         "bad.json: thing: renderer: material: field texture wants a text",
         [](LoadedScene& s) { EXPECT_EQ(s.thing().renderer()->sharedMaterial().texture, ""); }},
        {R"([{"name": "thing", "renderer": {"material": "water"}}])", "material water: field texture wants a text",
         [](LoadedScene& s) { EXPECT_EQ(s.thing().renderer()->sharedMaterial().name, "water"); }},
        {R"([{"name": "thing", "renderer": 7}])", "bad.json: thing: renderer: wants an object",
         [](LoadedScene& s) {
             // The key alone is enough to give the object a renderer, here with its default size
             // of 1 by 1.
             EXPECT_EQ(s.thing().renderer()->size, (engine::Vec2{1, 1}));
         }},
        {R"([{"name": "thing", "behaviours": [5, {"class": "Holder"}]}])",
         "bad.json: thing: a behaviour entry wants an object, not 5",
         [](LoadedScene& s) { EXPECT_EQ(s.thing().behaviour<Holder>()->count, 3); }},
        {R"([{"name": "thing", "behaviours": [{"class": "Holder", "fields": {"count": 1e20}}]}])",
         "bad.json: thing: Holder: field count wants a whole number",
         [](LoadedScene& s) { EXPECT_EQ(s.thing().behaviour<Holder>()->count, 3); }},
        {R"([{"name": "thing", "behaviours": [{"class": "Holder", "fields": 3}]}])",
         "bad.json: thing: Holder: fields wants an object",
         [](LoadedScene& s) { EXPECT_EQ(s.thing().behaviour<Holder>()->count, 3); }},
        {R"(["thing", {"name": "thing"}])", "bad.json: an object entry wants an object, not \"thing\"",
         [](LoadedScene& s) { EXPECT_EQ(s.t.world().objects().size(), 1u); }},
        {R"([{"name": 4, "position": "up", "layer": 1e20, "children": "x"}, {"name": "thing"}])",
         "bad.json: object: field name wants a text",
         [](LoadedScene& s) { EXPECT_EQ(s.t.world().findAny("object")->position(), (engine::Vec3{})); }},
        {R"([{"name": "thing", "position": [1, 2]}])", "bad.json: thing: field position wants 3 numbers",
         [](LoadedScene& s) { EXPECT_EQ(s.thing().position(), (engine::Vec3{})); }},
        {R"([{"name": "thing", "animation": {"clips": {"spin": {"length": "long", "keys": [5, {"t": "x"}]}}}}])",
         "bad.json: thing: animation: clip spin: field length wants a number",
         [](LoadedScene& s) { EXPECT_EQ(s.thing().animation()->clips().at("spin").length, 1.0f); }},
        {R"([{"name": "thing", "collider": {"size": [1, 2, "deep"], "trigger": "yes"}}])",
         "bad.json: thing: collider: field trigger wants true or false",
         [](LoadedScene& s) { EXPECT_FALSE(s.thing().collider()->trigger); }},
        {R"({"name": "thing"})", "bad.json: objects wants a list", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objects);
        // A fresh engine and folder for each case keep one case's messages out of the next one's
        // log.
        LoadedScene s(c.objects);
        EXPECT_NE(s.log().find("content: " + std::string(c.logged)), std::string::npos);
        // All five frames have run, so the bad content was reported without stopping the engine.
        EXPECT_EQ(s.t.engine->frame(), 5);
        // Calling an empty std::function would throw, hence the test before the call.
        if (c.keepsDefault) c.keepsDefault(s);
    }
}

}  // namespace

namespace {

TEST(sceneLoader, readsEveryLayerMaskUpToAllThirtyTwoBitsAndRefusesOneBeyond) {
    struct Case {
        const char* mask;
        unsigned loaded;
        bool logged;
    };
    // 4294966783 is 0xFFFFFDFF, every bit but bit 9, and lies above the signed 32-bit range.
    // 4294967296 is 2^32, the first value that no longer fits. The refused masks leave the camera
    // at its default, all 32 bits set.
    for (auto c : std::initializer_list<Case>{{"4294966783", 4294966783u, false},
                                              {"256", 256u, false},
                                              {"4294967296", 0xFFFFFFFFu, true},
                                              {"-1", 0xFFFFFFFFu, true},
                                              {"1.5", 0xFFFFFFFFu, true}}) {
        SCOPED_TRACE(c.mask);
        // The mask is inserted without quotes, so the loader meets it as a JSON number.
        LoadedScene s(std::string(R"([{"name": "thing", "camera": {"cullingMask": )") + c.mask + "}}]");
        EXPECT_EQ(s.thing().camera()->cullingMask, c.loaded);
        // Compared in both directions: a refused mask must be logged, and an accepted one must
        // leave no message about the field.
        EXPECT_EQ(s.log().find("field cullingMask wants") != std::string::npos, c.logged);
    }
}

}  // namespace
