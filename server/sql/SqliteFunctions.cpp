/*
 * Makes SQL Server's date functions and two text orderings callable from SQL on a SQLite
 * connection. Registration binds each function body through a template that turns C++ exceptions
 * into SQLite errors, and each comparison through a second template that rebuilds string views
 * from raw pointers. A body reads its arguments as text or integers, parses date parts and dates,
 * leaves the calendar arithmetic to helpers and writes dates back in canonical form. Nothing is
 * kept between calls; the current time is the one input that comes from outside the arguments.
 */
#include "sql/SqliteFunctions.h"

#include "sql/DateArithmetic.h"
#include "sql/DatePart.h"
#include "sql/DateTime.h"
#include "sql/MssqlCollation.h"
#include "sql/QdtCollation.h"

#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>

namespace quorvel::sql {
namespace {

// Carries an SQL Server-style message back to SQLite as the statement's error.
class FunctionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text must be fetched before the byte count, because fetching it may convert the value to
// UTF-8 and change its length. The view points into SQLite's own buffer, so it serves within the
// current call and must not be stored. NULL comes back as an empty view, which is why callers test
// for NULL separately.
std::string_view textOf(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text == nullptr ? std::string_view{} : std::string_view(text, sqlite3_value_bytes(value));
}

bool anyNull(std::span<sqlite3_value*> args) {
    for (sqlite3_value* arg : args) {
        if (sqlite3_value_type(arg) == SQLITE_NULL) return true;
    }
    return false;
}

DatePart datePartArg(sqlite3_value* value) {
    const auto part = parseDatePart(textOf(value));
    if (!part) throw FunctionError("'" + std::string(textOf(value)) + "' is not a recognized datepart option.");
    return *part;
}

// Numbers are read through their text too, so 20240510 is 'yyyyMMdd'.
DateTime dateTimeArg(sqlite3_value* value) {
    const auto parsed = parseDateTime(textOf(value));
    if (!parsed) throw FunctionError(std::string(kDateConversionFailed));
    return *parsed;
}

// SQLITE_TRANSIENT makes SQLite copy the text at once; the string behind c_str() is a temporary
// that dies at the end of this statement.
void resultDateTime(sqlite3_context* context, const DateTime& value) {
    sqlite3_result_text(context, canonicalDateTime(value).c_str(), -1, SQLITE_TRANSIENT);
}

void getdate(sqlite3_context* context, std::span<sqlite3_value*>) { resultDateTime(context, currentLocalDateTime()); }

// Local midnight this many days from today: the bounds of a day comparison written as a range.
void dayStart(sqlite3_context* context, std::span<sqlite3_value*> args) {
    // The clock is read once and the time fields are then cleared, so date and midnight belong to
    // the same reading. At 2024-05-10 14:30, an argument of 1 gives '2024-05-11 00:00:00.000' and
    // 0 gives '2024-05-10 00:00:00.000'.
    DateTime midnight = currentLocalDateTime();
    midnight.hour = midnight.minute = midnight.second = midnight.millisecond = 0;
    const std::int64_t days = sqlite3_value_int64(args[0]);
    // Counts outside 32 bits take the same path as a date that dateAdd cannot represent, so both
    // end in the one overflow error below.
    const auto day = days < std::numeric_limits<std::int32_t>::min() || days > std::numeric_limits<std::int32_t>::max()
                         ? std::nullopt
                         : dateAdd(DatePart::Day, static_cast<std::int32_t>(days), midnight);
    if (!day) throw FunctionError("Adding a value to a 'datetime' column caused an overflow.");
    resultDateTime(context, *day);
}

void datediff(sqlite3_context* context, std::span<sqlite3_value*> args) {
    // The date part is checked before the NULL test, so an unknown part is an error even when a
    // date is NULL.
    const DatePart part = datePartArg(args[0]);
    if (anyNull(args.subspan(1))) return sqlite3_result_null(context);
    const std::int64_t difference = dateDiff(part, dateTimeArg(args[1]), dateTimeArg(args[2]));
    // DATEDIFF returns int on SQL Server.
    if (difference < std::numeric_limits<std::int32_t>::min() ||
        difference > std::numeric_limits<std::int32_t>::max()) {
        // Seconds from 1900-01-01 to 1970-01-01 come to 2208988800, above the limit of 2147483647,
        // so that call fails while the same span in minutes fits.
        throw FunctionError(
            "The datediff function resulted in an overflow. The number of dateparts separating two date/time "
            "instances is too large. Try to use datediff with a less precise datepart.");
    }
    sqlite3_result_int64(context, difference);
}

void dateadd(sqlite3_context* context, std::span<sqlite3_value*> args) {
    const DatePart part = datePartArg(args[0]);
    if (anyNull(args.subspan(1))) return sqlite3_result_null(context);
    const std::int64_t amount = sqlite3_value_int64(args[1]);
    const DateTime value = dateTimeArg(args[2]);
    // This check has to precede the narrowing cast: 2147483648 would otherwise wrap to a negative
    // amount and move the date backwards. The date is parsed first, so an unreadable date is
    // reported ahead of an oversized amount.
    if (amount < std::numeric_limits<std::int32_t>::min() || amount > std::numeric_limits<std::int32_t>::max()) {
        throw FunctionError("Arithmetic overflow error converting expression to data type int.");
    }
    const auto result = dateAdd(part, static_cast<std::int32_t>(amount), value);
    if (!result) throw FunctionError("Adding a value to a 'datetime' column caused an overflow.");
    resultDateTime(context, *result);
}

void datepart(sqlite3_context* context, std::span<sqlite3_value*> args) {
    const DatePart part = datePartArg(args[0]);
    if (anyNull(args.subspan(1))) return sqlite3_result_null(context);
    sqlite3_result_int(context, datePart(part, dateTimeArg(args[1])));
}

// Adapts a function body to SQLite's callback, turning FunctionError into an SQL error.
template <void (*Body)(sqlite3_context*, std::span<sqlite3_value*>)>
void callback(sqlite3_context* context, int argc, sqlite3_value** argv) {
    // SQLite is C code, so an exception must not unwind through its frames. The message is copied
    // by sqlite3_result_error and may die with the exception.
    try {
        Body(context, std::span<sqlite3_value*>(argv, static_cast<size_t>(argc)));
    } catch (const FunctionError& error) {
        sqlite3_result_error(context, error.what(), -1);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

// The comparison is a template argument because SQLite wants a plain function pointer; each
// instantiation is its own callback and needs no user data. Lengths are passed on since the texts
// need not end in a NUL.
template <int (*Compare)(std::string_view, std::string_view)>
int collation(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return Compare(std::string_view(static_cast<const char*>(a), static_cast<size_t>(lengthA)),
                   std::string_view(static_cast<const char*>(b), static_cast<size_t>(lengthB)));
}

void check(sqlite3* db, int rc, const char* name) {
    if (rc != SQLITE_OK) throw std::runtime_error(std::string("cannot register ") + name + ": " + sqlite3_errmsg(db));
}

void addFunction(sqlite3* db, const char* name, int argc, int flags,
                 void (*function)(sqlite3_context*, int, sqlite3_value**)) {
    const int rc =
        sqlite3_create_function_v2(db, name, argc, SQLITE_UTF8 | flags, nullptr, function, nullptr, nullptr, nullptr);
    check(db, rc, name);
}

void addCollation(sqlite3* db, const char* name, int (*compare)(void*, int, const void*, int, const void*)) {
    check(db, sqlite3_create_collation_v2(db, name, SQLITE_UTF8, nullptr, compare, nullptr), name);
}

}  // namespace

void registerSqlServerFunctions(sqlite3* db) {
    // GETDATE changes between calls, so SQLite must not treat it as deterministic.
    addFunction(db, "getdate", 0, SQLITE_INNOCUOUS, callback<getdate>);
    // Its result moves with the current day, so it is left out of the deterministic group just as
    // getdate is.
    addFunction(db, "qv_day_start", 1, SQLITE_INNOCUOUS, callback<dayStart>);
    // These results depend on the arguments alone, which lets SQLite evaluate a call with constant
    // arguments once and accept the functions in indexes.
    constexpr int kPure = SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    addFunction(db, "datediff", 3, kPure, callback<datediff>);
    addFunction(db, "dateadd", 3, kPure, callback<dateadd>);
    addFunction(db, "datepart", 2, kPure, callback<datepart>);
    addCollation(db, "MSSQL", collation<compareMssql>);
    addCollation(db, "QDT", collation<compareQdt>);
}

}  // namespace quorvel::sql
