#pragma once
// Value types shared by dataset fields and parcel goods.

enum class TFieldType {
    String,
    Integer,  // 32-bit signed
    Boolean,
    Float,
    DateTime,
    Blob,
    Int64,
    Dataset,  // parcel goods only
};
