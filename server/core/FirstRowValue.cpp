#include "core/FirstRowValue.h"

#include <strings.h>

namespace quorvel::server {

const mw::Value* firstRowValue(const mw::Dataset& ds, const char* column) {
    if (ds.rows_size() == 0) return nullptr;
    for (int i = 0; i < ds.fields_size() && i < ds.rows(0).values_size(); ++i)
        if (strcasecmp(ds.fields(i).name().c_str(), column) == 0) return &ds.rows(0).values(i);
    return nullptr;
}

}  // namespace quorvel::server
