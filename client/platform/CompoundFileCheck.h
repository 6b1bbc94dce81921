#pragma once
// A look at an .xls compound file's structure before FreeXL reads it: FreeXL 1.0.6
// takes a directory entry's name length as given and overruns its own buffer on
// one past the 64 bytes the format allows, so such files are refused first.
#include <QByteArray>

// True when the header, the allocation table and the directory chain hold together
// and every directory entry's name fits its field.
bool CompoundFileDirectoryIsSound(const QByteArray& file);
