/*
 * Adds, revokes and lists terminals, one Task rpc each, through the inherited Call, which keeps
 * any failure for LastError.
 */
#include "data/TerminalAdmin.h"

#include "data/TaskCall.h"

namespace mw = quorvel::mw;

bool TTerminalAdmin::AddTerminal(const QString& branch, const QString& name, qint64& id, QString& token) {
    mw::TerminalRequest request;
    request.set_branch(branch.toStdString());
    request.set_name(name.toStdString());
    mw::TerminalReply reply;
    // On failure the caller's `id` and `token` stay untouched.
    if (!Call(&mw::Task::Stub::AddTerminal, request, reply)) return false;
    id = reply.id();
    token = QString::fromStdString(reply.token());
    return true;
}

bool TTerminalAdmin::RevokeTerminal(qint64 id) {
    mw::TerminalRequest request;
    request.set_id(id);
    mw::TerminalReply reply;
    return Call(&mw::Task::Stub::RevokeTerminal, request, reply);
}

bool TTerminalAdmin::ListTerminals(QList<TCheckinTerminal>& terminals) {
    mw::TerminalRequest request;
    mw::TerminalReply reply;
    if (!Call(&mw::Task::Stub::ListTerminals, request, reply)) return false;
    // Cleared after the call has succeeded, so a failed listing leaves the caller's old list whole
    // and a good one replaces it.
    terminals.clear();
    for (const mw::Terminal& t : reply.terminals())
        terminals.append({t.id(), QString::fromStdString(t.name()), QString::fromStdString(t.branch()), t.revoked()});
    return true;
}
