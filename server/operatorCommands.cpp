#include "operatorCommands.h"

#include "log.h"
#include "service.h"

#include <charconv>
#include <istream>
#include <ostream>

namespace frogrank {
namespace {

void printEntry(std::ostream& out, const Entry& e) {
    out << e.id << '\t' << isoTime(e.at) << '\t' << e.score << '=' << e.name << ',' << e.jumpText << '\n';
}

// A name as `list` prints it, or as players type it with --plain.
std::optional<std::string> nameArgument(const std::vector<std::string>& args, std::ostream& err) {
    std::optional<std::string> name;
    bool plain = false;
    for (const auto& a : args) {
        if (a == "--plain") plain = true;
        else if (!name) name = a;
        else return std::nullopt;
    }
    if (!name) return std::nullopt;
    if (plain) return escapeName(*name);
    auto check = checkEscapedName(*name, levelNameUnits);
    if (!check.ok) {
        err << "not a stored name (" << check.reason << "); add --plain to give it as typed\n";
        return std::nullopt;
    }
    return name;
}

int list(const Config& c, Store& store, std::ostream& out, std::ostream& err) {
    std::optional<std::string> name;
    int64_t limit = 100;
    for (size_t i = 0; i < c.args.size(); ++i) {
        if (c.args[i] == "--name" && i + 1 < c.args.size()) {
            name = c.args[++i];
        } else if (c.args[i] == "--limit" && i + 1 < c.args.size()) {
            const auto& v = c.args[++i];
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), limit);
            if (ec != std::errc{} || end != v.data() + v.size() || limit < 1) {
                err << "bad --limit\n";
                return 2;
            }
        } else {
            err << "usage: frog-rank list [--name NAME] [--limit N]\n";
            return 2;
        }
    }
    auto rows = store.recent(name ? std::optional<std::string_view>(*name) : std::nullopt, static_cast<size_t>(limit));
    if (!rows) return 1;
    for (const auto& e : *rows) printEntry(out, e);
    return 0;
}

int top(const Config& c, Store& store, std::ostream& out, std::ostream& err) {
    std::string which = c.args.empty() ? "readBest" : c.args[0];
    if (c.args.size() > 1 || (which != "read" && which != "readBest")) {
        err << "usage: frog-rank top [read|readBest]\n";
        return 2;
    }
    std::optional<int64_t> week;
    if (which == "read") week = weekStart(nowMicros());
    auto list = buildList(store, week);
    if (!list) return 1;
    int rank = 1;
    for (const auto& e : list->entries()) {
        out << rank++ << '\t';
        printEntry(out, e);
    }
    return 0;
}

int importLines(Store& store, std::istream& in, std::ostream& out, std::ostream& err) {
    std::vector<ScoreWrite> writes;
    size_t lineNo = 0, refused = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (line.empty()) continue;
        auto check = checkEntryLine(line);
        if (!check.write) {
            if (++refused <= 20) err << "line " << lineNo << ": " << check.rejection.reason << '\n';
            continue;
        }
        writes.push_back(*check.write);
    }
    if (!store.addMany(writes, nowMicros())) return 1;
    out << "imported " << writes.size() << ", refused " << refused << '\n';
    return refused ? 3 : 0;
}

}  // namespace

int runOperatorCommand(const Config& c, Store& store, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::string& cmd = c.command;
    if (cmd == "migrate") return 0;  // the caller already migrated
    if (cmd == "list") return list(c, store, out, err);
    if (cmd == "top") return top(c, store, out, err);
    if (cmd == "import") return importLines(store, in, out, err);
    if (cmd == "bans") {
        auto names = store.bans();
        if (!names) return 1;
        for (const auto& n : *names) out << n << '\n';
        return 0;
    }
    if (cmd == "remove") {
        if (c.args.empty()) {
            err << "usage: frog-rank remove ID...\n";
            return 2;
        }
        int status = 0;
        for (const auto& a : c.args) {
            int64_t id = 0;
            auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), id);
            if (ec != std::errc{} || end != a.data() + a.size()) {
                err << "not an entry ID: " << a << '\n';
                status = 2;
                continue;
            }
            auto removed = store.remove(id);
            if (!removed) return 1;
            out << (*removed ? "removed " : "no entry ") << id << '\n';
            if (!*removed) status = 3;
        }
        return status;
    }
    if (cmd == "ban" || cmd == "unban") {
        auto name = nameArgument(c.args, err);
        if (!name) {
            err << "usage: frog-rank " << cmd << " NAME [--plain]\n";
            return 2;
        }
        if (cmd == "ban") {
            if (!store.ban(*name, nowMicros())) return 1;
            out << "banned " << *name << '\n';
            return 0;
        }
        auto lifted = store.unban(*name);
        if (!lifted) return 1;
        out << (*lifted ? "unbanned " : "not banned: ") << *name << '\n';
        return *lifted ? 0 : 3;
    }
    err << "unknown command " << cmd << '\n';
    return 2;
}

}  // namespace frogrank
