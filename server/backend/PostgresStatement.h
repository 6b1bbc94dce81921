#pragma once
// A statement on PostgreSQL: run on the first step with its parameters, its rows
// read one at a time as they arrive, so a large result never sits whole in memory.
#include "backend/BackendStatement.h"
#include "backend/PostgresConnection.h"

#include <libpq-fe.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::backend {

class PostgresStatement : public BackendStatement {
public:
    // The statement runs as identity, whatever the connection acts as by then.
    PostgresStatement(PostgresConnection& connection, std::string text, SessionIdentity identity);
    ~PostgresStatement() override;
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    void bindNull(int index) override;
    void bindInt(int index, int64_t value) override;
    void bindReal(int index, double value) override;
    void bindText(int index, std::string_view value) override;
    void bindDateTime(int index, std::string_view canonical) override;
    void bindBlob(int index, std::string_view bytes) override;

    bool step() override;

    int columnCount() const override;
    std::string columnName(int column) const override;
    mw::FieldType columnType(int column) const override;
    int columnSize(int column) const override;

    bool isNull(int column) const override;
    int64_t integer(int column) const override;
    double real(int column) const override;
    std::string_view text(int column) const override;

    bool writes() const override { return writes_; }

    // Reads every result still to come into this statement, so that the connection is free.
    void readRest();
    int64_t changes() const override { return changes_; }

private:
    struct Parameter {
        std::optional<std::string> value;
        Oid type = 0;  // 0: PostgreSQL infers it from where the parameter stands
        bool binary = false;
    };
    void bind(int index, Parameter parameter);
    void start();
    void finish() noexcept;
    const char* value(int column) const;
    const PostgresConnection::Declared* declaredOf(int column) const;

    PostgresConnection& connection_;
    std::string text_;
    SessionIdentity identity_;
    std::vector<Parameter> parameters_;
    PGresult* next();

    std::deque<PGresult*> rest_;  // results read ahead by readRest, in order
    const PGresult* description() const;

    mutable PGresult* described_ = nullptr;  // the columns: described before running, or from the first result
    PGresult* row_ = nullptr;
    mutable std::vector<std::optional<std::string>> decoded_;  // bytea columns of the current row
    bool started_ = false;
    bool done_ = false;
    bool writes_ = false;
    int64_t changes_ = 0;
};

}  // namespace quorvel::backend
