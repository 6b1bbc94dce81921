/*
 * Manages operator accounts and passwords, each method filling one request and sending it through
 * the inherited Call. The outcome is a plain bool, except for ChangePassword, which sorts the
 * recorded error code into answers a form can tell apart.
 */
#include "data/UserManage.h"

#include "data/TaskCall.h"

namespace mw = quorvel::mw;

namespace {

// Shared by AddUser and UpdateUser, so both send the same six fields; the rpc chosen afterwards
// decides what they mean.
mw::UserRequest UserRequest(const QString& id, const QString& name, const QString& password, int type,
                            const QString& attribute, const QString& description) {
    mw::UserRequest request;
    request.set_id(id.toStdString());
    request.set_name(name.toStdString());
    request.set_password(password.toStdString());
    request.set_type(type);
    request.set_attribute(attribute.toStdString());
    request.set_description(description.toStdString());
    return request;
}

}  // namespace

bool TUserManage::AddUser(const QString& id, const QString& name, const QString& password, int type,
                          const QString& attribute, const QString& description) {
    auto request = UserRequest(id, name, password, type, attribute, description);
    mw::ExecuteReply reply;
    return Call(&mw::Task::Stub::AddUser, request, reply);
}

bool TUserManage::UpdateUser(const QString& id, const QString& name, const QString& password, int type,
                             const QString& attribute, const QString& description) {
    auto request = UserRequest(id, name, password, type, attribute, description);
    mw::ExecuteReply reply;
    return Call(&mw::Task::Stub::UpdateUser, request, reply);
}

bool TUserManage::RemoveUser(const QString& id) {
    mw::UserRequest request;
    // The id is all that is filled in; the other fields of the request keep their protobuf
    // defaults.
    request.set_id(id.toStdString());
    mw::ExecuteReply reply;
    return Call(&mw::Task::Stub::RemoveUser, request, reply);
}

// Sends no account, unlike SetPassword, and relies on Call having stored the failure: the switch
// must read LastError before another call on this object overwrites it. Two server codes get an
// answer of their own and the rest become Failed, with the details still in LastError.
TUserManage::PasswordChange TUserManage::ChangePassword(const QString& oldPassword, const QString& newPassword) {
    mw::PasswordRequest request;
    request.set_old_password(oldPassword.toStdString());
    request.set_new_password(newPassword.toStdString());
    mw::ExecuteReply reply;
    if (Call(&mw::Task::Stub::ChangePassword, request, reply)) return PasswordChange::Changed;
    switch (LastError().code) {
    case mw::PASSWORD_MISMATCH:
        return PasswordChange::WrongOldPassword;
    case mw::TOO_MANY_ATTEMPTS:
        return PasswordChange::TooManyAttempts;
    default:
        return PasswordChange::Failed;
    }
}

bool TUserManage::SetPassword(const QString& operatorId, const QString& newPassword) {
    mw::PasswordRequest request;
    // Names the account to change and leaves the old password unset.
    request.set_account(operatorId.toStdString());
    request.set_new_password(newPassword.toStdString());
    mw::ExecuteReply reply;
    return Call(&mw::Task::Stub::SetPassword, request, reply);
}
