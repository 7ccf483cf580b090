#pragma once
// Schema steps and queries both databases share. Step n brings the schema to
// version n + 1; steps are never edited once released, only appended.

#include "log.h"

#include <string>
#include <vector>

namespace frogrank::schema {

// The columns an Entry is read from, in its order.
inline constexpr const char* entryColumns =
    "id, at, score, name, jump_text, verified, held, tap_jumps, tap_median, tap_spread, tap_fast_run";

// `serial` is the key column type: SQLite and PostgreSQL spell it differently.
inline std::vector<std::string> migrations(const std::string& serial) {
    return {
        "CREATE TABLE entries ("
        " id " +
            serial +
            ","
            " at BIGINT NOT NULL,"
            " week BIGINT NOT NULL,"
            " score INTEGER NOT NULL,"
            " name TEXT NOT NULL,"
            " jump_text TEXT NOT NULL,"
            " jumps INTEGER NOT NULL,"
            " addr TEXT NOT NULL DEFAULT '');"
            "CREATE INDEX entries_rank ON entries (score DESC, id);"
            "CREATE INDEX entries_week_rank ON entries (week, score DESC, id);"
            "CREATE INDEX entries_name ON entries (name, id);"
            "CREATE TABLE bans (name TEXT PRIMARY KEY, at BIGINT NOT NULL);"
            "CREATE TABLE level_entries ("
            " id " +
            serial +
            ","
            " at BIGINT NOT NULL,"
            " script TEXT NOT NULL,"
            " name TEXT NOT NULL,"
            " time_text TEXT NOT NULL,"
            " seconds DOUBLE PRECISION NOT NULL,"
            " addr TEXT NOT NULL DEFAULT '');",
        "CREATE TABLE addr_bans (prefix TEXT PRIMARY KEY, at BIGINT NOT NULL);"
        "CREATE TABLE audit (id " +
            serial + ", at BIGINT NOT NULL, who TEXT NOT NULL, what TEXT NOT NULL);",
        // Replayed uploads: the flag, and the round's seed so one recording ranks once.
        "ALTER TABLE entries ADD COLUMN verified INTEGER NOT NULL DEFAULT 0;"
        "ALTER TABLE entries ADD COLUMN seed TEXT;"
        "CREATE UNIQUE INDEX entries_seed ON entries (seed) WHERE seed IS NOT NULL;"
        "CREATE INDEX entries_verified_rank ON entries (verified, score DESC, id);",
        // Why an upload's recording was not played (a build whose content the server does not hold).
        "ALTER TABLE entries ADD COLUMN replay_note TEXT;",
        // Round tickets (each ranks once), entries held for an operator, how a replayed round was tapped, and
        // the recordings of played rounds for watching, apart so that walking the entries stays cheap.
        "ALTER TABLE entries ADD COLUMN ticket TEXT;"
        "CREATE UNIQUE INDEX entries_ticket ON entries (ticket) WHERE ticket IS NOT NULL;"
        "ALTER TABLE entries ADD COLUMN held INTEGER NOT NULL DEFAULT 0;"
        "ALTER TABLE entries ADD COLUMN tap_jumps INTEGER NOT NULL DEFAULT 0;"
        "ALTER TABLE entries ADD COLUMN tap_median INTEGER NOT NULL DEFAULT 0;"
        "ALTER TABLE entries ADD COLUMN tap_spread INTEGER NOT NULL DEFAULT 0;"
        "ALTER TABLE entries ADD COLUMN tap_fast_run INTEGER NOT NULL DEFAULT 0;"
        "CREATE TABLE recordings (entry_id BIGINT PRIMARY KEY, field TEXT NOT NULL);",
    };
}

// A database a newer frog-rank migrated: this one would misread or damage it,
// so it stops with a message saying so.
inline void refuseNewer(const char* backend, int64_t found, size_t known) {
    logEvent("error", "schema_too_new",
             {{"backend", backend},
              {"database_version", found},
              {"program_version", known},
              {"message", "the database schema (version " + std::to_string(found) +
                              ") is newer than this frog-rank knows (version " + std::to_string(known) +
                              "); run the newer frog-rank or restore a backup made for this one"}});
}

// Brings a database found at `version` up to the newest schema, inside the
// caller's transaction. `runStep(sql, n)` applies one step and records version
// n; a false from it stops there.
template <class RunStep>
bool applyMigrations(const char* backend, const std::string& serial, int64_t version, RunStep runStep) {
    auto steps = migrations(serial);
    if (version > static_cast<int64_t>(steps.size())) {
        refuseNewer(backend, version, steps.size());
        return false;
    }
    for (size_t i = static_cast<size_t>(version); i < steps.size(); ++i) {
        if (!runStep(steps[i], static_cast<int64_t>(i + 1))) return false;
        logEvent("info", "schema_migrated", {{"backend", backend}, {"version", i + 1}});
    }
    return true;
}

// A board's rows for the operator, newest first: `before`, `limit` and, when
// given, the name are placeholders 1, 2 and 3.
template <class Placeholder>
std::string boardRows(bool levels, bool byName, Placeholder p) {
    std::string sql = levels ? "SELECT id, at, name, addr, 0, 0, '', script, time_text, 0, '', 0, 0, 0, 0, 0 "
                               "FROM level_entries"
                             : "SELECT id, at, name, addr, score, jumps, jump_text, '', '', verified, "
                               "COALESCE(replay_note, ''), held, tap_jumps, tap_median, tap_spread, tap_fast_run "
                               "FROM entries";
    sql += " WHERE id < " + p(1);
    if (byName) sql += " AND name = " + p(3);
    return sql + " ORDER BY id DESC LIMIT " + p(2);
}

inline const char* boardTable(bool levels) { return levels ? "level_entries" : "entries"; }

// Entries in rank order, banned names left out. `p(n)` spells placeholder n;
// placeholders are numbered in this order: the week, the cursor's score and
// id, the limit, each present only when used. `verifiedOnly` leaves out
// entries whose recording was not played.
template <class Placeholder>
std::string rankedPage(bool week, bool cursor, Placeholder p, bool verifiedOnly = false) {
    int n = 0;
    std::string sql = "SELECT " + std::string(entryColumns) +
                      " FROM entries WHERE held = 0 AND name NOT IN (SELECT name FROM bans)";
    if (verifiedOnly) sql += " AND verified = 1";
    if (week) sql += " AND week = " + p(++n);
    if (cursor) {
        std::string score = p(++n);
        sql += " AND (score < " + score + " OR (score = " + score + " AND id > " + p(++n) + "))";
    }
    sql += " ORDER BY score DESC, id LIMIT " + p(++n);
    return sql;
}

}  // namespace frogrank::schema
