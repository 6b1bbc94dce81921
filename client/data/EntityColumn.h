#pragma once
// The column tables that drive the entity records (Entity_*.h): one row per
// column of the entity's table, and the macro that gives a record the four
// named members of a column.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <span>
#include <string_view>

#include "data/FieldType.h"

class TClientDataSet;
class TField;

struct EntityColumn {
    const char* name;
    TFieldType type;
    int size;       // characters of a text column in the record dataset; 0 otherwise
    bool identity;  // filled by the database: read like any column, never written
};

constexpr EntityColumn TextColumn(const char* name, int size) { return {name, TFieldType::String, size, false}; }
constexpr EntityColumn IntegerColumn(const char* name) { return {name, TFieldType::Integer, 0, false}; }
constexpr EntityColumn DateTimeColumn(const char* name) { return {name, TFieldType::DateTime, 0, false}; }
constexpr EntityColumn IdentityColumn(const char* name) { return {name, TFieldType::Integer, 0, true}; }

// The C++ type a record hands out for a column of each type.
template <TFieldType Type>
struct EntityValueOf;
template <>
struct EntityValueOf<TFieldType::String> {
    using type = QString;
};
template <>
struct EntityValueOf<TFieldType::Integer> {
    using type = int;
};
template <>
struct EntityValueOf<TFieldType::DateTime> {
    using type = QDateTime;
};
template <TFieldType Type>
using EntityValue = typename EntityValueOf<Type>::type;

// Position of the column spelled exactly `name`; -1 when there is none.
template <std::size_t N>
constexpr int EntityColumnIndex(const EntityColumn (&columns)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (std::string_view(columns[i].name) == name) return int(i);
    }
    return -1;
}

// Position of the column named `name` in any case; -1 when there is none.
int FindEntityColumn(std::span<const EntityColumn> columns, const QString& name);

// `statement` + " WHERE " + `condition`, or `statement` alone without a condition.
QString WithCondition(const QString& statement, const QString& condition);
// "SELECT [A],[B],... FROM <table>", the columns in table order.
QString SelectColumnsSql(std::span<const EntityColumn> columns, const QString& table);

void AddColumnFieldDef(TClientDataSet& dataSet, const EntityColumn& column);
// The field's value as the column's type, text without outer blanks; invalid when NULL.
QVariant ReadColumnValue(const TField& field, const EntityColumn& column);

// Declares, inside an entity record class whose column table `Columns` names
// `Name`, the value getter f_Name(), its setter set_f_Name() (which flags the
// column), and the flag's getter Name_Updated() and setter set_Name_Updated().
#define ENTITY_COLUMN(Name)                                                                                     \
private:                                                                                                        \
    static constexpr int Name##_Column = EntityColumnIndex(Columns, #Name);                                     \
    static_assert(Name##_Column >= 0, "column " #Name " is not in the column table");                           \
    using Name##_Value = EntityValue<Columns[Name##_Column].type>;                                              \
                                                                                                                \
public:                                                                                                         \
    Name##_Value f_##Name() const { return ColumnValue(Name##_Column).value<Name##_Value>(); }                  \
    void set_f_##Name(const Name##_Value& value) { SetColumnValue(Name##_Column, QVariant::fromValue(value)); } \
    bool Name##_Updated() const { return ColumnUpdated(Name##_Column); }                                        \
    void set_##Name##_Updated(bool updated) { SetColumnUpdated(Name##_Column, updated); }
