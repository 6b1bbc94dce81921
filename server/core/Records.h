#pragma once
// Writing rows from a parcel or a dataset: the values are bound, never spliced,
// and every table and column name is checked against the database first.
#include "core/Connection.h"

#include <string>
#include <vector>

namespace quorvel::server {

int64_t appendRecord(Connection& connection, const mw::RecordRequest& request);
int64_t updateRecord(Connection& connection, const mw::RecordRequest& request);
// Inserts every row of the dataset.
int64_t writeDataset(Connection& connection, const mw::WriteDatasetRequest& request);
// Updates each row of the dataset where its key fields match (and the condition holds).
int64_t updateDataset(Connection& connection, const mw::WriteDatasetRequest& request);

}  // namespace quorvel::server
