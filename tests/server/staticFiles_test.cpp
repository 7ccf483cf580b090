/*
 * Checks how loadStatic turns a request path and the client's headers into a file: which
 * compressed copy it picks, which paths it refuses, when it answers 304 and how long browsers may
 * keep the result. Each loadStatic test builds its own WebFolder on disk, with real links and a
 * pipe, since the refusals depend on what a path leads to and not only on its spelling.
 * hasContentHash is tested on names alone; the caching test shows the same kind of name earning a
 * long lifetime.
 */
#include "staticFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

using namespace frogrank;

namespace {

// A web folder with a secret file beside it, links that lead out of it and
// one that stays inside.
struct WebFolder {
    WebFolder() {
        namespace fs = std::filesystem;
        // Creates the web folder itself on the way to `sub`; the writes below need both.
        fs::create_directories(root + "/sub");
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // test reads it.
        std::ofstream(base + "/secret.txt") << "secret";
        // A relative link target counts from the link's own folder, so this one leads to the
        // secret beside the web folder.
        fs::create_symlink("../secret.txt", root + "/leak.txt");
        fs::create_symlink(base + "/secret.txt", root + "/leak-absolute.txt");
        fs::create_directory_symlink("..", root + "/up");
        // The link may be made before game.js exists; it resolves once the file is written below.
        fs::create_symlink("game.js", root + "/alias.js");
        write("page.html", "page html");
        // Poses as the compressed copy of page.html but leads outside.
        fs::create_symlink("../secret.txt", root + "/page.html.gz");
        ::mkfifo((root + "/pipe").c_str(), 0600);
        write("index.html", "page");
        // The wasm file gets only a gzip copy while game.js gets both kinds, so the tests can see
        // what happens when the brotli copy is absent.
        write("game.wasm", "wasm");
        write("game.wasm.gz", "wasm-gz");
        write("game.js", "js");
        write("game.js.br", "js-br");
        write("game.js.gz", "js-gz");
        write("sub/index.html", "sub page");
        write("game.3f9a1c2b.wasm", "hashed");
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(root + "/" + name) << text; }
    // The order of these three matters: `base` is taken from `dir` and `root` from `base`, and all
    // are set before the constructor's body uses them.
    frogtest::TempDir dir{"frog-static"};
    std::string base = dir.path();
    std::string root = base + "/web";
};

}  // namespace

TEST(loadStatic, picksThePrecompressedCopyTheClientAccepts) {
    WebFolder web;
    struct Case {
        const char* path;
        const char* accept;
        const char* body;
        const char* encoding;
        const char* type;
    };
    // Brotli wins when both copies exist, even if the client lists gzip first, and q=0 rules a
    // coding out. For game.wasm, "br, gzip" falls to gzip as there is no brotli copy. A folder
    // answers with its index.html, with or without a closing slash.
    for (auto c :
         std::initializer_list<Case>{{"/game.js", "gzip, deflate, br", "js-br", "br", "text/javascript; charset=utf-8"},
                                     {"/game.js", "gzip", "js-gz", "gzip", "text/javascript; charset=utf-8"},
                                     {"/game.js", "br;q=0, gzip;q=0", "js", "", "text/javascript; charset=utf-8"},
                                     {"/game.js", "", "js", "", "text/javascript; charset=utf-8"},
                                     {"/game.wasm", "br, gzip", "wasm-gz", "gzip", "application/wasm"},
                                     {"/", "", "page", "", "text/html; charset=utf-8"},
                                     {"/sub", "", "sub page", "", "text/html; charset=utf-8"}}) {
        SCOPED_TRACE(std::string(c.path) + " " + c.accept);
        auto file = loadStatic(web.root, c.path, {c.accept});
        EXPECT_EQ(file.status, 200);
        EXPECT_EQ(file.body, c.body);
        EXPECT_EQ(file.contentEncoding, c.encoding);
        EXPECT_EQ(file.contentType, c.type);
    }
    // The reply varies because compressed copies exist, even though this client asked for none;
    // index.html has no copies.
    EXPECT_TRUE(loadStatic(web.root, "/game.js", {}).varies);
    EXPECT_FALSE(loadStatic(web.root, "/index.html", {}).varies);
}

TEST(loadStatic, servesNothingOutsideTheFolder) {
    WebFolder web;
    // Paths as they stand after the one percent-decoding of the request line.
    for (const char* path : {"/missing.js",
                             "/../secret.txt",
                             "/sub/../../secret.txt",
                             "/..",
                             "/.",
                             "/./index.html",
                             "game.js",
                             "",
                             "//etc/passwd",
                             "//proc/self/environ",
                             "/sub//index.html",
                             "/%2e%2e/secret.txt",
                             "/..%2fsecret.txt",
                             "/sub\\..\\..\\secret.txt",
                             "/leak.txt",
                             "/leak-absolute.txt",
                             "/up/secret.txt",
                             "/pipe",
                             "/game.js/",
                             "//",
                             "/sub//"}) {
        SCOPED_TRACE(path);
        auto file = loadStatic(web.root, path, {"gzip, br"});
        // Refused links and odd spellings look just like a missing file, and so does the pipe,
        // whose opening for reading would normally block until a writer came.
        EXPECT_EQ(file.status, 404);
        EXPECT_EQ(file.body.find("secret"), std::string::npos);
    }
    // The length is given because a plain literal would end at the zero byte: 8 characters, the
    // zero and ".txt" make 13.
    EXPECT_EQ(loadStatic(web.root, std::string_view("/game.js\0.txt", 13), {}).status, 404);
    EXPECT_EQ(loadStatic("/", "/etc/passwd", {}).status, 404);
}

TEST(loadStatic, followsLinksThatStayInsideAndSkipsCopiesThatLeadOut) {
    WebFolder web;
    EXPECT_EQ(loadStatic(web.root, "/alias.js", {}).body, "js");
    // The outside copy is passed over and the plain file served, so a bad copy does not turn the
    // page into a 404.
    auto page = loadStatic(web.root, "/page.html", {"gzip"});
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "page html");
    EXPECT_EQ(page.contentEncoding, "");
}

TEST(hasContentHash, needsADotAndEightLowerCaseHexDigitsBeforeTheExtension) {
    struct Case {
        const char* name;
        bool hashed;
    };
    // Eight digits are the least, not the exact number: nine and sixteen pass, seven do not. A
    // hash in a folder's name does not count, nor does one that stands where the extension should
    // be.
    for (auto c : std::initializer_list<Case>{{"game.3f9a1c2b.wasm", true},
                                              {"/sub/frog.0123456789abcdef.png", true},
                                              {"a.b.3f9a1c2b0.js", true},
                                              {"game.3F9A1C2B.wasm", false},
                                              {"game.3f9a1c2.wasm", false},
                                              {"3f9a1c2b.wasm", false},
                                              {"game.wasm", false},
                                              {"sw.js", false},
                                              {"index.html", false},
                                              {"/dir.3f9a1c2b/game.js", false},
                                              {"game.3f9a1c2g.js", false},
                                              {"game.3f9a1c2b", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasContentHash(c.name), c.hashed);
    }
}

TEST(loadStatic, answersNotModifiedWhenTheClientCopyIsCurrent) {
    WebFolder web;
    auto plain = loadStatic(web.root, "/game.js", {});
    auto packed = loadStatic(web.root, "/game.js", {"br"});
    // With an empty tag the rows below that send it would prove nothing.
    ASSERT_FALSE(plain.etag.empty());
    // The plain file and its brotli copy need separate tags, or a client holding one could be told
    // that it is current when it would now get the other.
    EXPECT_NE(plain.etag, packed.etag);
    // Older than the files just written, so they count as modified since.
    std::string older = "Mon, 01 Jan 2001 00:00:00 GMT";
    struct Case {
        const char* what;
        std::string accept, ifNoneMatch, ifModifiedSince;
        int status;
    };
    for (const auto& c :
         std::initializer_list<Case>{{"same tag", "", plain.etag, "", 304},
                                     {"weak form of the tag", "", "W/" + plain.etag, "", 304},
                                     {"one of several tags", "", "\"other\", " + plain.etag, "", 304},
                                     {"any tag", "", "*", "", 304},
                                     {"another tag", "", "\"other\"", "", 200},
                                     {"the plain file's tag while taking brotli", "br", plain.etag, "", 200},
                                     {"the brotli copy's tag", "br", packed.etag, "", 304},
                                     {"not modified since", "", "", plain.lastModified, 304},
                                     {"modified since", "", "", older, 200},
                                     {"a tag that does not match decides over the date", "", "\"other\"",
                                      plain.lastModified, 200},
                                     {"an unreadable date", "", "", "yesterday", 200}}) {
        SCOPED_TRACE(c.what);
        // The three values go by position: accepted encodings, If-None-Match, If-Modified-Since.
        // When a tag is sent it alone decides, so a matching date does not rescue a wrong tag.
        auto file = loadStatic(web.root, "/game.js", {c.accept, c.ifNoneMatch, c.ifModifiedSince});
        EXPECT_EQ(file.status, c.status);
        EXPECT_EQ(file.body.empty(), c.status == 304);
        // The tag is that of the copy the client would get, and it comes with a 304 as well as
        // with a 200.
        EXPECT_EQ(file.etag, c.accept.empty() ? plain.etag : packed.etag);
        EXPECT_TRUE(file.varies);
    }
}

TEST(loadStatic, letsBrowsersKeepOnlyHashedNames) {
    WebFolder web;
    // 31536000 seconds are 365 days; that suits only a name that changes with its content.
    EXPECT_EQ(loadStatic(web.root, "/game.3f9a1c2b.wasm", {}).cacheControl, "public, max-age=31536000, immutable");
    EXPECT_EQ(loadStatic(web.root, "/", {}).cacheControl, "no-cache");
    EXPECT_EQ(loadStatic(web.root, "/game.js", {"br"}).cacheControl, "no-cache");
    // The name looks hashed but the file is missing, so the 404 must carry no lifetime; otherwise
    // a browser could keep it long after the file appears.
    auto missing = loadStatic(web.root, "/missing.3f9a1c2b.js", {});
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.etag.empty());
    EXPECT_TRUE(missing.cacheControl.empty());
}
