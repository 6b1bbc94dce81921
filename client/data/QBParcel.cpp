/*
 * Stores goods in a list in the order they were first put, and finds them by name without regard
 * to case. The scalar setters go through PutGoods, which converts the value to the declared type,
 * and then through Put, which replaces or appends. Typed getters convert again through ValueAs, so
 * a good can be read as another type than it was put as. Dataset goods bypass conversion and use
 * their own member.
 */
#include "data/QBParcel.h"

#include <stdexcept>

#include "data/FieldValue.h"

int TQBParcel::IndexOf(const QString& name) const {
    for (int i = 0; i < goods_.size(); ++i) {
        if (goods_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

void TQBParcel::Put(Goods goods) {
    const int index = IndexOf(goods.name);
    if (index >= 0) {
        // The first spelling wins: putting "id" over "ID" replaces value, type and direction, but
        // GoodsName still returns "ID".
        goods.name = goods_[index].name;
        goods_[index] = std::move(goods);
    } else
        goods_.append(std::move(goods));
}

void TQBParcel::PutGoods(const QString& name, TFieldType type, const QVariant& value, int direction) {
    // This has to come before the conversion, which returns NULL for a NULL value without looking
    // at the type and would let an empty dataset good through.
    if (type == TFieldType::Dataset) throw std::invalid_argument("dataset goods go through PutDatasetGoods");
    const auto converted = ConvertToFieldType(value, type);
    // The exception leaves before Put runs, so a value that does not fit leaves the parcel
    // unchanged. NULL is a successful conversion and is stored.
    if (!converted)
        throw std::invalid_argument(
            QStringLiteral("goods %1: '%2' does not fit its type").arg(name, value.toString()).toStdString());
    Put({name, type, *converted, direction, {}});
}

void TQBParcel::PutStringGoods(const QString& name, const QString& value, int direction) {
    // A QString always makes a valid variant, so empty text is stored as text and IsGoodsNull
    // returns false for it.
    PutGoods(name, TFieldType::String, value, direction);
}

void TQBParcel::PutIntegerGoods(const QString& name, int value, int direction) {
    PutGoods(name, TFieldType::Integer, value, direction);
}

void TQBParcel::PutBooleanGoods(const QString& name, bool value, int direction) {
    PutGoods(name, TFieldType::Boolean, value, direction);
}

void TQBParcel::PutDateTimeGoods(const QString& name, const QDateTime& value, int direction) {
    // An invalid date-time wrapped in a variant still counts as a valid variant, so it is turned
    // into NULL explicitly.
    PutGoods(name, TFieldType::DateTime, value.isValid() ? QVariant(value) : QVariant(), direction);
}

void TQBParcel::PutStreamGoods(const QString& name, const QByteArray& value, int direction) {
    PutGoods(name, TFieldType::Blob, value, direction);
}

void TQBParcel::PutDatasetGoods(const QString& name, const TClientDataSet& value, int direction) {
    Put({name, TFieldType::Dataset, {}, direction, value});
}

QVariant TQBParcel::GetGoodsValue(const QString& name) const {
    const int index = IndexOf(name);
    return index >= 0 ? goods_[index].value : QVariant();
}

QVariant TQBParcel::ValueAs(const QString& name, TFieldType type) const {
    // A failed conversion reads like a missing good: text "12" gives 12 as an integer, text "abc"
    // gives 0. Callers that must tell them apart can use GoodsExists or GetGoodsValue.
    return ConvertToFieldType(GetGoodsValue(name), type).value_or(QVariant());
}

QString TQBParcel::GetStringGoods(const QString& name) const { return ValueAs(name, TFieldType::String).toString(); }

int TQBParcel::GetIntegerGoods(const QString& name) const { return ValueAs(name, TFieldType::Integer).toInt(); }

bool TQBParcel::GetBooleanGoods(const QString& name) const { return ValueAs(name, TFieldType::Boolean).toBool(); }

QDateTime TQBParcel::GetDateTimeGoods(const QString& name) const {
    return ValueAs(name, TFieldType::DateTime).toDateTime();
}

QByteArray TQBParcel::GetStreamGoods(const QString& name) const {
    return ValueAs(name, TFieldType::Blob).toByteArray();
}

bool TQBParcel::GetDatasetGoods(const QString& name, TClientDataSet& value) const {
    const int index = IndexOf(name);
    // On false the caller's dataset is left as it was, not cleared.
    if (index < 0 || goods_[index].type != TFieldType::Dataset) return false;
    value = goods_[index].dataSet;
    return true;
}

int TQBParcel::GetGoodsDirection(const QString& name) const {
    const int index = IndexOf(name);
    return index >= 0 ? goods_[index].direction : 0;
}

bool TQBParcel::IsGoodsNull(const QString& name) const {
    const int index = IndexOf(name);
    // A dataset good keeps its scalar value invalid, so its type is tested first; otherwise it
    // would count as NULL.
    return index < 0 || (goods_[index].type != TFieldType::Dataset && !goods_[index].value.isValid());
}

bool TQBParcel::RemoveGoods(const QString& name) {
    const int index = IndexOf(name);
    if (index < 0) return false;
    goods_.removeAt(index);
    return true;
}
