// Text, CSV, JSON and HTML renderings of a grid view.
#include "GridOutput.h"
#include "SafeText.h"

#include "model/GxPin.h"

#include "JsonText.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace DiredozGrid {

namespace {

/// A JSON string of the text, which is always valid UTF-8.
std::string JsonString(const std::string& text) {
    return Designio::JsonQuote(ValidUtf8(text));
}

/// Text of a page: control characters written out, markup characters escaped.
std::string HtmlText(const std::string& text) {
    std::string out;
    for (char c : Printable(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (const auto& part : parts) {
        out += (out.empty() ? "" : separator) + part;
    }
    return out;
}

std::size_t VisibleRows(const GridView& grid) {
    return static_cast<std::size_t>(std::count_if(grid.rows.begin(), grid.rows.end(),
                                                  [](const RowView& row) { return !row.folded; }));
}

/// The text of a group header, as every format shows it.
std::string GroupLabel(const GridView& grid, const RowView& row) {
    const std::string& field = grid.rowFields[row.level].name;
    const std::string& shown = row.display.empty() ? row.value : row.display;
    return field + ": " + shown + " (" + std::to_string(row.pins) + " pin" +
           (row.pins == 1 ? "" : "s") + ")";
}

/// Printable text padded or cut to width characters; a cut text ends with ~.
std::string Fit(const std::string& text, std::size_t width) {
    const std::size_t columns = Columns(text);
    if (columns <= width) {
        return text + std::string(width - columns, ' ');
    }
    return width == 0 ? std::string() : FirstColumns(text, width - 1) + "~";
}

void WriteField(std::ostringstream& out, const FieldView& field, const std::string& indent) {
    out << indent << "{\"name\": " << JsonString(field.name) << ", \"type\": " << field.type
        << ", \"order\": " << field.order
        << ", \"ascending\": " << (field.ascending ? "true" : "false")
        << ", \"state\": " << JsonString(field.state) << ",\n"
        << indent << " \"collapsed\": [";
    for (std::size_t i = 0; i < field.collapsedKeys.size(); ++i) {
        out << (i ? ", " : "") << JsonString(field.collapsedKeys[i]);
    }
    out << "],\n" << indent << " \"buckets\": [";
    for (std::size_t i = 0; i < field.buckets.size(); ++i) {
        const BucketView& b = field.buckets[i];
        out << (i ? ",\n" : "\n") << indent << "  {\"value\": " << JsonString(b.value)
            << ", \"order\": " << b.order << ", \"pins\": " << b.pins << ", \"shown\": " << b.shown
            << ", \"enabled\": " << (b.enabled ? "true" : "false")
            << ", \"partlyEnabled\": " << (b.partlyEnabled ? "true" : "false") << "}";
    }
    out << (field.buckets.empty() ? "" : "\n" + indent + " ") << "]}";
}

}  // namespace

std::string RenderText(const GridView& grid, const GridSource& source, std::size_t width) {
    std::ostringstream out;
    out << "Layout " << Printable(grid.layoutName) << " of " << Printable(source.top) << " ("
        << Printable(source.input) << "): " << grid.pinRows << " pin rows, " << grid.columns.size()
        << " columns";
    if (grid.hiddenPins) {
        out << ", " << grid.hiddenPins << " pins in collapsed groups";
    }
    out << "\n";

    // The label column takes what the longest label needs, up to 40 characters; the columns
    // share the rest, each as wide as its name and its cells need, up to 16. Names are
    // measured in characters, as they are shown: control characters written out.
    std::size_t labelWidth = 8;
    for (const RowView& row : grid.rows) {
        const std::string label =
            Printable(row.kind == RowView::Group ? GroupLabel(grid, row) : row.value);
        labelWidth = std::max(labelWidth, 2 * row.level + 2 + Columns(label));
    }
    labelWidth = std::min<std::size_t>(labelWidth, 40);
    std::vector<std::size_t> widths;
    for (const ColumnView& column : grid.columns) {
        widths.push_back(
            std::min<std::size_t>(std::max<std::size_t>(Columns(Printable(column.value)), 1), 16));
    }
    for (const RowView& row : grid.rows) {
        for (const CellView& cell : row.cells) {
            const std::size_t columns = Columns(Printable(Join(cell.pins, " ")));
            widths[cell.column] = std::min<std::size_t>(std::max(widths[cell.column], columns), 16);
        }
    }
    std::size_t shownColumns = 0;
    std::size_t used = labelWidth;
    while (shownColumns < widths.size() && used + 3 + widths[shownColumns] <= width) {
        used += 3 + widths[shownColumns];
        ++shownColumns;
    }

    out << Fit("", labelWidth);
    for (std::size_t c = 0; c < shownColumns; ++c) {
        out << " | " << Fit(Printable(grid.columns[c].value), widths[c]);
    }
    out << "\n" << std::string(used, '-') << "\n";
    for (const RowView& row : grid.rows) {
        if (row.folded) {
            continue;
        }
        const std::string indent(2 * row.level, ' ');
        if (row.kind == RowView::Group) {
            out << indent << (row.collapsed ? "+ " : "- ") << Printable(GroupLabel(grid, row))
                << "\n";
            continue;
        }
        out << Fit(indent + Printable(row.value), labelWidth);
        std::size_t next = 0;
        for (std::size_t c = 0; c < shownColumns; ++c) {
            std::string text;
            while (next < row.cells.size() && row.cells[next].column < c) {
                ++next;
            }
            if (next < row.cells.size() && row.cells[next].column == c) {
                text = Printable(Join(row.cells[next].pins, " "));
                if (Columns(text) > widths[c]) {
                    text = "*";
                }
            }
            out << " | " << Fit(text, widths[c]);
        }
        out << "\n";
    }
    if (shownColumns < grid.columns.size()) {
        out << "(" << grid.columns.size() - shownColumns
            << " more columns do not fit; --format csv, json or html show them all)\n";
    }
    return out.str();
}

std::string RenderCsv(const GridView& grid) {
    std::ostringstream out;
    std::vector<std::string> header;
    for (const FieldView& field : grid.rowFields) {
        header.push_back(CsvCell(field.name));
    }
    header.emplace_back("Pin");
    for (const ColumnView& column : grid.columns) {
        header.push_back(CsvCell(column.value));
    }
    out << Join(header, ",") << "\n";
    std::vector<std::string> groups(grid.rowFields.size());
    for (const RowView& row : grid.rows) {
        if (row.folded) {
            continue;
        }
        if (row.kind == RowView::Group) {
            groups[row.level] = row.display;
            for (std::size_t level = row.level + 1; level < groups.size(); ++level) {
                groups[level].clear();
            }
            if (row.collapsed) {
                std::vector<std::string> line;
                for (std::size_t level = 0; level < groups.size(); ++level) {
                    line.push_back(CsvCell(level <= row.level ? groups[level] : ""));
                }
                line.push_back(CsvCell("(" + std::to_string(row.pins) + " pins collapsed)"));
                line.resize(line.size() + grid.columns.size());
                out << Join(line, ",") << "\n";
            }
            continue;
        }
        std::vector<std::string> line;
        line.reserve(groups.size() + 1 + grid.columns.size());
        for (const auto& group : groups) {
            line.push_back(CsvCell(group));
        }
        line.push_back(CsvCell(row.value));
        std::vector<std::string> cells(grid.columns.size());
        for (const CellView& cell : row.cells) {
            cells[cell.column] = CsvCell(Join(cell.pins, " "));
        }
        line.insert(line.end(), cells.begin(), cells.end());
        out << Join(line, ",") << "\n";
    }
    return out.str();
}

std::string RenderJson(const GridView& grid, const GridSource& source) {
    std::ostringstream out;
    out << "{\n  \"format\": \"diredoz-grid\",\n  \"version\": 1,\n"
        << "  \"design\": {\"input\": " << JsonString(source.input)
        << ", \"top\": " << JsonString(source.top) << "},\n"
        << "  \"layout\": {\"name\": " << JsonString(grid.layoutName)
        << ", \"netView\": " << (grid.netView ? "true" : "false") << "},\n"
        << "  \"summary\": {\"pinRows\": " << grid.pinRows << ", \"rows\": " << VisibleRows(grid)
        << ", \"columns\": " << grid.columns.size() << ", \"collapsedPins\": " << grid.hiddenPins
        << "},\n  \"rowFields\": [";
    for (std::size_t i = 0; i < grid.rowFields.size(); ++i) {
        out << (i ? ",\n" : "\n");
        WriteField(out, grid.rowFields[i], "    ");
    }
    out << "\n  ],\n  \"columnField\":\n";
    WriteField(out, grid.columnField, "    ");
    out << ",\n  \"columns\": [";
    for (std::size_t i = 0; i < grid.columns.size(); ++i) {
        const ColumnView& c = grid.columns[i];
        out << (i ? ",\n" : "\n") << "    {\"index\": " << i
            << ", \"value\": " << JsonString(c.value) << ", \"order\": " << c.order
            << ", \"pins\": " << c.pins << "}";
    }
    out << "\n  ],\n  \"rows\": [";
    bool firstRow = true;
    for (const RowView& row : grid.rows) {
        if (row.folded) {
            continue;
        }
        out << (firstRow ? "\n" : ",\n") << "    {";
        firstRow = false;
        if (row.kind == RowView::Group) {
            out << "\"kind\": \"group\", \"level\": " << row.level
                << ", \"field\": " << JsonString(grid.rowFields[row.level].name)
                << ", \"value\": " << JsonString(row.value)
                << ", \"display\": " << JsonString(row.display)
                << ", \"collapsed\": " << (row.collapsed ? "true" : "false")
                << ", \"pins\": " << row.pins << "}";
            continue;
        }
        const auto& pin = *row.pin;
        out << "\"kind\": \"pin\", \"pin\": " << JsonString(row.value)
            << ", \"instance\": " << JsonString(pin.GetInstanceName())
            << ", \"name\": " << JsonString(pin.GetName())
            << ", \"net\": " << JsonString(pin.GetNetName())
            << ", \"direction\": " << JsonString(pin.GetDirectionName())
            << ", \"width\": " << JsonString(pin.GetBusWidth())
            << ", \"slice\": " << JsonString(pin.GetSlice()) << ", \"cells\": [";
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            out << (c ? ", " : "") << "{\"column\": " << row.cells[c].column << ", \"pins\": [";
            for (std::size_t p = 0; p < row.cells[c].pins.size(); ++p) {
                out << (p ? ", " : "") << JsonString(row.cells[c].pins[p]);
            }
            out << "]}";
        }
        out << "]}";
    }
    out << "\n  ]\n}\n";
    return out.str();
}

std::string RenderHtml(const GridView& grid, const GridSource& source) {
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
        << HtmlText(grid.layoutName + " - " + source.top) << "</title>\n<style>\n"
        << "body{font-family:sans-serif;font-size:13px;margin:0}\n"
        << "header{padding:8px 12px;background:#24405c;color:#fff}\n"
        << "table{border-collapse:separate;border-spacing:0}\n"
        << "th,td{border-right:1px solid #ccd;border-bottom:1px solid #ccd;padding:2px 6px;"
           "white-space:nowrap}\n"
        << "thead th{position:sticky;top:0;background:#e4e9f0;z-index:2}\n"
        << "th.label,td.label{position:sticky;left:0;background:#f7f8fa;z-index:1;text-align:left}"
           "\n"
        << "thead th.label{z-index:3}\n"
        << "tr.group td.label{cursor:pointer;font-weight:bold;background:#eef1f5}\n"
        << "tr.group td.label::before{content:'\\25BE  '}\n"
        << "tr.group.closed td.label::before{content:'\\25B8  '}\n"
        << "td.cell{background:#dff0d8;text-align:center}\n"
        << "tr.hidden{display:none}\n</style>\n</head>\n<body>\n<header>Layout <b>"
        << HtmlText(grid.layoutName) << "</b> of <b>" << HtmlText(source.top) << "</b> ("
        << HtmlText(source.input) << "): <span id=\"pin-rows\">" << grid.pinRows
        << "</span> pin rows, " << grid.columns.size() << " columns</header>\n"
        << "<table id=\"grid\">\n<thead><tr><th class=\"label\"></th>";
    for (const ColumnView& column : grid.columns) {
        out << "<th>" << HtmlText(column.value) << "</th>";
    }
    out << "</tr></thead>\n<tbody>\n";
    // Every row carries the ids of the groups above it, so that closing a group hides them.
    std::vector<std::string> open;
    std::size_t groupId = 0;
    for (const RowView& row : grid.rows) {
        const std::size_t keep = row.kind == RowView::Group ? row.level : open.size();
        open.resize(std::min(keep, open.size()));
        const std::string parents = Join(open, " ");
        const std::string indent = "padding-left:" + std::to_string(6 + 14 * row.level) + "px";
        if (row.kind == RowView::Group) {
            const std::string id = "g" + std::to_string(groupId++);
            out << "<tr class=\"group" << (row.collapsed ? " closed" : "") << "\" data-id=\"" << id
                << "\" data-parents=\"" << parents << "\"><td class=\"label\" style=\"" << indent
                << "\">" << HtmlText(GroupLabel(grid, row)) << "</td><td colspan=\""
                << grid.columns.size() << "\"></td></tr>\n";
            open.push_back(id);
            continue;
        }
        out << "<tr class=\"pin\" data-parents=\"" << parents << "\"><td class=\"label\" style=\""
            << indent << "\">" << HtmlText(row.value) << "</td>";
        std::size_t next = 0;
        for (std::size_t c = 0; c < grid.columns.size(); ++c) {
            if (next < row.cells.size() && row.cells[next].column == c) {
                out << "<td class=\"cell\">" << HtmlText(Join(row.cells[next].pins, " "))
                    << "</td>";
                ++next;
            } else {
                out << "<td></td>";
            }
        }
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n<script>\n"
        << "(function(){\n"
        << "  var rows = Array.prototype.slice.call(document.querySelectorAll('#grid tbody tr'));\n"
        << "  function update(){\n"
        << "    var closed = {};\n"
        << "    rows.forEach(function(r){ if (r.classList.contains('closed')) "
           "closed[r.dataset.id] = true; });\n"
        << "    rows.forEach(function(r){\n"
        << "      var parents = r.dataset.parents ? r.dataset.parents.split(' ') : [];\n"
        << "      var hide = parents.some(function(p){ return closed[p]; });\n"
        << "      r.classList.toggle('hidden', hide);\n"
        << "    });\n"
        << "  }\n"
        << "  rows.forEach(function(r){\n"
        << "    if (!r.classList.contains('group')) return;\n"
        << "    r.querySelector('td.label').addEventListener('click', function(){\n"
        << "      r.classList.toggle('closed'); update();\n"
        << "    });\n"
        << "  });\n"
        << "  update();\n"
        << "})();\n</script>\n</body>\n</html>\n";
    return out.str();
}

}  // namespace DiredozGrid
