#include "platform/TicketLayout.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <optional>

namespace {

// Attribute access that remembers the first problem, so the parser reads
// straight through and reports one error with its line.
class Attributes {
public:
    Attributes(const QXmlStreamReader& xml, QString* error) : xml_(xml), attrs_(xml.attributes()), error_(error) {}

    double number(const QString& name, std::optional<double> fallback = std::nullopt) {
        if (!attrs_.hasAttribute(name)) {
            if (fallback) return *fallback;
            fail(QStringLiteral("<%1> 缺少属性 %2").arg(xml_.name(), name));
            return 0;
        }
        bool ok = false;
        const double value = attrs_.value(name).toDouble(&ok);
        if (!ok || value < 0) fail(QStringLiteral("属性 %1 应为不小于 0 的数：%2").arg(name, attrs_.value(name)));
        return value;
    }

    QString text(const QString& name, const QString& fallback) const {
        return attrs_.hasAttribute(name) ? attrs_.value(name).toString() : fallback;
    }

    bool flag(const QString& name) {
        const QString value = text(name, QStringLiteral("false"));
        if (value != QLatin1String("true") && value != QLatin1String("false"))
            fail(QStringLiteral("属性 %1 应为 true 或 false：%2").arg(name, value));
        return value == QLatin1String("true");
    }

    Qt::Alignment alignment() {
        const QString value = text(QStringLiteral("align"), QStringLiteral("left"));
        if (value == QLatin1String("left")) return Qt::AlignLeft;
        if (value == QLatin1String("center")) return Qt::AlignHCenter;
        if (value == QLatin1String("right")) return Qt::AlignRight;
        fail(QStringLiteral("属性 align 应为 left、center 或 right：%1").arg(value));
        return Qt::AlignLeft;
    }

private:
    void fail(const QString& what) {
        if (error_->isEmpty()) *error_ = QStringLiteral("第 %1 行：%2").arg(xml_.lineNumber()).arg(what);
    }

    const QXmlStreamReader& xml_;
    const QXmlStreamAttributes attrs_;
    QString* error_;
};

}  // namespace

QString ParseTicketLayout(const QByteArray& source, TicketLayout* layout) {
    QXmlStreamReader xml(source);
    QString error;
    TicketLayout parsed;
    QString defaultFont;

    if (!xml.readNextStartElement()) return QStringLiteral("不是小票格式：%1").arg(xml.errorString());
    if (xml.name() != QLatin1String("ticket"))
        return QStringLiteral("第 %1 行：根元素应为 <ticket>，却是 <%2>").arg(xml.lineNumber()).arg(xml.name());
    {
        Attributes paper(xml, &error);
        parsed.paperWidth = paper.number(QStringLiteral("width"));
        parsed.paperHeight = paper.number(QStringLiteral("height"));
        parsed.marginLeft = paper.number(QStringLiteral("margin-left"), 0);
        parsed.marginTop = paper.number(QStringLiteral("margin-top"), 0);
        parsed.marginRight = paper.number(QStringLiteral("margin-right"), 0);
        defaultFont = paper.text(QStringLiteral("font"), QString());
    }
    const double printableWidth = parsed.paperWidth - parsed.marginLeft - parsed.marginRight;

    while (error.isEmpty() && xml.readNextStartElement()) {
        Attributes item(xml, &error);
        if (xml.name() == QLatin1String("text")) {
            TicketText text;
            text.x = item.number(QStringLiteral("x"));
            text.y = item.number(QStringLiteral("y"));
            text.width = item.number(QStringLiteral("width"), printableWidth - text.x);
            text.fontFamily = item.text(QStringLiteral("font"), defaultFont);
            text.pointSize = item.number(QStringLiteral("size"), text.pointSize);
            text.bold = item.flag(QStringLiteral("bold"));
            text.alignment = item.alignment();
            text.text = xml.readElementText();
            parsed.texts.append(text);
        } else if (xml.name() == QLatin1String("line")) {
            TicketLine line;
            line.x = item.number(QStringLiteral("x"), 0);
            line.y = item.number(QStringLiteral("y"));
            line.width = item.number(QStringLiteral("width"), printableWidth - line.x);
            line.thickness = item.number(QStringLiteral("thickness"), line.thickness);
            parsed.lines.append(line);
            xml.skipCurrentElement();
        } else {
            error = QStringLiteral("第 %1 行：不认识的元素 <%2>").arg(xml.lineNumber()).arg(xml.name());
        }
    }
    if (!error.isEmpty()) return error;
    while (!xml.atEnd()) xml.readNext();  // anything broken after </ticket> counts too
    if (xml.hasError()) return QStringLiteral("第 %1 行：%2").arg(xml.lineNumber()).arg(xml.errorString());
    if (printableWidth <= 0) return QStringLiteral("纸宽 %1 毫米容不下左右边距").arg(parsed.paperWidth);
    *layout = parsed;
    return {};
}

QString RenderTicketText(const QString& text, const std::function<QVariant(const QString&)>& value) {
    static const QRegularExpression variable(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
    QString rendered;
    qsizetype done = 0;
    for (const auto& match : variable.globalMatch(text)) {
        rendered += QStringView(text).mid(done, match.capturedStart() - done);
        rendered += value(match.captured(1)).toString();
        done = match.capturedEnd();
    }
    rendered += QStringView(text).mid(done);
    return rendered;
}
