// Behaviours find the objects they work with by name. A renamed object in a scene file would show only as a
// log line while playing, so every name a behaviour's code looks up is checked against each scene that runs
// the behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/content/scene_loader.h"
#include "tools/headless_runner/runner.h"

namespace {

struct Lookup {
    std::string name;      // the literal
    bool prefix = false;   // a number or text is added to it: "lotusLeaf" + n
    bool mayMiss = false;  // tryFind: the object is in some of the scenes that run the behaviour
    std::string wants;     // the behaviour class the object must carry (findBehaviour<T>), else empty
    std::string where;     // file:line
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int lineOf(const std::string& text, size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
}

// Calls `use` with each match of `pattern` in the game's code, its file and its line.
template <class Use>
void forEachMatch(const std::regex& pattern, Use use) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FROG_SOURCE_DIR "/game")) {
        if (entry.path().extension() != ".cpp") continue;
        const std::string text = readFile(entry.path());
        for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m)
            use(*m, entry.path(), lineOf(text, size_t(m->position())));
    }
}

// Each behaviour's look-ups with a written name, by class (a behaviour's file is named after its class).
std::map<std::string, std::vector<Lookup>> lookupsByClass() {
    std::map<std::string, std::vector<Lookup>> out;
    forEachMatch(std::regex(R"re(\b(find|tryFind|findActive|findAny|findBehaviour<(\w+)>)\("(\w+)"\s*([)+]))re"),
                 [&](const std::smatch& m, const std::filesystem::path& file, int line) {
                     out[file.stem().string()].push_back({m[3], m[4] == "+", m[1] == "tryFind", m[2],
                                                          file.filename().string() + ":" + std::to_string(line)});
                 });
    return out;
}

// Names the game gives the objects it makes while it plays ("lotusLeaf" + n), from the setName calls in its
// code: the name, and whether more is added to it.
std::map<std::string, bool> namesGivenInPlay() {
    std::map<std::string, bool> out;
    forEachMatch(std::regex(R"re(setName\("(\w+)"\s*([)+]))re"),
                 [&](const std::smatch& m, const std::filesystem::path&, int) { out[m[1]] = m[2] == "+"; });
    return out;
}

bool givenInPlay(const std::map<std::string, bool>& given, const std::string& name) {
    for (const auto& [start, more] : given)
        if (more ? name.rfind(start, 0) == 0 : name == start) return true;
    return false;
}

struct SceneContents {
    std::map<std::string, std::set<std::string>> classesOn;  // object name -> behaviour classes
    std::set<std::string> classesRun;
};

void addTree(const engine::SceneObject& object, bool findable, SceneContents& out) {
    auto& classes = out.classesOn[findable ? object.name() : ""];
    for (const auto& b : object.behaviours()) {
        classes.insert(b->className());
        out.classesRun.insert(b->className());
    }
    for (const engine::SceneObject* child : object.children()) addTree(*child, true, out);
}

// What a scene runs, its templates included: a template's copies carry its name + "(Clone)", which no
// behaviour looks up, while the children keep their names.
SceneContents contentsOf(int scene) {
    headless::Options o;
    o.scene = scene;
    headless::Run run(o);
    run.boot();
    SceneContents out;
    for (const auto& object : run.world().objects()) addTree(*object, true, out);
    for (const auto& object : run.world().templates()) addTree(*object, false, out);
    return out;
}

TEST(objectNames, everyNameABehaviourLooksUpIsInEachSceneThatRunsIt) {
    const auto lookups = lookupsByClass();
    const auto given = namesGivenInPlay();
    ASSERT_FALSE(lookups.empty()) << "no look-ups found under " << FROG_SOURCE_DIR;
    engine::Registry none;
    const int scenes = engine::SceneLoader(FROG_CONTENT_DIR, none).sceneCount();
    ASSERT_GT(scenes, 1);
    std::map<std::string, bool> optionalFound;  // "class name" of each tryFind -> found in some scene
    std::set<std::string> classesRun;
    for (int s = 0; s < scenes; ++s) {
        const SceneContents scene = contentsOf(s);
        classesRun.insert(scene.classesRun.begin(), scene.classesRun.end());
        for (const auto& [cls, list] : lookups) {
            if (!scene.classesRun.count(cls)) continue;
            for (const Lookup& l : list) {
                SCOPED_TRACE("scene " + std::to_string(s) + ", " + cls + " at " + l.where);
                bool named = givenInPlay(given, l.name), carries = named || l.wants.empty();
                for (const auto& [name, classes] : scene.classesOn) {
                    if (l.prefix ? name.rfind(l.name, 0) != 0 : name != l.name) continue;
                    named = true;
                    carries = carries || classes.count(l.wants) > 0;
                }
                if (l.mayMiss) {
                    optionalFound[cls + " \"" + l.name + "\" at " + l.where] |= named;
                    continue;
                }
                EXPECT_TRUE(named) << "no object named \"" << l.name << (l.prefix ? "..." : "") << "\"";
                EXPECT_TRUE(carries) << "\"" << l.name << "\" carries no " << l.wants;
            }
        }
    }
    // The bonus game hides the game-over panel where its scene has one; the title, where it runs, has none.
    optionalFound.erase("catchFly \"gameOver\" at catchFly.cpp:41");
    for (const auto& [what, found] : optionalFound) EXPECT_TRUE(found) << "no scene has the object of " << what;
    // A look-up in a file no scene runs (a helper, a class renamed) would go unchecked.
    for (const auto& [cls, list] : lookups) EXPECT_TRUE(classesRun.count(cls)) << cls << " runs in no scene";
}

}  // namespace
