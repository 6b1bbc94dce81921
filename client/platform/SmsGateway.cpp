#include "platform/SmsGateway.h"

#include "common/Gbk.h"
#include "platform/SmsBalance.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

#include <memory>

namespace {

std::string Gbk(const QString& text) { return quorvel::utf8ToGbk(text.toStdString()); }

// The library's reply copied out of its buffer on the calling thread; bytes that are
// not GBK are kept as Latin-1 rather than lost.
QString FromGbk(const char* reply) {
    if (!reply) return {};
    const std::string bytes(reply);
    if (auto utf8 = quorvel::gbkToUtf8(bytes)) return QString::fromStdString(*utf8);
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// Runs `call` on a thread of its own and waits for it, painting but taking no input,
// so a slow gateway neither freezes the window nor lets a second send start.
template <class Call>
QString RunOffTheUiThread(Call call) {
    QString result;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = call(); }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    return result;
}

}  // namespace

TWinSmsLibrary::TWinSmsLibrary(QString name) : name_(std::move(name)) {}

bool TWinSmsLibrary::Load(QString& error) {
    if (sendsms_ && remoney_) return true;
    // Beside the program first, then wherever the system looks for libraries.
    const QDir programDir(QCoreApplication::applicationDirPath());
    library_.setFileName(programDir.filePath(name_));
    if (!library_.load()) {
        // A library that is there but will not load says why; only a missing one is looked for elsewhere.
        const QString besideError = library_.errorString();
        const bool besideExists = QFileInfo::exists(programDir.filePath("lib" + name_ + ".so"));
        library_.setFileName(name_);
        if (besideExists || !library_.load()) {
            error = QStringLiteral("找不到短信接口库 %1（%2）").arg(name_, besideExists ? besideError : library_.errorString());
            return false;
        }
    }
    sendsms_ = reinterpret_cast<SendsmsFn>(library_.resolve("Sendsms"));
    remoney_ = reinterpret_cast<RemoneyFn>(library_.resolve("Remoney"));
    if (!sendsms_ || !remoney_) {
        error = QStringLiteral("短信接口库 %1 缺少 Sendsms 或 Remoney 函数").arg(library_.fileName());
        sendsms_ = nullptr;
        remoney_ = nullptr;
        library_.unload();
        return false;
    }
    return true;
}

std::optional<QString> TWinSmsLibrary::Sendsms(const QString& account, const QString& password,
                                               const QString& mobiles, const QString& message,
                                               const QString& sendTime, QString& error) {
    if (!Load(error)) return std::nullopt;
    const std::string a = Gbk(account), p = Gbk(password), m = Gbk(mobiles), t = Gbk(message), s = Gbk(sendTime);
    const SendsmsFn send = sendsms_;
    return RunOffTheUiThread([=] { return FromGbk(send(a.c_str(), p.c_str(), m.c_str(), t.c_str(), "", s.c_str())); });
}

std::optional<QString> TWinSmsLibrary::Remoney(const QString& account, const QString& password, QString& error) {
    if (!Load(error)) return std::nullopt;
    const std::string a = Gbk(account), p = Gbk(password);
    const RemoneyFn balance = remoney_;
    const QString reply = RunOffTheUiThread([=] { return FromGbk(balance(a.c_str(), p.c_str())); });
    if (IsSmsBalance(reply)) return reply;
    error = reply.isEmpty() ? QStringLiteral("短信接口没有给出余额") : reply;
    return std::nullopt;
}

ISmsGateway& ProgramSmsGateway() {
    static TWinSmsLibrary library;
    return library;
}
