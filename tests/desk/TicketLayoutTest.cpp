#include "TicketSamples.h"
#include "platform/TicketLayout.h"

#include <gtest/gtest.h>

namespace {

QStringList RenderAll(const TicketLayout& layout) {
    QStringList rendered;
    for (const TicketText& text : layout.texts) rendered << RenderTicketText(text.text, SampleTicketValue);
    return rendered;
}

TEST(TicketLayout, DefaultLayoutFits58MmPaperAndShowsAllEightValues) {
    TicketLayout layout;
    ASSERT_EQ(ParseTicketLayout(ReadDefaultTicketLayout(), &layout), "");
    EXPECT_EQ(layout.paperWidth, 58);
    for (const TicketText& text : layout.texts) {
        EXPECT_LE(text.x + text.width, layout.paperWidth - layout.marginLeft - layout.marginRight)
            << text.text.toStdString();
        EXPECT_LT(text.y, layout.paperHeight - layout.marginTop) << text.text.toStdString();
    }
    ASSERT_FALSE(layout.lines.isEmpty());
    ASSERT_FALSE(layout.texts.isEmpty());
    EXPECT_EQ(layout.texts.first().text, "签到凭条");
    EXPECT_TRUE(layout.texts.first().bold);
    EXPECT_EQ(layout.texts.first().alignment, Qt::AlignHCenter);

    const QStringList rendered = RenderAll(layout);
    for (const QString& line : QStringList{"卡号：C-90817", "姓名：王小明", "场次：第41场", "序号：263",
                                           "积分余额：1875", "近37天签到：19次", "2024年05月01日08时30分"})
        EXPECT_TRUE(rendered.contains(line)) << line.toStdString() << " not in " << rendered.join(" | ").toStdString();
}

TEST(TicketLayout, OmittedAttributesTakeTheirDefaults) {
    TicketLayout layout;
    ASSERT_EQ(ParseTicketLayout(R"(<ticket width="80" height="50" margin-left="4" margin-right="6" font="Serif">
                                     <text x="10" y="2">A</text>
                                     <text x="0" y="8" width="30" font="Mono" size="12.5" bold="true" align="right">B</text>
                                     <line y="20"/>
                                   </ticket>)",
                                &layout),
              "");
    EXPECT_EQ(layout.marginTop, 0);
    ASSERT_EQ(layout.texts.size(), 2);
    const TicketText& a = layout.texts[0];
    EXPECT_EQ(a.width, 80 - 4 - 6 - 10);  // up to the right margin
    EXPECT_EQ(a.fontFamily, "Serif");
    EXPECT_EQ(a.pointSize, 9);
    EXPECT_FALSE(a.bold);
    EXPECT_EQ(a.alignment, Qt::AlignLeft);
    const TicketText& b = layout.texts[1];
    EXPECT_EQ(b.width, 30);
    EXPECT_EQ(b.fontFamily, "Mono");
    EXPECT_EQ(b.pointSize, 12.5);
    EXPECT_TRUE(b.bold);
    EXPECT_EQ(b.alignment, Qt::AlignRight);
    ASSERT_EQ(layout.lines.size(), 1);
    EXPECT_EQ(layout.lines[0].x, 0);
    EXPECT_EQ(layout.lines[0].width, 70);
    EXPECT_EQ(layout.lines[0].thickness, 0.3);
}

TEST(TicketLayout, VariablesAreReplacedByExactNameAndUnknownOnesVanish) {
    struct Case {
        QString text, rendered;
    };
    const Case cases[] = {
        {"姓名：[Name]", "姓名：王小明"},
        {"[EmpNo]/[EmpNo]", "C-90817/C-90817"},
        {"[Number][Point]", "2631875"},
        {"[name]|[NAME]|[Birthday]", "||"},
        {"[ Name ] [] [1a] [Name", "[ Name ] [] [1a] [Name"},
        {"没有变量", "没有变量"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenderTicketText(c.text, SampleTicketValue), c.rendered) << c.text.toStdString();
}

TEST(TicketLayout, MalformedLayoutsAreRejectedWithTheirLine) {
    struct Case {
        QByteArray xml;
        QString mentions;
    };
    const Case cases[] = {
        {"", ""},
        {"卡号：[EmpNo]", ""},
        {"<report width=\"58\" height=\"80\"/>", "<report>"},
        {"<ticket height=\"80\"/>", "属性 width"},
        {"<ticket width=\"58\" height=\"80\">\n<text y=\"1\">A</text></ticket>", "第 2 行"},
        {"<ticket width=\"58\" height=\"80\"><text x=\"a\" y=\"1\">A</text></ticket>", "属性 x "},
        {"<ticket width=\"58\" height=\"80\"><text x=\"-1\" y=\"1\">A</text></ticket>", "属性 x "},
        {"<ticket width=\"58\" height=\"80\"><text x=\"0\" y=\"1\" align=\"middle\">A</text></ticket>", "middle"},
        {"<ticket width=\"58\" height=\"80\"><text x=\"0\" y=\"1\" bold=\"yes\">A</text></ticket>", "yes"},
        {"<ticket width=\"58\" height=\"80\"><image x=\"0\" y=\"1\"/></ticket>", "<image>"},
        {"<ticket width=\"58\" height=\"80\"><line/></ticket>", "属性 y"},
        {"<ticket width=\"58\" height=\"80\"><text x=\"0\" y=\"1\">A</ticket>", ""},
        {"<ticket width=\"58\" height=\"80\"></ticket><extra/>", ""},
        {"<ticket width=\"20\" height=\"80\" margin-left=\"10\" margin-right=\"10\"/>", "边距"},
    };
    for (const auto& c : cases) {
        TicketLayout layout;
        layout.paperWidth = -1;  // untouched on failure
        const QString error = ParseTicketLayout(c.xml, &layout);
        EXPECT_FALSE(error.isEmpty()) << c.xml.toStdString();
        EXPECT_TRUE(error.contains(c.mentions)) << error.toStdString();
        EXPECT_EQ(layout.paperWidth, -1) << c.xml.toStdString();
    }
}

}  // namespace
