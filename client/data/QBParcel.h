#pragma once
// Ordered named values ("goods") handed to and back from the server: record
// values for AppendRecord/UpdateRecord, parameters for stored procedures.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include "data/ClientDataSet.h"
#include "data/FieldType.h"

enum TGoodsDirection { gdInput = 1, gdOutput = 2, gdInputOutput = 3, gdReturn = 4 };

class TQBParcel {
public:
    struct Goods {
        QString name;
        TFieldType type = TFieldType::String;
        QVariant value;  // invalid when NULL; unused for dataset goods
        int direction = gdInput;
        TClientDataSet dataSet;  // dataset goods only
    };

    // Putting a name that exists (in any case) replaces that good where it stands.
    void PutStringGoods(const QString& name, const QString& value, int direction = gdInput);
    void PutIntegerGoods(const QString& name, int value, int direction = gdInput);
    void PutBooleanGoods(const QString& name, bool value, int direction = gdInput);
    void PutDateTimeGoods(const QString& name, const QDateTime& value, int direction = gdInput);
    void PutStreamGoods(const QString& name, const QByteArray& value, int direction = gdInput);
    void PutDatasetGoods(const QString& name, const TClientDataSet& value, int direction = gdInput);
    // Any scalar type; an invalid `value` is NULL.
    void PutGoods(const QString& name, TFieldType type, const QVariant& value, int direction = gdInput);

    // A missing or NULL good reads as the type's empty value.
    QString GetStringGoods(const QString& name) const;
    int GetIntegerGoods(const QString& name) const;
    bool GetBooleanGoods(const QString& name) const;
    QDateTime GetDateTimeGoods(const QString& name) const;
    QByteArray GetStreamGoods(const QString& name) const;
    bool GetDatasetGoods(const QString& name, TClientDataSet& value) const;
    QVariant GetGoodsValue(const QString& name) const;
    int GetGoodsDirection(const QString& name) const;  // 0 when missing
    bool IsGoodsNull(const QString& name) const;

    bool GoodsExists(const QString& name) const { return IndexOf(name) >= 0; }
    int GoodsCount() const { return int(goods_.size()); }
    QString GoodsName(int index) const { return goods_.at(index).name; }
    const Goods& GoodsAt(int index) const { return goods_.at(index); }
    bool RemoveGoods(const QString& name);
    void Clear() { goods_.clear(); }

private:
    int IndexOf(const QString& name) const;
    void Put(Goods goods);
    QVariant ValueAs(const QString& name, TFieldType type) const;

    QList<Goods> goods_;
};
