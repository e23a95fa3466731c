#pragma once

// Shared pieces of the client's fuzz targets.

#include "api/Json.h"
#include "api/ReadError.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace fuzz {

// A fixed moment instead of the clock, so that every input replays exactly as it ran.
inline QDateTime fixedNow()
{
    return QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC);
}

inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input cut at its first line break: {the first line, the rest}. Without one, the whole input is
// the rest.
inline std::pair<QByteArray, QByteArray> firstLine(const QByteArray& input)
{
    const qsizetype end = input.indexOf('\n');
    if (end < 0)
        return {{}, input};
    return {input.left(end), input.mid(end + 1)};
}

// Runs a reader; a ReadError is how a reader refuses an answer, so it is an ordinary outcome here.
// Anything else thrown escapes and ends the run as a finding, as it would end the program.
template <typename Read> void refusing(Read&& read)
{
    try {
        read();
    } catch (const ReadError&) {
    }
}

// The input read as an answer's UTF-8 JSON body; nothing when the program would refuse it.
inline std::optional<Json> parsed(const QByteArray& body)
{
    try {
        return json::parseUtf8(body);
    } catch (const ReadError&) {
        return std::nullopt;
    }
}

// Asks a list model for every role of every row, as the view does while drawing.
inline void readEveryRole(const QAbstractItemModel& model)
{
    const QList<int> roles = model.roleNames().keys();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        for (int role : roles)
            (void)model.data(index, role);
    }
}

} // namespace fuzz
