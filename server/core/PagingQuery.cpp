#include "core/PagingQuery.h"

#include "core/ReplySize.h"
#include "core/Statement.h"
#include "sql/FinalOrderBy.h"

#include <strings.h>

namespace quorvel::server {
namespace {

const mw::Good& good(const mw::Parcel& params, const char* name) {
    for (const auto& g : params.goods())
        if (strcasecmp(g.name().c_str(), name) == 0) return g;
    throw CallError(mw::BAD_REQUEST, std::string("PagingQuery needs the parameter ") + name);
}

int64_t integerOf(const mw::Good& g) {
    if (g.value().kind_case() == mw::Value::kInteger) return g.value().integer();
    if (g.value().kind_case() == mw::Value::kText) {
        try {
            return std::stoll(g.value().text());
        } catch (const std::exception&) {
        }
    }
    throw CallError(mw::BAD_REQUEST, "PagingQuery: " + g.name() + " must be an integer");
}

}  // namespace

void runPagingQuery(Connection& c, const mw::Parcel& params, mw::StoredProcReply& reply) {
    const std::string select = good(params, "@sqlstr").value().text();
    const int64_t page = integerOf(good(params, "@currentpage"));
    const int64_t size = integerOf(good(params, "@pagesize"));
    if (page < 1 || size < 1) throw CallError(mw::BAD_REQUEST, "PagingQuery: page and page size start at 1");

    const std::vector<std::string> statements = c.translate(select);
    if (statements.size() != 1) throw CallError(mw::BAD_REQUEST, "PagingQuery takes exactly one select");
    const std::string& inner = statements.front();

    int64_t total = 0;
    mw::Dataset rows;
    // Count and page come from one snapshot, so the total matches the page.
    const bool ownTransaction = !c.inTransaction();
    if (ownTransaction) c.beginRead();
    try {
        // Inside the desk's transaction its own changes are not yet a new version: count.
        // Only steady selects are kept, so a kept total needs no second look at the select.
        const std::optional<uint64_t> version = ownTransaction ? c.dataVersion() : std::nullopt;
        if (const auto kept = version ? c.pagedTotals().find(inner, *version) : std::nullopt) {
            total = *kept;
        } else {
            // The order of the rows does not change how many there are: without it the
            // count need not sort, or walk the whole result in order, first.
            Statement count(c, "SELECT count(*) FROM (" + std::string(sql::withoutFinalOrderBy(inner)) + ") AS qv_all");
            count.step();
            total = count.integer(0);
            if (version && PagedTotals::steady(inner)) c.pagedTotals().keep(inner, *version, total);
        }
        Statement pageStmt(c, "SELECT * FROM (" + inner + ") AS qv_page LIMIT ?1 OFFSET ?2");
        pageStmt.bindInt(1, size);
        // A page whose first row lies past what 64 bits count is past the end of any result: empty.
        int64_t offset = 0;
        if (__builtin_mul_overflow(page - 1, size, &offset)) offset = INT64_MAX;
        pageStmt.bindInt(2, offset);
        // The reply echoes the parameters beside the page.
        ReplySize size(params.ByteSizeLong());
        rows = pageStmt.readAll(size);
    } catch (...) {
        if (ownTransaction) c.rollback();
        throw;
    }
    if (ownTransaction) c.commit();

    *reply.mutable_params() = params;
    for (auto& g : *reply.mutable_params()->mutable_goods()) {
        if (strcasecmp(g.name().c_str(), "@allrecords") == 0) g.mutable_value()->set_integer(total);
    }
    reply.add_results();  // the first result set is not used by the grids
    *reply.add_results() = std::move(rows);
}

}  // namespace quorvel::server
