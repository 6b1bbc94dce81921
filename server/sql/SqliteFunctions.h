#pragma once

#include <sqlite3.h>

namespace quorvel::sql {

// Registers on `db` what translated SQL relies on:
//   getdate()                 local now, canonical "yyyy-MM-dd HH:mm:ss.zzz"
//   datediff(part, a, b)      boundaries crossed, as SQL Server counts them
//   dateadd(part, n, d)       canonical date-time
//   datepart(part, d)         integer
//   collation MSSQL           for text columns (see MssqlCollation.h)
//   collation QDT             for date-time columns (see QdtCollation.h)
// `part` is text such as 'year' or 'dd'. NULL arguments give NULL; text that is
// not a date-time fails with SQL Server's conversion message.
// Throws std::runtime_error if SQLite refuses a registration.
void registerSqlServerFunctions(sqlite3* db);

}  // namespace quorvel::sql
