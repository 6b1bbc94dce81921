#pragma once
// The paging procedure of the log grids: one page of any select and its row count.
#include "core/Connection.h"

namespace quorvel::server {

// Parameters "@sqlstr", "@currentpage", "@pagesize" in; "@allrecords" out.
// Two result sets: the first empty, the second the page.
void runPagingQuery(Connection& connection, const mw::Parcel& params, mw::StoredProcReply& reply);

}  // namespace quorvel::server
