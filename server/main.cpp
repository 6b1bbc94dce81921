// quorvel-server: the application server the desks connect to.
#include "common/BuildSettings.h"
#include "common/TimeZone.h"
#include "core/Database.h"
#include "core/IntegrityCheck.h"
#include "core/Server.h"
#include "core/SmsAccounts.h"
#include "core/SmsAmount.h"

#include <libpq-fe.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Parses the command line and the environment into one ServerOptions, then does one of three jobs:
// checks a SQLite database, saves an SMS account, or runs the server until SIGINT or SIGTERM. The
// helpers that read option values either return a usable one or end the process through wrongUse,
// so main handles no errors from them. Both one-off jobs return before signals are blocked and
// before a Server exists. main returns 0 on success, 1 when the job itself failed and 2 for wrong
// usage.
const char* kUsage =
    "usage: quorvel-server [--data-dir DIR] [--database postgresql://...] [--listen ADDR] [--task-port N]\n"
    "                      [--message-port N] [--web-port N]\n"
    "                      [--init-password PW | --init-password-file FILE]\n"
    "                      [--transfer-key K | --transfer-key-file FILE] [--tls-cert FILE --tls-key FILE]\n"
    "                      [--password-iterations N]\n"
    "                      [--statement-time-limit SECONDS] [--sms-gateway]\n"
    "                      [--checkin-api [--checkin-lock-days N] [--checkin-next-meeting-at N]]\n"
    "       quorvel-server --check [--data-dir DIR]\n"
    "       quorvel-server --sms-account NAME [--sms-password-file FILE] [--sms-balance YUAN]\n"
    "                      [--data-dir DIR] [--password-iterations N]\n"
    "A port of 0 takes any free port. The first operator's password (used only when the\n"
    "database is created) and the transfer key may also come from the environment, as\n"
    "QUORVEL_INIT_PASSWORD and QUORVEL_TRANSFER_KEY, or from a file, so that they never\n"
    "stand in the process list; an option given on the command line wins.\n"
    "--database keeps the data in a PostgreSQL database instead of DIR/quorvel.db; several\n"
    "servers may share one. Its password comes from ~/.pgpass or PGPASSWORD, never the URL.\n"
    "Backups are then made with pg_dump and restored with pg_restore, into DIR/backup.\n"
    "--password-iterations sets the cost of each password the server stores (PBKDF2-SHA256\n"
    "rounds, default 200000: about 50-100 ms for one check); stored ones keep their own.\n"
    "--statement-time-limit is the longest one call's statements may run (default 60);\n"
    "a call's own shorter time-out stops them sooner.\n"
    "--check runs SQLite's integrity check on the database with the server's collations and\n"
    "functions, prints its report and exits 0 when it is \"ok\", 1 otherwise.\n"
    "--sms-gateway serves the reference SMS gateway on the web port at /sms/: it checks each\n"
    "request's account, charges 0.10 a message and keeps every accepted batch in DATA/sms-spool/.\n"
    "--sms-account creates or changes one of its accounts and exits: the password is the first\n"
    "line of --sms-password-file or QUORVEL_SMS_PASSWORD (a new account needs one; without, the\n"
    "stored one stays), --sms-balance sets the balance in yuan (a new account starts at 0).\n";

// Ends the process from any depth of the option parsing. std::exit does not unwind the stack, so
// destructors of the callers' locals never run: a caller holding a C resource frees it first, as
// databaseUrl does.
[[noreturn]] void wrongUse(const std::string& message) {
    std::cerr << "quorvel-server: " << message << '\n';
    std::exit(2);
}

// A whole number from least to most; what names it in the refusal ("a port from 0 to 65535").
long parseWhole(const std::string& option, const std::string& text, long least, long most, const std::string& what) {
    // strtol leaves end at the first character it did not use, so "80x" stops at the x and is
    // refused. A number too big for long comes back as the largest long and then fails the range
    // test.
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // The test for empty text is needed: strtol gives 0 for it with end at the terminator, so an
    // empty port would otherwise pass as port 0.
    if (text.empty() || *end != '\0' || n < least || n > most)
        wrongUse(option + " needs " + what + ", not '" + text + "'");
    return n;
}

// The range check comes before the cast, so narrowing long to int loses nothing.
int parsePort(const std::string& option, const std::string& text) {
    return static_cast<int>(parseWhole(option, text, 0, 65535, "a port from 0 (any free port) to 65535"));
}

// A secret kept in a file: its first line, without the line break.
std::string secretFromFile(const std::string& option, const std::string& file) {
    std::ifstream in(file);
    std::string secret;
    // Covers a file that does not open and one with no bytes at all, since getline fails on both.
    // A file whose first line is blank gets past here and is refused below.
    if (!in || !std::getline(in, secret)) wrongUse(option + ": cannot read " + file);
    // getline drops only the line feed, so a file with CRLF line ends would leave a carriage
    // return as part of the secret.
    if (!secret.empty() && secret.back() == '\r') secret.pop_back();
    if (secret.empty()) wrongUse(option + ": " + file + " is empty");
    return secret;
}

// Accounts of the reference gateway change while it runs: the store locks each change.
int setSmsAccount(const std::filesystem::path& dataDir, const std::string& name, const std::string& password,
                  const std::string& balance, int passwordIterations) {
    // Stays without a value when no balance was given, which is different from a balance of 0:
    // accounts.set receives the optional itself and can tell the two apart.
    std::optional<int64_t> fen;
    if (!balance.empty() && !(fen = quorvel::server::parseFen(balance)))
        wrongUse("--sms-balance needs an amount in yuan such as 100 or 12.50, not '" + balance + "'");
    // The amount is checked before the store is opened, so a mistyped balance ends with status 2
    // and changes no account. Failures of the store itself are reported here with status 1.
    try {
        quorvel::server::SmsAccounts accounts(dataDir);
        accounts.set(name, password, fen, passwordIterations);
        std::cout << "quorvel-server: sms account " << name << " saved in "
                  << std::filesystem::absolute(accounts.file()).string() << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "quorvel-server: " << e.what() << '\n';
        return 1;
    }
}

// The stock sqlite3 shell cannot check a desk database: its indexes use our collations.
// A PostgreSQL connection URL or key=value string. A password in it would stand in the
// process list and the server's output: it is refused.
std::string databaseUrl(const std::string& value) {
    char* error = nullptr;
    // Only what the string itself sets comes back with a value; libpq adds no defaults from the
    // environment here, so a password in PGPASSWORD does not trip the check below.
    PQconninfoOption* options = PQconninfoParse(value.c_str(), &error);
    if (!options) {
        // libpq leaves error null when it ran out of memory. The text is copied before PQfreemem
        // releases it, and both happen before wrongUse, which does not return.
        const std::string message = error ? error : "out of memory";
        PQfreemem(error);
        wrongUse("--database: " + message);
    }
    bool hasPassword = false;
    // The array ends with an entry whose keyword is null. An option that was not set has a null
    // val, and an empty password counts as none.
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string_view(o->keyword) == "password" && o->val && *o->val) hasPassword = true;
    // Only the flag outlives the array, so it can be freed before the refusal ends the process.
    PQconninfoFree(options);
    if (hasPassword)
        wrongUse("--database: leave the password out of the URL; give it in ~/.pgpass (or PGPASSFILE) or PGPASSWORD");
    return value;
}

// Success means a report of exactly one line, "ok". An empty report or one with further lines
// gives 1, the same status as a check that could not run.
int checkDatabase(const std::filesystem::path& dataDir) {
    try {
        const auto report = quorvel::server::checkDatabaseFile(quorvel::server::databaseFileIn(dataDir));
        for (const auto& line : report) std::cout << line << '\n';
        return report == std::vector<std::string>{"ok"} ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "quorvel-server: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    quorvel::keepTimeZoneLoaded();
    quorvel::server::ServerOptions options;
    options.dataDir = "data";
    options.transferKey = QUORVEL_DEFAULT_TRANSFER_KEY;
    // The environment is read before the arguments, so an option assigned later replaces it. A
    // QUORVEL_TRANSFER_KEY that is set but empty is ignored and the built-in default stays.
    if (const char* key = std::getenv("QUORVEL_TRANSFER_KEY"); key && *key) options.transferKey = key;
    if (const char* password = std::getenv("QUORVEL_INIT_PASSWORD")) options.initPassword = password;
    bool check = false;
    std::string smsAccount, smsPassword, smsBalance;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // Options without a value are handled and skipped before the test for a following
        // argument; below it, --check as the last argument would be refused for lacking a value.
        if (option == "--check") {
            check = true;
            continue;
        }
        if (option == "--sms-gateway") {
            options.smsGateway = true;
            continue;
        }
        if (option == "--checkin-api") {
            options.checkinApi = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "quorvel-server: " << option << " needs a value\n" << kUsage;
            return 2;
        }
        // Steps past the value as well: for "--web-port 80" the loop's own ++i then lands on the
        // option after 80. The value is taken as it stands, even when it begins with dashes.
        const std::string value = argv[++i];
        // An option given twice keeps its last value, and the two spellings of a secret share one
        // field: --init-password-file after --init-password replaces it. Numbers, secret files and
        // the database URL are checked on the spot, while the TLS file names are only stored.
        if (option == "--data-dir")
            options.dataDir = value;
        else if (option == "--database")
            options.databaseUrl = databaseUrl(value);
        else if (option == "--listen")
            options.listen = value;
        else if (option == "--task-port")
            options.taskPort = parsePort(option, value);
        else if (option == "--message-port")
            options.messagePort = parsePort(option, value);
        else if (option == "--web-port")
            options.webPort = parsePort(option, value);
        else if (option == "--init-password")
            options.initPassword = value;
        else if (option == "--init-password-file")
            options.initPassword = secretFromFile(option, value);
        else if (option == "--transfer-key")
            options.transferKey = value;
        else if (option == "--transfer-key-file")
            options.transferKey = secretFromFile(option, value);
        else if (option == "--statement-time-limit")
            options.statementTimeLimit =
                std::chrono::seconds(parseWhole(option, value, 1, 86400, "a number of seconds from 1 to 86400"));
        else if (option == "--sms-account")
            smsAccount = value;
        else if (option == "--sms-password-file")
            smsPassword = secretFromFile(option, value);
        else if (option == "--sms-balance")
            smsBalance = value;
        else if (option == "--checkin-lock-days")
            options.checkin.lockDays = static_cast<int>(parseWhole(option, value, 0, 36500, "a number of days"));
        else if (option == "--checkin-next-meeting-at")
            options.checkin.nextMeetingAt =
                static_cast<int>(parseWhole(option, value, 1, 1000000, "a serial number from 1"));
        else if (option == "--tls-cert")
            options.tlsCertificate = value;
        else if (option == "--tls-key")
            options.tlsKey = value;
        else if (option == "--password-iterations")
            options.passwordIterations = static_cast<int>(
                parseWhole(option, value, 1, quorvel::server::kMostPasswordIterations,
                           "a number of rounds from 1 to " + std::to_string(quorvel::server::kMostPasswordIterations)));
        else {
            std::cerr << "quorvel-server: unknown option " << option << "\n" << kUsage;
            return 2;
        }
    }

    // Combinations are judged only after the loop, so the order of the options on the command line
    // does not matter.
    if (check && !options.databaseUrl.empty()) wrongUse("--check looks at the SQLite database of --data-dir only");
    if (check) return checkDatabase(options.dataDir);
    // The variable counts only with --sms-account and without a password file. Were it taken
    // regardless, the test for stray SMS options below would refuse a normal server start wherever
    // QUORVEL_SMS_PASSWORD happens to be set.
    if (const char* password = std::getenv("QUORVEL_SMS_PASSWORD"); password && smsPassword.empty() && !smsAccount.empty())
        smsPassword = password;
    if (!smsAccount.empty())
        return setSmsAccount(options.dataDir, smsAccount, smsPassword, smsBalance, options.passwordIterations);
    if (!smsPassword.empty() || !smsBalance.empty()) wrongUse("--sms-password-file and --sms-balance need --sms-account");

    // Stop cleanly on Ctrl-C or a service stop, so open transactions are rolled back.
    sigset_t signals;
    // Blocking comes before the Server is built because new threads inherit the mask. A thread
    // with these signals unblocked could receive one and end the process by the default action,
    // past sigwait and stop().
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    quorvel::server::Server server(options);
    try {
        // A signal that arrives during start stays pending, so sigwait below returns at once and
        // the server still stops in order.
        server.start();
    } catch (const std::exception& e) {
        std::cerr << "quorvel-server: " << e.what() << '\n';
        return 1;
    }
    // Only where the password is: the output often ends up in a log that others can read.
    if (!server.generatedPassword().empty())
        std::cout << "quorvel-server: new database; the password of operator zq001 is in "
                  << std::filesystem::absolute(server.generatedPasswordFile()).string()
                  << " (readable only by its owner)\n";
    // The ports are asked from the server, not from the options, because an option of 0 means that
    // a free one was picked. The database URL is printed as given: databaseUrl has turned away one
    // that sets the password keyword. std::endl flushes the line before main blocks in sigwait.
    std::cout << "quorvel-server: listening on " << options.listen << " task port " << server.taskPort()
              << ", message port " << server.messagePort() << ", web port " << server.webPort() << ", data in "
              << (options.databaseUrl.empty() ? std::filesystem::absolute(options.dataDir).string()
                                              : options.databaseUrl)
              << std::endl;
    if (options.smsGateway)
        std::cout << "quorvel-server: reference SMS gateway at http://" << options.listen << ":" << server.webPort()
                  << "/sms/, batches kept in " << std::filesystem::absolute(options.dataDir / "sms-spool").string()
                  << std::endl;

    int received = 0;
    // Waits on the main thread without a signal handler, so stop() runs as ordinary code and may
    // lock, wait and free memory.
    sigwait(&signals, &received);
    std::cout << "quorvel-server: stopping" << std::endl;
    server.stop();
    return 0;
}
