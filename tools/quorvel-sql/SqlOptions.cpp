/*
 * Turns the command line into SqlOptions in two passes. CollectOptions sorts the arguments into a
 * map from name to value and rejects unknown, repeated and incomplete options. ParseSqlOptions
 * then checks the connection options, that exactly one mode is given, and what that mode needs.
 * The first problem found sets the error and ends the parse; SQL text and the batch file name pass
 * through unexamined.
 */
#include "SqlOptions.h"

#include <QMap>

namespace {

// port is written even on failure: text that is no number leaves 0, while 70000 is stored and then
// refused. Callers must drop the value when this returns false.
bool ParsePort(const QString& text, int& port) {
    bool ok = false;
    port = text.toInt(&ok);
    return ok && port > 0 && port < 65536;
}

// Refuses zero, negative numbers and numbers too large for an int, for which toInt reports
// failure.
bool ParsePositive(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value > 0;
}

// Splits "--name=value" and "--name value" alike; false on an unknown option or a missing value.
bool CollectOptions(const QStringList& arguments, QMap<QString, QString>& values, bool& help, QString& error) {
    static const QStringList kValued = {
        "--server", "--user", "--password",     "--transfer-key",  "--message-port",   "-c", "--batch", "--paging",
        "--page",   "--size", "--add-terminal", "--terminal-name", "--revoke-terminal"};
    static const QStringList kFlags = {"--list-terminals"};
    for (int i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        if (name == "-h" || name == "--help") {
            // Help is only noted and the scan goes on, so an unknown option after --help is still
            // an error.
            help = true;
            continue;
        }
        std::optional<QString> value;
        const int equals = name.indexOf('=');
        // Splits at the first equals sign, so --password=a=b gives the value a=b. Only names with
        // two dashes are split; -c=x stays whole and is refused as unknown.
        if (name.startsWith("--") && equals > 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
        }
        // A flag is stored with an empty value so that contains() finds it. Written as
        // --list-terminals=x it already has a value, misses this branch and is reported as
        // unknown.
        if (kFlags.contains(name) && !value) {
            value = QString();
        } else if (!kValued.contains(name)) {
            error = QStringLiteral("unknown argument: %1").arg(name);
            return false;
        } else if (!value) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a value").arg(name);
                return false;
            }
            // The next argument is taken whatever it looks like, so -c -h runs -h as SQL.
            // Advancing i keeps the value from being read as an option on the next turn.
            value = arguments[++i];
        }
        if (values.contains(name)) {
            error = QStringLiteral("%1 given twice").arg(name);
            return false;
        }
        values.insert(name, *value);
    }
    return true;
}

}  // namespace

std::optional<SqlOptions> ParseSqlOptions(const QStringList& arguments, QString& error) {
    QMap<QString, QString> values;
    bool help = false;
    if (!CollectOptions(arguments, values, help, error)) return std::nullopt;
    SqlOptions options;
    // Returned before the required options are checked, with mode still at its default, Help.
    if (help) return options;

    for (const char* required : {"--server", "--user", "--password"}) {
        if (!values.contains(required)) {
            error = QStringLiteral("%1 is required").arg(required);
            return std::nullopt;
        }
    }
    const QString server = values.value("--server");
    // The last colon separates the port, so a host may hold colons itself: ::1:5881 gives host ::1
    // and port 5881. A colon at position 0 means an empty host and is refused.
    const int colon = server.lastIndexOf(':');
    if (colon <= 0 || !ParsePort(server.mid(colon + 1), options.taskPort)) {
        error = QStringLiteral("--server wants HOST:PORT");
        return std::nullopt;
    }
    options.host = server.left(colon);
    if (values.contains("--message-port") && !ParsePort(values.value("--message-port"), options.messagePort)) {
        error = QStringLiteral("--message-port wants a port number");
        return std::nullopt;
    }
    // 0 can only mean that no port was given, because ParsePort refuses it. A task port of 5881
    // then gives 5882.
    if (options.messagePort == 0) options.messagePort = options.taskPort + 1;
    options.user = values.value("--user");
    options.password = values.value("--password");
    // Set only when given, so an explicitly empty key stays distinct from an absent one.
    if (values.contains("--transfer-key")) options.transferKey = values.value("--transfer-key");

    int modes = 0;
    for (const char* mode : {"-c", "--batch", "--paging", "--add-terminal", "--revoke-terminal", "--list-terminals"})
        modes += int(values.contains(mode));
    if (modes != 1) {
        error = QStringLiteral(
            "give exactly one of -c, --batch, --paging, --add-terminal, --revoke-terminal and --list-terminals");
        return std::nullopt;
    }
    if (values.contains("--terminal-name") && !values.contains("--add-terminal")) {
        error = QStringLiteral("--terminal-name goes with --add-terminal");
        return std::nullopt;
    }
    const bool paging = values.contains("--paging");
    // Catches --page or --size without --paging, and --paging with neither. With just one of the
    // two it passes here and fails further down, where the absent one reads as empty text and is
    // no number.
    if (paging != (values.contains("--page") || values.contains("--size"))) {
        error = QStringLiteral("--page and --size go with --paging");
        return std::nullopt;
    }
    if (values.contains("-c")) {
        options.mode = SqlOptions::Mode::Command;
        options.sql = values.value("-c");
    } else if (values.contains("--add-terminal")) {
        options.mode = SqlOptions::Mode::AddTerminal;
        options.branch = values.value("--add-terminal");
        options.terminalName = values.value("--terminal-name");
    } else if (values.contains("--revoke-terminal")) {
        options.mode = SqlOptions::Mode::RevokeTerminal;
        bool ok = false;
        options.terminalId = values.value("--revoke-terminal").toLongLong(&ok);
        if (!ok || options.terminalId <= 0) {
            error = QStringLiteral("--revoke-terminal wants the terminal's number");
            return std::nullopt;
        }
    } else if (values.contains("--list-terminals")) {
        options.mode = SqlOptions::Mode::ListTerminals;
    } else if (values.contains("--batch")) {
        options.mode = SqlOptions::Mode::Batch;
        options.batchFile = values.value("--batch");
    } else {
        // Exactly one mode was given and the others are ruled out above, so this is --paging.
        options.mode = SqlOptions::Mode::Paging;
        options.sql = values.value("--paging");
        if (!ParsePositive(values.value("--page"), options.page) ||
            !ParsePositive(values.value("--size"), options.pageSize)) {
            error = QStringLiteral("--paging needs --page and --size, both positive numbers");
            return std::nullopt;
        }
    }
    return options;
}

// A new option needs its line here as well as its place in CollectOptions' lists.
QString SqlUsage() {
    return QStringLiteral(
        "usage: quorvel-sql --server HOST:PORT --user ID --password PW\n"
        "                   [--transfer-key KEY] [--message-port N]\n"
        "                   (-c SQL | --batch FILE | --paging SQL --page P --size S |\n"
        "                    --add-terminal BRANCH [--terminal-name NAME] | --revoke-terminal ID |\n"
        "                    --list-terminals)\n"
        "  -c SQL        run one statement; a select prints its rows tab-separated\n"
        "  --batch FILE  one statement a line, all applied or none; '-' reads standard input\n"
        "  --paging SQL  run SQL through the PagingQuery procedure, printing page P of S rows\n"
        "  --add-terminal BRANCH  add a check-in terminal bound to BRANCH; prints its number\n"
        "                and its token, which is shown this once and cannot be read again\n"
        "  --revoke-terminal ID   the terminal's token is refused from now on\n"
        "  --list-terminals       every terminal: number, branch, name, revoked or active\n"
        "The terminal commands are the administrator role's.\n"
        "The message port defaults to the task port + 1.\n"
        "Exit status: 0 done, 1 the server refused, 2 no connection or wrong usage.\n");
}
