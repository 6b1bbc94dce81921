/*
 * Backs up and restores the live PostgreSQL database by running pg_dump and pg_restore with the
 * connection's own parameters. Both the check of a backup and the restore start from the archive's
 * listing: it must show two tables of the desk, and the restore hands it back to pg_restore, less
 * the schema's own entry, as the list of what to put in place. A program that does not run or
 * exits with an error ends in a CallError carrying its output.
 */
#include "core/PostgresBackup.h"

#include "backend/PostgresConnection.h"
#include "core/ExternalProgram.h"
#include "core/Statement.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace quorvel::server {
namespace {

// The pointer form of dynamic_cast gives null for another backend, which becomes an error the
// client can read.
const backend::PostgresConnection& postgresOf(Connection& live) {
    const auto* postgres = dynamic_cast<const backend::PostgresConnection*>(&live.backend());
    if (!postgres) throw CallError(mw::IO_FAILED, "not a PostgreSQL database");
    return *postgres;
}

// current_schema() is null when no schema on the search path exists, so a null counts as a failure
// and not as an empty name.
std::string currentSchema(Connection& live) {
    Statement schema(live, "SELECT current_schema()");
    if (!schema.step() || schema.isNull(0)) throw CallError(mw::IO_FAILED, "the connection has no schema to back up");
    return schema.text(0);
}

// A name as pg_dump's patterns take it literally.
std::string literalPattern(const std::string& name) {
    // Quoted, a name keeps its case and its * or ? match no other schema. An inner quote is
    // doubled: a"b becomes "a""b".
    std::string pattern = "\"";
    for (char c : name) pattern += c == '"' ? std::string("\"\"") : std::string(1, c);
    return pattern + "\"";
}

std::string failure(const std::string& what, const ProgramOutcome& outcome) {
    std::string text = what + (outcome.ran ? "" : " (is the PostgreSQL client installed?)");
    const std::string output = outcome.output.substr(0, 2000);
    return output.empty() ? text : text + ": " + output;
}

// The archive's table of contents; empty when the file is no archive of pg_dump.
std::string contentsOf(const std::filesystem::path& file) {
    const ProgramOutcome listed = runProgram("pg_restore", {"--list", file.string()});
    return listed.ran && listed.exitCode == 0 ? listed.output : std::string();
}

// The blank after each name matters: without it the entry of operatorclass would pass for
// operator. A TABLE DATA entry does not match either, as \S+ stands for one word, the schema.
bool holdsDeskTables(const std::string& contents) {
    static const std::regex operatorTable(R"(; \d+ \d+ TABLE \S+ operator )");
    static const std::regex accountTable(R"(; \d+ \d+ TABLE \S+ qv_account )");
    return std::regex_search(contents, operatorTable) && std::regex_search(contents, accountTable);
}

}  // namespace

void dumpPostgres(Connection& live, const std::filesystem::path& file) {
    const std::string parameters = postgresOf(live).parametersWithoutPassword();
    const ProgramOutcome dumped =
        runProgram("pg_dump", {"--format=custom", "--schema=" + literalPattern(currentSchema(live)),
                               "--file=" + file.string(), "--dbname=" + parameters});
    if (!dumped.ran || dumped.exitCode != 0) throw CallError(mw::IO_FAILED, failure("pg_dump failed", dumped));
}

bool isPostgresBackup(const std::filesystem::path& file) { return holdsDeskTables(contentsOf(file)); }

void restorePostgres(Connection& live, const std::filesystem::path& backup) {
    const std::string name = backup.filename().string();
    const std::string contents = contentsOf(backup);
    if (!holdsDeskTables(contents)) throw CallError(mw::IO_FAILED, name + " is not a usable backup");
    // Everything but the schema itself, which stays with its owner and rights: the
    // restore then replaces the objects inside it.
    static const std::regex schemaEntry(R"(^\d+; \d+ \d+ SCHEMA )");
    // An entry like "5; 2615 2200 SCHEMA - public" is dropped, one like "215; 1259 16402 TABLE
    // public operator" is kept. With --clean, a schema entry left in would drop and recreate the
    // schema.
    std::istringstream lines(contents);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (!std::regex_search(line, schemaEntry)) kept += line + "\n";
    std::string listName = (std::filesystem::temp_directory_path() / "quorvel-restore-XXXXXX").string();
    // mkstemp replaces the X's inside listName, so the path is taken from it after this call.
    const int listFile = mkstemp(listName.data());  // owner-only, as the backup's names are the members' data
    if (listFile < 0)
        throw CallError(mw::IO_FAILED, "cannot write the restore's list: " + std::string(strerror(errno)));
    close(listFile);
    const std::filesystem::path list = listName;
    // The temporary stream is closed at the end of this statement, so the list is on disk before
    // pg_restore reads it.
    std::ofstream(list) << kept;
    const ProgramOutcome restored =
        runProgram("pg_restore", {"--single-transaction", "--clean", "--if-exists", "--no-owner", "--no-privileges",
                                  "--use-list=" + list.string(),
                                  "--dbname=" + postgresOf(live).parametersWithoutPassword(), backup.string()});
    // Removed before the outcome is looked at, so a failed restore leaves no list behind; with an
    // error code, a failed removal does not throw.
    std::error_code ec;
    std::filesystem::remove(list, ec);
    if (!restored.ran || restored.exitCode != 0)
        throw CallError(mw::IO_FAILED, failure("restoring " + name + " failed; the database is as it was", restored));
}

}  // namespace quorvel::server
