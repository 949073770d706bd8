// kestrava-server's command line, settings and accounts, read once by Configure before the first
// connection and only read after. Pairs with sServer.h (Options, Account, Configure) and
// sServerUnits.h.
#include <csignal>   // Required for: std::signal (SIGPIPE)
#include <cstdlib>   // Required for: std::strtoull
#include <cstring>   // Required for: std::strchr
#include <fstream>   // Required for: the accounts and settings files
#include <iostream>  // Required for: usage errors
#include <sstream>   // Required for: reading the accounts file

#include "config/sSettings.h"  // Required for: LoadAppSettings, LoginSaltPlain
#include "server/sGalaxy.h"    // Required for: ParseGalaxyShape
#include "server/sServer.h"
#include "server/sServerUnits.h"

namespace server {

namespace {

struct ConfigState {
    Options options;
    std::vector<Account> accounts;
    std::string salt;
};

ConfigState& Config() {
    static ConfigState* config = new ConfigState;  // outlives every session thread
    return *config;
}

bool ReadFile(const std::string& name, std::string& text) {
    std::ifstream file(name, std::ios::binary);
    if (!file) return false;
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

bool ParseNumber(const char* text, uint32_t max, uint32_t& value) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || v > max) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// The options of the limits; false with `problem` set for a bad value, true with an empty
// `problem` when `name` is one of them, true with `problem` "unknown" otherwise.
bool ParseLimit(const std::string& name, const char* value, Options& options, std::string& problem) {
    struct Limit {
        const char* name;
        uint32_t Options::*field;
        uint32_t min, max;
    };
    static const Limit limits[] = {
        {"--login-deadline-ms", &Options::loginDeadlineMs, 0, 3600000},
        {"--stall-ms", &Options::stallMs, 100, 3600000},
        {"--log-max-mb", &Options::logMaxMb, 1, 1000000},
        {"--log-report-ms", &Options::logReportMs, 10, 60000},
        {"--guess-interval-ms", &Options::guessIntervalMs, 0, 60000},
        {"--max-connections", &Options::maxConnections, 1, 1000000},
        {"--max-per-address", &Options::maxPerAddress, 1, 1000000},
        {"--guess-free", &Options::guessFreeFailures, 0, 1000},
        {"--guess-delay-ms", &Options::guessDelayMs, 0, 60000},
        {"--guess-ceiling-ms", &Options::guessCeilingMs, 0, 60000},
        {"--log-lines-per-second", &Options::logLinesPerSecond, 1, 1000000},
        {"--max-orders", &Options::maxOrders, 1, 100000},
        {"--max-probes", &Options::maxProbes, 1, 999999999},
        {"--turns-full-hold-ms", &Options::turnsFullHoldMs, 0, 60000},
    };
    problem.clear();
    for (const Limit& limit : limits) {
        if (name != limit.name) continue;
        uint32_t number = 0;
        if (!ParseNumber(value, limit.max, number) || number < limit.min) {
            problem = "bad " + name;
            return false;
        }
        options.*limit.field = number;
        return true;
    }
    problem = "unknown";
    return true;
}

int ParseOptions(int argc, char** argv, Options& options) {
    std::string problem;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help") return Usage("help");
        if (name == "--map-once" || name == "--rechallenge") {
            (name == "--map-once" ? options.mapOnce : options.rechallenge) = true;
            continue;
        }
        if (i + 1 >= argc) return Usage(("missing value for " + name).c_str());
        const char* value = argv[++i];
        uint32_t number = 0;
        if (name == "--listen") {
            options.listenAddress = value;
        } else if (name == "--port") {
            if (!ParseNumber(value, 65535, number)) return Usage("bad --port");
            options.port = static_cast<uint16_t>(number);
        } else if (name == "--accounts") {
            options.accountsFile = value;
        } else if (name == "--seed") {
            if (!ParseNumber(value, 0xFFFFFFFFu, options.seed)) return Usage("bad --seed");
        } else if (name == "--stars") {
            if (!ParseNumber(value, 65535, options.stars)) return Usage("bad --stars");
        } else if (name == "--radius") {
            if (!ParseNumber(value, 32767, options.radius) || options.radius < 100) return Usage("bad --radius");
        } else if (name == "--shape") {
            GalaxyShape shape;
            if (!ParseGalaxyShape(value, shape)) return Usage("bad --shape");
            options.shape = value;
        } else if (name == "--settings") {
            options.settingsFile = value;
        } else if (name == "--log") {
            options.logFile = value;
        } else if (name == "--keepalive-ms") {
            if (!ParseNumber(value, 86400000u, options.keepaliveMs)) return Usage("bad --keepalive-ms");
        } else if (name == "--unanswered") {
            uint32_t type = 0, subtype = 0;
            const char* comma = std::strchr(value, ',');
            if (comma == nullptr || !ParseNumber(std::string(value, comma).c_str(), 255, type) ||
                !ParseNumber(comma + 1, 255, subtype))
                return Usage("bad --unanswered (TYPE,SUBTYPE)");
            options.unanswered.push_back(static_cast<uint16_t>(type * 256 + subtype));
        } else if (!ParseLimit(name, value, options, problem)) {
            return Usage(problem.c_str());
        } else if (problem.empty()) {
            continue;
        } else {
            return Usage(("unknown option " + name).c_str());
        }
    }
    return 0;
}

}  // namespace

const Options& ServerOptions() { return Config().options; }

int Usage(const char* problem) {
    std::cerr << "kestrava-server: " << problem << "\n"
              << "usage: kestrava-server [--listen ADDR] [--port N] [--accounts FILE] [--seed N] [--stars N]\n"
              << "                       [--settings FILE] [--log FILE] [--log-max-mb N] [--keepalive-ms N]\n"
              << "                       [--login-deadline-ms N] [--stall-ms N] [--max-connections N]\n"
              << "                       [--max-per-address N] [--guess-free N] [--guess-delay-ms N]\n"
              << "                       [--guess-ceiling-ms N] [--guess-interval-ms N] [--log-lines-per-second N]\n"
              << "                       [--log-report-ms N] [--max-orders N] [--max-probes N] [--radius N]\n"
              << "                       [--turns-full-hold-ms N] [--shape spiral|disc]\n"
              << "                       [--unanswered T,S]... [--map-once] [--rechallenge]\n";
    return 2;
}

size_t AccountCount() { return Config().accounts.size(); }

std::vector<std::string> AccountLogins() {
    std::vector<std::string> logins;
    for (const Account& account : Config().accounts) logins.push_back(account.login);
    return logins;
}

const Account* FindAccount(const std::string& login) {
    for (const Account& account : Config().accounts)
        if (account.login == login) return &account;
    return nullptr;
}

const std::string& LoginSalt() { return Config().salt; }

std::vector<Account> ParseAccounts(const std::string& text) {
    std::vector<Account> accounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        Account account;
        std::string flag;
        if (!(words >> account.login) || account.login[0] == '#') continue;
        if (!(words >> account.password)) continue;  // an account needs a password
        if (words >> flag) account.blocked = flag == "blocked";
        accounts.push_back(std::move(account));
    }
    return accounts;
}

int Configure(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a log pipe that goes away must not end the server
    WireServer();
    ConfigState& config = Config();
    if (const int problem = ParseOptions(argc, argv, config.options); problem != 0) return problem;
    const Options& options = config.options;
    if (const int problem = OpenLog(options); problem != 0) return problem;
    if (!options.settingsFile.empty()) {
        std::string ignored;
        if (!ReadFile(options.settingsFile, ignored)) return Usage(("cannot read " + options.settingsFile).c_str());
        LoadAppSettings(options.settingsFile);
    }
    config.salt = LoginSaltPlain();
    if (options.accountsFile.empty()) {
        config.accounts.push_back(Account{"demo", "demo", false});
    } else {
        std::string text;
        if (!ReadFile(options.accountsFile, text)) return Usage(("cannot read " + options.accountsFile).c_str());
        config.accounts = ParseAccounts(text);
    }
    MakeLimits(options, AccountLogins());
    return 0;
}

}  // namespace server
