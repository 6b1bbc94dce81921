#pragma once
// One small history for the log windows: members of two categories in branches
// "00" and "01" (and one whose every text holds a quote and a backslash), their
// sign-ins over four days and three meetings in all three sign-in ways, their
// exchanges, their manual point changes and the SMS batches sent. The clock stands
// at 2026-06-15 10:00, so the 15th is today.
#include "DeskFixture.h"
#include "ExportProbe.h"
#include "app/PagedGrid.h"
#include "data/QBParcel.h"

#include <QBuffer>
#include <QImage>

// A member whose every searchable text holds a quote and a backslash.
inline const QString kOddCard = QStringLiteral("Q'1\\");
inline const QString kOddFace = QStringLiteral("F'\\");
inline const QString kOddMobile = QStringLiteral("13'\\");
inline const QString kOddName = QStringLiteral("O'Brien\\");
inline const QString kOddShop = QStringLiteral("9'\\");
inline const QString kOddGift = QStringLiteral("伞'\\");

// Values no member holds that would break a select spliced unquoted.
inline QStringList HostileValues() {
    return {QStringLiteral("'"), QStringLiteral("\\"), QStringLiteral("' or '1'='1"), QStringLiteral("x'\\").repeated(100)};
}

class LogTest : public DeskTest {
protected:
    void SetUp() override {
        sql("insert into Department(DepId,DepName,PY,Password) values('02','黄金会员','hjhy','')");  // Id 2
        sql("insert into Employee(CardId,CardFaceNo,Name,Mobile,DepId,LevelID,ShopNo,Num,IsBuy,Address,Hometown,"
            "Reference,His,Remark,CreateTime) values "
            "('A01','F01','甲一','13800000001',1,1,'00',3,1,'东街','杭州','老王','无','备一','2025-01-02 08:00:00'),"
            "('A02','F02','乙二','13800000002',2,1,'00',1,0,'西街','宁波','老李','咳','备二','2025-02-03 09:00:00'),"
            "('B01','F03','丙三','13900000003',1,1,'01',2,0,'南街','温州','','','备三','2025-03-04 10:00:00'),"
            "('Q''1\\','F''\\','O''Brien\\','13''\\',2,1,'9''\\',1,0,'北街','','','','','2025-04-05 11:00:00')");
        // Sign-ins: card, number, meeting position, branch, way, time.
        sql("insert into SignLog(CardId,number,MeetingId,shopno,signway,CreateTime) values "
            "('B01',2,1,'01',0,'2026-06-13 18:30:00'),"
            "('A01',1,0,'00',0,'2026-06-14 09:00:00'),"
            "('A02',2,0,'00',1,'2026-06-14 09:05:00'),"
            "('A01',1,1,'00',0,'2026-06-15 00:00:00'),"
            "('B01',1,0,'01',2,'2026-06-15 10:00:00'),"
            "('Q''1\\',1,0,'9''\\',0,'2026-06-15 12:00:00'),"
            "('A02',1,2,'00',1,'2026-06-15 23:59:59'),"
            "('A01',1,0,'00',0,'2026-06-16 00:00:00')");
        sql("insert into ExchangLog(CardId,Gift,Point,shopno,CreateTime) values "
            "('A01','雨伞',30,'00','2026-06-14 10:00:00'),"
            "('A02','水杯',20,'00','2026-06-15 11:00:00'),"
            "('B01','雨伞',30,'01','2026-06-15 12:00:00'),"
            "('Q''1\\','伞''\\',10,'9''\\','2026-06-15 13:00:00')");
        sql("insert into AddPoint(cardid,point,isadd,shopno,createTime) values "
            "('A01',50,1,'00','2026-06-14 10:00:00'),"
            "('B01',5,1,'01','2026-06-16 08:00:00'),"
            "('A02',20,0,'00','2026-06-15 09:00:00')");
        ASSERT_TRUE(startDesk());
        messages.shown.clear();
    }

    // Gives A01 a photo; the others have none.
    void giveA01APhoto() {
        QImage picture(40, 50, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        ASSERT_TRUE(picture.save(&buffer, "JPG"));
        TQBParcel values;
        values.PutStreamGoods("Photo", jpeg);
        ASSERT_TRUE(mainWindow.dba.UpdateRecord("Employee", "CardId='A01'", values));
    }

    // The desk's operator seen as a front-desk operator of branch `shop`.
    void asBranchOperator(const QString& shop) {
        mainWindow.a_Operator->set_f_RoleId("02");
        mainWindow.a_Operator->set_f_DepartId(shop);
    }

    template <class Window>
    std::unique_ptr<Probe<Window>> open() {
        auto window = std::make_unique<Probe<Window>>();
        window->show();
        QApplication::processEvents();  // it reads what it shows once shown
        return window;
    }

    // Column `c` of every shown row.
    static QStringList column(const TPagedWindow& w, int c) {
        QStringList values;
        for (int r = 0; r < w.ListGrid->rowCount(); ++r)
            values << (w.ListGrid->item(r, c) ? w.ListGrid->item(r, c)->text() : QString());
        return values;
    }
};
