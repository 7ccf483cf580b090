/*
 * Turns environment variables and command-line arguments into one Config, or into an error message
 * and no Config. A single static table ties each flag to its variable, its help text and a setter
 * that parses and checks the value, so parsing and the printed help draw on the same rows.
 * Settings are layered in order: the defaults in Config, then the environment, then the arguments
 * from left to right, and last the values derived from other settings. Some setters write to the
 * Config before they refuse a value, which works because a refusal discards the whole Config.
 */
#include "config.h"

#include <charconv>
#include <sstream>
#include <thread>

namespace frogrank {
namespace {

// One row of the table. `value` is just the placeholder the help prints after the flag. `set`
// returns false to refuse the text and reports nothing itself: parseConfig words the error from
// `flag` or `env`.
struct Option {
    const char* flag;
    const char* env;
    const char* value;
    const char* help;
    std::function<bool(Config&, const std::string&)> set;
};

// Reads the whole text as one number no smaller than `least`. from_chars skips no spaces and takes
// no plus sign, and the end check refuses leftovers, so " 8", "+8", "8x" and "" all fail; a value
// too large for T fails through `ec`. `out` keeps its old value on failure. T is deduced from both
// `out` and `least`, so their types must match: a size_t field needs size_t{1}, not 1.
template <class T>
bool number(const std::string& text, T& out, T least) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < least) return false;
    out = value;
    return true;
}

// For settings where "not given" must stay distinct from a given 0. Parsing into a plain T picks
// the overload above, and the optional is left as it was on failure.
template <class T>
bool number(const std::string& text, std::optional<T>& out, T least) {
    T value{};
    if (!number(text, value, least)) return false;
    out = value;
    return true;
}

// Splits at commas and drops empty items, so "a,,b," gives "a" and "b", and empty text gives an
// empty list. Spaces stay part of an item.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

// "127.0.0.1:9100" or "[::1]:9100".
bool hostPort(const std::string& text, std::string& host, int& port) {
    // The last colon separates the port, since an IPv6 address has colons of its own. "[::1]:9100"
    // splits into "[::1]" and "9100"; "[::1]" with no port splits into "[:" and "1]" and fails the
    // bracket check below.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string address = text.substr(0, colon);
    if (address.front() == '[') {
        // The size check refuses "[]", which would leave an empty address once the brackets are
        // removed.
        if (address.size() < 3 || address.back() != ']') return false;
        address = address.substr(1, address.size() - 2);
    }
    int value = 0;
    // The upper bound matters because the HTTP server narrows the port to an unsigned short, where
    // 65537 would become 1. Port 0 passes.
    if (!number(text.substr(colon + 1), value, 0) || value > 65535) return false;
    // Both results are written only after address and port have passed, so a refused text changes
    // neither.
    host = address;
    port = value;
    return true;
}

// The table is built on the first call and never changes afterwards, so parseConfig can keep a
// pointer to a row. Its order is also the order in which variables are read and flags are printed
// in the help.
const std::vector<Option>& options() {
    static const std::vector<Option> table{
        {"--listen", "FROG_RANK_LISTEN", "ADDR", "address to listen on (default 127.0.0.1)",
         [](Config& c, const std::string& v) {
             c.listen = v;
             return !v.empty();
         }},
        {"--port", "FROG_RANK_PORT", "N", "TCP port; 0 picks a free one (default 8080)",
         [](Config& c, const std::string& v) { return number(v, c.port, 0) && c.port <= 65535; }},
        {"--port-file", "FROG_RANK_PORT_FILE", "PATH", "write the port in use to PATH once listening",
         [](Config& c, const std::string& v) {
             // Empty text is accepted here: "--port-file=" clears a path that came from the
             // environment.
             c.portFile = v;
             return true;
         }},
        {"--db", "FROG_RANK_DB", "SETTING",
         "database: a SQLite file (\"sqlite:PATH\" or PATH) or a PostgreSQL URL \"postgresql://...\" "
         "(default sqlite:frog-rank.db)",
         [](Config& c, const std::string& v) {
             c.database = v;
             return !v.empty();
         }},
        {"--pg-pool", "FROG_RANK_PG_POOL", "N", "PostgreSQL connections per instance (default 8)",
         [](Config& c, const std::string& v) { return number(v, c.pgPool, size_t{1}); }},
        {"--db-timeout", "FROG_RANK_DB_TIMEOUT", "SEC",
         "longest wait for the database on a request, a free PostgreSQL connection included; then 503 (default 2)",
         [](Config& c, const std::string& v) { return number(v, c.dbTimeout, 0.1); }},
        {"--static", "FROG_RANK_STATIC", "DIR", "serve the files under DIR (the web build); off when unset",
         [](Config& c, const std::string& v) {
             // As with the port file, "--static=" turns the setting off again even when its
             // variable is set.
             c.staticDir = v;
             return true;
         }},
        {"--threads", "FROG_RANK_THREADS", "N", "network threads carrying all connections (default: one per CPU)",
         [](Config& c, const std::string& v) { return number(v, c.threads, size_t{1}); }},
        {"--workers", "FROG_RANK_WORKERS", "N",
         "threads for requests that wait on the database: writes and level entries (default 32)",
         [](Config& c, const std::string& v) { return number(v, c.workers, size_t{1}); }},
        {"--write-rate", "FROG_RANK_WRITE_RATE", "PER_MIN",
         "score writes and level entries allowed per address per minute; 0 turns the limit off (default 12)",
         [](Config& c, const std::string& v) { return number(v, c.writesPerMinute, 0.0); }},
        {"--write-burst", "FROG_RANK_WRITE_BURST", "N",
         "writes an address may make at once before the rate applies (default 6)",
         [](Config& c, const std::string& v) { return number(v, c.writeBurst, 1.0); }},
        {"--prefix-write-rate", "FROG_RANK_PREFIX_WRITE_RATE", "PER_MIN",
         "writes allowed per minute to all addresses of one IPv4 /24 or IPv6 /48 together; 0 turns it off "
         "(default: five times --write-rate)",
         [](Config& c, const std::string& v) { return number(v, c.prefixWritesPerMinute, 0.0); }},
        {"--prefix-write-burst", "FROG_RANK_PREFIX_WRITE_BURST", "N",
         "writes one IPv4 /24 or IPv6 /48 may make at once (default: five times --write-burst)",
         [](Config& c, const std::string& v) { return number(v, c.prefixWriteBurst, 1.0); }},
        {"--trust-proxy", "FROG_RANK_TRUST_PROXY", "ADDRS",
         "comma-separated peer addresses (the load balancer) whose X-Forwarded-For names the player; default none",
         [](Config& c, const std::string& v) {
             // Replaces the list instead of adding to it: of two --trust-proxy flags the later one
             // counts, and a flag drops the addresses from the variable.
             c.trustedProxies = splitList(v);
             return true;
         }},
        {"--access-log", "FROG_RANK_ACCESS_LOG", "DEST",
         "JSON access log: \"-\" for stdout, a file path, or \"off\" (default -)",
         [](Config& c, const std::string& v) {
             c.accessLog = v;
             return !v.empty();
         }},
        {"--read-timeout", "FROG_RANK_READ_TIMEOUT", "SEC",
         "time allowed to receive a request's headers and body (default 5)",
         [](Config& c, const std::string& v) { return number(v, c.readTimeout, 1); }},
        {"--write-timeout", "FROG_RANK_WRITE_TIMEOUT", "SEC", "time allowed to send a reply (default 5)",
         [](Config& c, const std::string& v) { return number(v, c.writeTimeout, 1); }},
        {"--keep-alive-timeout", "FROG_RANK_KEEP_ALIVE_TIMEOUT", "SEC",
         "idle time before a kept-alive connection closes (default 5)",
         [](Config& c, const std::string& v) { return number(v, c.keepAliveTimeout, 0); }},
        {"--keep-alive-max", "FROG_RANK_KEEP_ALIVE_MAX", "N", "requests per kept-alive connection (default 1000)",
         [](Config& c, const std::string& v) { return number(v, c.keepAliveMax, size_t{1}); }},
        {"--max-body", "FROG_RANK_MAX_BODY", "BYTES",
         "largest request body accepted (default 32768, room for a recording)",
         [](Config& c, const std::string& v) { return number(v, c.maxBody, size_t{64}); }},
        {"--max-connections", "FROG_RANK_MAX_CONNECTIONS", "N",
         "open connections at most; a connection beyond it gets 503 busy and is closed "
         "(default: what the open-file limit leaves once the threads, database, logs and listeners have theirs)",
         [](Config& c, const std::string& v) { return number(v, c.maxConnections, size_t{1}); }},
        {"--max-connections-per-address", "FROG_RANK_MAX_CONNECTIONS_PER_ADDRESS", "N",
         "open connections one address (IPv6: one /64) may hold; beyond it 503 busy; 0: no cap; trusted proxies "
         "are not capped (default 128)",
         [](Config& c, const std::string& v) { return number(v, c.maxConnectionsPerAddress, size_t{0}); }},
        {"--max-connections-per-prefix", "FROG_RANK_MAX_CONNECTIONS_PER_PREFIX", "N",
         "open connections one IPv4 /24 or IPv6 /48 may hold together; 0: no cap (default 512)",
         [](Config& c, const std::string& v) { return number(v, c.maxConnectionsPerPrefix, size_t{0}); }},
        {"--metrics-listen", "FROG_RANK_METRICS_LISTEN", "ADDR:PORT",
         "serve /metrics (Prometheus text) and the health checks on this address, apart from the game's port "
         "(\"127.0.0.1:9100\", \"[::1]:9100\"); off when unset",
         [](Config& c, const std::string& v) { return hostPort(v, c.metricsListen, c.metricsPort); }},
        {"--rank", "FROG_RANK_RANK", "verified|all",
         "which entries the lists show: all, or only those whose recording was played to their score (default all)",
         [](Config& c, const std::string& v) {
             // Any word but "verified" sets false here; the return line then refuses those that
             // are not "all".
             c.rankVerifiedOnly = v == "verified";
             return v == "verified" || v == "all";
         }},
        {"--replay-threads", "FROG_RANK_REPLAY_THREADS", "N",
         "threads that play uploaded recordings again; 0 turns replays off (default: one per CPU)",
         [](Config& c, const std::string& v) {
             // Parsed into a local first because replayThreads alone cannot express "off": its
             // default of 0 already means one thread per CPU.
             size_t n = 0;
             if (!number(v, n, size_t{0})) return false;
             // Written on every accepted value, not only on 0, so "--replay-threads 4" turns
             // replays back on after a 0 from the environment.
             c.replayOff = n == 0;
             c.replayThreads = n;
             return true;
         }},
        {"--replay-queue", "FROG_RANK_REPLAY_QUEUE", "N",
         "recordings waiting to be played before writes get 503 (default 256)",
         [](Config& c, const std::string& v) { return number(v, c.replayQueue, size_t{1}); }},
        {"--replay-per-address", "FROG_RANK_REPLAY_PER_ADDRESS", "N",
         "recordings one address (IPv6: one /64) may have waiting or playing; beyond it 503 (default 4)",
         [](Config& c, const std::string& v) { return number(v, c.replayPerAddress, size_t{1}); }},
        {"--replay-wait", "FROG_RANK_REPLAY_WAIT", "SEC",
         "longest a recording waits for a replay thread; an upload that would wait longer gets 503 at once "
         "(default 2)",
         [](Config& c, const std::string& v) { return number(v, c.replayWait, 0.1); }},
        {"--content", "FROG_RANK_CONTENT", "DIR",
         "the game's content folder the replays build their scenes from (default: the build's)",
         [](Config& c, const std::string& v) {
             c.contentDir = v;
             return !v.empty();
         }},
        {"--content-sets", "FROG_RANK_CONTENT_SETS", "DIR",
         "a folder with a copy of content/ for each older build still accepted, so its recordings are played "
         "with their own content; looked at again when a recording names content not held (default: none)",
         [](Config& c, const std::string& v) {
             c.contentSets = v;
             return !v.empty();
         }},
        {"--ticket-max-age", "FROG_RANK_TICKET_MAX_AGE", "SEC",
         "the oldest round ticket a recording may bring; older ones are refused (default 3600)",
         [](Config& c, const std::string& v) { return number(v, c.ticketMaxAge, int64_t{60}); }},
        {"--ticket-rate", "FROG_RANK_TICKET_RATE", "PER_MIN",
         "round tickets dealt per address per minute; 0 turns the limit off (default 30)",
         [](Config& c, const std::string& v) { return number(v, c.ticketsPerMinute, 0.0); }},
        {"--watch-rate", "FROG_RANK_WATCH_RATE", "PER_MIN",
         "board rows' recordings served per address per minute; 0 turns the limit off (default 20)",
         [](Config& c, const std::string& v) { return number(v, c.watchesPerMinute, 0.0); }},
        {"--hold-above", "FROG_RANK_HOLD_ABOVE", "SCORE",
         "entries scoring above SCORE stay off both boards until `approve ID` (default: none held)",
         [](Config& c, const std::string& v) { return number(v, c.holdAbove, int32_t{0}); }},
    };
    return table;
}

bool isCommand(const std::string& word) {
    // A word missing here is refused by parseConfig as an unknown command, so a new command has to
    // be added both to this list and to the hand-written part of helpText.
    for (const char* c : {"serve", "migrate", "list", "top", "remove", "ban", "unban", "bans", "audit", "suspects",
                          "import", "approve"})
        if (word == c) return true;
    return false;
}

}  // namespace

// Stops at the first problem and returns its message with no Config. Messages name the variable or
// flag but leave out the refused value.
ConfigResult parseConfig(const std::vector<std::string>& argv, const EnvLookup& env) {
    Config config;
    for (const auto& o : options()) {
        const char* value = env(o.env);
        // A variable set to empty text counts as unset and never reaches its setter. A bad
        // variable ends the parse here, even if a flag would have replaced its value.
        if (value && *value && !o.set(config, value)) return {std::nullopt, std::string("bad value in ") + o.env};
    }
    // The key variables are read outside the table, so they have no flag and a "--ticket-key"
    // argument would be unknown. Null becomes empty text, which makes unset and empty look the
    // same to the key parser.
    const char* key = env("FROG_RANK_TICKET_KEY");
    const char* old = env("FROG_RANK_TICKET_OLD_KEYS");
    std::string keyError;
    auto keys = parseTicketKeys(key ? key : "", old ? old : "", keyError);
    if (!keys)
        return {std::nullopt, "bad round ticket keys in FROG_RANK_TICKET_KEY / FROG_RANK_TICKET_OLD_KEYS: " + keyError};
    config.ticketKeys = std::move(*keys);
    bool commandSeen = false;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        // Parsing goes on after the help flag, so a later bad argument still yields an error.
        // Since this test comes first, "list --help" asks for this help and the command does not
        // see the flag.
        if (arg == "--help" || arg == "-h") {
            config.help = true;
            continue;
        }
        // Everything not starting with "--" is a plain word, "-x" included, and so is a bare "--".
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            // Only the first word can name the command. In "ban list", "ban" is the command and
            // "list" becomes its argument; "serve list" is refused because serve takes no
            // arguments.
            if (!commandSeen && isCommand(arg)) {
                config.command = arg;
                commandSeen = true;
            } else if (commandSeen && config.command != "serve") {
                config.args.push_back(arg);
            } else {
                return {std::nullopt, "unknown command " + arg};
            }
            continue;
        }
        // Without "=", find returns npos and the whole argument is the flag. Only the first "="
        // splits, so "--db=a=b" gives the flag "--db" and the value "a=b".
        std::string flag = arg.substr(0, arg.find('='));
        const Option* option = nullptr;
        for (const auto& o : options())
            if (flag == o.flag) option = &o;
        if (!option) {
            // Command options such as "list --name N" pass through to the command.
            if (commandSeen && config.command != "serve") {
                // Passed on whole, with any "=value" part. In "list --name N" the "N" follows as a
                // plain word on the next round. Flags in the table are still taken as settings
                // after a command, so "list --db PATH" picks the database, and a command option
                // placed before its command is refused.
                config.args.push_back(arg);
                continue;
            }
            return {std::nullopt, "unknown flag " + flag};
        }
        std::string value;
        // The argument is longer than the flag only if it has an "=". For "--static=" the
        // substring starts exactly at the end, which is valid and gives an empty value.
        if (arg.size() > flag.size()) {
            value = arg.substr(flag.size() + 1);
        } else if (i + 1 < argv.size()) {
            // The next argument is taken as the value whatever it looks like, even if it starts
            // with "--", and the increment keeps it from being read again as a flag or word.
            value = argv[++i];
        } else {
            return {std::nullopt, "missing value for " + flag};
        }
        // Each setter overwrites its field, so a repeated flag ends with its last value.
        if (!option->set(config, value)) return {std::nullopt, "bad value for " + flag};
    }
    // The --threads setter refuses 0, so 0 here means unset. hardware_concurrency may return 0
    // when the count is unknown, hence the floor of one.
    if (config.threads == 0) config.threads = std::max(1u, std::thread::hardware_concurrency());
    // Derived after all flags are read, so the final write rate counts wherever it stood:
    // "--write-rate 20" gives 100 per prefix. The test asks whether a value is present, not
    // whether it is zero, so an explicit 0 is kept.
    if (!config.prefixWritesPerMinute) config.prefixWritesPerMinute = 5 * config.writesPerMinute;
    if (!config.prefixWriteBurst) config.prefixWriteBurst = 5 * config.writeBurst;
    return {config, {}};
}

std::string helpText() {
    std::ostringstream out;
    out << "frog-rank: the ranking server of the frog game.\n\n"
           "Usage: frog-rank [COMMAND] [FLAGS]\n\n"
           "Commands:\n"
           "  serve                 answer the game's requests (the default)\n"
           "  migrate               bring the database schema up to date and exit\n"
           "  list [--name NAME] [--addr ADDR[/LEN]] [--level] [--limit N]\n"
           "                        stored rows, newest first: ID, UTC time, address, SCORE=NAME,JUMP\n"
           "                        (--level: the level board's names); --addr takes 203.0.113.0/24, 2001:db8::/64\n"
           "  top [read|readBest]   a list as the game receives it, with entry IDs (default readBest)\n"
           "  remove [--level] ID... | --name NAME [--plain] | --addr ADDR[/LEN]\n"
           "                        delete rows by ID, or every row of a name or an address range\n"
           "  ban NAME [--plain]    hide a name's entries and refuse its writes; NAME as `list` shows it,\n"
           "                        or typed as players see it with --plain\n"
           "  ban --addr ADDR[/LEN] refuse writes from an address or range\n"
           "  unban NAME [--plain] | --addr ADDR[/LEN]\n"
           "                        lift a ban\n"
           "  bans                  banned names, then banned ranges (\"addr ...\")\n"
           "  audit [--limit N]     operator changes, newest first: UTC time, who, what\n"
           "  suspects [--limit N]  scores near the ceiling for their jump count, and names or\n"
           "                        addresses with bursts of uploads\n"
           "  import                read SCORE=NAME,JUMP lines from stdin, checked like uploads\n"
           "  approve ID...         let entries held by --hold-above onto the boards\n\n"
           "Changes (remove, ban, unban, import, approve) are kept in the audit with the operator's name:\n"
           "--by WHO, else $SUDO_USER, else $USER.\n"
           "Operator commands change the database directly; running servers pick the change up\n"
           "within a second (SQLite) or at once (PostgreSQL).\n\n"
           "Flags (each also read from its environment variable; a flag wins):\n";
    // Flags are printed from the table, so a new row shows up here by itself.
    for (const auto& o : options()) {
        std::string left = std::string("  ") + o.flag + " " + o.value;
        // Pads the left part to 30 columns: "  --port N" has 10 characters and gets 20 spaces. A
        // longer left part gets a single space; without that branch the unsigned subtraction would
        // wrap to a huge count.
        out << left << std::string(left.size() < 30 ? 30 - left.size() : 1, ' ') << o.env << "\n"
            << "      " << o.help << "\n";
    }
    out << "  --help, -h                  this text\n\n"
           "Round tickets (environment only: the keys are secrets, keep them in the root-only environment file):\n"
           "  FROG_RANK_TICKET_KEY        ID:HEX, the key that signs new tickets (HEX: at least 32 random bytes)\n"
           "  FROG_RANK_TICKET_OLD_KEYS   ID:HEX,... keys whose tickets are still accepted (a rotation)\n"
           "  Unset: no tickets are dealt, and played rounds are stored verified as without them.\n";
    return out.str();
}

}  // namespace frogrank
