/*
 * Exercises the ticket layout as XML and as a file: parsing, filling in variables, writing,
 * changing the paper and saving. The writer is judged through the parser: what it wrote is parsed
 * and compared with the layout it came from, so a parser fault shows up in those tests too.
 * Parsing, loading and saving report through an error string that is empty on success; on failure
 * it says what is wrong, and a layout passed in to be filled stays as it was. RichLayout gives the
 * hard values to the writing, paper and saving tests.
 */
#include "TicketSamples.h"
#include "UnwritableDirectory.h"
#include "platform/TicketLayout.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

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
        // x counts from the left margin, so the bound is the printable width, here 58 - 5 - 5 =
        // 48, rather than the paper's edge.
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
    // Seven texts carry the eight sample values, because the one about recent days holds both Days
    // (37) and Num (19).
    for (const QString& line : QStringList{"卡号：C-90817", "姓名：王小明", "场次：第41场", "序号：263",
                                           "积分余额：1875", "近37天签到：19次", "2024年05月01日08时30分"})
        EXPECT_TRUE(rendered.contains(line)) << line.toStdString() << " not in " << rendered.join(" | ").toStdString();
}

TEST(TicketLayout, OmittedAttributesTakeTheirDefaults) {
    TicketLayout layout;
    // The first text and the line give little more than a position, so their other values come
    // from the ticket element or from fixed defaults: A is 80 - 4 - 6 - 10 = 60 mm wide and takes
    // the ticket's Serif, while size 9, left alignment and thickness 0.3 are fixed.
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
    // Two rules meet here. A well-formed name that has no value, such as [name] in the wrong case,
    // renders as nothing. Brackets that hold no valid name, with blanks, nothing or a leading
    // digit inside, or that never close, stay as typed.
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
    // A 20 mm paper with margins of 10 and 10 leaves no printable width and is refused. The blank
    // after x in the expected message keeps a longer attribute name from matching.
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

namespace {

// A layout using every feature of the file: quotes and markup in texts and font
// names, Chinese and text outside the BMP, fonts of their own, widths short of
// the margin and reaching it, every alignment, fine values.
TicketLayout RichLayout() {
    TicketLayout layout;
    layout.paperWidth = 80;
    layout.paperHeight = 120.25;
    layout.marginLeft = 3.5;
    layout.marginRight = 4;
    layout.marginTop = 0.1;
    layout.fontFamily = "Noto Sans CJK SC";
    // The calls below pass printableWidth(), so paper and margins must be set before them: 80 -
    // 3.5 - 4 = 72.5.
    const auto text = [&](double x, double y, double width, QString font, double size, bool bold,
                          Qt::Alignment alignment, QString content) {
        layout.texts.append({x, y, width, std::move(font), size, bold, alignment, std::move(content)});
    };
    text(0, 0, layout.printableWidth(), layout.fontFamily, 14, true, Qt::AlignHCenter, "欢迎光临 \"小店\" & <b>'茶'</b>");
    text(2.5, 10, 30, "Font \"Quoted\" & <Co>", 8.75, false, Qt::AlignRight, "卡号：[EmpNo] 😀 ]]> --");
    text(10, 20, layout.printableWidth() - 10, "", 9, false, Qt::AlignLeft, "  前后空格  ");
    text(0, 30, 12, layout.fontFamily, 0.3, false, Qt::AlignLeft, "");
    text(0, 40, layout.printableWidth(), layout.fontFamily, 9, false, Qt::AlignLeft, "两行\n第二行\t制表");
    layout.lines.append({0, 8, layout.printableWidth(), 0.4});
    // As a double the sum is 0.30000000000000004, so it reads back equal only if 17 significant
    // digits are written.
    layout.lines.append({5, 35.5, 20, 0.1 + 0.2});  // not exactly 0.3
    return layout;
}

TEST(TicketLayoutFile, WhatIsWrittenReadsBackEqual) {
    TicketLayout shipped;
    ASSERT_EQ(ParseTicketLayout(ReadDefaultTicketLayout(), &shipped), "");
    for (const TicketLayout& layout : {shipped, RichLayout(), TicketLayout{58, 70}}) {
        const QByteArray written = WriteTicketLayout(layout);
        TicketLayout read;
        ASSERT_EQ(ParseTicketLayout(written, &read), "") << written.toStdString();
        EXPECT_EQ(read, layout) << written.toStdString();
        // Writing the parsed layout again must give the same bytes, so a load and save without
        // edits leaves such a file as it was.
        EXPECT_EQ(WriteTicketLayout(read), written);
    }
}

TEST(TicketLayoutFile, CharactersXmlCannotHoldAreDroppedAndTheRestKept) {
    TicketLayout layout{58, 70};
    // The first literal is split after \x01 because a hex escape takes in every hex digit that
    // follows, and B is one. The text below holds a control character, a carriage return, half a
    // surrogate pair and U+FFFF.
    layout.texts.append({0, 0, 48, QString("A\x01" "B\x1f"), 9, false, Qt::AlignLeft,
                         QString("前\x01中\r后") + QChar(0xD800) + "尾" + QChar(0xFFFF)});
    TicketLayout read;
    ASSERT_EQ(ParseTicketLayout(WriteTicketLayout(layout), &read), "");
    ASSERT_EQ(read.texts.size(), 1);
    EXPECT_EQ(read.texts[0].text, "前中后尾");
    EXPECT_EQ(read.texts[0].fontFamily, "AB");
}

TEST(TicketLayoutFile, ItemsReachingTheRightMarginFollowThePaper) {
    TicketLayout layout = RichLayout();  // printable 72.5
    // An item reaches the margin when x + width equals the printable width. At 72.5 the text at x
    // 10 with width 62.5 does, so at 48 it becomes 38; the 30 mm text at 2.5 does not and stays.
    SetTicketPaper(&layout, 58, 5, 5);   // printable 48
    EXPECT_EQ(layout.texts[0].width, 48);
    EXPECT_EQ(layout.texts[1].width, 30);  // short of the margin: as it was
    EXPECT_EQ(layout.texts[2].width, 38);
    EXPECT_EQ(layout.texts[3].width, 12);
    EXPECT_EQ(layout.lines[0].width, 48);
    EXPECT_EQ(layout.lines[1].width, 20);
    EXPECT_EQ(layout.texts[1].x, 2.5);
    // ... and still do in the file, whatever the paper becomes next.
    TicketLayout read;
    ASSERT_EQ(ParseTicketLayout(WriteTicketLayout(layout), &read), "");
    EXPECT_EQ(read, layout);
    // Without margins the printable width is 80, so the text at x 10 grows from 38 to 70; its
    // reach to the margin has survived the file.
    SetTicketPaper(&read, 80, 0, 0);
    EXPECT_EQ(read.texts[2].width, 70);
}

TEST(TicketLayoutFile, SavedWholeOrNotAtAll) {
    QTemporaryDir dir;
    const QString file = dir.filePath("PrintTicket.fr3");
    ASSERT_EQ(SaveTicketLayout(file, RichLayout()), "");
    TicketLayout read;
    ASSERT_EQ(LoadTicketLayout(file, &read), "");
    EXPECT_EQ(read, RichLayout());

    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    TicketLayout changed = RichLayout();
    changed.texts[0].text = "新的标题";
    {
        UnwritableDirectory locked(dir.path());
        ASSERT_TRUE(locked.refusesWrites()) << "this machine cannot make a directory unwritable";
        const QString error = SaveTicketLayout(file, changed);
        EXPECT_TRUE(error.contains(file)) << error.toStdString();
    }
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
    // The failed save may not leave a partial or temporary file beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"PrintTicket.fr3"});

    // A layout the printer could not read is never written.
    TicketLayout cramped = changed;
    // The folder is writable again, so this refusal comes from the layout: 20 - 10 - 10 leaves no
    // printable width.
    SetTicketPaper(&cramped, 20, 10, 10);
    const QString error = SaveTicketLayout(file, cramped);
    EXPECT_TRUE(error.contains(QStringLiteral("边距"))) << error.toStdString();
    ASSERT_EQ(LoadTicketLayout(file, &read), "");
    EXPECT_EQ(read, RichLayout());
}

TEST(TicketLayoutFile, LoadingSaysWhichFileAndWhatIsWrong) {
    QTemporaryDir dir;
    QFile broken(dir.filePath("broken.fr3"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Lacks height and also its end tag. The error has to name height, so the missing attribute
    // must be reported ahead of the missing end.
    broken.write("<ticket width=\"58\">");
    broken.close();
    struct Case {
        QString file, mentions;
    };
    const Case cases[] = {{dir.filePath("missing.fr3"), "missing.fr3"}, {broken.fileName(), "height"}};
    for (const auto& c : cases) {
        // Starts with values of its own, so a failed load that cleared or half filled the layout
        // would show.
        TicketLayout layout{1, 1};
        const QString error = LoadTicketLayout(c.file, &layout);
        EXPECT_TRUE(error.contains(c.file) && error.contains(c.mentions)) << error.toStdString();
        EXPECT_EQ(layout, (TicketLayout{1, 1}));
    }
}

}  // namespace
