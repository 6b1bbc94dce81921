/*
 * Edits the connection settings that the main window holds. showEvent copies them from frmMain
 * into the fields, and btnOkClick takes them back: it checks every field first, then updates
 * frmMain, then writes the same values to the ini file. A rejected entry therefore changes neither
 * and leaves the dialog open for correction. frmMain has to exist before the dialog is shown.
 */
#include "app/SetupForm.h"

#include "app/DialogLayout.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "app/ProfileFile.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kCaption = QStringLiteral("操作提示");

// A port is a whole number from 1 to 65535; anything else is invalid.
bool validPort(const QString& text, int& port) {
    // toInt clears ok for text that is no number or overflows an int; the range test handles the
    // rest, so "70000" parses but is refused.
    bool ok = false;
    port = text.toInt(&ok);
    return ok && port >= 1 && port <= 65535;
}

}  // namespace

TSetupForm::TSetupForm(QWidget* parent) : QDialog(parent) {
    setObjectName("SetupForm");
    setWindowTitle(QStringLiteral("设置联网参数"));
    auto* form = new QFormLayout;
    auto field = [&](const char* name, const QString& label) { return AddFormRow<QLineEdit>(this, form, name, label); };
    edtNodeAddress = field("edtNodeAddress", QStringLiteral("服务器地址"));
    edtMsgPort = field("edtMsgPort", QStringLiteral("消息端口号"));
    edtTaskPort = field("edtTaskPort", QStringLiteral("任务端口号"));
    edtNodeId = field("edtNodeId", QStringLiteral("服务器标识"));
    edtDatabaseId = field("edtDatabaseId", QStringLiteral("数据库标识"));
    edtProvinceId = field("edtProvinceId", QStringLiteral("省份限定码"));
    edtWebPort = field("edtWebPort", QStringLiteral("Web端口号"));
    LayOutFormDialog(this, form, btnOk, QStringLiteral("确定(&Y)"), btnCancel, QStringLiteral("取消(X)"));
    // Has to follow LayOutFormDialog, which sets the btnOk used here.
    connect(btnOk, &QPushButton::clicked, this, &TSetupForm::btnOkClick);
}

// Filling the fields at every showing, not in the constructor, replaces edits abandoned earlier
// with the values now in force.
void TSetupForm::showEvent(QShowEvent* event) {
    const TfrmMain& m = *frmMain;
    edtNodeAddress->setText(m.s_NodeAddress);
    edtMsgPort->setText(QString::number(m.s_MsgPort));
    edtTaskPort->setText(QString::number(m.s_TaskPort));
    edtNodeId->setText(m.s_NodeId);
    edtDatabaseId->setText(m.s_DatabaseId);
    edtProvinceId->setText(m.s_ProvinceId);
    edtWebPort->setText(QString::number(m.s_WebPort));
    QDialog::showEvent(event);
}

void TSetupForm::btnOkClick() {
    // Blank fields are caught first, so an empty port gets the message about incomplete input and
    // not the one about an invalid port.
    for (QLineEdit* edit :
         {edtNodeAddress, edtMsgPort, edtTaskPort, edtNodeId, edtDatabaseId, edtProvinceId, edtWebPort}) {
        if (edit->text().trimmed().isEmpty()) {
            Messages::show(this, QStringLiteral("对不起，参数填写不完整，请重新输入！"), kCaption,
                           Messages::Icon::Information);
            return;
        }
    }
    int msgPort = 0, taskPort = 0, webPort = 0;
    // Each row ties a field to its result and its message. The results are locals, so a bad third
    // port cannot leave the first two already changed in frmMain.
    const struct {
        QLineEdit* edit;
        int* port;
        QString message;
    } ports[] = {
        {edtMsgPort, &msgPort, QStringLiteral("对不起，消息端口号无效，请重新输入！")},
        {edtTaskPort, &taskPort, QStringLiteral("对不起，任务端口号无效，请重新输入！")},
        {edtWebPort, &webPort, QStringLiteral("对不起，Web端口号无效，请重新输入！")},
    };
    for (const auto& p : ports) {
        if (!validPort(p.edit->text().trimmed(), *p.port)) {
            Messages::show(this, p.message, kCaption, Messages::Icon::Information);
            return;
        }
    }
    TfrmMain& m = *frmMain;
    m.s_NodeAddress = edtNodeAddress->text().trimmed();
    m.s_MsgPort = msgPort;
    m.s_TaskPort = taskPort;
    m.s_WebPort = webPort;
    m.s_NodeId = edtNodeId->text().trimmed();
    m.s_DatabaseId = edtDatabaseId->text().trimmed();
    m.s_ProvinceId = edtProvinceId->text().trimmed();
    // The name is appended directly, so s_DefaultDir has to end with a separator. Each write below
    // saves the file on its own, and section names ignore case, so "system" also finds an existing
    // "[System]".
    ProfileFile ini(m.s_DefaultDir + "tovra.ini");
    ini.writeString("system", "Node Server Address", m.s_NodeAddress);
    ini.writeInteger("system", "Message Port", m.s_MsgPort);
    ini.writeInteger("system", "Task Port", m.s_TaskPort);
    ini.writeInteger("system", "Web Port", m.s_WebPort);
    ini.writeString("system", "Node Id", m.s_NodeId);
    ini.writeString("system", "Database Id", m.s_DatabaseId);
    ini.writeString("system", "Province List", m.s_ProvinceId);
    accept();
}
