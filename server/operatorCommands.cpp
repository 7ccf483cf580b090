/*
 * Runs one operator command against the store and returns its exit status. Except for migrate and
 * top, runOperatorCommand first parses the flags into Arguments, checks that leftover words fit
 * the command, and hands over to that command's function. Functions that look through stored rows
 * do so with scan, and those that change the store pass an audit note along with the change.
 * Results go to out, complaints about input to err.
 */
#include "operatorCommands.h"

#include "log.h"
#include "moderation/addressPrefix.h"
#include "moderation/suspects.h"
#include "service.h"

#include <charconv>
#include <istream>
#include <limits>
#include <ostream>

namespace frogrank {
namespace {

// Exit statuses. The last means the command ran but not everything asked for happened: import
// lines were refused, fewer entries changed than were named, nothing matched a removal, or the ban
// to lift was not there.
constexpr int done = 0, storeFailed = 1, badUsage = 2, partly = 3;

// How the round's jumps were timed by its replay, when it was played.
std::string tapText(const TapTiming& t) {
    // The text brings its own leading tab, so a round without timed jumps adds no empty column.
    if (t.jumps == 0) return {};
    return "\ttaps " + std::to_string(t.medianMs) + " ms (spread " + std::to_string(t.spreadMs) + " ms), " +
           std::to_string(t.fastRun) + " of " + std::to_string(t.jumps) + " fast in a row";
}

void printEntry(std::ostream& out, const Entry& e) {
    out << e.id << '\t' << isoTime(e.at) << '\t' << e.score << '=' << e.name << ',' << e.jumpText
        << (e.verified ? "\tverified" : "") << tapText(e.taps) << '\n';
}

void printRow(std::ostream& out, Board board, const StoredRow& r, const std::string& more = "") {
    out << r.id << '\t' << isoTime(r.at) << '\t' << (r.addr.empty() ? "-" : r.addr) << '\t';
    // Level rows carry a script and a time instead of score and jumps, so the verification and
    // hold marks are printed for score rows only.
    if (board == Board::levels) out << r.script << '\t' << r.name << '=' << r.timeText;
    else
        out << r.score << '=' << r.name << ',' << r.jumpText << (r.verified ? "\tverified" : "")
            << (r.replayNote.empty() ? "" : "\tunverified: " + r.replayNote) << (r.held ? "\theld" : "");
    out << more << '\n';
}

// The whole text must be one number from 1 up: "12x", "0", "-5" and a number too large for 64 bits
// all fail. On failure `out` may already have been written (12 for "12x"), so it counts only when
// the result is true.
bool positive(const std::string& text, int64_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && out >= 1;
}

// Entry IDs given as words; false, with the word, when one is not.
bool entryIds(const std::vector<std::string>& words, std::vector<int64_t>& ids, std::ostream& err) {
    // Stops at the first bad word, with the IDs before it already in the list; callers must give
    // up on false rather than act on part of the request.
    for (const auto& w : words) {
        int64_t id = 0;
        if (!positive(w, id)) {
            err << "not an entry ID: " << w << '\n';
            return false;
        }
        ids.push_back(id);
    }
    return true;
}

// The first 50 IDs, for the audit.
std::string firstIds(const std::vector<int64_t>& ids) {
    std::string list;
    // With 51 IDs the list shows 50 and ends in ",...", which bounds the length of the audit text.
    for (size_t i = 0; i < ids.size() && i < 50; ++i) list += (i ? "," : "") + std::to_string(ids[i]);
    return ids.size() > 50 ? list + ",..." : list;
}

// The flags every moderation command shares, and the words left over.
struct Arguments {
    std::optional<std::string> name;
    std::optional<AddressPrefix> addr;
    std::string by;
    bool plain = false;
    bool level = false;
    int64_t limit = 100;
    std::vector<std::string> words;
    std::string error;  // set when the arguments make no sense
};

Arguments parseArguments(const std::vector<std::string>& args) {
    Arguments a;
    for (size_t i = 0; i < args.size(); ++i) {
        const auto& arg = args[i];
        // A flag that needs a value but stands last fails its own branch and ends up as an unknown
        // option. The value itself is taken as it is, even when it starts with "--".
        bool hasValue = i + 1 < args.size();
        if (arg == "--plain") {
            a.plain = true;
        } else if (arg == "--level") {
            a.level = true;
        } else if (arg == "--name" && hasValue) {
            a.name = args[++i];
        } else if (arg == "--by" && hasValue) {
            a.by = args[++i];
        } else if (arg == "--addr" && hasValue) {
            a.addr = AddressPrefix::parse(args[++i]);
            // The index has already moved on to the value here, so the message quotes the address
            // and not the flag. Parsing continues after an error, and a later one replaces it.
            if (!a.addr) a.error = "not an address or range (such as 203.0.113.0/24 or 2001:db8::/64): " + args[i];
        } else if (arg == "--limit" && hasValue) {
            if (!positive(args[++i], a.limit)) a.error = "bad --limit";
        } else if (arg.rfind("--", 0) == 0) {
            a.error = "unknown option " + arg;
        } else {
            a.words.push_back(arg);
        }
    }
    return a;
}

// A name as `list` prints it, or as players type it with --plain.
std::optional<std::string> storedName(const std::string& name, bool plain, std::ostream& err) {
    // Plain text is escaped into the stored form; without the flag the name must already be in
    // that form and is only checked, since escaping it again could change it.
    if (plain) return escapeName(name);
    auto check = checkEscapedName(name, levelNameUnits);
    if (!check.ok) {
        err << "not a stored name (" << check.reason << "); add --plain to give it as typed\n";
        return std::nullopt;
    }
    return name;
}

AuditNote note(const Arguments& a, const EnvLookup& env, std::string what) {
    std::string who = a.by;
    // The name given with --by wins, then SUDO_USER, then USER; an unset or empty variable passes
    // the turn to the next. SUDO_USER comes first because under sudo USER usually names the
    // account switched to.
    for (const char* variable : {"SUDO_USER", "USER"}) {
        const char* value = who.empty() ? env(variable) : nullptr;
        if (value && *value) who = value;
    }
    return AuditNote{who.empty() ? "unknown" : who, nowMicros(), std::move(what)};
}

// Walks a board newest first, handing each row that matches to `take`,
// which returns false to stop. False when the store failed.
template <class Take>
bool scan(Store& store, Board board, const std::optional<std::string>& name, const std::optional<AddressPrefix>& addr,
          Take&& take) {
    // Starting from the largest ID makes the first page begin at the newest row.
    int64_t before = std::numeric_limits<int64_t>::max();
    constexpr size_t page = 5000;
    for (;;) {
        auto rows = store.rows(board, name ? std::optional<std::string_view>(*name) : std::nullopt, before, page);
        if (!rows) return false;
        // The store filters by name, the address range is checked here, row by row. A `take` that
        // returns false ends the walk as a success, not as a store failure.
        for (const auto& r : *rows)
            if ((!addr || addr->contains(r.addr)) && !take(r)) return true;
        // A page that is not full is the last one. The size tested is that of the page before
        // address filtering, so a page without a single match does not end the walk early.
        if (rows->size() < page) return true;
        before = rows->back().id;
    }
}

int list(const Arguments& a, Store& store, std::ostream& out) {
    Board board = a.level ? Board::levels : Board::scores;
    int64_t shown = 0;
    bool ok = scan(store, board, a.name, a.addr, [&](const StoredRow& r) {
        printRow(out, board, r);
        // The row is printed before it is counted, so a limit of 100 stops right after the 100th;
        // parsing lets no limit below 1 through.
        return ++shown < a.limit;
    });
    return ok ? done : storeFailed;
}

int top(const Config& c, Store& store, std::ostream& out, std::ostream& err) {
    std::string which = c.args.empty() ? "readBest" : c.args[0];
    // This command reads the raw arguments, so flags such as --limit are refused here as a wrong
    // list name or one argument too many.
    if (c.args.size() > 1 || (which != "read" && which != "readBest")) {
        err << "usage: frog-rank top [read|readBest]\n";
        return badUsage;
    }
    std::optional<int64_t> week;
    // Without a week the list is built over no particular week; only "read" narrows it to the
    // current one.
    if (which == "read") week = weekStart(nowMicros());
    auto list = buildList(store, week, c.rankVerifiedOnly);
    if (!list) return storeFailed;
    int rank = 1;
    for (const auto& e : list->entries()) {
        out << rank++ << '\t';
        printEntry(out, e);
    }
    return done;
}

int importLines(const Arguments& a, Store& store, std::istream& in, std::ostream& out, std::ostream& err,
                const EnvLookup& env) {
    std::vector<ScoreWrite> writes;
    size_t lineNo = 0, refused = 0;
    for (std::string line; std::getline(in, line);) {
        // Empty lines are counted before they are skipped, so the numbers in the messages match
        // the input.
        ++lineNo;
        if (line.empty()) continue;
        auto check = checkEntryLine(line);
        if (!check.write) {
            // Only the first 20 refusals are printed, but all are counted for the summary and the
            // exit status. A refused line does not stop the lines after it.
            if (++refused <= 20) err << "line " << lineNo << ": " << check.rejection.reason << '\n';
            continue;
        }
        writes.push_back(*check.write);
    }
    auto n = note(a, env, "import " + std::to_string(writes.size()) + " entries");
    // The accepted lines go to the store in one call together with their audit note, after the
    // whole input has been read.
    if (!store.addMany(writes, nowMicros(), &n)) return storeFailed;
    out << "imported " << writes.size() << ", refused " << refused << '\n';
    return refused ? partly : done;
}

int remove(const Arguments& a, Store& store, std::ostream& out, std::ostream& err, const EnvLookup& env) {
    Board board = a.level ? Board::levels : Board::scores;
    const char* what = a.level ? "level entries" : "entries";
    std::vector<int64_t> ids;
    std::string chosen;
    if (!a.words.empty()) {
        // IDs and filters do not mix. No message is needed, as the caller prints the usage for
        // this status.
        if (a.name || a.addr) return badUsage;
        if (!entryIds(a.words, ids, err)) return badUsage;
        chosen = "by ID";
    } else {
        std::optional<std::string> name;
        if (a.name && !(name = storedName(*a.name, a.plain, err))) return badUsage;
        // The IDs are gathered first and removed afterwards in one call, so the paging never runs
        // over a board that is changing under it by this command's own removals.
        if (!scan(store, board, name, a.addr, [&](const StoredRow& r) {
                ids.push_back(r.id);
                return true;
            }))
            return storeFailed;
        if (name) chosen += "of name " + *name;
        if (a.addr) chosen += std::string(chosen.empty() ? "" : " ") + "from " + a.addr->text();
    }
    auto removed = store.remove(board, ids,
                                note(a, env,
                                     "remove " + std::string(what) + " " + chosen + ": " + std::to_string(ids.size()) +
                                         " (" + firstIds(ids) + ")"));
    if (!removed) return storeFailed;
    out << "removed " << *removed << " " << what << '\n';
    // An ID that matched nothing makes the count fall short, and a filter that matched nothing
    // leaves the list empty; both report partly instead of done.
    return *removed == static_cast<int64_t>(ids.size()) && !ids.empty() ? done : partly;
}

int banOrUnban(const std::string& cmd, const Arguments& a, Store& store, std::ostream& out, std::ostream& err,
               const EnvLookup& env) {
    Ban ban;
    ban.at = nowMicros();
    // Exactly one target is accepted: an address range alone or a single name alone. Anything else
    // gets the usage.
    if (a.addr && a.words.empty() && !a.name) {
        ban.kind = Ban::Kind::addr;
        ban.value = a.addr->text();
    } else if (a.words.size() == 1 && !a.addr && !a.name) {
        auto name = storedName(a.words[0], a.plain, err);
        if (!name) return badUsage;
        ban.value = *name;
    } else {
        err << "usage: frog-rank " << cmd << " NAME [--plain] | --addr ADDR[/LEN] [--by WHO]\n";
        return badUsage;
    }
    std::string label = (ban.kind == Ban::Kind::addr ? "address " : "name ") + ban.value;
    auto n = note(a, env, cmd + " " + label);
    if (cmd == "ban") {
        if (!store.ban(ban, n)) return storeFailed;
        out << "banned " << label << '\n';
        return done;
    }
    auto lifted = store.unban(ban, n);
    if (!lifted) return storeFailed;
    out << (*lifted ? "unbanned " : "not banned: ") << label << '\n';
    return *lifted ? done : partly;
}

int bans(Store& store, std::ostream& out) {
    auto all = store.bans();
    if (!all) return storeFailed;
    for (const auto& b : *all) out << (b.kind == Ban::Kind::addr ? "addr " : "") << b.value << '\n';
    return done;
}

int audit(const Arguments& a, Store& store, std::ostream& out) {
    // The cast keeps the value, since the limit is at least 1 after parsing.
    auto notes = store.audit(static_cast<size_t>(a.limit));
    if (!notes) return storeFailed;
    for (const auto& n : *notes) out << isoTime(n.at) << '\t' << n.who << '\t' << n.what << '\n';
    return done;
}

int suspects(const Config& c, const Arguments& a, Store& store, std::ostream& out) {
    // The board a flood aims at: this week's, as the game shows it.
    auto board = buildList(store, weekStart(nowMicros()), c.rankVerifiedOnly);
    if (!board) return storeFailed;
    std::vector<int64_t> ids;
    for (const auto& e : board->entries()) ids.push_back(e.id);
    SuspectFinder finder({}, ids);
    // Every row of the scores board is fed in, without a limit, because bursts and highest scores
    // can only be told from the whole; the limit applies to the report.
    if (!scan(store, Board::scores, std::nullopt, std::nullopt, [&](const StoredRow& r) {
            finder.add(r);
            return true;
        }))
        return storeFailed;
    auto report = finder.report(static_cast<size_t>(a.limit));
    // Default rules, the same as the finder was given above, so the headings state the thresholds
    // really used. Giving the finder other rules means printing those here.
    SuspectRules rules;
    out << "# scores at " << static_cast<int>(rules.nearCeiling * 100)
        << "% or more of the most their jump count allows\n";
    for (const auto& s : report.nearCeiling)
        printRow(out, Board::scores, s.row, "\tceiling " + std::to_string(s.ceiling));
    out << "# " << rules.burstUploads << " or more uploads within " << rules.burstWindow / microsPerSecond / 60
        << " minutes, by name, address (IPv6: /64) and prefix (IPv4 /24, IPv6 /48), with the places of this "
           "week's board their entries hold\n";
    for (const auto& b : report.bursts) {
        using By = Suspects::Burst::By;
        out << (b.by == By::name   ? "name "
                : b.by == By::addr ? "addr "
                                   : "prefix ")
            << b.who << '\t' << b.uploads << " uploads from " << isoTime(b.from) << '\t' << b.onBoard << " of "
            << report.boardPlaces << " places";
        // Adding half the divisor rounds to the nearest percent: 3 of 8 places give (300 + 4) / 8
        // = 38. An empty board prints no share, which also avoids dividing by zero.
        if (report.boardPlaces) out << " (" << (b.onBoard * 100 + report.boardPlaces / 2) / report.boardPlaces << "%)";
        out << '\n';
    }
    out << "# played rounds tapped faster than people press: the middle wait from the moment a jump could be made "
           "under "
        << rules.fastMedianMs << " ms, or " << rules.fastRun << " or more jumps in a row each under 100 ms\n";
    for (const auto& r : report.fastTaps) printRow(out, Board::scores, r, tapText(r.taps));
    out << "# entries held off the boards until `approve ID` (--hold-above)\n";
    for (const auto& r : report.held) printRow(out, Board::scores, r, tapText(r.taps));
    out << "# the highest scores whose recording the server did not play\n";
    for (const auto& r : report.unverified) printRow(out, Board::scores, r);
    return done;
}

int approve(const Arguments& a, Store& store, std::ostream& out, std::ostream& err, const EnvLookup& env) {
    std::vector<int64_t> ids;
    if (!entryIds(a.words, ids, err)) return badUsage;
    // Flags that select rows are refused here, so entries can be approved by ID only.
    if (ids.empty() || a.name || a.addr) {
        err << "usage: frog-rank approve ID... [--by WHO]\n";
        return badUsage;
    }
    auto approved = store.approve(ids,
                                  note(a, env,
                                       "approve entries: " + std::to_string(ids.size()) + " (" + firstIds(ids) + ")"));
    if (!approved) return storeFailed;
    out << "approved " << *approved << " entries\n";
    // The store's count is compared with the number of IDs given, so any entry it did not approve
    // turns the status into partly.
    return *approved == static_cast<int64_t>(ids.size()) ? done : partly;
}

}  // namespace

int runOperatorCommand(const Config& c, Store& store, std::istream& in, std::ostream& out, std::ostream& err,
                       const EnvLookup& env) {
    const std::string& cmd = c.command;
    if (cmd == "migrate") return done;  // the caller already migrated
    // Handled before the flags are parsed, because it checks its arguments itself.
    if (cmd == "top") return top(c, store, out, err);
    auto a = parseArguments(c.args);
    if (!a.error.empty()) {
        err << a.error << '\n';
        return badUsage;
    }
    bool words = !a.words.empty();
    // Commands that take no words fall through to the usage at the end when given some, so a stray
    // word is not silently ignored.
    if (cmd == "list" && !words) return list(a, store, out);
    if (cmd == "import" && !words) return importLines(a, store, in, out, err, env);
    if (cmd == "bans" && !words) return bans(store, out);
    if (cmd == "audit" && !words) return audit(a, store, out);
    if (cmd == "suspects" && !words) return suspects(c, a, store, out);
    // A removal must name IDs, a name or an address. Without this condition an empty selection
    // would reach scan with no filter, which matches every row of the board.
    if (cmd == "remove" && (words || a.name || a.addr)) {
        int status = remove(a, store, out, err, env);
        // The usage follows any more exact message already written, such as the word that is not
        // an entry ID.
        if (status == badUsage)
            err << "usage: frog-rank remove [--level] ID... | --name NAME [--plain] | --addr ADDR[/LEN]\n";
        return status;
    }
    if (cmd == "ban" || cmd == "unban") return banOrUnban(cmd, a, store, out, err, env);
    if (cmd == "approve") return approve(a, store, out, err, env);
    err << "usage: see frog-rank --help (" << cmd << ")\n";
    return badUsage;
}

}  // namespace frogrank
