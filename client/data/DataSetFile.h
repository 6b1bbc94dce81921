#pragma once
// Our dataset file form: magic "QVDS", a format version, the length of the
// serialized quorvel::mw::Dataset that follows, and that message.
class QIODevice;
class TClientDataSet;

bool WriteDataSetFile(const TClientDataSet& dataSet, QIODevice& device);
// Leaves `dataSet` untouched when the stream does not hold a dataset of our form.
bool ReadDataSetFile(QIODevice& device, TClientDataSet& dataSet);
