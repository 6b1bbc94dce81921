/*
 * Builds the SQL text of the sign-in lookups, with the typed or stored number quoted by
 * quoteLiteral.
 */
#include "common/SignInStatements.h"

#include "common/SqlQuote.h"

namespace quorvel {

std::string memberLookupStatement(std::string_view typed) {
    const std::string v = quoteLiteral(typed);
    // Both joins are inner: a member whose department or card level row is absent is not found.
    return "SELECT Employee.CardId,DepName,Sex,Name,datediff(year,Birthday,getdate()) as "
           "Age,Birthday,Num,getpoint,Point,"
           "Address,Mobile,Photo,CardFaceNo,his,employee.remark,IsLock,IsPrivilege FROM "
           "(Employee inner join Department on "
           "Employee.DepId=Department.Id) inner join CardLevel on employee.levelid=cardlevel.id "
           "and (Employee.CardId=" +
           v + " or Employee.Mobile=" + v + " or CardFaceNo=" + v + ") ";
}

std::string latestSignInStatement(std::string_view card) {
    // Latest means the highest Id, not the greatest CreateTime.
    return "select top 1 CreateTime from SignLog where Cardid=" + quoteLiteral(card) + " order by Id desc ";
}

std::string signedTodayStatement(std::string_view card) {
    // Day boundaries count, not 24 hours: a sign-in at 23:50 is no longer today's at 00:10.
    return "SELECT Count(*) as num FROM Employee inner join SignLog on Employee.CardId=SignLog.CardId and "
           "Employee.CardId=" +
           quoteLiteral(card) + " and IsPrivilege=0 and datediff(dd,SignLog.CreateTime,getdate())=0 ";
}

}  // namespace quorvel
