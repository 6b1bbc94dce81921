/*
 * Checks the photo viewer with photos that have really been through the database. photoColumn()
 * stores bytes or NULL in the row of member P01 and reads the column back through the desk's
 * accessor; each test hands that dataset to the viewer. The row is inserted in SetUp(), and
 * without it nothing could be stored or read.
 */
#include "DeskFixture.h"
#include "data/QBParcel.h"
#include "shared/ShowPhoto.h"

#include <QBuffer>
#include <QLabel>
#include <QTest>

namespace {

class ShowPhoto : public DeskTest {
protected:
    void SetUp() override {
        sql("insert into Employee(CardId,Name,Sex,DepId,LevelID,ShopNo,CreateTime) "
            "values('P01','照片','男',1,1,'00','2020-01-01')");
        ASSERT_TRUE(startDesk());
    }

    // The member's photo column as the caller reads it, after storing `photo` (NULL when empty).
    TClientDataSet photoColumn(const QByteArray& photo) {
        if (photo.isEmpty()) {
            sql("update Employee set Photo=NULL where CardId='P01'");
        } else {
            // Binary data goes through a parcel, since it cannot be spliced into the statement
            // text as NULL can.
            TQBParcel values;
            values.PutStreamGoods("Photo", photo);
            EXPECT_TRUE(mainWindow.dba.UpdateRecord("Employee", "CardId='P01'", values));
        }
        TClientDataSet dataSet;
        EXPECT_TRUE(mainWindow.dba.ReadDataset("select Photo from Employee where CardId='P01'", dataSet));
        return dataSet;
    }
};

TEST_F(ShowPhoto, StoredJpegIsShownStretchedAndAClickCloses) {
    QImage picture(60, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(picture.save(&buffer, "JPG"));
    TClientDataSet dataSet = photoColumn(jpeg);

    TfrmShowPhoto viewer(&mainWindow);
    viewer.ShowPhoto(dataSet, "Photo");
    viewer.show();
    // The pixmap keeps its 60 by 80 pixels; the label, not the picture, takes the panel's size.
    EXPECT_EQ(viewer.img1->pixmap().size(), QSize(60, 80));
    EXPECT_EQ(viewer.img1->geometry(), viewer.pnl1->contentsRect()) << "the photo fills its panel";
    QTest::mouseClick(viewer.img1, Qt::LeftButton);
    EXPECT_FALSE(viewer.isVisible());
}

TEST_F(ShowPhoto, NoPhotoOrNotAJpegLeavesTheCaption) {
    // A missing photo and bytes that are no JPEG must end the same way, with no pixmap and the
    // caption visible.
    for (const QByteArray& stored : {QByteArray(), QByteArray("GIF89a, not a JPEG")}) {
        TClientDataSet dataSet = photoColumn(stored);
        TfrmShowPhoto viewer(&mainWindow);
        viewer.ShowPhoto(dataSet, "Photo");
        viewer.show();
        EXPECT_TRUE(viewer.img1->pixmap().isNull()) << stored.constData();
        EXPECT_EQ(viewer.pnl1->text(), "(无照片)");
        EXPECT_FALSE(viewer.img1->autoFillBackground()) << "the picture would hide the caption";
    }
}

}  // namespace
