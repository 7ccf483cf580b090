#include "staticFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace frogrank;

namespace {

struct WebFolder {
    WebFolder() {
        std::filesystem::create_directories(root + "/sub");
        write("index.html", "page");
        write("game.wasm", "wasm");
        write("game.wasm.gz", "wasm-gz");
        write("game.js", "js");
        write("game.js.br", "js-br");
        write("game.js.gz", "js-gz");
        write("sub/index.html", "sub page");
    }
    ~WebFolder() { std::filesystem::remove_all(root); }
    void write(const std::string& name, const std::string& text) { std::ofstream(root + "/" + name) << text; }
    std::string root = std::filesystem::temp_directory_path() / ("frog-static-" + std::to_string(::getpid()));
};

}  // namespace

TEST(loadStatic, picksThePrecompressedCopyTheClientAccepts) {
    WebFolder web;
    struct Case { const char* path; const char* accept; const char* body; const char* encoding; const char* type; };
    for (auto c : std::initializer_list<Case>{
             {"/game.js", "gzip, deflate, br", "js-br", "br", "text/javascript; charset=utf-8"},
             {"/game.js", "gzip", "js-gz", "gzip", "text/javascript; charset=utf-8"},
             {"/game.js", "br;q=0, gzip;q=0", "js", "", "text/javascript; charset=utf-8"},
             {"/game.js", "", "js", "", "text/javascript; charset=utf-8"},
             {"/game.wasm", "br, gzip", "wasm-gz", "gzip", "application/wasm"},
             {"/", "", "page", "", "text/html; charset=utf-8"},
             {"/sub", "", "sub page", "", "text/html; charset=utf-8"}}) {
        SCOPED_TRACE(std::string(c.path) + " " + c.accept);
        auto file = loadStatic(web.root, c.path, c.accept);
        EXPECT_EQ(file.status, 200);
        EXPECT_EQ(file.body, c.body);
        EXPECT_EQ(file.contentEncoding, c.encoding);
        EXPECT_EQ(file.contentType, c.type);
    }
    EXPECT_TRUE(loadStatic(web.root, "/game.js", "").varies);
    EXPECT_FALSE(loadStatic(web.root, "/index.html", "").varies);
}

TEST(loadStatic, refusesMissingFilesAndPathsLeavingTheFolder) {
    WebFolder web;
    for (const char* path : {"/missing.js", "/../etc/passwd", "/sub/../../etc/passwd", "/..", "game.js"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(loadStatic(web.root, path, "").status, 404);
    }
}
