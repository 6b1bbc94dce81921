#pragma once
// Meetings that divide a day's sign-ins. The database numbers them: ID is read, never written.
#include "data/EntityList.h"
#include "data/EntityRecord.h"

class TMeeting : public EntityRecord<TMeeting> {
public:
    static constexpr const char* TableName = "Meeting";
    static constexpr EntityColumn Columns[] = {
        IdentityColumn("ID"),
        TextColumn("Title", 50),
        DateTimeColumn("BeginTime"),
        DateTimeColumn("EndTime"),
    };

    ENTITY_COLUMN(ID)
    ENTITY_COLUMN(Title)
    ENTITY_COLUMN(BeginTime)
    ENTITY_COLUMN(EndTime)
};

extern template class EntityRecord<TMeeting>;
using TMeetingList = EntityList<TMeeting>;
extern template class EntityList<TMeeting>;
