/*
 * Checks the settings store: writes that must outlive a killed process, rows of the wrong type,
 * the default path and a file that cannot be opened. The kill test runs a separate writer program,
 * learns over a pipe which writes finished, then opens the same database itself. The bad-row test
 * goes round the store with plain SQLite to plant its rows, then reads and repairs them through
 * the store.
 */
#include "engine/platform/sqlite/sqlite_settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

TEST(SqliteSettings, keepsEveryReportedWriteThroughAKillNine) {
    frogtest::TempDir dir("frog-settings-kill");
    std::string db = dir.path() + "/settings.db";
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(SETTINGS_WRITER, SETTINGS_WRITER, db.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit leaves without running the exit handlers or flushing
        // the buffers copied from the test process.
        _exit(127);
    }
    // The parent's copy of the write end must go: while it is open, read would never see the end
    // of the pipe and the loop below would hang.
    close(pipeFds[1]);
    // Read reports until enough writes are done, then kill mid-stream and take what was reported.
    std::string text;
    int lines = 0;
    char buf[256];
    bool killed = false;
    while (true) {
        ssize_t n = read(pipeFds[0], buf, sizeof buf);
        // The loop goes on after the kill, so reports still in the pipe are taken too; it ends
        // once the writer's death has closed the other end.
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
        for (ssize_t i = 0; i < n; ++i) lines += buf[i] == '\n';
        if (!killed && lines >= 150) {
            kill(pid, SIGKILL);
            killed = true;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(killed) << "the writer stopped before the kill, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    int last = -1;
    size_t start = 0;
    // Only lines with their newline count, so a report cut off by the kill is dropped: "149\n15"
    // gives 149.
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        last = std::atoi(text.substr(start, nl - start).c_str());
    ASSERT_GE(last, 149);

    engine::SqliteSettings store(db);
    ASSERT_TRUE(store.ok()) << store.error();
    for (int i = 0; i <= last; ++i) {
        SCOPED_TRACE(i);
        std::string key = "k" + std::to_string(i);
        // A missing row reads as 0 through getInt, which for i = 0 would look right, so presence
        // is checked first.
        auto v = store.read(key);
        ASSERT_TRUE(v.has_value());
        switch (i % 3) {
            case 0: EXPECT_EQ(store.getInt(key), i); break;
            case 1: EXPECT_FLOAT_EQ(store.getFloat(key), static_cast<float>(i) * 0.5f); break;
            default: EXPECT_EQ(store.getString(key), "v" + std::to_string(i)); break;
        }
    }
}

TEST(SqliteSettings, readsBadRowsAsMissingAndOverwritesThem) {
    frogtest::TempDir dir("frog-settings-bad");
    std::string db = dir.path() + "/settings.db";
    { engine::SqliteSettings create(db); }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    // 9999999999 does not fit a 32-bit int, so it must read as missing rather than be cut down to
    // another number.
    const char* rows =
        "INSERT INTO settings VALUES ('noType', NULL, 5, NULL, NULL);"
        "INSERT INTO settings VALUES ('oddType', 'colour', 5, NULL, NULL);"
        "INSERT INTO settings VALUES ('intAsText', 'int', 'five', NULL, NULL);"
        "INSERT INTO settings VALUES ('intTooBig', 'int', 9999999999, NULL, NULL);"
        "INSERT INTO settings VALUES ('floatMissing', 'float', NULL, NULL, NULL);"
        "INSERT INTO settings VALUES ('stringAsBlob', 'string', NULL, NULL, x'00ff');"
        "INSERT INTO settings VALUES ('good', 'int', 7, NULL, NULL);";
    ASSERT_EQ(sqlite3_exec(raw, rows, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    engine::SqliteSettings store(db);
    for (const char* key : {"noType", "oddType", "intAsText", "intTooBig", "floatMissing", "stringAsBlob"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store.read(key).has_value());
        EXPECT_EQ(store.getInt(key), 0);
        store.setString(key, "fixed");
        EXPECT_EQ(store.getString(key), "fixed");
    }
    EXPECT_EQ(store.getInt("good"), 7);
    // Six repaired rows and the good one: each write replaced its row instead of adding a second.
    EXPECT_EQ(store.all().size(), 7u);
}

TEST(SqliteSettings, followsTheXdgDataFolderAndFallsBackToHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* path;
    };
    for (auto [xdg, home, path] :
         std::initializer_list<Case>{{"/data", "/home/frog", "/data/frogpond/settings.db"},
                                     {nullptr, "/home/frog", "/home/frog/.local/share/frogpond/settings.db"},
                                     {"relative/ignored", "/home/frog",
                                      "/home/frog/.local/share/frogpond/settings.db"}}) {
        SCOPED_TRACE(path);
        // A null xdg stands for a variable that is not set at all, since setenv needs a string.
        if (xdg) setenv("XDG_DATA_HOME", xdg, 1);
        else unsetenv("XDG_DATA_HOME");
        setenv("HOME", home, 1);
        EXPECT_EQ(engine::SqliteSettings::defaultPath(), path);
    }
}

TEST(SqliteSettings, failsAsAStateWhenTheFileCannotBeOpened) {
    frogtest::TempDir dir("frog-settings-nofile");
    engine::SqliteSettings store(dir.path());  // a folder, not a database file
    EXPECT_FALSE(store.ok());
    EXPECT_FALSE(store.error().empty());
    // A write to a store that did not open must leave nothing behind.
    store.setInt("a", 1);
    EXPECT_FALSE(store.has("a"));
}
