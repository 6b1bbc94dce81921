#pragma once
// A prepared statement of the connection's backend: binding wire values, stepping,
// reading rows as wire values. Backend failures surface as SQL_FAILED.
#include "backend/BackendStatement.h"
#include "middleware.pb.h"

#include <memory>
#include <string>
#include <string_view>

namespace quorvel::server {

class Connection;
class ReplySize;

class Statement {
public:
    // backendText is in the connection's dialect, with parameters written ?1, ?2 …
    Statement(Connection& connection, const std::string& backendText);

    void bind(int index, const mw::Value& value, mw::FieldType type);
    void bindText(int index, const std::string& text);
    void bindInt(int index, int64_t value);

    // Steps once; true while a row is available.
    bool step();
    int columnCount() const { return stmt_->columnCount(); }

    // Values of the current row.
    bool isNull(int column) const { return stmt_->isNull(column); }
    int64_t integer(int column) const { return stmt_->integer(column); }
    std::string text(int column) const { return std::string(stmt_->text(column)); }

    bool writes() const { return stmt_->writes(); }
    int64_t changes() const { return stmt_->changes(); }

    // The fields of the result: names as selected, types from the declared
    // column types where there are any, else from the values of the current row.
    void describe(mw::Dataset& into) const;
    // Appends the current row to into, converted to the types of header's fields.
    void readRow(const mw::Dataset& header, mw::Dataset& into) const;

    // Steps through every row, counting each against size; the fields describe the
    // result even when there is none.
    mw::Dataset readAll(ReplySize& size);

private:
    std::unique_ptr<backend::BackendStatement> stmt_;
};

}  // namespace quorvel::server
