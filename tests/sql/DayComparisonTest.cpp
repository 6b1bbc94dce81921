// Comparisons of a date column's day with today's select the same rows whether
// the database evaluates DATEDIFF row by row or seeks the column's index for a day range.
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace quorvel::sql::test {
namespace {

// Local date `daysAgo` days before today with the given time, as "yyyy/MM/dd HH:mm:ss.fff"
// or, with `dashes`, "yyyy-MM-dd HH:mm:ss.fff": the column holds both spellings.
std::string localDate(int daysAgo, const char* time, bool dashes) {
    std::time_t now = std::time(nullptr);
    std::tm day{};
    localtime_r(&now, &day);
    day.tm_mday -= daysAgo;
    day.tm_hour = 12;  // away from any daylight-saving jump
    day.tm_isdst = -1;
    std::mktime(&day);
    char text[40];
    std::snprintf(text, sizeof text, dashes ? "%04d-%02d-%02d %s" : "%04d/%02d/%02d %s", day.tm_year + 1900,
                  day.tm_mon + 1, day.tm_mday, time);
    return text;
}

struct Stamp {
    int daysAgo;
    const char* time;
};
// Each day's first and last instant, a day boundary on either side of every tested number.
const Stamp kStamps[] = {{-2, "00:00:00.000"}, {-1, "23:59:59.999"}, {0, "00:00:00.000"}, {0, "23:59:59.999"},
                         {1, "00:00:00.000"},  {1, "23:59:59.999"},  {2, "12:00:00.000"}, {29, "23:59:59.999"},
                         {30, "00:00:00.000"}, {30, "23:59:59.999"}, {31, "00:00:00.000"}};

// The date column is declared as the server declares its date columns on each backend.
class DayComparison : public OnEachBackend<> {
protected:
    void SetUp() override {
        OnEachBackend::SetUp();
        if (IsSkipped()) return;
        db().execNative(db().dialect() == Dialect::Sqlite
                            ? "create table Log(Id integer primary key, At DATETIME TEXT COLLATE QDT)"
                            : "create table Log(Id integer primary key, At timestamp(3))");
        db().execNative("create index Log_At on Log(At)");
        db().query("insert into Log(Id, At) values(100, NULL)");
        int id = 1;
        for (const Stamp& s : kStamps)
            db().query("insert into Log(Id, At) values(" + std::to_string(id++) + ", '" +
                       localDate(s.daysAgo, s.time, id % 2 == 0) + "')");
    }

    // The ids of the stamps whose day the predicate takes, in order.
    static std::vector<std::string> idsWhere(const std::function<bool(int daysAgo)>& takes) {
        std::vector<std::string> ids;
        for (size_t i = 0; i < std::size(kStamps); ++i)
            if (takes(kStamps[i].daysAgo)) ids.push_back(std::to_string(i + 1));
        return ids;
    }

};
INSTANTIATE_TEST_SUITE_P(Backends, DayComparison, kBothBackends, backendName);

struct Case {
    const char* condition;
    std::function<bool(int daysAgo)> takes;
    bool seeksIndex;
};

TEST_P(DayComparison, RangesSelectTheRowsOfDatediffAndSeekTheIndex) {
    const Case cases[] = {
        {"datediff(dd,At,getdate())=0", [](int k) { return k == 0; }, true},
        {"DateDiff(day,Log.At,GETDATE())=1", [](int k) { return k == 1; }, true},
        {"datediff(d,[At],getdate())<30", [](int k) { return k < 30; }, true},
        {"datediff(dd,At,getdate())<=30", [](int k) { return k <= 30; }, true},
        {"datediff(dd,At,getdate())>1", [](int k) { return k > 1; }, true},
        {"datediff(dd,At,getdate())>=30", [](int k) { return k >= 30; }, true},
        {"Id>0 and datediff(dd,At,getdate())=0 and Id<50", [](int k) { return k == 0; }, false},
        // Forms that stay DATEDIFF, with their own meaning kept.
        {"datediff(dd,At,getdate())=0+1", [](int k) { return k == 1; }, false},
        {"datediff(dd,At,getdate())*2=2", [](int k) { return k == 1; }, false},
        {"1=datediff(dd,At,getdate())", [](int k) { return k == 1; }, false},
        {"datediff(dd,At,getdate())<>0", [](int k) { return k != 0; }, false},
        {"datediff(dd,getdate(),At)=1", [](int k) { return k == -1; }, false},
        {"not datediff(dd,At,getdate())=0", [](int k) { return k != 0; }, false},
    };
    for (const Case& c : cases) {
        const std::string select = std::string("select Id from Log where ") + c.condition + " order by Id";
        EXPECT_EQ(db().column(select), idsWhere(c.takes)) << c.condition;
        if (c.seeksIndex)
            EXPECT_TRUE(db().seeksIndex(std::string("select Id from Log where ") + c.condition, "Log_At"))
                << c.condition;
    }
}

TEST_P(DayComparison, AsAValueItIsTrueFalseOrNullAsDatediffIs) {
    // The last row is NULL: the comparison is NULL there as well.
    EXPECT_EQ(db().column("select datediff(dd,At,getdate())=0 from Log where Id in (3, 5, 100) order by Id"),
              (std::vector<std::string>{"1", "0", "NULL"}));
    EXPECT_EQ(db().column("select case when datediff(dd,At,getdate())<1 then 'recent' else 'older' end from Log "
                         "where Id in (1, 6) order by Id"),
              (std::vector<std::string>{"recent", "older"}));
}

}  // namespace
}  // namespace quorvel::sql::test
