/*
 * Turns the rows of a request into INSERT and UPDATE statements. Values are paired with field
 * names, the names are looked up in the table's description, and each value is bound to a ? in the
 * order the marks were written. Inserts are written straight in the connection's dialect, while
 * updates are built as SQL Server text and translated. The dataset functions handle their rows
 * inside one atomic step and return the sum of the changes.
 */
#include "core/Records.h"

#include "common/SqlQuote.h"
#include "core/Statement.h"
#include "core/TableInfo.h"
#include "sql/Dialect.h"

#include <strings.h>

namespace quorvel::server {
namespace {

// value points into the request, which must outlive this pair.
struct NamedValue {
    std::string name;
    const mw::Value* value;
};

// A parcel with goods wins over a dataset, and of a dataset the first row alone is read. Fields
// beyond the row's last value are left out.
std::vector<NamedValue> valuesOf(const mw::RecordRequest& request) {
    std::vector<NamedValue> values;
    if (request.parcel().goods_size() > 0) {
        for (const auto& good : request.parcel().goods()) values.push_back({good.name(), &good.value()});
    } else if (request.dataset().rows_size() > 0) {
        const auto& row = request.dataset().rows(0);
        for (int i = 0; i < request.dataset().fields_size() && i < row.values_size(); ++i)
            values.push_back({request.dataset().fields(i).name(), &row.values(i)});
    }
    if (values.empty()) throw CallError(mw::BAD_REQUEST, "no values to write");
    return values;
}

// The same pairing for a chosen row, which must exist: three fields and two values give two pairs.
// An empty result is left to the caller.
std::vector<NamedValue> rowValues(const mw::Dataset& dataset, int row) {
    std::vector<NamedValue> values;
    for (int i = 0; i < dataset.fields_size() && i < dataset.rows(row).values_size(); ++i)
        values.push_back({dataset.fields(i).name(), &dataset.rows(row).values(i)});
    return values;
}

// The client's condition is SQL Server text, so the whole update is built in that
// dialect (names quoted, values as parameters) and translated; it must stay one statement.
std::string translatedSingle(const Connection& c, const std::string& sqlServerText) {
    // A condition such as a=1; DELETE FROM t makes two statements out of one and is refused here,
    // before anything runs.
    const std::vector<std::string> statements = c.translate(sqlServerText, sql::Placeholders::Allowed);
    if (statements.size() != 1) throw CallError(mw::BAD_REQUEST, "the condition must be one expression");
    return statements.front();
}

int64_t insertRow(Connection& c, const TableInfo& table, const std::vector<NamedValue>& values) {
    std::string names, marks;
    for (const auto& v : values) {
        // The name written is the description's spelling, not the client's. Two values give two
        // quoted names and the marks ?,?.
        const ColumnInfo& column = table.column(v.name);
        names += (names.empty() ? "" : ",") + sql::quoteName(column.name, c.dialect());
        marks += marks.empty() ? "?" : ",?";
    }
    Statement stmt(c,
                   "INSERT INTO " + sql::quoteName(table.name, c.dialect()) + " (" + names + ") VALUES (" + marks + ")");
    for (size_t i = 0; i < values.size(); ++i)
        stmt.bind(static_cast<int>(i + 1), *values[i].value, table.column(values[i].name).type);
    stmt.step();
    return stmt.changes();
}

// The marks stand in the order SET values, then keys, and the binding below must follow it.
int64_t updateRows(Connection& c, const TableInfo& table, const std::vector<NamedValue>& values,
                   const std::vector<NamedValue>& keys, const std::string& condition) {
    std::string sets, where;
    for (const auto& v : values) sets += (sets.empty() ? "" : ",") + quoteIdentifier(table.column(v.name).name) + "=?";
    for (const auto& k : keys)
        where += (where.empty() ? "" : " AND ") + quoteIdentifier(table.column(k.name).name) + "=?";
    // The parentheses hold an OR together: without them, Id=? AND a OR b would also update rows of
    // other keys.
    if (!condition.empty()) where += (where.empty() ? "" : " AND ") + ("(" + condition + ")");
    Statement stmt(c, translatedSingle(c, "UPDATE " + quoteIdentifier(table.name) + " SET " + sets +
                                                (where.empty() ? "" : " WHERE " + where)));
    // One index runs through both loops: with two values and one key, the key is parameter 3.
    int index = 1;
    for (const auto& v : values) stmt.bind(index++, *v.value, table.column(v.name).type);
    for (const auto& k : keys) stmt.bind(index++, *k.value, table.column(k.name).type);
    stmt.step();
    return stmt.changes();
}

// Ignores case, so a key field "cardid" finds the dataset's "CardId".
bool isKey(const std::string& name, const google::protobuf::RepeatedPtrField<std::string>& keys) {
    for (const auto& k : keys)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return true;
    return false;
}

}  // namespace

int64_t appendRecord(Connection& c, const mw::RecordRequest& request) {
    const TableInfo table = describeTable(c, request.table());
    return insertRow(c, table, valuesOf(request));
}

// Without a condition every row is updated: the organisation record is one row rewritten whole.
int64_t updateRecord(Connection& c, const mw::RecordRequest& request) {
    const TableInfo table = describeTable(c, request.table());
    return updateRows(c, table, valuesOf(request), {}, request.condition());
}

int64_t writeDataset(Connection& c, const mw::WriteDatasetRequest& request) {
    const TableInfo table = describeTable(c, request.table());
    int64_t changed = 0;
    // One step for all rows, so an error in a late row does not leave the earlier ones written.
    c.atomically([&] {
        for (int r = 0; r < request.dataset().rows_size(); ++r)
            changed += insertRow(c, table, rowValues(request.dataset(), r));
    });
    return changed;
}

int64_t updateDataset(Connection& c, const mw::WriteDatasetRequest& request) {
    if (request.key_fields_size() == 0) throw CallError(mw::BAD_REQUEST, "an update by key needs key fields");
    const TableInfo table = describeTable(c, request.table());
    int64_t changed = 0;
    c.atomically([&] {
        for (int r = 0; r < request.dataset().rows_size(); ++r) {
            std::vector<NamedValue> values, keys;
            // With the fields Id, Name and Point and the key Id, Id goes to the WHERE part, Name
            // and Point to the SET part.
            for (auto& v : rowValues(request.dataset(), r))
                (isKey(v.name, request.key_fields()) ? keys : values).push_back(v);
            // A missing key would widen the WHERE part to more rows than meant. A key field that
            // appears twice in the dataset fails the comparison too.
            if (keys.size() != static_cast<size_t>(request.key_fields_size()))
                throw CallError(mw::BAD_REQUEST, "the dataset lacks a key field");
            // A row of nothing but keys has nothing to set, and an UPDATE with an empty SET is no
            // valid statement.
            if (!values.empty()) changed += updateRows(c, table, values, keys, request.condition());
        }
    });
    return changed;
}

}  // namespace quorvel::server
