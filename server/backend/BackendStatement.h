#pragma once
// One prepared statement of a backend: parameters in, rows out, as the middleware's
// field types. Values of the current row are valid until the next step.
#include "middleware.pb.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::backend {

class BackendStatement {
public:
    virtual ~BackendStatement() = default;

    // Parameters are numbered from 1, as ?1 … in the text.
    virtual void bindNull(int index) = 0;
    virtual void bindInt(int index, int64_t value) = 0;
    virtual void bindReal(int index, double value) = 0;
    virtual void bindText(int index, std::string_view value) = 0;
    // A canonical date-time text ("yyyy-MM-dd HH:mm:ss.zzz").
    virtual void bindDateTime(int index, std::string_view canonical) = 0;
    virtual void bindBlob(int index, std::string_view bytes) = 0;

    // Runs the statement on the first call; true while a row is available.
    virtual bool step() = 0;

    virtual int columnCount() const = 0;
    virtual std::string columnName(int column) const = 0;
    // The column's type as declared, else as the current row's value shows it.
    virtual mw::FieldType columnType(int column) const = 0;
    // The declared size of a text column; 0 when none is declared.
    virtual int columnSize(int column) const = 0;

    virtual bool isNull(int column) const = 0;
    virtual int64_t integer(int column) const = 0;
    virtual double real(int column) const = 0;
    // Text, a blob's bytes, or any other value as text.
    virtual std::string_view text(int column) const = 0;

    // True when the statement may change the database.
    virtual bool writes() const = 0;
    // Rows the statement changed, once it has run to its end.
    virtual int64_t changes() const = 0;
};

}  // namespace quorvel::backend
