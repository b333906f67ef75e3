// A Qt item model written out as text, so that two models compare as one string and a failure
// shows where they part.
#pragma once

#include <QAbstractItemModel>

#include <string>

namespace DiredozQtTest {

inline std::string Text(const QVariant& value) {
    return value.toString().toStdString();
}

/// The whole tree of a model: the header, then each row's label, its cells and its number of
/// children, indented by depth.
inline std::string Tree(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex(),
                        int depth = 0) {
    std::string text;
    const int columns = model.columnCount(parent);
    if (depth == 0) {
        for (int c = 0; c < columns; ++c) {
            text += (c ? " | " : "") + Text(model.headerData(c, Qt::Horizontal));
        }
        text += "\n";
    }
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex row = model.index(r, 0, parent);
        text += std::string(2 * static_cast<std::size_t>(depth), ' ') + Text(row.data());
        for (int c = 1; c < columns; ++c) {
            text += " | " + Text(model.index(r, c, parent).data());
        }
        text += " {" + std::to_string(model.rowCount(row)) + "}\n" + Tree(model, row, depth + 1);
    }
    return text;
}

}  // namespace DiredozQtTest
