/*
 * Converts ticket layouts between XML and TicketLayout and fills the variables into a ticket's
 * text. The parser builds a layout of its own and hands it over only when the whole document has
 * passed; functions that can fail return a message, empty on success. The writer leaves out
 * several attributes when they equal what the parser would assume, so the defaults on both sides
 * must agree. Saving runs its output through the parser before it touches the file.
 */
#include "platform/TicketLayout.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <optional>

namespace {

// Attribute access that remembers the first problem, so the parser reads
// straight through and reports one error with its line.
class Attributes {
public:
    // The attributes are copied, so they outlast the reader's next step. The reader itself is held
    // by reference for its line number and element name, and it and the error string must outlive
    // this object.
    Attributes(const QXmlStreamReader& xml, QString* error) : xml_(xml), attrs_(xml.attributes()), error_(error) {}

    // Without a fallback the attribute is required. A failure is only recorded; the caller goes on
    // with the number returned, and the parser gives up later because of the recorded error.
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

    // A missing attribute counts as false. Only the exact words pass: "True" or "1" is an error.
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

// Leaves *layout untouched unless the whole source is accepted, so a caller keeps its earlier
// layout on failure.
QString ParseTicketLayout(const QByteArray& source, TicketLayout* layout) {
    QXmlStreamReader xml(source);
    QString error;
    TicketLayout parsed;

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
        parsed.fontFamily = paper.text(QStringLiteral("font"), QString());
    }
    // Must follow the reading of paper width and margins, as it gives items their default width:
    // with 70 mm printable, an item at x 10 without a width gets 60.
    const double printableWidth = parsed.printableWidth();

    // Ends at </ticket>, at the first recorded problem or at broken XML; the checks after the loop
    // tell these apart.
    while (error.isEmpty() && xml.readNextStartElement()) {
        Attributes item(xml, &error);
        if (xml.name() == QLatin1String("text")) {
            TicketText text;
            text.x = item.number(QStringLiteral("x"));
            text.y = item.number(QStringLiteral("y"));
            text.width = item.number(QStringLiteral("width"), printableWidth - text.x);
            text.fontFamily = item.text(QStringLiteral("font"), parsed.fontFamily);
            text.pointSize = item.number(QStringLiteral("size"), text.pointSize);
            text.bold = item.flag(QStringLiteral("bold"));
            text.alignment = item.alignment();
            // Comes after the attributes because it moves the reader past </text>, ready for the
            // next item. An element nested in the text makes it a reader error.
            text.text = xml.readElementText();
            parsed.texts.append(text);
        } else if (xml.name() == QLatin1String("line")) {
            TicketLine line;
            line.x = item.number(QStringLiteral("x"), 0);
            line.y = item.number(QStringLiteral("y"));
            line.width = item.number(QStringLiteral("width"), printableWidth - line.x);
            line.thickness = item.number(QStringLiteral("thickness"), line.thickness);
            parsed.lines.append(line);
            // Moves past the line's end tag. Without this the next readNextStartElement would meet
            // that end tag, return false and end the loop early.
            xml.skipCurrentElement();
        } else {
            error = QStringLiteral("第 %1 行：不认识的元素 <%2>").arg(xml.lineNumber()).arg(xml.name());
        }
    }
    if (!error.isEmpty()) return error;
    while (!xml.atEnd()) xml.readNext();  // anything broken after </ticket> counts too
    if (xml.hasError()) return QStringLiteral("第 %1 行：%2").arg(xml.lineNumber()).arg(xml.errorString());
    // Checked last, so a bad attribute or broken XML is reported first.
    if (printableWidth <= 0) return QStringLiteral("纸宽 %1 毫米容不下左右边距").arg(parsed.paperWidth);
    *layout = parsed;
    return {};
}

namespace {

// The shortest digits that read back as the same double, so the exact width comparisons below
// still hold after saving and loading.
QString Number(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

// XML 1.0 holds no other control characters, nor lone surrogates; a carriage
// return would come back as a line feed.
QString XmlText(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A proper surrogate pair is copied whole, the index stepping over its second half; a
        // surrogate without its partner matches neither branch and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += text.at(++i);
        } else if ((c.unicode() >= 0x20 && !c.isSurrogate() && c.unicode() < 0xFFFE) || c == u'\t' || c == u'\n') {
            kept += c;
        }
    }
    return kept;
}

void WriteText(QXmlStreamWriter& xml, const TicketLayout& layout, const TicketText& text) {
    xml.writeStartElement(QStringLiteral("text"));
    xml.writeAttribute(QStringLiteral("x"), Number(text.x));
    xml.writeAttribute(QStringLiteral("y"), Number(text.y));
    // Left out when the text reaches the right margin, which the parser assumes anyway: 70
    // printable, x 10 and width 60 write nothing. Such a text then follows the paper if the
    // ticket's width is edited in the file.
    if (text.width != layout.printableWidth() - text.x) xml.writeAttribute(QStringLiteral("width"), Number(text.width));
    // A text with no font under a ticket that names one is written with an empty attribute;
    // leaving it out would make it inherit the ticket's font.
    if (text.fontFamily != layout.fontFamily) xml.writeAttribute(QStringLiteral("font"), XmlText(text.fontFamily));
    xml.writeAttribute(QStringLiteral("size"), Number(text.pointSize));
    if (text.bold) xml.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
    // Tested as bits, since an alignment may carry vertical flags too. Left is the parser's
    // default and is not written.
    if (text.alignment & Qt::AlignHCenter)
        xml.writeAttribute(QStringLiteral("align"), QStringLiteral("center"));
    else if (text.alignment & Qt::AlignRight)
        xml.writeAttribute(QStringLiteral("align"), QStringLiteral("right"));
    xml.writeCharacters(XmlText(text.text));
    xml.writeEndElement();
}

void WriteLine(QXmlStreamWriter& xml, const TicketLayout& layout, const TicketLine& line) {
    xml.writeStartElement(QStringLiteral("line"));
    // Zero can go unwritten here because the parser gives a line's x that default; a text's x is
    // required.
    if (line.x != 0) xml.writeAttribute(QStringLiteral("x"), Number(line.x));
    xml.writeAttribute(QStringLiteral("y"), Number(line.y));
    if (line.width != layout.printableWidth() - line.x) xml.writeAttribute(QStringLiteral("width"), Number(line.width));
    xml.writeAttribute(QStringLiteral("thickness"), Number(line.thickness));
    xml.writeEndElement();
}

}  // namespace

QByteArray WriteTicketLayout(const TicketLayout& layout) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeComment(QStringLiteral(" Sign-in ticket; see docs/ticket-layout.md. "));
    xml.writeStartElement(QStringLiteral("ticket"));
    xml.writeAttribute(QStringLiteral("width"), Number(layout.paperWidth));
    xml.writeAttribute(QStringLiteral("height"), Number(layout.paperHeight));
    xml.writeAttribute(QStringLiteral("margin-left"), Number(layout.marginLeft));
    xml.writeAttribute(QStringLiteral("margin-right"), Number(layout.marginRight));
    xml.writeAttribute(QStringLiteral("margin-top"), Number(layout.marginTop));
    if (!layout.fontFamily.isEmpty()) xml.writeAttribute(QStringLiteral("font"), XmlText(layout.fontFamily));
    // Top to bottom, so the file reads like the ticket; each list keeps its order.
    qsizetype t = 0, l = 0;
    // Merges the two lists by y, a text going first on a tie: texts at 2 and 10 with a line at 5
    // come out as text, line, text.
    while (t < layout.texts.size() || l < layout.lines.size()) {
        // The size tests come before the comparison, so neither list is read past its end once it
        // is used up.
        if (l == layout.lines.size() || (t < layout.texts.size() && layout.texts[t].y <= layout.lines[l].y))
            WriteText(xml, layout, layout.texts[t++]);
        else
            WriteLine(xml, layout, layout.lines[l++]);
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QString LoadTicketLayout(const QString& fileName, TicketLayout* layout) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取小票格式文件 %1：%2").arg(fileName, file.errorString());
    // The parser knows only the line, so the file name is added here.
    if (const QString error = ParseTicketLayout(file.readAll(), layout); !error.isEmpty())
        return QStringLiteral("小票格式文件 %1 有误：%2").arg(fileName, error);
    return {};
}

QString SaveTicketLayout(const QString& fileName, const TicketLayout& layout) {
    const QByteArray written = WriteTicketLayout(layout);
    // A file the printer would refuse is not worth the old one.
    TicketLayout check;
    if (const QString error = ParseTicketLayout(written, &check); !error.isEmpty())
        return QStringLiteral("小票格式有误，未保存：%1").arg(error);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves the old layout whole.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(written) < 0 || !file.commit())
        return QStringLiteral("无法写入小票格式文件 %1：%2").arg(fileName, file.errorString());
    return {};
}

void SetTicketPaper(TicketLayout* layout, double paperWidth, double marginLeft, double marginRight) {
    // Taken before the paper changes, as it tells which items reached the old right margin.
    const double oldPrintable = layout->printableWidth();
    layout->paperWidth = paperWidth;
    layout->marginLeft = marginLeft;
    layout->marginRight = marginRight;
    const double printable = layout->printableWidth();
    // Only widths that filled the old space are stretched or shrunk. When printable width goes
    // from 70 to 48, a text at x 10 with width 60 becomes 38, while one with width 30 stays 30.
    // Positions are not moved.
    for (TicketText& text : layout->texts)
        if (text.width == oldPrintable - text.x) text.width = printable - text.x;
    for (TicketLine& line : layout->lines)
        if (line.width == oldPrintable - line.x) line.width = printable - line.x;
}

// Replaces each [name] with what value() gives for it. Brackets around anything else, such as [1a]
// or [a b], stay as written. Matches come from the original text, so brackets inside a value are
// not expanded again.
QString RenderTicketText(const QString& text, const std::function<QVariant(const QString&)>& value) {
    static const QRegularExpression variable(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
    QString rendered;
    qsizetype done = 0;
    for (const auto& match : variable.globalMatch(text)) {
        // Copies the plain text since the last variable: for "A[x]B" this adds "A", then done
        // moves to 4 and the tail below adds "B".
        rendered += QStringView(text).mid(done, match.capturedStart() - done);
        rendered += value(match.captured(1)).toString();
        done = match.capturedEnd();
    }
    rendered += QStringView(text).mid(done);
    return rendered;
}
